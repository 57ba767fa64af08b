#!/usr/bin/env bash
# End-to-end test of the stand-in host with the real Kelvo.exe under Wine: the host hands the
# sample drawing (or part of it) to Kelvo.exe, the dialog is driven by keyboard and mouse in a
# private X server, and the new drawing is checked against what the rules give, computed here.
#
# Usage: tests/host/run.sh NATIVE_BUILD WINDOWS_BUILD     (e.g. build/native build/windows)
# Uses WINEPREFIX when it is set (booted already); otherwise makes and boots a temporary one.
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 NATIVE_BUILD WINDOWS_BUILD" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
native=$(cd "$1" && pwd) || exit 2
windows=$(cd "$2" && pwd) || exit 2
host=$native/host/kelvo-host
host_exe=$windows/host/kelvo-host.exe
exe=$windows/Kelvo.exe
inspect=$windows/tests/dialog_tree.exe
sample=$root/samples/flange.txt
# One of each kind of entity the writer refuses, left and right of x = 0, among a few it takes.
refused=$root/tests/fixtures/host/refused.txt
for f in "$host" "$host_exe" "$exe" "$inspect" "$sample" "$refused"; do
  [ -f "$f" ] || { echo "host-e2e: missing $f (build the native and windows presets)" >&2; exit 2; }
done
for tool in wine wineserver Xvfb xdotool xwininfo import awk cmp sort comm; do
  command -v "$tool" >/dev/null 2>&1 || { echo "host-e2e: $tool is not installed" >&2; exit 2; }
done
source "$root/scripts/wine_session.sh"
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 WINEDEBUG=-all
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES-"mscoree,mshtml="}

work=$(mktemp -d /tmp/kelvo-host-e2e.XXXXXX)
cleanup() {
  wineserver -k >/dev/null 2>&1
  kelvo_xvfb_stop
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP PIPE

[ -n "${WINEPREFIX:-}" ] || export WINEPREFIX=$work/prefix
kelvo_wine_prefix
kelvo_xvfb_start "$work" || exit 1
wineserver -k >/dev/null 2>&1
kelvo_wine_desktop 800x600
kelvo_need_desktop=1
wineserver -p >/dev/null 2>&1
started=$SECONDS

failures=0 case_failed=0
fail() { echo "    - $*"; case_failed=1; }

begin_case() {
  case_name=$1 case_desc=$2 case_failed=0 case_start=$SECONDS
  dir=$work/$case_name
  mkdir -p "$dir/tool"
  cp "$exe" "$dir/tool/Kelvo.exe"
}

end_case() {
  # Wine's desktop lingers for seconds after its last window; a program that starts meanwhile
  # joins it as it goes and loses its frame. Each case starts with a fresh session.
  wineserver -k >/dev/null 2>&1
  wineserver -p >/dev/null 2>&1
  if [ $case_failed -ne 0 ]; then
    [ -f "$dir/summary.txt" ] && sed 's/^/      | /' "$dir/summary.txt"
    echo "FAIL $case_name: $case_desc ($((SECONDS - case_start))s)"
    failures=$((failures + 1))
  else
    echo "ok   $case_name: $case_desc ($((SECONDS - case_start))s)"
  fi
}

# Starts the host on a drawing in the background: host_pid; output in $dir/summary.txt.
start_host() {
  "$host" --tool "$dir/tool/Kelvo.exe" --out "$dir/new.txt" "$@" >"$dir/summary.txt" 2>&1 &
  host_pid=$!
}

# Waits for the host; its exit status in host_rc.
wait_host() {
  local t=$((SECONDS + 60))
  while kill -0 "$host_pid" 2>/dev/null; do
    if [ $SECONDS -ge $t ]; then
      fail "the host did not end within 60s"
      kill "$host_pid" 2>/dev/null
      break
    fi
    sleep 0.2
  done
  wait "$host_pid"
  host_rc=$?
}

expect_line() {
  grep -qF -- "$1" "$dir/summary.txt" || fail "the summary lacks \"$1\""
}

# Entities of a file, one a line ("kind<TAB>record").
list() { "$host" --list "$1" | tail -n +3; }

# The radius rules, computed here from the drawing before and compared with the new drawing:
# every circle and arc in order, on its layer group's scale.
#   check_radii MODE r1 r2 r3 r4 r5 r6 r7
check_radii() {
  local mode=$1
  shift
  local scales
  scales=$("$host" --list "$sample" | sed -n 2p)
  awk -v mode="$mode" -v r1="$1" -v r2="$2" -v r3="$3" -v r4="$4" -v r5="$5" -v r6="$6" \
      -v r7="$7" -v scales="$scales" -F'\t' '
    function radius(rec,   n, w, i, g) {
      n = split(rec, w, / ; /)
      g = 0
      for (i = 1; i <= n; i++) if (w[i] ~ /^lg[0-9A-F]$/) g = index("0123456789ABCDEF", substr(w[i], 3, 1)) - 1
      split(w[n], p, " ")
      grp = g
      return p[4] + 0
    }
    BEGIN { split(scales, s, " ") }
    FNR == 1 { file++ }
    $1 != "circle" && $1 != "arc" { next }
    file == 1 { old[++nb] = radius($2); lg[nb] = grp; next }
    { new[++na] = radius($2) }
    END {
      if (na != nb) { printf "%d circles and arcs before, %d after\n", nb, na; exit 1 }
      bad = 0
      for (i = 1; i <= nb; i++) {
        sc = s[lg[i] + 2]; cr = old[i]
        if (mode == 0) want = r1
        else if (mode == 1) want = r2 * sc
        else if (mode == 2) want = cr * r3
        else if (mode == 3) { c = cr + r4; want = c < r6 ? r6 : c }
        else { c = cr + r5 * sc; m = r7 * sc; want = m > c ? m : c }
        d = new[i] - want; if (d < 0) d = -d
        tol = 1e-9 * (want < 0 ? -want : want) + 1e-12
        if (d > tol) { printf "radius %d: %s on scale %s became %s, the rule gives %.15g\n", i, cr, sc, new[i], want; bad++ }
      }
      exit bad > 0
    }' <(list "$sample") <(list "$dir/new.txt")
}

# Every entity that is not a circle or an arc is the same record before and after.
check_others_kept() {
  local a=$dir/others.before b=$dir/others.after
  list "$sample" | grep -v -P '^(circle|arc)\t' | sort >"$a"
  list "$dir/new.txt" | grep -v -P '^(circle|arc)\t' | sort >"$b"
  cmp -s "$a" "$b" || { fail "entities other than circles and arcs changed:"; diff "$a" "$b" | head -10 | sed 's/^/        /'; }
}

# ---------------------------------------------------------------- the five modes
#   name        mode        value min  rule arguments r1..r7
modes=(
  "real        real        12.5  -    0 12.5 0 0 0 0 0 0"
  "drawing     drawing     2.5   -    1 0 2.5 0 0 0 0 0"
  "factor      factor      1.5   -    2 0 0 1.5 0 0 0 0"
  "real-inc    real-inc    -30   5    3 0 0 0 -30 0 5 0"
  "drawing-inc drawing-inc -2    0.5  4 0 0 0 0 -2 0 0.5"
)
for row in "${modes[@]}"; do
  read -r name mode value min rm a1 a2 a3 a4 a5 a6 a7 <<<"$row"
  [ "$min" = - ] && min=
  begin_case "mode-$name" "whole sample, $mode $value${min:+ min $min} typed, Enter: radii by the rule, all else kept, blocks kept"
  start_host "$sample"
  if kelvo_dialog_wait "$inspect" "$dir/tool/tree.txt" 60; then
    kelvo_dialog_choose "$mode" "$value" "$min"
    kelvo_keys Return
  else
    fail "no dialog"
  fi
  wait_host
  [ "$host_rc" -eq 0 ] || fail "the host ended with $host_rc"
  expect_line "did not come back: 0"
  expect_line "blocks kept by the host (the tool never writes blocks back): 2"
  expect_line "handed over:   226 entities"
  if [ -f "$dir/new.txt" ]; then
    # r6 is the minimum of the real-size increment, r7 that of the drawing-size one.
    check_radii "$rm" "$a1" "$a2" "$a3" "$a4" "$a5" "${a6:-0}" "${a7:-0}" >"$dir/radii.txt" ||
      { fail "radii:"; sed 's/^/        /' "$dir/radii.txt" | head -10; }
    check_others_kept
  else
    fail "no new drawing"
  fi
  if [ "$mode" = factor ]; then
    expect_line "radius changed: 19 of 19 circles, 21 of 21 arcs and ellipses"
    expect_line "radius after:  smallest 6.375, largest 240"
    # The picture: both panels, every changed circle and arc marked, and its PNG.
    marked=$(grep -c 'stroke="#e00000" stroke-width="2.50"' "$dir/new.svg" 2>/dev/null)
    [ "${marked:-0}" -eq 40 ] || fail "the picture marks ${marked:-no} circles and arcs, not 40"
    [ "$(head -c8 "$dir/new.png" 2>/dev/null | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
      fail "no PNG of the picture"
  fi
  end_case
done

# ---------------------------------------------------------------- closing without OK
for how in escape cancel close; do
  begin_case "no-ok-$how" "factor 3 typed, then closed by $how: nothing changes, new drawing = input byte for byte"
  start_host "$sample"
  if kelvo_dialog_wait "$inspect" "$dir/tool/tree.txt" 60; then
    kelvo_dialog_choose factor 3
    case $how in
      escape) kelvo_keys Escape ;;
      cancel) kelvo_click 165 251 ;;   # the Cancel button
      close) kelvo_click_close ;;
    esac
  else
    fail "no dialog"
  fi
  wait_host
  [ "$host_rc" -eq 0 ] || fail "the host ended with $host_rc"
  expect_line "JWC_TEMP.TXT unchanged (cancelled): nothing changes"
  cmp -s "$sample" "$dir/new.txt" || fail "the new drawing differs from the input"
  end_case
done

# ---------------------------------------------------------------- a rectangle
begin_case "rect" "--rect 0,-250,200,250, 12.5 real: the right half of the front view changes, all else byte-identical"
start_host --rect 0,-250,200,250 "$sample"
if kelvo_dialog_wait "$inspect" "$dir/tool/tree.txt" 60; then
  kelvo_dialog_choose real 12.5
  kelvo_keys Return
else
  fail "no dialog"
fi
wait_host
[ "$host_rc" -eq 0 ] || fail "the host ended with $host_rc"
expect_line "did not come back: 0"
list "$sample" | sort >"$dir/before"
list "$dir/new.handover.txt" | sort >"$dir/handed"
list "$dir/tool/JWC_TEMP.TXT" | sort >"$dir/returned"
list "$dir/new.txt" | sort >"$dir/after"
n_before=$(wc -l <"$dir/before") n_handed=$(wc -l <"$dir/handed")
[ "$n_handed" -gt 0 ] && [ "$n_handed" -lt "$n_before" ] ||
  fail "$n_handed of $n_before entities handed over: the rectangle should take a part"
# Entities outside the rectangle: all there, each byte for byte.
comm -23 "$dir/before" "$dir/handed" >"$dir/outside"
missing=$(comm -23 "$dir/outside" "$dir/after" | wc -l)
[ "$missing" -eq 0 ] || fail "$missing entities outside the rectangle are not in the new drawing unchanged"
# And the new drawing holds exactly those plus what came back.
sort -m "$dir/outside" "$dir/returned" >"$dir/want"
cmp -s "$dir/want" "$dir/after" || fail "the new drawing is not the entities outside plus those written back"
# Inside: every circle got 12.5, and no circle centred left of x = 0 was handed over.
awk -F'\t' '$1 == "circle" { n = split($2, w, " "); if (w[n] != 12.5) bad++ } END { exit bad > 0 }' \
  "$dir/returned" || fail "a circle inside did not get radius 12.5"
awk -F'\t' '$1 == "circle" { n = split($2, w, " "); if (w[n - 2] < 0) bad++ } END { exit bad > 0 }' \
  "$dir/handed" || fail "a circle outside the rectangle was handed over"
end_case

# ---------------------------------------------------------------- what the host does not hand over
# Every entity of the refused drawing but the circles and the arc at (±50, 0), which the tool
# may change, is in the new drawing as read: its attributes and its own lines.
check_kept_as_read() {  # check_kept_as_read INPUT
  list "$1" | grep -v -P '^(circle|arc)\t.* ; ci -?50 0 ' | sort >"$dir/kept.want"
  [ "$(wc -l <"$dir/kept.want")" -eq 28 ] || fail "$(wc -l <"$dir/kept.want") entities to check, not 28"
  list "$dir/new.txt" | sort >"$dir/after"
  local lost
  lost=$(comm -23 "$dir/kept.want" "$dir/after")
  [ -z "$lost" ] || { fail "not in the new drawing as read:"; printf '%s\n' "$lost" | head -10 | sed 's/^/        /'; }
  [ "$(wc -l <"$dir/after")" -eq "$(list "$1" | wc -l)" ] ||
    fail "the new drawing holds $(wc -l <"$dir/after") entities, the input $(list "$1" | wc -l)"
}
#   name          rect              keys     what
refused_cases=(
  "refused        -                 factor   whole drawing, factor 1.5"
  "refused-rect   0,-100,100,100    factor   right half, factor 1.5"
  "refused-cancel 0,-100,100,100    cancel   right half, factor 3 typed, Escape"
)
for row in "${refused_cases[@]}"; do
  read -r name rect keys what <<<"$row"
  begin_case "$name" "refused kinds in and out of the selection, $what: each kept as read, counts read back"
  if [ "$rect" = - ]; then start_host "$refused"; else start_host --rect "$rect" "$refused"; fi
  if kelvo_dialog_wait "$inspect" "$dir/tool/tree.txt" 60; then
    if [ "$keys" = factor ]; then
      kelvo_dialog_choose factor 1.5
      kelvo_keys Return
    else
      kelvo_dialog_choose factor 3
      kelvo_keys Escape
    fi
  else
    fail "no dialog"
  fi
  wait_host
  [ "$host_rc" -eq 0 ] || fail "the host ended with $host_rc"
  if [ "$rect" = - ]; then
    expect_line "kept as read:  4 line, 3 circle, 3 arc, 3 text, 1 dimension, 1 solid2, 1 solid3, 2 solid-sc, 2 solid-se, 1 solid-so (not handed over)"
  else
    expect_line "outside the rectangle (kept as read): 11 entities"
    expect_line "kept as read:  2 line, 2 circle, 2 arc, 2 text, 1 dimension, 1 solid2, 1 solid3, 1 solid-sc, 1 solid-se, 1 solid-so (not handed over)"
  fi
  expect_line "new drawing:   $dir/new.txt (31 entities:"
  if [ "$keys" = factor ]; then
    expect_line "did not come back: 0"
    list "$dir/new.txt" >"$dir/after.list"
    for want in ' ; ci 50 0 15$' ' ; ci 50 0 30 0 180 0.5 0$' \
                "$([ "$rect" = - ] && echo ' ; ci -50 0 15$' || echo ' ; ci -50 0 10$')"; do
      grep -qE -- "$want" "$dir/after.list" || fail "no circle or arc matching \"$want\" in the new drawing"
    done
  else
    expect_line "JWC_TEMP.TXT unchanged (cancelled): nothing changes"
  fi
  if [ -f "$dir/new.txt" ]; then check_kept_as_read "$refused"; else fail "no new drawing"; fi
  end_case
done

# ---------------------------------------------------------------- the hand-over disappears
begin_case "missing" "JWC_TEMP.TXT removed while the dialog is open, Escape: nothing changes"
start_host "$sample"
if kelvo_dialog_wait "$inspect" "$dir/tool/tree.txt" 60; then
  rm -f "$dir/tool/JWC_TEMP.TXT"
  kelvo_keys Escape
else
  fail "no dialog"
fi
wait_host
[ "$host_rc" -eq 0 ] || fail "the host ended with $host_rc"
expect_line "no JWC_TEMP.TXT left: nothing changes"
cmp -s "$sample" "$dir/new.txt" || fail "the new drawing differs from the input"
end_case

# ---------------------------------------------------------------- UTF-8
begin_case "utf8" "UTF-8 hand-over of a text CP932 cannot carry: refused in CP932; in UTF-8 factor 2, text whole"
{ printf '\357\273\277'; printf '%s\r\n' 'hs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1' lg0 ly1 lc2 lt1 \
  'ci 10 10 4' 'ci 0 0 3 0 180 0.5 30' 'ch 0 0 1 0 "𠮷野家 ｱｲｳ 半径 R=4'; } >"$dir/small.txt"
# No dialog may open here: the time limit ends a host that started the tool after all.
timeout 30 "$host" --tool "$dir/tool/Kelvo.exe" --out "$dir/cp932.txt" "$dir/small.txt" >"$dir/cp932.out" 2>&1 &&
  fail "a CP932 hand-over of 𠮷 was not refused"
grep -q 'does not survive the hand-over in CP932; hand over in UTF-8 (--utf8)' "$dir/cp932.out" ||
  fail "the refusal says: $(cat "$dir/cp932.out")"
start_host --utf8 "$dir/small.txt"
if kelvo_dialog_wait "$inspect" "$dir/tool/tree.txt" 60; then
  kelvo_dialog_choose factor 2
  kelvo_keys Return
else
  fail "no dialog"
fi
wait_host
[ "$host_rc" -eq 0 ] || fail "the host ended with $host_rc"
[ "$(head -c3 "$dir/tool/JWC_TEMP.TXT" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
  fail "the result is not UTF-8 with its mark"
list "$dir/new.txt" >"$dir/after"
grep -qE ' ; ci 10 10 8$' "$dir/after" || fail "the circle did not become radius 8"
grep -qE ' ; ci 0 0 6 0 180 0.5 30$' "$dir/after" || fail "the elliptic arc did not become radius 6"
grep -qE '"𠮷野家 ｱｲｳ 半径 R=4$' "$dir/after" || fail "the text did not come back whole"
end_case

# ---------------------------------------------------------------- the Windows build of the host
begin_case "windows-host" "kelvo-host.exe under Wine starts Kelvo.exe itself (CreateProcess): factor 1.5"
(cd "$dir" && wine "$host_exe" --tool "Z:${dir//\//\\}\\tool\\Kelvo.exe" --out new.txt \
   "Z:${sample//\//\\}" >"$dir/summary.txt" 2>&1) &
host_pid=$!
if kelvo_dialog_wait "$inspect" "$dir/tool/tree.txt" 60; then
  kelvo_dialog_choose factor 1.5
  kelvo_keys Return
else
  fail "no dialog"
fi
wait_host
[ "$host_rc" -eq 0 ] || fail "kelvo-host.exe ended with $host_rc"
tr -d '\r' <"$dir/summary.txt" >"$dir/summary.lf" && mv "$dir/summary.lf" "$dir/summary.txt"
expect_line "did not come back: 0"
expect_line "radius after:  smallest 6.375, largest 240"
[ -f "$dir/new.txt" ] && check_radii 2 0 0 1.5 0 0 0 0 >"$dir/radii.txt" ||
  { fail "radii:"; sed 's/^/        /' "$dir/radii.txt" 2>/dev/null | head; }
end_case

# ---------------------------------------------------------------- errors: one line, non-zero
begin_case "errors" "unreadable drawing, empty rectangle, no Kelvo.exe, no Wine, over the input, tool failing, Kelvo.exe killed"
expect_error() {  # expect_error WHAT TEXT COMMAND...
  local what=$1 text=$2
  shift 2
  local out rc
  out=$("$@" 2>&1)
  rc=$?
  [ $rc -ne 0 ] || fail "$what: exit status 0"
  [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "$what: more than one line: $out"
  [[ $out == *"$text"* ]] || fail "$what: says \"$out\""
}
expect_error "missing drawing" "cannot read the drawing" \
  "$host" --tool "$dir/tool/Kelvo.exe" --out "$dir/x.txt" "$dir/none.txt"
expect_error "empty rectangle" "no entity has its reference point in the rectangle" \
  "$host" --tool "$dir/tool/Kelvo.exe" --out "$dir/x.txt" --rect 1000,1000,2000,2000 "$sample"
expect_error "no Kelvo.exe" "Kelvo.exe not found at" \
  "$host" --tool "$dir/none/Kelvo.exe" --out "$dir/x.txt" "$sample"
expect_error "no Wine" "Wine is not installed" \
  env KELVO_WINE=/nonexistent/wine "$host" --tool "$dir/tool/Kelvo.exe" --out "$dir/x.txt" "$sample"
expect_error "over the input" "must go to a file of its own" \
  "$host" --tool "$dir/tool/Kelvo.exe" --out "$sample" "$sample"
# A tool that ends with exit code CODE (a stand-in for Wine that only exits): the host says
# SAYS and writes no new drawing.
expect_tool_exit() {
  local code=$1 says=$2 out
  printf '#!/bin/sh\nexit %s\n' "$code" >"$dir/exit$code-wine"
  chmod +x "$dir/exit$code-wine"
  out=$(KELVO_WINE=$dir/exit$code-wine "$host" --tool "$dir/tool/Kelvo.exe" \
    --out "$dir/exit$code.txt" "$sample" 2>&1) && fail "a tool ending with $code gave exit status 0"
  [[ $out == *"$says"* ]] || fail "after a tool ending with $code the host says: $(tail -n1 <<<"$out")"
  [ -f "$dir/exit$code.txt" ] && fail "a new drawing was written after a tool ending with $code"
}
# An error status, as a crash gives.
expect_tool_exit 3 "Kelvo.exe ended abnormally (exit code 3); the drawing is untouched"
# Exit code 1 is the tool's own told failure (a result it could not write).
expect_tool_exit 1 "Kelvo.exe could not finish and told the user why (exit code 1)"
# Killed while the dialog is open: the host says so and writes no new drawing.
rm -f "$dir/new.txt"
start_host "$sample"
if kelvo_dialog_wait "$inspect" "$dir/tool/tree.txt" 60; then
  # The process that the host started (processes come and go while /proc is read).
  child=
  for st in /proc/[0-9]*/status; do
    ppid=$(sed -n 's/^PPid:[[:space:]]*//p' "$st" 2>/dev/null) || continue
    if [ "$ppid" = "$host_pid" ]; then
      child=${st#/proc/}
      child=${child%/status}
      break
    fi
  done
  if [ -n "$child" ]; then kill -KILL "$child"; else fail "no process under the host"; fi
else
  fail "no dialog"
fi
wait_host
[ "$host_rc" -ne 0 ] || fail "the host ended with 0 after Kelvo.exe was killed"
grep -q 'Kelvo.exe was killed (signal 9); the drawing is untouched' "$dir/summary.txt" ||
  fail "after the kill the host says: $(tail -n1 "$dir/summary.txt")"
[ -f "$dir/new.txt" ] && fail "a new drawing was written after the kill"
wineserver -k >/dev/null 2>&1
wineserver -p >/dev/null 2>&1
end_case

echo
if [ $failures -eq 0 ]; then
  echo "host-e2e: all cases passed ($((SECONDS - started))s)"
  exit 0
fi
echo "host-e2e: $failures case(s) FAILED ($((SECONDS - started))s)"
exit 1
