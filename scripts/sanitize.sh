#!/usr/bin/env bash
# The whole test suite built with AddressSanitizer, LeakSanitizer and UBSan, in build-asan/ (about 20 minutes on
# two cores from a cold compiler cache): bash scripts/sanitize.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash tests/files/fit_sdk/install.sh build/fitsdk
export DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=offscreen
BUILD_DIR=build-asan bash scripts/build.sh -DVELORA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DVELORA_WERROR=ON
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":print_suppressions=0
ctest --test-dir build-asan --output-on-failure -j"$(nproc)" --timeout 600
