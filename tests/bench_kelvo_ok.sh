#!/usr/bin/env bash
# The benchmarks' driver of the OK path prints a time, and exits 0, only for a run that wrote
# the result: OK refused, a file that cannot be read or a result that cannot be written give
# exit 1 and no time, and so does every allocation that fails in turn, in the program or in
# the driver around it (never an abort).
#   tests/bench_kelvo_ok.sh KELVO_OK LIBFAIL_ALLOC|--no-alloc-sweep
# A build with the sanitizers passes --no-alloc-sweep: their allocator takes the place of the C
# library's, so the failing one cannot be put in front of it; the native build sweeps.
set -uo pipefail
okbin=${1:?usage: bench_kelvo_ok.sh KELVO_OK LIBFAIL_ALLOC|--no-alloc-sweep}
lib=${2:?usage: bench_kelvo_ok.sh KELVO_OK LIBFAIL_ALLOC|--no-alloc-sweep}
for c in awk cat chmod grep head mktemp seq; do
  command -v "$c" >/dev/null || { echo "missing command: $c"; exit 1; }
done
work=$(mktemp -d /tmp/kelvo-ok-test.XXXXXX)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
failed=0
pass() { echo "  ok    $1"; }
fail() { echo "  FAIL  $1: $2"; failed=1; }

input=$'lg0\r\nly1\r\nlc2\r\nlt1\r\nci 100 50 20\r\nci 0 0 10 0.5 1.5 1 0\r\n'
want=$'hd\r\nlg0\r\nly1\r\nlc2\r\nlt1\r\nci 100 50 30\r\nci 0 0 15 0.5 1.5 1 0\r\n'
newcase() {  # name [bytes] → folder
  local d=$work/$1
  rm -rf "$d"; mkdir -p "$d"
  printf '%s' "${2-$input}" >"$d/JWC_TEMP.TXT"
  echo "$d"
}
is_time() { grep -qxE '[0-9]+\.[0-9]' "$1"; }
# run NAME FOLDER FACTOR WANT-RC WANT-FILE(or "=" for the input) PREFIX…
check() {
  local name=$1 d=$2 factor=$3 wantrc=$4 wantfile=$5 rc
  shift 5
  "$@" "$okbin" "$d" "$factor" >"$work/out" 2>"$work/err"; rc=$?
  local file
  file=$(cat "$d/JWC_TEMP.TXT" 2>/dev/null; echo .)
  if [ "$rc" -ne "$wantrc" ]; then fail "$name" "exit $rc, want $wantrc; $(head -c 200 "$work/err")"
  elif [ "$wantrc" -eq 0 ] && ! is_time "$work/out"; then fail "$name" "no time printed"
  elif [ "$wantrc" -ne 0 ] && [ -s "$work/out" ]; then fail "$name" "printed $(head -c 50 "$work/out")"
  elif [ "$file" != "$wantfile." ]; then fail "$name" "JWC_TEMP.TXT is not as expected"
  else pass "$name"; fi
}

d=$(newcase written); check "the result written: a time, exit 0" "$d" 1.5 0 "$want"
d=$(newcase refused); check "OK refused (factor 0): no time, exit 1" "$d" 0 1 "$input"
d=$(newcase refused-text); check "OK refused (factor abc): no time, exit 1" "$d" abc 1 "$input"
d=$(newcase notread $'\xEF\xBB\xBFci 1 2\xFF\r\n')
check "a file that cannot be decoded: no time, exit 1" "$d" 1.5 1 $'\xEF\xBB\xBFci 1 2\xFF\r\n'
d=$(newcase missing); rm "$d/JWC_TEMP.TXT"
"$okbin" "$d" 1.5 >"$work/out" 2>/dev/null; rc=$?
if [ $rc -eq 1 ] && [ ! -s "$work/out" ]; then pass "no file: no time, exit 1"
else fail "no file" "exit $rc"; fi
# A file marked read-only is never replaced, as on Windows (also for root).
d=$(newcase readonly); chmod 444 "$d/JWC_TEMP.TXT"
check "the result not written (a read-only file): no time, exit 1" "$d" 1.5 1 "$input"

# Every allocation failing in turn. A run that ends 0 wrote the result and timed it; every
# other one ends 1 with no time; nothing aborts.
if [ "$lib" = --no-alloc-sweep ]; then
  echo "  --    allocation sweep: not in a build with the sanitizers (the native build runs it)"
  [ $failed -eq 0 ] && echo "== kelvo_ok: passed" || echo "== kelvo_ok: FAILED"
  exit $failed
fi
d=$(newcase alloc)
KELVO_ALLOC_REPORT=$work/report LD_PRELOAD=$lib "$okbin" "$d" 1.5 >/dev/null 2>&1 ||
  fail "allocation sweep" "the run without a failure failed"
total=$(awk '{ print $2 }' "$work/report" 2>/dev/null)
if [ "${total:-0}" -lt 20 ]; then
  fail "allocation sweep" "only ${total:-0} allocations counted"
else
  bad=0 ok=0 told=0 own=0
  for n in $(seq 1 "$total"); do
    d=$(newcase alloc)
    KELVO_FAIL_ALLOC=$n LD_PRELOAD=$lib "$okbin" "$d" 1.5 >"$work/out" 2>"$work/err"; rc=$?
    file=$(cat "$d/JWC_TEMP.TXT"; echo .)
    if [ $rc -eq 0 ] && is_time "$work/out" && [ "$file" = "$want." ]; then ok=$((ok + 1))
    elif [ $rc -eq 1 ] && [ ! -s "$work/out" ]; then
      told=$((told + 1))
      grep -q 'in kelvo_ok itself' "$work/err" && own=$((own + 1))
    else
      bad=$((bad + 1))
      [ $bad -le 5 ] && echo "        allocation $n of $total: exit $rc, out '$(head -c 40 "$work/out")', $(head -c 200 "$work/err")"
    fi
  done
  if [ $bad -eq 0 ] && [ $told -gt 0 ] && [ $own -gt 0 ]; then
    pass "allocation sweep: $total failing in turn, $ok timed with the result, $told without a time ($own in kelvo_ok itself)"
  else fail "allocation sweep" "$bad of $total runs ended otherwise ($told told, $own in kelvo_ok itself)"; fi
fi

[ $failed -eq 0 ] && echo "== kelvo_ok: passed" || echo "== kelvo_ok: FAILED"
exit $failed
