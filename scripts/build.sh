#!/usr/bin/env bash
# Configures and builds VELORA: build.sh [cmake options...]; BUILD_DIR (default build) and TARGET (default all).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
GENERATOR=()
if command -v ninja >/dev/null; then GENERATOR=(-G Ninja); fi
# Compiler caching works across clones of the repository when paths are taken relative to it.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# Options given on the command line configure the folder again; without them an existing folder is only built.
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ] || [ $# -gt 0 ]; then
  cmake -S . -B "$BUILD_DIR" "${GENERATOR[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
cmake --build "$BUILD_DIR" -j"$(nproc)" ${TARGET:+--target "$TARGET"}
