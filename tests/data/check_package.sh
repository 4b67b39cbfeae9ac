#!/usr/bin/env bash
# Builds the Debian package from a finished build, as scripts/package.sh does from its Release build (the same
# package rules, the program stripped), and checks it with lintian: no error and no warning.
# Usage: check_package.sh <build>. Exit 77 (skipped) when lintian or dpkg-shlibdeps is missing.
set -euo pipefail
BUILD="$1"

source "$(dirname "$0")/require_tools.sh"
require_tools lintian dpkg-shlibdeps

OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
cpack --config "$BUILD/CPackConfig.cmake" -G DEB -B "$OUT" >"$OUT/cpack.log" || {
  cat "$OUT/cpack.log" >&2
  exit 1
}
deb=$(find "$OUT" -maxdepth 1 -name 'velora_*.deb')
[ -n "$deb" ] || { echo "FAIL: cpack made no package" >&2; exit 1; }
dpkg-deb --info "$deb"
lintian --fail-on error,warning --display-info "$deb"
echo "lintian: no error, no warning in $(basename "$deb")"
