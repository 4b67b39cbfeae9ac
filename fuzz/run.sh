#!/usr/bin/env bash
# Builds the fuzz targets and runs each (or the named ones) for a while, then prints executions and findings.
#   fuzz/run.sh [-t seconds] [-j parallel] [target ...]     e.g. fuzz/run.sh -t 600 -j 2 fuzz_ini_file
# Seeds come from fuzz/seeds.sh (the committed corpus and the device files the tests read); the grown corpus
# goes to fuzz/corpus-run/<target>, logs and crashing inputs to fuzz/out/<target>/ (both ignored by git).
set -euo pipefail
cd "$(dirname "$0")/.."
source fuzz/seeds.sh

SECONDS_PER_TARGET=60
JOBS=1
while getopts "t:j:" option; do
  case $option in
    t) SECONDS_PER_TARGET=$OPTARG ;;
    j) JOBS=$OPTARG ;;
    *) echo "usage: $0 [-t seconds] [-j parallel] [target ...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

bash scripts/install-deps.sh

BUILD=${BUILD_DIR:-build-fuzz}
GENERATOR=()
if command -v ninja >/dev/null; then GENERATOR=(-G Ninja); fi
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S fuzz -B "$BUILD" "${GENERATOR[@]}" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
fi
nice -n 19 cmake --build "$BUILD" -j2

TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then
  for source in fuzz/fuzz_*.cpp; do TARGETS+=("$(basename "$source" .cpp)"); done
fi

run_one() {
  local target=$1 seconds=$2 build=$3
  local out=fuzz/out/$target
  mkdir -p "$out" "fuzz/corpus-run/$target"
  mapfile -t seeds < <(seed_dirs "$target")
  # Exit codes of a finding are expected here; the summary reports them.
  nice -n 19 "$build/bin/$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="$out/" "fuzz/corpus-run/$target" "${seeds[@]}" \
    >"$out/log.txt" 2>&1 || true
}
export -f run_one seed_dirs

printf '%s\n' "${TARGETS[@]}" | xargs -P "$JOBS" -I{} bash -c 'run_one "$@"' _ {} "$SECONDS_PER_TARGET" "$BUILD"

status=0
printf '%-26s %14s %8s %9s\n' target executions corpus findings
for target in "${TARGETS[@]}"; do
  out=fuzz/out/$target
  runs=$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$out/log.txt" | grep -o '[0-9]*$' || echo "?")
  corpus=$(find "fuzz/corpus-run/$target" -type f | wc -l)
  findings=$(find "$out" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
    -o -name 'oom-*' -o -name 'slow-unit-*' \) | wc -l)
  printf '%-26s %14s %8s %9s\n' "$target" "$runs" "$corpus" "$findings"
  if [ "$findings" -gt 0 ]; then
    status=1
    find "$out" -maxdepth 1 -type f ! -name log.txt -printf '    %p\n'
  fi
done
exit $status
