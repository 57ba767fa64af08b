#!/usr/bin/env bash
# Side-by-side timing of the whole OK path against what a user could do instead.
#
# On the same generated hand-over files (CP932 and UTF-8 with mark; 10,000 / 100,000 /
# 1,000,000 entities from bench/make_drawing) it times, several runs each, with hyperfine:
#   kelvo    the program as a process: the dialog (headless, the same handlers as the real
#            one) reads JWC_TEMP.TXT, "倍率指定" 1.5, Enter, and the result is written over it
#   cat      cat of the file into another file: the floor of reading and writing it
#   mawk     a one-line mawk script that multiplies the radius of each "ci" line by 1.5
# and prints the median ratios, the time per entity and the peak resident memory against the
# file's size. With Wine, Xvfb and xdotool it also times Kelvo.exe (the windows preset) on the
# 1,000,000-entity files from Enter to the end of the process, beside the same figure of the
# native run, and checks that both wrote the same bytes.
#
# Usage: bench/compare.sh [--runs N] [--sizes "10000 100000 1000000"] [--no-wine]
#        [--cpus "1 2 all"] [--build DIR] [--no-build] [--before KELVO_OK]
# --before times another build's kelvo_ok beside this one (a change against what it replaces)
# and checks that it writes the same bytes.
# --cpus runs everything timed once for each value: pinned with taskset to the first N of the
# CPUs this script may use, or on all of them ("all", the default). Under Wine the Wine server
# is pinned with the program, as on a machine with that many CPUs. The result must not depend
# on the count: every run's bytes are compared with the first one's.
# The machine should be otherwise idle; every figure is a ratio of runs made in this one run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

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
largest=0
for n in $sizes; do [ "$n" -gt "$largest" ] && largest=$n; done

need() {
  local c
  for c in "$@"; do
    command -v "$c" >/dev/null 2>&1 || { echo "compare: $c is not installed" >&2; exit 2; }
  done
}
need cmake hyperfine mawk cp cmp sync sort stat date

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
  for c in wine wineserver wineboot Xvfb xdotool; do
    command -v "$c" >/dev/null 2>&1 || { echo "compare: $c missing, Wine run skipped" >&2; wine_on=0; }
  done
fi

if [ $build_on -eq 1 ]; then
  echo "== building the bench preset"
  cmake --preset bench >/dev/null
  cmake --build "$bench_dir" -j2 --target kelvo_ok make_drawing >/dev/null
  if [ $wine_on -eq 1 ]; then
    echo "== building Kelvo.exe (windows preset)"
    cmake --preset windows >/dev/null
    cmake --build "$win_dir" -j2 --target Kelvo >/dev/null
  fi
fi
kelvo=$bench_dir/bench/kelvo_ok
gen=$bench_dir/bench/make_drawing
for f in "$kelvo" "$gen"; do [ -x "$f" ] || { echo "compare: missing $f" >&2; exit 2; }; done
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
median() { sort -g | mawk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
maximum() { sort -g | tail -n1; }
calc() { mawk "BEGIN { printf \"$1\", $2 }"; }

# The radius of each circle and arc times 1.5, the rest as it is (15 digits like the program).
mawk_prog='BEGIN { RS = ORS = "\r\n"; CONVFMT = "%.15g" } $1 == "ci" { $4 *= 1.5 } 1'

echo "== generating the hand-over files in $work"
for n in $sizes; do
  "$gen" "$work/d$n.cp932.txt" "$n"
  "$gen" "$work/d$n.utf8.txt" "$n" utf8
done

run_dir=$work/run
mkdir -p "$run_dir"
results=$work/results.txt
: >"$results"

echo "== timing ($runs runs each; the 10,000-entity files get 3 times as many)"
echo "   CPUs: ${cpu_counts[*]} of the ${all_cpus} this script may use (${own_cpus[*]})"
for n in $sizes; do
  for enc in utf8 cp932; do
    for cpus in "${cpu_counts[@]}"; do
      pin_to "$cpus"
      src=$work/d$n.$enc.txt
      r=$runs
      [ "$n" -le 10000 ] && r=$((runs * 3))
      # Every command starts from a fresh copy on disk, so all three see the same cache state.
      # hyperfine itself is pinned, so that every command it starts (and its shell) is.
      prep="cp '$src' '$run_dir/JWC_TEMP.TXT' && sync '$run_dir/JWC_TEMP.TXT'"
      "${pin[@]}" hyperfine --style basic --runs "$r" --warmup 1 --export-csv "$work/t.csv" \
        --prepare "$prep" \
        -n kelvo "'$kelvo' '$run_dir'" \
        -n cat "cat '$run_dir/JWC_TEMP.TXT' >'$run_dir/out.txt'" \
        -n mawk "mawk '$mawk_prog' '$run_dir/JWC_TEMP.TXT' >'$run_dir/out.txt'" \
        ${before:+-n before "'$before' '$run_dir'"} \
        >"$work/hyperfine.log" 2>&1 || { cat "$work/hyperfine.log"; exit 1; }
      med() { mawk -F, -v c="$1" '$1 == c { print $4 }' "$work/t.csv"; }
      t_kelvo=$(med kelvo) t_cat=$(med cat) t_mawk=$(med mawk) t_before=-
      if [ -n "$before" ]; then
        t_before=$(med before)
        cpu() { mawk -F, -v c="$1" '$1 == c { printf "%.1f", ($5 + $6) * 1000 }' "$work/t.csv"; }
        printf '   %8s %-5s %-14s before %7.1f ms (cpu %s ms), now %7.1f ms (cpu %s ms)\n' "$n" "$enc" \
          "$(cpu_words "$cpus")" "$(calc %f "$t_before*1000")" "$(cpu before)" \
          "$(calc %f "$t_kelvo*1000")" "$(cpu kelvo)"
      fi

      # Peak resident memory, and the time from Enter to the end, of separate runs.
      rss=() enter=()
      m=3
      [ "$n" -eq "$largest" ] && m=$runs
      for _ in $(seq "$m"); do
        cp "$src" "$run_dir/JWC_TEMP.TXT" && sync "$run_dir/JWC_TEMP.TXT"
        enter+=("$("${pin[@]}" /usr/bin/time -f %M -o "$work/rss" "$kelvo" "$run_dir")")
        rss+=("$(cat "$work/rss")")
      done
      # The first CPU count's result is the one every other run is held against.
      out=$work/native.$n.$enc.out
      if [ -f "$out" ]; then
        cmp -s "$run_dir/JWC_TEMP.TXT" "$out" || {
          echo "compare: on $(cpu_words "$cpus") Kelvo wrote other bytes than on $(cpu_words "${cpu_counts[0]}") ($n, $enc)" >&2
          exit 1
        }
      else
        cp "$run_dir/JWC_TEMP.TXT" "$out"
      fi
      same_before=-
      if [ -n "$before" ]; then
        cp "$src" "$run_dir/JWC_TEMP.TXT" && sync "$run_dir/JWC_TEMP.TXT"
        "${pin[@]}" "$before" "$run_dir" >/dev/null
        same_before=0
        cmp -s "$run_dir/JWC_TEMP.TXT" "$out" && same_before=1
      fi
      peak_kb=$(printf '%s\n' "${rss[@]}" | maximum)
      enter_ms=$(printf '%s\n' "${enter[@]}" | median)
      size=$(stat -c %s "$src")
      echo "$n $enc $cpus $size $t_kelvo $t_cat $t_mawk $peak_kb $enter_ms $t_before $same_before" >>"$results"
      printf '   %8s %-5s %-14s kelvo %7.1f ms   cat %6.1f ms   mawk %7.1f ms   peak %6.1f MB\n' \
        "$n" "$enc" "$(cpu_words "$cpus")" "$(calc %f "$t_kelvo*1000")" "$(calc %f "$t_cat*1000")" \
        "$(calc %f "$t_mawk*1000")" "$(calc %f "$peak_kb/1024")"
    done
  done
done

# ---------------------------------------------------------------- Kelvo.exe under Wine
wine_results=$work/wine.txt
: >"$wine_results"
if [ $wine_on -eq 1 ]; then
  echo "== Kelvo.exe under Wine, $largest entities, from Enter to the end of the process"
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
  for cpus in "${cpu_counts[@]}"; do
    pin_to "$cpus"
    # The Wine server does part of the program's work: it runs on the same CPUs.
    wineserver -k >/dev/null 2>&1 || true
    "${pin[@]}" wineserver -p >/dev/null 2>&1
    for enc in cp932 utf8; do
      src=$work/d$largest.$enc.txt
      times=()
      for _ in $(seq 3); do
        cp "$src" "$wdir/JWC_TEMP.TXT" && sync "$wdir/JWC_TEMP.TXT"
        # The settings choose "倍率指定" with 1.5, so Enter alone is OK with that factor.
        { printf '\357\273\277'; printf '%s\r\n' 50 50 2 100 100 1.5 0 0 0.001 0.001; } >"$wdir/Kelvo.dat"
        (cd "$wdir" && exec "${pin[@]}" wine explorer /desktop=kelvo-bench,800x600 "$program" >/dev/null 2>&1) &
        launcher=$!
        win='' pid=''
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
        times+=("$(calc %.1f "($t1 - $t0) / 1e6")")
        wineserver -k >/dev/null 2>&1 || true
        wait "$launcher" 2>/dev/null || true
        "${pin[@]}" wineserver -p >/dev/null 2>&1
        if ! cmp -s "$wdir/JWC_TEMP.TXT" "$work/native.$largest.$enc.out"; then
          echo "compare: Kelvo.exe under Wine wrote other bytes than the native run ($enc, $(cpu_words "$cpus"))" >&2
          exit 1
        fi
      done
      wine_ms=$(printf '%s\n' "${times[@]}" | median)
      echo "$enc $cpus $wine_ms" >>"$wine_results"
      printf '   %-5s %-14s %s ms (runs: %s)\n' "$enc" "$(cpu_words "$cpus")" "$wine_ms" "${times[*]}"
    done
  done
fi

# ---------------------------------------------------------------- the table
echo
echo "| file | entities | CPUs | MB | Kelvo ms | cat ms | mawk ms | Kelvo / mawk | Kelvo / cat | µs per entity | peak RSS MB | RSS / file |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
while read -r n enc cpus size tk tc tm kb _; do
  name=$([ "$enc" = utf8 ] && echo "UTF-8" || echo "CP932")
  printf '| %s | %s | %s | %.1f | %.1f | %.1f | %.1f | %.2f | %.1f | %.3f | %.1f | %.2f |\n' "$name" "$n" \
    "$(cpu_cell "$cpus")" "$(calc %f "$size/1e6")" "$(calc %f "$tk*1000")" "$(calc %f "$tc*1000")" \
    "$(calc %f "$tm*1000")" "$(calc %f "$tk/$tm")" "$(calc %f "$tk/$tc")" \
    "$(calc %f "$tk*1e6/$n")" "$(calc %f "$kb/1024")" "$(calc %f "$kb*1024/$size")"
done <"$results"
if [ -s "$wine_results" ]; then
  echo
  echo "| file ($largest entities) | CPUs | native, Enter to end, ms | Kelvo.exe under Wine, Enter to end, ms | Wine / native |"
  echo "|---|---:|---:|---:|---:|"
  while read -r enc cpus wm; do
    nm=$(mawk -v n="$largest" -v e="$enc" -v c="$cpus" '$1 == n && $2 == e && $3 == c { print $9 }' "$results")
    name=$([ "$enc" = utf8 ] && echo "UTF-8" || echo "CP932")
    printf '| %s | %s | %.1f | %.1f | %.2f |\n' "$name" "$(cpu_cell "$cpus")" "$nm" "$wm" "$(calc %f "$wm/$nm")"
  done <"$wine_results"
fi

# ---------------------------------------------------------------- the targets
# On all CPUs the targets of the last rounds; on fewer, the goals we work towards, shown but not
# failed; against --before, no slower (on all CPUs within 1.1 ×) and the same bytes.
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
    read -r _ _ _ size tk _ tm kb nm _ < <(row "$largest")
    if [ "$cpus" -eq "$all_cpus" ]; then
      check "$name, $largest entities, $on: Kelvo / mawk" "$(calc %f "$tk/$tm")" \
        "$([ "$enc" = utf8 ] && echo 0.5 || echo 0.7)"
    elif [ "$cpus" -le 2 ]; then
      check "$name, $largest entities, $on: Kelvo / mawk" "$(calc %f "$tk/$tm")" \
        "$([ "$cpus" -eq 1 ] && echo 1.0 || echo 0.8)" goal
    fi
    check "$name, $largest entities, $on: peak RSS / file size" "$(calc %f "$kb*1024/$size")" 5
    if [ "$smallest" != "$largest" ]; then
      ts=$(row "$smallest" | mawk '{ print $5 }')
      check "$name, $on: time per entity, $largest / $smallest" \
        "$(calc %f "($tk/$largest)/($ts/$smallest)")" 1.3
    fi
    if [ -s "$wine_results" ]; then
      wm=$(mawk -v e="$enc" -v c="$cpus" '$1 == e && $2 == c { print $3 }' "$wine_results")
      check "$name, $largest entities, $on: Wine / native, Enter to end" "$(calc %f "$wm/$nm")" 2
    fi
    if [ -n "$before" ]; then
      for n in $sizes; do
        [ "$n" -ge 100000 ] || [ "$n" -eq "$largest" ] || continue
        read -r _ _ _ _ tk _ _ _ _ tb same < <(row "$n")
        check "$name, $n entities, $on: Kelvo / before" "$(calc %f "$tk/$tb")" \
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
