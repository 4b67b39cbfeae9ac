#!/usr/bin/env bash
# Builds every fuzz target and runs each once over its seeds (fuzz/seeds.sh): a target that no longer builds,
# or a seed that crashes a reader or breaks an invariant, fails. Seconds, not a campaign (fuzz/run.sh is
# that). CI runs it after the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
source fuzz/seeds.sh

BUILD=${BUILD_DIR:-build-fuzz}
GENERATOR=()
if command -v ninja >/dev/null; then GENERATOR=(-G Ninja); fi
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S fuzz -B "$BUILD" "${GENERATOR[@]}" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
fi
cmake --build "$BUILD" -j"$(nproc)"

# libFuzzer writes inputs it finds worth keeping into its first folder: a scratch folder per target, so that
# the seeds stay untouched.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for source in fuzz/fuzz_*.cpp; do
  target=$(basename "$source" .cpp)
  mapfile -t seeds < <(seed_dirs "$target")
  mkdir "$scratch/$target"
  log="$scratch/$target.log"
  if "$BUILD/bin/$target" -runs=0 -timeout=10 -rss_limit_mb=2048 "$scratch/$target" "${seeds[@]}" >"$log" 2>&1; then
    printf '%-26s %s\n' "$target" "$(grep -o 'INITED.*' "$log" | head -1)"
  else
    printf '%-26s FAILED\n' "$target"
    tail -n 30 "$log"
    status=1
  fi
done
exit $status
