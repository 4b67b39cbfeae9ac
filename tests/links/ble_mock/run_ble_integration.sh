#!/usr/bin/env bash
# Runs the Bluetooth LE integration tests of a test binary against a mocked BlueZ on a private D-Bus.
# Usage: run_ble_integration.sh <test binary> [gtest filter] [mock|silent]
# "silent" puts a BlueZ there that holds its bus name but never answers, instead of the mocked one.
# Exit code 77 (skipped) when dbus-daemon or python3-dbusmock is missing.
set -u

binary=${1:?test binary}
filter=${2:-BleMockIntegration.*}
service=${3:-mock}
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3

if ! command -v dbus-daemon >/dev/null || ! command -v dbus-send >/dev/null ||
   ! "$python" -c 'import dbusmock, gi' 2>/dev/null; then
  echo "dbus-daemon, dbus-send or python3-dbusmock missing: skipped"
  exit 77
fi

work=$(mktemp -d)
bus_pid=""
mock_pid=""
cleanup() {
  [ -n "$mock_pid" ] && kill "$mock_pid" 2>/dev/null && wait "$mock_pid" 2>/dev/null
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 3>"$work/bus.addr" 4>"$work/bus.pid"
bus_pid=$(head -1 "$work/bus.pid")
bus_address=$(head -1 "$work/bus.addr")
if [ -z "$bus_pid" ] || [ -z "$bus_address" ]; then
  echo "private dbus-daemon did not start"
  exit 1
fi
export DBUS_SYSTEM_BUS_ADDRESS=$bus_address

if [ "$service" = silent ]; then
  "$python" "$here/silent_bluez.py" >"$work/mock.out" 2>&1 &
  export VELORA_BLE_SILENT_SERVICE=1
else
  "$python" -m dbusmock --system -t "$here/kvex_bluez.py" -l "$work/mock.log" >"$work/mock.out" 2>&1 &
  export VELORA_BLE_MOCK_LOG="$work/mock.log"
fi
mock_pid=$!

owned=""
for _ in $(seq 1 100); do
  if dbus-send --system --dest=org.freedesktop.DBus --print-reply /org/freedesktop/DBus \
       org.freedesktop.DBus.NameHasOwner string:org.bluez 2>/dev/null | grep -q "boolean true"; then
    owned=yes
    break
  fi
  sleep 0.1
done
if [ -z "$owned" ]; then
  echo "mocked BlueZ did not come up:"
  cat "$work/mock.out"
  exit 1
fi

# Qt cannot ask a mock for its version; this makes it use its D-Bus LE backend.
export BLUETOOTH_FORCE_DBUS_LE_VERSION=5.66
export QT_QPA_PLATFORM=offscreen
export DBUS_SESSION_BUS_ADDRESS=disabled:

"$binary" --gtest_filter="$filter" 2>&1 | tee "$work/test.out"
status=${PIPESTATUS[0]}
if [ "$status" -eq 0 ] && { grep -q "\[  SKIPPED \]" "$work/test.out" || ! grep -q "\[       OK \]" "$work/test.out"; }; then
  echo "no integration test ran against the mock"
  status=1
fi
exit "$status"
