#!/usr/bin/env bash
# Builds the Debian package velora_<version>_<arch>.deb into the repository's root: a Release build of the
# program alone in build-package/, then CPack (the program stripped), then lintian when it is installed: no
# error and no warning. Install it with: sudo apt install ./velora_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=build-package
GENERATOR=()
if command -v ninja >/dev/null; then GENERATOR=(-G Ninja); fi
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B "$BUILD" "${GENERATOR[@]}" -DCMAKE_BUILD_TYPE=Release -DVELORA_TESTS=OFF -DVELORA_BENCH=OFF
cmake --build "$BUILD" --target velora -j"$(nproc)"
(cd "$BUILD" && cpack -G DEB)
cp "$BUILD"/velora_*.deb .
ls -1 velora_*.deb
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning --display-info velora_*.deb
fi
