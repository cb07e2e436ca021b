#!/usr/bin/env bash
# Builds and runs Zarvo on a Debian machine. Installs missing Debian packages first.
#
#   ./build.sh demo          build and run the demo (a window, or headless with a picture)
#   ./build.sh test          build and run every test: the normal build, then the
#                            AddressSanitizer/UndefinedBehaviorSanitizer build with the fuzzers
#   ./build.sh test --quick  the normal build's tests only
#   ./build.sh bench [args]  build and run the benchmarks (arguments go to zarvo-bench)
#   ./build.sh fuzz NAME [libFuzzer args]   run one fuzz target for as long as you like
#   ./build.sh gallery       capture every example's picture into docs/gallery/ and docs/gallery.md
set -euo pipefail
cd "$(dirname "$0")"

# ---- Debian packages, by what needs them -------------------------------------------------------
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config
  python3                          # tools/: the command reference and the gallery page
)
ENGINE_PACKAGES=(
  libsdl2-dev                      # window, events, cursors, dialogs
  libpng-dev libjpeg62-turbo-dev   # image files
  libfreetype-dev libfontconfig-dev fonts-dejavu-core   # fonts
  libopenal-dev libsndfile1-dev    # sound: mixing, 3D sound and capture; WAV files in every codec
  libenet-dev                      # multiplayer sessions (platform/net)
  libcurl4-openssl-dev             # FTP client (platform/inet)
  libfluidsynth-dev                # music: MIDI files synthesised into the music stream
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev   # video files, their pictures and sound
)
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev                # test and benchmark frameworks
  libirrlicht-dev                                           # the 3D benchmarks' peer renderer
  libsdl2-mixer-dev                                         # the sound benchmarks' peer mixer
  timgm6mb-soundfont                                        # the General MIDI soundfont of the music tests and examples
  clang libclang-rt-14-dev                                  # sanitizers and fuzzers
  g++-multilib                                              # the 32-bit record layout check
  xvfb xdotool x11-apps                                     # the real-window tests (x11-apps: xwd screenshots)
  xclip                                                     # the clipboard tests on a real X server
  python3-pyftpdlib python3-openssl curl                    # the FTP tests' server (with TLS) and the FTP benchmark's peer
)

apt_updated=0
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]} == 0)) && return 0
  local sudo=()
  [[ $(id -u) -ne 0 ]] && sudo=(sudo)
  echo "Installing: ${missing[*]}"
  if ((apt_updated == 0)); then
    "${sudo[@]}" apt-get update -qq
    apt_updated=1
  fi
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# ---- Build trees ---------------------------------------------------------------------------------
# build/release: the normal build. build/sanitize: clang with ASan, UBSan and the fuzzers.
configure() {
  local dir=$1
  shift
  local launcher=()
  # ccache, when installed, keeps compiled objects between build trees and between clones.
  if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S . -B "$dir" -G Ninja -DZARVO_WERROR=ON "${launcher[@]}" "$@" >/dev/null
}

build_release() {
  configure build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build/release "$@"
}

build_sanitize() {
  CC=clang CXX=clang++ configure build/sanitize -DCMAKE_BUILD_TYPE=Debug \
    -DZARVO_SANITIZE=ON -DZARVO_FUZZ=ON -DZARVO_BUILD_BENCH=OFF
  cmake --build build/sanitize "$@"
}

run_tests() {
  ctest --test-dir "$1" -j "$(nproc)" --output-on-failure
}

# ---- Commands ------------------------------------------------------------------------------------
cmd_demo() {
  install_missing "${BUILD_PACKAGES[@]}" "${ENGINE_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
  build_release --target zarvo-demo
  if [[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} && ${ZARVO_VIDEO:-} != headless ]]; then
    exec build/release/zarvo-demo "$@"
  fi
  # No display: run headless, press a key once the picture is up, and keep the picture.
  echo "No display found: running headless; the picture goes to build/demo.png"
  ZARVO_VIDEO=headless ZARVO_INPUT=${ZARVO_INPUT:-1000:key=space} ZARVO_CAPTURE=${ZARVO_CAPTURE:-build/demo.png} \
    exec build/release/zarvo-demo "$@"
}

cmd_test() {
  install_missing "${BUILD_PACKAGES[@]}" "${ENGINE_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
  build_release
  run_tests build/release
  if [[ ${1:-} != --quick ]]; then
    build_sanitize
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests build/sanitize
  fi
}

cmd_bench() {
  install_missing "${BUILD_PACKAGES[@]}" "${ENGINE_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
  build_release --target zarvo-bench
  # The peer renderers draw into an X window; without a display they get a virtual one.
  if [[ -z ${DISPLAY:-} ]]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" build/release/bench/zarvo-bench "$@"
  fi
  exec build/release/bench/zarvo-bench "$@"
}

cmd_fuzz() {
  local name=${1:?name of a fuzz target, e.g. id_list}
  shift
  install_missing "${BUILD_PACKAGES[@]}" "${ENGINE_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
  build_sanitize --target "zarvo-fuzz-$name"
  mkdir -p "build/fuzz-corpus/$name"
  exec "build/sanitize/tests/fuzz/zarvo-fuzz-$name" "build/fuzz-corpus/$name" "$@"
}

cmd_gallery() {
  install_missing "${BUILD_PACKAGES[@]}" "${ENGINE_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
  build_release --target zarvo zarvo-demo zarvo-general-path
  exec python3 tools/gallery.py capture build/release
}

case ${1:-} in
  demo | test | bench | fuzz | gallery)
    cmd=$1
    shift
    "cmd_$cmd" "$@"
    ;;
  *)
    sed -n '2,10p' "$0"
    exit 2
    ;;
esac
