#!/usr/bin/env bash
# Runs every fuzz target for a fixed time on its seed corpus: scripts/fuzz.sh [SECONDS]
# (default 30 per target). New inputs go to a temporary corpus, so the seeds stay as they are;
# a crash, a leak or a failed check keeps its input under build/fuzz/findings and fails the run.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-30}
for c in clang++ cmake mktemp; do
  command -v "$c" >/dev/null || { echo "missing command: $c"; exit 1; }
done

cmake --preset fuzz >/dev/null || exit 1
cmake --build --preset fuzz -j"${KELVO_JOBS:-2}" >/dev/null || { echo "fuzz build failed"; exit 1; }

work=$(mktemp -d /tmp/kelvo-fuzz.XXXXXX)
trap 'rm -rf "$work"' EXIT
findings=$root/build/fuzz/findings
mkdir -p "$findings"
status=0
for target in exchange numbers; do
  seeds=("$root/tests/fuzz/corpus/$target")
  if [ "$target" = exchange ]; then
    seeds+=("$root/tests/fixtures/reader")
    # The sample drawings, without the pictures beside them.
    mkdir -p "$work/samples"
    cp "$root"/samples/*.txt "$work/samples/" 2>/dev/null && seeds+=("$work/samples")
  fi
  mkdir -p "$work/$target"
  log=$work/$target.log
  "$root/build/fuzz/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/$target-" \
    "$work/$target" "${seeds[@]}" >"$log" 2>&1
  rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
  if [ $rc -ne 0 ]; then
    echo "fuzz_$target: FAILED after ${runs:-?} runs ($cov)"
    grep -v '^#\|^INFO\|^"' "$log" | tail -40
    status=1
  else
    echo "fuzz_$target: ${runs:-?} runs in ${seconds} s, $cov, nothing found"
  fi
done
exit $status
