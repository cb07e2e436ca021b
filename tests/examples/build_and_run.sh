#!/bin/sh
# Installs the engine from a build tree into a staging folder, builds examples/ against it
# (CMake package and pkg-config), and runs every example headless. Fails on the first error.
# Every example's last frame, and the demo's, is captured and compared with the gallery.
set -eu
build=$1
examples=$2
cxx=$3
stage="$build/stage"
out="$build/examples-build"

cmake --install "$build" --prefix "$stage" >/dev/null
cmake -S "$examples" -B "$out" -G Ninja -DCMAKE_PREFIX_PATH="$stage" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$out"

# The same engine through pkg-config.
pc=$(dirname "$(find "$stage" -name zarvo.pc | head -n 1)")
"$cxx" -std=c++20 "$examples/core/maths.cpp" -o "$out/pkg-config-maths" \
  $(PKG_CONFIG_PATH="$pc" pkg-config --cflags --libs zarvo)
"$out/pkg-config-maths" >/dev/null

# The first program of docs/getting-started.md, as the page shows it, built both ways it says
# and run headless with an input script; it must present a frame.
first="$examples/../docs/getting-started"
python3 - "$first" <<'EOF'
import pathlib, sys
folder = pathlib.Path(sys.argv[1])
page = (folder.parent / "getting-started.md").read_text()
for name in ("first.cpp", "CMakeLists.txt"):
    if (folder / name).read_text() not in page:
        sys.exit(f"docs/getting-started.md does not show docs/getting-started/{name} as it is: copy it into the page")
EOF
cmake -S "$first" -B "$out/first" -G Ninja -DCMAKE_PREFIX_PATH="$stage" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$out/first" >/dev/null
"$cxx" -std=c++20 "$first/first.cpp" -o "$out/first/first-pkg-config" \
  $(PKG_CONFIG_PATH="$pc" pkg-config --cflags --libs zarvo)
for program in "$out/first/first" "$out/first/first-pkg-config"; do
  echo "running the first program: $(basename "$program")"
  rm -f "$program.png"
  (cd "$first" && ZARVO_VIDEO=headless ZARVO_AUDIO=headless ZARVO_INPUT=300:down=right,800:up=right,1200:key=escape \
    ZARVO_CAPTURE="$program.png" timeout 60 "$program" >/dev/null)
  test -s "$program.png"
done

# Settings the examples keep go to a folder of the run's own, never the user's.
config="$out/config"
mkdir -p "$config"
# Sessions are looked for on a free loopback port of this run's own, so two runs on one machine
# never join each other's sessions.
discovery=127.0.0.1:$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
captures="$out/captures"
rm -rf "$captures"
mkdir -p "$captures"
for program in "$out"/bin/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue  # media files kept beside the programs
  name=$(basename "$program")
  echo "running $name"
  XDG_CONFIG_HOME="$config" ZARVO_VIDEO=headless ZARVO_AUDIO=headless ZARVO_NET_DISCOVERY=$discovery \
    ZARVO_CAPTURE="$captures/$name.png" timeout 120 "$program" >/dev/null
done
echo "running the demo"
ZARVO_VIDEO=headless ZARVO_AUDIO=headless ZARVO_INPUT=1000:key=space ZARVO_CAPTURE="$captures/demo.png" \
  timeout 120 "$stage/bin/zarvo-demo"

python3 "$examples/../tools/gallery.py" check "$captures"
