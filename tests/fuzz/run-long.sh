#!/usr/bin/env bash
# A long fuzz run on this machine, outside CI (which keeps the test's fixed count): JOBS processes
# of the fuzz test for SECONDS in all, half on the loaders' inputs and half on saves and scripts
# played into the salon. A process that crashes or aborts is started again with the next seed;
# the input it was on is kept as crash-<seed>.json in OUT, beside the tallies and the refusals
# that did not name their file (failure-*.json). Inputs worth keeping go to tests/fuzz/corpus/.
#
#   tests/fuzz/run-long.sh build/sanitize/tests/fuzz/test_loader_fuzz 3600 4 /tmp/fuzz-out
set -u
bin=$(realpath "${1:?the test_loader_fuzz binary}")
total=${2:-3600}
jobs=${3:-4}
out=$(realpath -m "${4:-fuzz-findings}")
here=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$out"
export SALON_ASSETS=${SALON_ASSETS:-$here/assets} SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} LSAN_OPTIONS="suppressions=$here/scripts/lsan-gl-driver.supp"
end=$(($(date +%s) + total))

job() {
  local k=$1 filter=$2 seed=$((1000 * ($1 + 1)))
  while :; do
    local left=$((end - $(date +%s)))
    [ "$left" -le 0 ] && break
    local log="$out/job$k-seed$seed.log"
    SALON_FUZZ_SECONDS=$left SALON_FUZZ_SEED=$seed SALON_FUZZ_FINDINGS="$out/job$k" \
      "$bin" --gtest_filter="$filter" >"$log" 2>&1
    # A run that got to gtest's summary ended on its own (refusals that failed are kept as
    # failure-*.json); one that did not was killed by a crash, an abort or the watchdog.
    if ! grep -q '^\[==========\] .* ran\.' "$log"; then
      [ -f "$out/job$k/current-$seed.json" ] && cp "$out/job$k/current-$seed.json" "$out/crash-$seed.json"
      echo "job $k: seed $seed crashed, see $log"
    fi
    seed=$((seed + 1))
  done
}

for ((k = 0; k < jobs; ++k)); do
  if ((k % 2 == 0)); then job "$k" 'FuzzAssets.MutatedData*' & else job "$k" 'FuzzAssets.MutatedSaves*' & fi
done
wait
python3 - "$out" <<'PY'
import glob, json, sys
inputs = sum(json.load(open(f))["inputs"] for f in glob.glob(sys.argv[1] + "/job*/tally-*.json"))
crashes = len(glob.glob(sys.argv[1] + "/crash-*.json"))
failures = len(glob.glob(sys.argv[1] + "/job*/failure-*.json"))
print(f"fuzz: {inputs} inputs, {crashes} crashes or aborts, {failures} refusals without their file")
PY
