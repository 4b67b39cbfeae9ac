#!/usr/bin/env bash
# Load test: a meter stand-in sends 100 lines a second for VELORA_LOAD_SECONDS (default 600) over a socat
# pseudo-terminal into a real window that autosaves every 10 shots; checks the autosave files and prints the
# memory samples. Usage: scripts/load_test.sh [build folder]  (default build-faults)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build-faults}"
if ! command -v socat >/dev/null; then
  echo "socat is needed for the pseudo-terminal" >&2
  exit 1
fi
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  GENERATOR=()
  if command -v ninja >/dev/null; then GENERATOR=(-G Ninja); fi
  cmake -S . -B "$BUILD" "${GENERATOR[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELORA_BENCH=OFF
fi
cmake --build "$BUILD" --target velora_links_ui_tests -j"$(nproc)"

export QT_QPA_PLATFORM=offscreen
export DBUS_SESSION_BUS_ADDRESS=disabled:
export VELORA_LOAD_SECONDS="${VELORA_LOAD_SECONDS:-600}"
echo "load test: ${VELORA_LOAD_SECONDS} s at 100 lines/s"
"$BUILD/tests/velora_links_ui_tests" --gtest_also_run_disabled_tests \
  --gtest_filter='SerialLoad.DISABLED_MeterAtHundredLinesPerSecondIntoAutosave'
