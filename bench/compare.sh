#!/usr/bin/env bash
# Side-by-side timing of the whole OK path against what a user could do instead.
#
# On the same generated hand-over files (CP932 and UTF-8 with mark; 10,000 / 100,000 /
# 1,000,000 entities from bench/make_drawing) it times, with hyperfine:
#   kelvo    the program as a process: the dialog (headless, the same handlers as the real
#            one) reads JWC_TEMP.TXT, "倍率指定" 1.5, Enter, and the result is written over it
#   floor    bench/floor: reads the file, writes it to a temporary file beside it, syncs that
#            and moves it over the file: the disk's own cost of a result, with no work on it
#   mawk     the one-line mawk script that multiplies the radius of each circle and arc ("ci"
#            with 4 or 8 words) by 1.5; it drops the CR of the lines it changes and writes 6
#            digits, so it does less than the job
#   valid    the same as a script that writes a valid result (CR LF kept, 15 digits)
# in rounds: each round runs every command once (in an order that turns by one each round),
# after one round that warms the caches and is not counted. A shared machine gets faster and
# slower by the minute; a ratio taken inside one round sees both commands under the same load,
# so every ratio shown is the median of the per-round ratios, with their interquartile range
# (25th to 75th percentile). A round whose reference (floor, mawk, valid; under Wine the native run)
# took more than 20 % more or less than the median of the other rounds is flagged in the output
# and kept: its ratio is still side by side, and the median does not follow one round.
# It prints the times (medians of the rounds), the time per entity and the peak resident memory
# against the file's size. With Wine, Xvfb and xdotool it also times Kelvo.exe (the windows
# preset) on the 1,000,000-entity files from Enter to the end of the process, each round beside
# the same figure of the native run.
# Every command runs in a folder of its own, so that what each wrote in a round is still there
# when the round ends: in every round, Kelvo's result (at every CPU count), that of --before and
# that of Kelvo.exe under Wine are each held against the first result Kelvo wrote for that file
# (which must be a result, not the hand-over as it was), so that "the same bytes" means what it
# says.
#
# Usage: bench/compare.sh [--runs N] [--sizes "10000 100000 1000000"] [--no-wine]
#        [--cpus "1 2 all"] [--build DIR] [--no-build] [--before KELVO_OK]
# --runs is the number of rounds (the 10,000-entity files get 3 times as many; Kelvo.exe under
# Wine gets as many rounds, each one native and one Wine run).
# --before times another build's kelvo_ok in every round beside this one (a change against what
# it replaces) and checks that it writes the same bytes.
# --cpus runs everything timed once for each value: pinned with taskset to the first N of the
# CPUs this script may use, or on all of them ("all", the default). Under Wine the Wine server
# is pinned with the program, as on a machine with that many CPUs. The result must not depend
# on the count: every run's bytes are compared with the first one's.
# The ratios, not the times, are the figures: they move less with the load of the machine, but
# they move with the machine (its CPUs, memory and disk).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

need() {
  local c
  for c in "$@"; do
    command -v "$c" >/dev/null 2>&1 || { echo "compare: $c is not installed" >&2; exit 2; }
  done
}
need dirname basename cmake hyperfine mawk cp cmp sync sort stat date seq tail head cat \
  mktemp rm mkdir tr cut wc nproc

runs=10
before=
cpus_wanted=all
sizes="10000 100000 1000000"
wine_on=1
build_on=1
bench_dir=$root/build/bench
win_dir=$root/build/windows
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --cpus) cpus_wanted=$2; shift 2 ;;
    --no-wine) wine_on=0; shift ;;
    --no-build) build_on=0; shift ;;
    --build) bench_dir=$(cd "$2" && pwd); shift 2 ;;
    --before) before=$(cd "$(dirname "$2")" && pwd)/$(basename "$2"); shift 2 ;;
    *) echo "usage: $0 [--runs N] [--sizes LIST] [--cpus LIST] [--no-wine] [--build DIR]" \
         "[--no-build] [--before KELVO_OK]" >&2
       exit 2 ;;
  esac
done
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "compare: --runs takes a count of rounds from 1 on, not '$runs'" >&2; exit 2; }
largest=0
for n in $sizes; do [ "$n" -gt "$largest" ] && largest=$n; done

# The CPUs this script may use (its affinity, which taskset or a container may have narrowed),
# in order: "0-3,8" is 0 1 2 3 8. A count N runs on the first N of them.
own_cpus=()
IFS=, read -ra cpu_ranges <<<"$(mawk '$1 == "Cpus_allowed_list:" { print $2 }' /proc/$$/status)"
for r in "${cpu_ranges[@]}"; do
  if [[ $r =~ ^([0-9]+)-([0-9]+)$ ]]; then
    for ((c = BASH_REMATCH[1]; c <= BASH_REMATCH[2]; c++)); do own_cpus+=("$c"); done
  elif [[ $r =~ ^[0-9]+$ ]]; then
    own_cpus+=("$r")
  fi
done
all_cpus=${#own_cpus[@]}
[ "$all_cpus" -gt 0 ] || { echo "compare: cannot read this process's CPUs from /proc/$$/status" >&2; exit 2; }
cpu_counts=()
for v in $cpus_wanted; do
  if [ "$v" = all ]; then
    cpu_counts+=("$all_cpus")
  elif [[ $v =~ ^[1-9][0-9]*$ ]] && [ "$v" -le "$all_cpus" ]; then
    cpu_counts+=("$v")
  else
    echo "compare: --cpus takes counts from 1 to $all_cpus (the CPUs this script may use) or all, not '$v'" >&2
    exit 2
  fi
  [ "${cpu_counts[-1]}" -lt "$all_cpus" ] && need taskset
done
[ ${#cpu_counts[@]} -gt 0 ] || { echo "compare: --cpus needs at least one value" >&2; exit 2; }
# pin_to N: the command prefix (in the array pin) that runs a command on the first N CPUs;
# nothing for all of them.
pin=()
pin_to() {
  pin=()
  if [ "$1" -lt "$all_cpus" ]; then
    local list
    list=$(IFS=,; echo "${own_cpus[*]:0:$1}")
    pin=(taskset -c "$list")
  fi
}
# How a count shows in the lines ("1 CPU", "15 CPUs (all)") and in the tables ("15 (all)").
cpu_words() {
  local w="$1 CPUs"
  [ "$1" -eq 1 ] && w="1 CPU"
  [ "$1" -eq "$all_cpus" ] && w="$w (all)"
  echo "$w"
}
cpu_cell() { if [ "$1" -eq "$all_cpus" ]; then echo "$1 (all)"; else echo "$1"; fi; }
# GNU time, not the shell keyword: it reports the peak resident memory.
[ -x /usr/bin/time ] && /usr/bin/time -f %M true >/dev/null 2>&1 ||
  { echo "compare: GNU time (/usr/bin/time, package time) is not installed" >&2; exit 2; }
if [ $wine_on -eq 1 ]; then
  for c in wine wineserver wineboot Xvfb xdotool locale grep sleep env; do
    command -v "$c" >/dev/null 2>&1 || { echo "compare: $c missing, Wine run skipped" >&2; wine_on=0; }
  done
fi

if [ $build_on -eq 1 ]; then
  echo "== building the bench preset"
  cmake --preset bench >/dev/null
  cmake --build "$bench_dir" -j2 --target kelvo_ok make_drawing floor >/dev/null
  if [ $wine_on -eq 1 ]; then
    echo "== building Kelvo.exe (windows preset)"
    cmake --preset windows >/dev/null
    cmake --build "$win_dir" -j2 --target Kelvo >/dev/null
  fi
fi
kelvo=$bench_dir/bench/kelvo_ok
gen=$bench_dir/bench/make_drawing
floor=$bench_dir/bench/floor
for f in "$kelvo" "$gen" "$floor"; do [ -x "$f" ] || { echo "compare: missing $f" >&2; exit 2; }; done
if [ $wine_on -eq 1 ] && ! [ -f "$win_dir/Kelvo.exe" ]; then
  echo "compare: no $win_dir/Kelvo.exe, Wine run skipped" >&2
  wine_on=0
fi

work=$(mktemp -d /tmp/kelvo-compare.XXXXXX)
xvfb_pid=
cleanup() {
  if [ -n "${WINEPREFIX:-}" ] && [ "${WINEPREFIX#"$work"}" != "$WINEPREFIX" ]; then
    wineserver -k >/dev/null 2>&1 || true
  fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# COMPARE_TRACE=1 shows each step of the Wine runs.
trace() { if [ -n "${COMPARE_TRACE:-}" ]; then echo "    [$(date +%T.%N | cut -c1-12)] $*" >&2; fi; }
maximum() { sort -g | tail -n1; }
calc() { mawk "BEGIN { printf \"$1\", $2 }"; }

# The rounds of one row, one line each: the times of the columns named in `names` (the same
# unit in a line). Prints
#   median NAME M              the median of a column
#   ratio A/B M Q1 Q3 K        the median of the per-round ratios A/B and their quartiles,
#                              over the K rounds where B took a time above 0
#   flag ROUND NAME F          a round whose NAME took F times the median of the other rounds,
#                              F more than 1 + limit or less than 1 - limit
# The quartiles are interpolated between the sorted values (as R's and NumPy's default).
stats_prog='
function isort(a, n,   i, j, t) {
  for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
}
function quantile(a, n, p,   b, i, h, lo) {
  for (i = 1; i <= n; i++) b[i] = a[i]
  isort(b, n)
  h = (n - 1) * p + 1; lo = int(h)
  return lo >= n ? b[n] : b[lo] + (h - lo) * (b[lo + 1] - b[lo])
}
function column(name,   c) { for (c = 1; c <= nc; c++) if (col[c] == name) return c; return 0 }
BEGIN { nc = split(names, col, " "); nq = split(ratios, rat, " "); nr = split(refs, ref, " ") }
{ for (c = 1; c <= nc; c++) v[c, NR] = $c + 0 }
END {
  n = NR
  for (c = 1; c <= nc; c++) {
    for (i = 1; i <= n; i++) a[i] = v[c, i]
    print "median", col[c], quantile(a, n, 0.5)
  }
  for (q = 1; q <= nq; q++) {
    split(rat[q], pair, "/"); x = column(pair[1]); y = column(pair[2])
    # A time of a millisecond or so can come out at or below 0 once hyperfine has taken off
    # the start of its shell: such a round has no ratio, and the line says how many are left.
    k = 0
    for (i = 1; i <= n; i++) if (v[y, i] > 0) a[++k] = v[x, i] / v[y, i]
    if (k == 0) print "ratio", rat[q], "nan", "nan", "nan", 0
    else print "ratio", rat[q], quantile(a, k, 0.5), quantile(a, k, 0.25), quantile(a, k, 0.75), k
  }
  if (n < 2) exit
  for (r = 1; r <= nr; r++) {
    c = column(ref[r])
    for (i = 1; i <= n; i++) {
      k = 0
      for (j = 1; j <= n; j++) if (j != i) b[++k] = v[c, j]
      m = quantile(b, k, 0.5)
      if (m <= 0) continue
      f = v[c, i] / m
      if (f > 1 + limit || f < 1 - limit) print "flag", i, ref[r], f
    }
  }
}'
# stats FILE NAMES RATIOS REFS: the lines above for the rounds in FILE.
stats() { mawk -v names="$2" -v ratios="$3" -v refs="$4" -v limit=0.2 "$stats_prog" "$1"; }
# From the output of stats: the median of a column, a ratio as "M Q1 Q3", the flagged rounds.
stat_median() { mawk -v w="$2" '$1 == "median" && $2 == w { print $3 }' <<<"$1"; }
stat_ratio() { mawk -v w="$2" '$1 == "ratio" && $2 == w { print $3, $4, $5, $6 }' <<<"$1"; }
stat_flags() { mawk '$1 == "flag"' <<<"$1"; }
# The flagged rounds of a row, visibly, in one line under it.
show_flags() {  # the output of stats, the number of rounds
  local list
  list=$(stat_flags "$1" | mawk '{
    if ($3 != last) printf "%s%s: ", (NR > 1 ? "; " : ""), $3; else printf ", "
    printf "round %s %.2f ×", $2, $4; last = $3 }')
  [ -z "$list" ] && return 0
  printf '   ! flagged, kept (more than 20 %% off the median of the other %s rounds): %s\n' "$(($2 - 1))" "$list"
}
# A ratio as a table cell: "0.45 (0.43–0.48)"; with the number of rounds it was taken over
# when that is fewer than all ($5 of $4), "–" over none.
ratio_cell() {
  mawk -v m="$1" -v a="$2" -v b="$3" -v k="${4:-0}" -v n="${5:-0}" 'BEGIN {
    if (k + 0 == 0 && n + 0 > 0) { printf "–"; exit }
    printf "%.2f (%.2f–%.2f)", m, a, b
    if (k + 0 < n + 0) printf " [%d of %d rounds]", k, n
  }'
}

# The radius of each circle and arc times 1.5, the rest as it is: the one-liner (its changed
# lines lose their CR, their radius has 6 digits) and the script whose result is valid (CR LF
# kept, 15 digits like the program).
mawk_prog='$1 == "ci" && (NF == 4 || NF >= 8) { $4 = $4 * 1.5 } { print }'
valid_prog='BEGIN { RS = ORS = "\r\n" } $1 == "ci" && (NF == 4 || NF >= 8) { $4 = sprintf("%.15g", $4 * 1.5) } { print }'

echo "== generating the hand-over files in $work"
for n in $sizes; do
  "$gen" "$work/d$n.cp932.txt" "$n"
  "$gen" "$work/d$n.utf8.txt" "$n" utf8
done

run_dir=$work/run
# One folder per command (see the top): run_dir/NAME.
for d in kelvo floor mawk valid before; do mkdir -p "$run_dir/$d"; done
results=$work/results.txt
: >"$results"

# What else the machine does shows in its load: at the start and at the end of the timing.
load_at_start=$(mawk '{ print $1 }' /proc/loadavg)
echo "== timing: $runs rounds of every command, interleaved (the 10,000-entity files get 3 times as many)"
echo "   CPUs: ${cpu_counts[*]} of the ${all_cpus} this script may use (${own_cpus[*]})"
names=(kelvo floor mawk valid)
[ -n "$before" ] && names+=(before)
# The timed command of each name, in its own folder, and what readies that folder first.
command_of() {  # name
  local d=$run_dir/$1
  case $1 in
    kelvo) echo "'$kelvo' '$d'" ;;
    before) echo "'$before' '$d'" ;;
    floor) echo "'$floor' '$d/JWC_TEMP.TXT'" ;;
    mawk) echo "mawk '$mawk_prog' '$d/JWC_TEMP.TXT' >'$d/out.txt'" ;;
    valid) echo "mawk '$valid_prog' '$d/JWC_TEMP.TXT' >'$d/out.txt'" ;;
  esac
}
# Every command starts from a fresh copy on disk, so all of them see the same cache state, and
# writes a new file, as Kelvo does (its temporary file): truncating the output of the command
# before would time the freeing of its pages too, more or less by who wrote it.
prepare_of() {  # name
  local d=$run_dir/$1
  echo "cp '$src' '$d/JWC_TEMP.TXT' && rm -f '$d/out.txt' && sync '$d/JWC_TEMP.TXT'"
}
# The result Kelvo wrote first for the file $src, which every later one must equal: set at the
# first call, which must find a result (not the hand-over as it was), checked at every other.
# False when the file differs.
reference_of() { echo "$work/native.$n.$enc.out"; }
same_as_reference() {  # file
  local ref
  ref=$(reference_of)
  if [ ! -f "$ref" ]; then
    local first=
    IFS= read -r first <"$1" || true
    first=${first%$'\r'}
    first=${first#$'\xEF\xBB\xBF'}
    if cmp -s "$1" "$src" || [ "$first" != hd ]; then
      echo "compare: Kelvo's first run on $(basename "$src") wrote no result" >&2
      exit 1
    fi
    cp "$1" "$ref"
    return 0
  fi
  cmp -s "$1" "$ref"
}
for n in $sizes; do
  for enc in utf8 cp932; do
    for cpus in "${cpu_counts[@]}"; do
      pin_to "$cpus"
      src=$work/d$n.$enc.txt
      r=$runs
      [ "$n" -le 10000 ] && r=$((runs * 3))
      # Peak memory from separate runs under GNU time, one in each of the first m rounds.
      m=3
      [ "$n" -eq "$largest" ] && m=$r
      [ "$m" -gt "$r" ] && m=$r
      k=${#names[@]}
      same_before=-
      [ -n "$before" ] && same_before=1
      rounds=$work/rounds.txt
      : >"$rounds"
      rss=()
      for ((round = 0; round <= r; round++)); do
        # Round 0 warms the caches and is not counted. The order turns by one each round, so
        # that no command always runs right after the same other one.
        # Each command with its own preparation, in the same order.
        args=() preps=()
        for ((j = 0; j < k; j++)); do
          c=$(((j + round) % k))
          args+=(-n "${names[c]}" "$(command_of "${names[c]}")")
          preps+=(--prepare "$(prepare_of "${names[c]}")")
        done
        # hyperfine itself is pinned, so that every command it starts (and its shell) is.
        "${pin[@]}" hyperfine --style basic --runs 1 --export-csv "$work/t.csv" "${preps[@]}" \
          "${args[@]}" >"$work/hyperfine.log" 2>&1 || { cat "$work/hyperfine.log"; exit 1; }
        # What each wrote in this round, warming round included.
        same_as_reference "$run_dir/kelvo/JWC_TEMP.TXT" || {
          echo "compare: on $(cpu_words "$cpus") Kelvo wrote other bytes than at its first run ($n, $enc, round $round)" >&2
          exit 1
        }
        if [ -n "$before" ] && ! same_as_reference "$run_dir/before/JWC_TEMP.TXT"; then
          same_before=0
        fi
        [ "$round" -eq 0 ] && continue
        # Per command its time, then for kelvo and before the CPU time (user + system).
        mawk -F, -v names="${names[*]}" '
          { t[$1] = $4; u[$1] = $5 + $6 }
          END {
            k = split(names, c, " ")
            for (i = 1; i <= k; i++) printf "%s ", t[c[i]]
            printf "%s %s\n", u["kelvo"], ("before" in u) ? u["before"] : 0
          }' "$work/t.csv" >>"$rounds"
        if [ "$round" -le "$m" ]; then
          cp "$src" "$run_dir/kelvo/JWC_TEMP.TXT" && sync "$run_dir/kelvo/JWC_TEMP.TXT"
          "${pin[@]}" /usr/bin/time -f %M -o "$work/rss" "$kelvo" "$run_dir/kelvo" >/dev/null
          rss+=("$(cat "$work/rss")")
          same_as_reference "$run_dir/kelvo/JWC_TEMP.TXT" || {
            echo "compare: Kelvo under GNU time wrote other bytes ($n, $enc, $(cpu_words "$cpus"))" >&2
            exit 1
          }
        fi
      done
      ratios="kelvo/mawk kelvo/floor kelvo/valid"
      [ -n "$before" ] && ratios+=" kelvo/before"
      st=$(stats "$rounds" "${names[*]} kelvo_cpu before_cpu" "$ratios" "floor mawk valid")
      t_kelvo=$(stat_median "$st" kelvo) t_floor=$(stat_median "$st" floor)
      t_mawk=$(stat_median "$st" mawk) t_valid=$(stat_median "$st" valid)
      read -r km km1 km3 kmk < <(stat_ratio "$st" kelvo/mawk)
      read -r kc kc1 kc3 kck < <(stat_ratio "$st" kelvo/floor)
      read -r kv kv1 kv3 kvk < <(stat_ratio "$st" kelvo/valid)
      kb=- kb1=- kb3=- kbk=- t_before=-
      if [ -n "$before" ]; then
        t_before=$(stat_median "$st" before)
        read -r kb kb1 kb3 kbk < <(stat_ratio "$st" kelvo/before)
        printf '   %8s %-5s %-14s before %7.1f ms (cpu %.1f ms), now %7.1f ms (cpu %.1f ms)\n' "$n" "$enc" \
          "$(cpu_words "$cpus")" "$(calc %f "$t_before*1000")" "$(calc %f "$(stat_median "$st" before_cpu)*1000")" \
          "$(calc %f "$t_kelvo*1000")" "$(calc %f "$(stat_median "$st" kelvo_cpu)*1000")"
      fi
      flagged=$(stat_flags "$st" | mawk '{ print $2 }' | sort -un | wc -l)

      peak_kb=$(printf '%s\n' "${rss[@]}" | maximum)
      size=$(stat -c %s "$src")
      echo "$n $enc $cpus $size $r $t_kelvo $t_floor $t_mawk $peak_kb $t_before $same_before" \
        "$km $km1 $km3 $kc $kc1 $kc3 $kb $kb1 $kb3 $flagged $kmk $kck $kbk" \
        "$t_valid $kv $kv1 $kv3 $kvk" >>"$results"
      printf '   %8s %-5s %-14s kelvo %7.1f ms   floor %6.1f ms   mawk %7.1f ms   valid %7.1f ms   Kelvo / mawk %s   / valid %s   / floor %s   peak %6.1f MB\n' \
        "$n" "$enc" "$(cpu_words "$cpus")" "$(calc %f "$t_kelvo*1000")" "$(calc %f "$t_floor*1000")" \
        "$(calc %f "$t_mawk*1000")" "$(calc %f "$t_valid*1000")" "$(ratio_cell "$km" "$km1" "$km3" "$kmk" "$r")" \
        "$(ratio_cell "$kv" "$kv1" "$kv3" "$kvk" "$r")" "$(ratio_cell "$kc" "$kc1" "$kc3" "$kck" "$r")" \
        "$(calc %f "$peak_kb/1024")"
      show_flags "$st" "$r"
    done
  done
done

# ---------------------------------------------------------------- Kelvo.exe under Wine
wine_results=$work/wine.txt
: >"$wine_results"
if [ $wine_on -eq 1 ]; then
  echo "== Kelvo.exe under Wine, $largest entities, from Enter to the end of the process:" \
    "$runs rounds of one native and one Wine run"
  if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
    echo "compare: the ja_JP.UTF-8 locale is missing (see scripts/test_all.sh)" >&2
    exit 2
  fi
  export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEPREFIX=$work/prefix
  env -u DISPLAY wineboot -i >/dev/null 2>&1 || true
  exec {xfd}>"$work/display"
  Xvfb -displayfd "$xfd" -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec {xfd}>&-
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "compare: Xvfb did not start" >&2; cat "$work/xvfb.log"; exit 1; }
  export DISPLAY=:$(tr -d '[:space:]' <"$work/display")

  title='Kelvo－円弧半径変更'
  wdir=$work/wine
  mkdir -p "$wdir"
  cp "$win_dir/Kelvo.exe" "$wdir/"
  program="Z:${wdir//\//\\}\\Kelvo.exe"
  # The Wine process of Kelvo.exe: the one whose command line is the program's path.
  kelvo_pid() {
    local p
    for p in /proc/[0-9]*; do
      [ "$(tr -d '\0' 2>/dev/null <"$p/cmdline")" = "$program" ] && { echo "${p#/proc/}"; return 0; }
    done
    return 1
  }
  alive() { local s; s=$(cat "/proc/$1/stat" 2>/dev/null) || return 1; s=${s##*) }; [ "${s%% *}" != Z ]; }
  # The milliseconds from Enter to the end of Kelvo.exe on a fresh copy of $1.
  wine_once() {
    local src=$1 win='' pid='' launcher t0 t1
    cp "$src" "$wdir/JWC_TEMP.TXT" && sync "$wdir/JWC_TEMP.TXT"
    # The settings choose "倍率指定" with 1.5, so Enter alone is OK with that factor.
    { printf '\357\273\277'; printf '%s\r\n' 50 50 2 100 100 1.5 0 0 0.001 0.001; } >"$wdir/Kelvo.dat"
    (cd "$wdir" && exec "${pin[@]}" wine explorer /desktop=kelvo-bench,800x600 "$program" >/dev/null 2>&1) &
    launcher=$!
    for _ in $(seq 1200); do  # the dialog maps once the file is read
      win=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n1) || true
      [ -n "$win" ] && pid=$(kelvo_pid) && break
      sleep 0.1
    done
    [ -n "$win" ] && [ -n "$pid" ] || { echo "compare: the dialog did not appear" >&2; exit 1; }
    trace "dialog $win, pid $pid"
    sleep 1  # the first edit box takes the focus after the window maps
    xdotool mousemove --window "$win" 120 8
    xdotool windowfocus "$win" 2>/dev/null || true
    sleep 0.5
    t0=$(date +%s%N)
    xdotool key Return
    while alive "$pid"; do sleep 0.005; done
    t1=$(date +%s%N)
    trace "ended"
    wineserver -k >/dev/null 2>&1 || true
    wait "$launcher" 2>/dev/null || true
    "${pin[@]}" wineserver -p >/dev/null 2>&1
    calc %.1f "($t1 - $t0) / 1e6" >"$work/wine_ms"
  }
  # The native run on the same CPUs, Enter to end as kelvo_ok tells it, on a fresh copy of $src.
  native_once() {
    cp "$src" "$run_dir/kelvo/JWC_TEMP.TXT" && sync "$run_dir/kelvo/JWC_TEMP.TXT"
    "${pin[@]}" "$kelvo" "$run_dir/kelvo" >"$work/native_ms"
    cmp -s "$run_dir/kelvo/JWC_TEMP.TXT" "$expected" || {
      echo "compare: the native run wrote other bytes than before ($enc, $(cpu_words "$cpus"))" >&2
      exit 1
    }
  }
  for cpus in "${cpu_counts[@]}"; do
    pin_to "$cpus"
    # The Wine server does part of the program's work: it runs on the same CPUs.
    wineserver -k >/dev/null 2>&1 || true
    "${pin[@]}" wineserver -p >/dev/null 2>&1
    for enc in cp932 utf8; do
      src=$work/d$largest.$enc.txt
      expected=$work/native.$largest.$enc.out
      rounds=$work/wine_rounds.txt
      : >"$rounds"
      for ((round = 1; round <= runs; round++)); do
        # The native run first in every other round.
        if [ $((round % 2)) -eq 1 ]; then native_once; wine_once "$src"; else wine_once "$src"; native_once; fi
        if ! cmp -s "$wdir/JWC_TEMP.TXT" "$expected"; then
          echo "compare: Kelvo.exe under Wine wrote other bytes than the native run ($enc, $(cpu_words "$cpus"))" >&2
          exit 1
        fi
        echo "$(cat "$work/native_ms") $(cat "$work/wine_ms")" >>"$rounds"
      done
      st=$(stats "$rounds" "native wine" "wine/native" "native")
      read -r wn wn1 wn3 wnk < <(stat_ratio "$st" wine/native)
      flagged=$(stat_flags "$st" | wc -l)
      echo "$enc $cpus $runs $(stat_median "$st" native) $(stat_median "$st" wine) $wn $wn1 $wn3 $flagged $wnk" >>"$wine_results"
      printf '   %-5s %-14s native %7.1f ms   Wine %7.1f ms   Wine / native %s\n' "$enc" "$(cpu_words "$cpus")" \
        "$(stat_median "$st" native)" "$(stat_median "$st" wine)" "$(ratio_cell "$wn" "$wn1" "$wn3" "$wnk" "$runs")"
      show_flags "$st" "$runs"
    done
  done
fi

# ---------------------------------------------------------------- the tables
echo
echo "Times: the medians of the rounds. Ratios: the median of the per-round ratios, in brackets"
echo "their interquartile range (25th to 75th percentile). Flagged: rounds whose floor, mawk or valid"
echo "(under Wine: the native run) took more than 20 % more or less than the median of the"
echo "other rounds; they are kept. $all_cpus CPUs may be used by this script ($(nproc) on the machine);"
echo "the load average (1 minute) was $load_at_start at the start and $(mawk '{ print $1 }' /proc/loadavg) at the end."
echo
echo "| file | entities | CPUs | MB | rounds | Kelvo ms | floor ms | mawk ms | valid ms | Kelvo / mawk | Kelvo / valid | Kelvo / floor | µs per entity | peak RSS MB | RSS / file | flagged |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
while read -r n enc cpus size r tk tc tm kb _ _ km km1 km3 kc kc1 kc3 _ _ _ fl kmk kck _ tv kv kv1 kv3 kvk; do
  name=$([ "$enc" = utf8 ] && echo "UTF-8" || echo "CP932")
  printf '| %s | %s | %s | %.1f | %s | %.1f | %.1f | %.1f | %.1f | %s | %s | %s | %.3f | %.1f | %.2f | %s |\n' "$name" "$n" \
    "$(cpu_cell "$cpus")" "$(calc %f "$size/1e6")" "$r" "$(calc %f "$tk*1000")" "$(calc %f "$tc*1000")" \
    "$(calc %f "$tm*1000")" "$(calc %f "$tv*1000")" "$(ratio_cell "$km" "$km1" "$km3" "$kmk" "$r")" \
    "$(ratio_cell "$kv" "$kv1" "$kv3" "$kvk" "$r")" "$(ratio_cell "$kc" "$kc1" "$kc3" "$kck" "$r")" \
    "$(calc %f "$tk*1e6/$n")" "$(calc %f "$kb/1024")" "$(calc %f "$kb*1024/$size")" "$fl"
done <"$results"
if [ -s "$wine_results" ]; then
  echo
  echo "| file ($largest entities) | CPUs | rounds | native, Enter to end, ms | Kelvo.exe under Wine, Enter to end, ms | Wine / native | flagged |"
  echo "|---|---:|---:|---:|---:|---:|---:|"
  while read -r enc cpus r nm wm wn wn1 wn3 fl wnk; do
    name=$([ "$enc" = utf8 ] && echo "UTF-8" || echo "CP932")
    printf '| %s | %s | %s | %.1f | %.1f | %s | %s |\n' "$name" "$(cpu_cell "$cpus")" "$r" "$nm" "$wm" \
      "$(ratio_cell "$wn" "$wn1" "$wn3" "$wnk" "$r")" "$fl"
  done <"$wine_results"
fi

# ---------------------------------------------------------------- the targets
# On all CPUs a bound that fails the run: Kelvo / valid at most 0.8 (the round of 3 Jan 2027
# measured 0.70-0.71; the targets of 0.5 and 0.7 of the rounds before were taken against a mawk
# that ran slow and do not reproduce); the goals we work towards (against the one-liner, the
# valid script and the floor, and the peak memory) shown but not failed; against --before, no
# slower (on all CPUs within 1.1 ×) and the same bytes. Every ratio held against a target is the
# median of the per-round ratios.
echo
status=0
check() {  # description, value, limit[, goal]
  local word=ok kind="at most"
  [ -n "${4:-}" ] && kind="goal: at most"
  if ! mawk -v v="$2" -v l="$3" 'BEGIN { exit !(v <= l) }'; then
    if [ -n "${4:-}" ]; then word=above; else word=MISS; status=1; fi
  fi
  printf '%-5s %-70s %6.2f (%s %s)\n' "$word" "$1" "$2" "$kind" "$3"
}
smallest=$(printf '%s\n' $sizes | sort -n | head -n1)
for enc in utf8 cp932; do
  name=$([ "$enc" = utf8 ] && echo "UTF-8" || echo "CP932")
  for cpus in "${cpu_counts[@]}"; do
    on=$(cpu_words "$cpus")
    row() { mawk -v n="$1" -v e="$enc" -v c="$cpus" '$1 == n && $2 == e && $3 == c' "$results"; }
    read -r _ _ _ size _ tk _ _ kb _ _ km _ < <(row "$largest")
    read -r _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ kv _ < <(row "$largest")
    if [ "$cpus" -eq "$all_cpus" ]; then
      check "$name, $largest entities, $on: Kelvo / valid" "$kv" 0.8
      check "$name, $largest entities, $on: Kelvo / mawk" "$km" 0.5 goal
    elif [ "$cpus" -le 2 ]; then
      check "$name, $largest entities, $on: Kelvo / mawk" "$km" \
        "$([ "$cpus" -eq 1 ] && echo 1.0 || echo 0.8)" goal
      [ "$cpus" -eq 1 ] && check "$name, $largest entities, $on: Kelvo / valid" "$kv" 0.99 goal
    fi
    check "$name, $largest entities, $on: peak RSS / file size" "$(calc %f "$kb*1024/$size")" 5
    check "$name, $largest entities, $on: peak RSS / file size" "$(calc %f "$kb*1024/$size")" 4 goal
    if [ "$smallest" -le 10000 ]; then
      read -r _ _ _ _ _ _ _ _ _ _ _ _ _ _ kf _ < <(row "$smallest")
      check "$name, $smallest entities, $on: Kelvo / floor" "$kf" 3 goal
    fi
    if [ "$smallest" != "$largest" ]; then
      ts=$(row "$smallest" | mawk '{ print $6 }')
      check "$name, $on: time per entity, $largest / $smallest" \
        "$(calc %f "($tk/$largest)/($ts/$smallest)")" 1.3
    fi
    if [ -s "$wine_results" ]; then
      wn=$(mawk -v e="$enc" -v c="$cpus" '$1 == e && $2 == c { print $6 }' "$wine_results")
      check "$name, $largest entities, $on: Wine / native, Enter to end" "$wn" 2
    fi
    if [ -n "$before" ]; then
      for n in $sizes; do
        [ "$n" -ge 100000 ] || [ "$n" -eq "$largest" ] || continue
        read -r _ _ _ _ _ _ _ _ _ _ same _ _ _ _ _ _ kbf _ < <(row "$n")
        check "$name, $n entities, $on: Kelvo / before" "$kbf" \
          "$([ "$cpus" -eq "$all_cpus" ] && echo 1.1 || echo 1.0)"
        if [ "$same" = 1 ]; then
          printf '%-5s %s\n' ok "$name, $n entities, $on: the same bytes as before"
        else
          printf '%-5s %s\n' MISS "$name, $n entities, $on: the same bytes as before"
          status=1
        fi
      done
    fi
  done
done
exit $status
