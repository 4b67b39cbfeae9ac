#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the plain build, then the same suite under ASan + UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Garmin's FIT SDK for JavaScript, for the FIT cross-check test (skipped when node/npm or the registry are missing).
bash tests/files/fit_sdk/install.sh build/fitsdk
export DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=offscreen

# Warnings are errors here, so that CI refuses code that the compiler has doubts about.
bash scripts/build.sh -DVELORA_WERROR=ON
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 300

BUILD_DIR=build-asan bash scripts/build.sh -DVELORA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DVELORA_WERROR=ON
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":print_suppressions=0
ctest --test-dir build-asan --output-on-failure -j"$(nproc)" --timeout 600
