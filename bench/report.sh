#!/usr/bin/env bash
# Builds every benchmark in Release and prints one table: figure, target, measured.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD=build-bench
GENERATOR=()
if command -v ninja >/dev/null; then GENERATOR=(-G Ninja); fi
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD" "${GENERATOR[@]}" -DCMAKE_BUILD_TYPE=Release -DVELORA_BENCH=ON >/dev/null
fi
cmake --build "$BUILD" -j"$(nproc)" >/dev/null
export QT_QPA_PLATFORM=offscreen DBUS_SESSION_BUS_ADDRESS=disabled:
OUT=$(mktemp -d)
for bin in "$BUILD"/bench/*_bench; do
  name=$(basename "$bin")
  echo "running $name" >&2
  "$bin" --benchmark_format=json --benchmark_out="$OUT/$name.json" --benchmark_out_format=json >/dev/null 2>"$OUT/$name.log" ||
    echo "$name failed, see $OUT/$name.log" >&2
done
python3 bench/report_table.py bench/targets.tsv "$OUT"/*.json
