#!/usr/bin/env bash
# ThreadSanitizer run of the tests in which link threads meet the window: the serial reader, the Bluetooth LE
# stand-in, the intake tests and the intake hammer (links), and the log, close and fault tests (app).
# Usage: scripts/tsan.sh   (builds into build-tsan; prints one PASS/FAIL line per test binary and a summary)
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD=build-tsan
GENERATOR=()
if command -v ninja >/dev/null; then GENERATOR=(-G Ninja); fi
mkdir -p "$BUILD"
cmake -S . -B "$BUILD" "${GENERATOR[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELORA_TSAN=ON -DVELORA_BENCH=OFF \
  >"$BUILD/configure.log" 2>&1 || { cat "$BUILD/configure.log"; exit 1; }
cmake --build "$BUILD" --target velora_links_ui_tests velora_app_ui_tests -j"$(nproc)" || exit 1

# Qt is not built with ThreadSanitizer, so it cannot see the ordering that Qt's own locks give: interceptor
# calls from inside Qt and glib are ignored (ignore_noninstrumented_modules), and two kinds of report whose
# accessing frame lies in Qt's hand-over machinery are suppressed: the captures of a functor handed to another
# thread's event loop (written on posting, read on delivery) and the members of a QThread read by its run()
# before QThread::wait, which TSan does not see as a join. A race inside this program's code keeps its own
# frame on top and is still reported.
SUPPRESSIONS="$PWD/$BUILD/tsan.supp"
cat >"$SUPPRESSIONS" <<'SUPP'
race_top:qobjectdefs_impl.h
race_top:MeterSimulator::run
SUPP

export QT_QPA_PLATFORM=offscreen
export DBUS_SESSION_BUS_ADDRESS=disabled:
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1 suppressions=$SUPPRESSIONS"

status=0
run() {
  local name="$1"; shift
  local log="$BUILD/tsan-$name.log"
  if "$@" >"$log" 2>&1; then
    echo "PASS $name ($(grep -c '^\[       OK \]' "$log") tests)"
  else
    status=1
    echo "FAIL $name (log: $log)"
    grep -A40 -m1 'WARNING: ThreadSanitizer' "$log" || tail -40 "$log"
  fi
}
run links "$BUILD/tests/velora_links_ui_tests"
run app "$BUILD/tests/velora_app_ui_tests" '--gtest_filter=FormLog.*:FormClose.*:Faults*.*'
if [ "$status" -eq 0 ]; then echo "ThreadSanitizer: no data race reported"; else echo "ThreadSanitizer: failures above"; fi
exit "$status"
