#!/bin/sh
# Installs the engine from a build tree into a staging folder, builds examples/ against it
# (CMake package and pkg-config), and runs every example headless. Fails on the first error.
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

# Settings the examples keep go to a folder of the run's own, never the user's.
config="$out/config"
mkdir -p "$config"
# Sessions are looked for on a free loopback port of this run's own, so two runs on one machine
# never join each other's sessions.
discovery=127.0.0.1:$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
for program in "$out"/bin/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue  # media files kept beside the programs
  echo "running $(basename "$program")"
  XDG_CONFIG_HOME="$config" ZARVO_VIDEO=headless ZARVO_AUDIO=headless ZARVO_NET_DISCOVERY=$discovery timeout 120 "$program" >/dev/null
done
