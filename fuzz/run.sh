#!/usr/bin/env bash
# Builds the fuzz targets and runs each (or the named ones) for a while, then prints executions and findings.
#   fuzz/run.sh [-t seconds] [-r runs] [-j parallel] [target ...]     e.g. fuzz/run.sh -t 600 -j 2 fuzz_ini_file
# A target stops after `seconds` or, with -r, after `runs` executions, whichever comes first.
# Seeds come from fuzz/seeds.sh (the committed corpus and the device files the tests read); the grown corpus
# goes to fuzz/corpus-run/<target>, logs and crashing inputs to fuzz/out/<target>/ (both ignored by git).
set -euo pipefail
cd "$(dirname "$0")/.."
source fuzz/seeds.sh

SECONDS_PER_TARGET=60
RUNS=-1
JOBS=1
while getopts "t:r:j:" option; do
  case $option in
    t) SECONDS_PER_TARGET=$OPTARG ;;
    r) RUNS=$OPTARG ;;
    j) JOBS=$OPTARG ;;
    *) echo "usage: $0 [-t seconds] [-r runs] [-j parallel] [target ...]" >&2; exit 2 ;;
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
  local target=$1 seconds=$2 runs=$3 build=$4
  local out=fuzz/out/$target
  mkdir -p "$out" "fuzz/corpus-run/$target"
  mapfile -t seeds < <(seed_dirs "$target")
  # Exit codes of a finding are expected here; the summary reports them. A niced run on a busy machine can
  # wait seconds for the processor, hence the generous timeout.
  nice -n 19 "$build/bin/$target" -max_total_time="$seconds" -runs="$runs" -print_final_stats=1 -timeout=30 \
    -rss_limit_mb=2048 -artifact_prefix="$out/" "fuzz/corpus-run/$target" "${seeds[@]}" \
    >"$out/log.txt" 2>&1 || true
}
export -f run_one seed_dirs

printf '%s\n' "${TARGETS[@]}" | xargs -P "$JOBS" -I{} bash -c 'run_one "$@"' _ {} "$SECONDS_PER_TARGET" "$RUNS" "$BUILD"

status=0
printf '%-26s %14s %8s %8s %9s\n' target executions seconds corpus findings
for target in "${TARGETS[@]}"; do
  out=fuzz/out/$target
  runs=$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$out/log.txt" | grep -o '[0-9]*$' || echo "?")
  seconds=$(grep -m1 -o 'Done [0-9]* runs in [0-9]* second' "$out/log.txt" | grep -o 'in [0-9]*' | grep -o '[0-9]*' ||
    echo "?")
  corpus=$(find "fuzz/corpus-run/$target" -type f | wc -l)
  findings=$(find "$out" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
    -o -name 'oom-*' -o -name 'slow-unit-*' \) | wc -l)
  printf '%-26s %14s %8s %8s %9s\n' "$target" "$runs" "$seconds" "$corpus" "$findings"
  if [ "$findings" -gt 0 ]; then
    status=1
    find "$out" -maxdepth 1 -type f ! -name log.txt -printf '    %p\n'
  fi
done
exit $status
