#!/usr/bin/env bash
# Installs Garmin's FIT SDK for JavaScript (npm @garmin/fitsdk) into <build dir>/fitsdk for the FIT cross-check test.
# Leaves nothing behind and exits 0 when node/npm or the registry are missing: the test then skips itself.
set -uo pipefail
TARGET=${1:-build/fitsdk}
if [ -f "$TARGET/node_modules/@garmin/fitsdk/package.json" ]; then exit 0; fi
if ! command -v npm >/dev/null || ! command -v node >/dev/null; then
  echo "node/npm missing: the FIT cross-check test will be skipped" >&2
  exit 0
fi
mkdir -p "$TARGET"
npm install --silent --no-audit --no-fund --prefix "$TARGET" @garmin/fitsdk@21 >/dev/null 2>&1 ||
  echo "npm could not install @garmin/fitsdk: the FIT cross-check test will be skipped" >&2
exit 0
