#!/usr/bin/env bash
# Builds every benchmark (optimised, as the program is built) and prints one table: figure, target, measured.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD=build-bench
BUILD_DIR=$BUILD bash scripts/build.sh -DVELORA_BENCH=ON -DVELORA_TESTS=ON >/dev/null
export QT_QPA_PLATFORM=offscreen DBUS_SESSION_BUS_ADDRESS=disabled:
OUT=$(mktemp -d)
for bin in "$BUILD"/bench/*_bench; do
  name=$(basename "$bin")
  echo "running $name" >&2
  "$bin" --benchmark_format=json --benchmark_out="$OUT/$name.json" --benchmark_out_format=json >/dev/null 2>"$OUT/$name.log" ||
    echo "$name failed, see $OUT/$name.log" >&2
done
python3 bench/report_table.py bench/targets.tsv "$OUT"/*.json
