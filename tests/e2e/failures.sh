#!/usr/bin/env bash
# End-to-end failures of the real Kelvo.exe under Wine: what the user is told, and what is
# left behind.
#
# - A read-only hand-over file: OK (clicked by message_box.exe) gives the Japanese message box that the result could not be
#   written and the drawing was not changed, with the system's reason (read from the window by
#   message_box.exe, which then presses its OK); the program ends with exit code 1, the file is
#   as the host wrote it, Kelvo.dat is saved.
# - Kelvo.exe killed inside the work on a large file (once its temporary file is there),
#   beside a planted leftover of our pattern: the next run, closed with Escape, removes every leftover of ours for the file and
#   nothing else, and leaves the file as it was.
#
# Usage: tests/e2e/failures.sh BUILD_DIR      (the Windows build, e.g. build/windows)
# Uses WINEPREFIX when it is set (booted already); otherwise makes and boots a temporary one.
# Exits non-zero when any case fails.
set -uo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd) || exit 2
exe=$build/Kelvo.exe
msgbox=$build/tests/message_box.exe
for f in "$exe" "$msgbox"; do
  [ -f "$f" ] || { echo "failures: missing $f (build the windows preset first)" >&2; exit 2; }
done
for tool in wine wineserver wineboot Xvfb xdotool awk cmp find; do
  command -v "$tool" >/dev/null 2>&1 || { echo "failures: $tool is not installed" >&2; exit 2; }
done
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  echo "failures: the ja_JP.UTF-8 locale is missing (see scripts/test_all.sh)" >&2
  exit 2
fi
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 WINEDEBUG=-all
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES-"mscoree,mshtml="}

title='Kelvo－円弧半径変更'
timeout_s=30
work=$(mktemp -d /tmp/kelvo-failures.XXXXXX)
cleanup() {
  wineserver -k >/dev/null 2>&1
  kelvo_xvfb_stop
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP PIPE

# The caller's prefix, or a temporary one booted here; then a private X server on a free display.
source "$(dirname "$0")/../../scripts/wine_session.sh"
[ -n "${WINEPREFIX:-}" ] || export WINEPREFIX=$work/prefix
kelvo_wine_prefix
kelvo_xvfb_start "$work" || exit 1
wineserver -k >/dev/null 2>&1
wineserver -p >/dev/null 2>&1

crlf() { printf '%s\r\n' "$@"; }
bom() { printf '\357\273\277'; }
winpath() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }

# FAILURES_TRACE=1 prints what a case saw at its steps.
trace() { if [ -n "${FAILURES_TRACE:-}" ]; then echo "    [$(date +%T.%N | cut -c1-12)] $*"; fi; }

failures=0
case_failed=0
fail() { echo "    - $*"; case_failed=1; }
begin_case() {
  case_name=$1 case_desc=$2 case_failed=0
  dir=$work/$case_name
  mkdir -p "$dir"
  cp "$exe" "$dir/Kelvo.exe"
}
end_case() {
  wineserver -k >/dev/null 2>&1
  wineserver -p >/dev/null 2>&1
  if [ $case_failed -ne 0 ]; then
    echo "FAIL $case_name: $case_desc"
    failures=$((failures + 1))
  else
    echo "ok   $case_name: $case_desc"
  fi
}

# The pid of the Windows process of this Kelvo.exe (its Unix command line names it).
kelvo_pid() {
  local p cmd
  for p in /proc/[0-9]*; do
    cmd=$(tr '\0' ' ' 2>/dev/null <"$p/cmdline") || continue
    [[ $cmd == "$dir/Kelvo.exe "* ]] || continue
    echo "${p#/proc/}"
    return 0
  done
  return 1
}

# Starts the case's Kelvo.exe on the prefix's desktop, by its Unix path, so that its exit code
# is Wine's; waits for the dialog and gives it the keyboard. Sets launcher and win.
start_kelvo() {
  (cd "$dir" && exec wine "$dir/Kelvo.exe" >"$dir/wine.log" 2>&1) &
  launcher=$!
  win=
  local t=$((SECONDS + timeout_s))
  while [ $SECONDS -lt $t ] && [ -z "$win" ]; do
    win=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n1)
    [ -n "$win" ] || sleep 0.1
  done
  if [ -z "$win" ]; then fail "the dialog did not appear within ${timeout_s}s"; return 1; fi
  # Without a window manager the keyboard follows the pointer: rest it on the caption.
  xdotool mousemove --window "$win" 120 8
  xdotool windowfocus "$win" 2>/dev/null
  # The window maps a moment before its first control has the focus.
  sleep 1
  return 0
}

# Waits for the launcher (Wine, with the program's exit code); sets rc.
wait_kelvo() {
  local t=$((SECONDS + timeout_s))
  while kill -0 "$launcher" 2>/dev/null; do
    if [ $SECONDS -ge $t ]; then fail "Kelvo.exe did not end within ${timeout_s}s"; kill "$launcher"; break; fi
    sleep 0.1
  done
  wait "$launcher"; rc=$?
}

# Our temporary names for JWC_TEMP.TXT in the case's folder.
leftovers() { find "$dir" -maxdepth 1 -name 'JWC_TEMP.TXT.~kelvo-*.tmp' | sort; }

# ---------------------------------------------------------------- the cases

begin_case 1-read-only "read-only JWC_TEMP.TXT, OK: the message box in Japanese with the reason, exit code 1"
crlf lg0 ly1 lc2 lt1 'ci 100 50 20' >"$dir/JWC_TEMP.TXT"
cp "$dir/JWC_TEMP.TXT" "$dir/expected.txt"
chmod 444 "$dir/JWC_TEMP.TXT"
{ bom; crlf 50 50 0 100 100 1 0 0 0.001 0.001; } >"$dir/expected.dat"
if start_kelvo; then
  # OK is clicked through the button itself: the keys and the first focus are run.sh's.
  (cd "$dir" && wine "$msgbox" "$(winpath "$dir/box.txt")" "$timeout_s" "$title" "ＯＫ (&Y)" \
     >/dev/null 2>&1)
  wait_kelvo
  want="結果を JWC_TEMP.TXT に書き込めませんでした。\\n図面は変更されていません。\\n\\n理由: "
  if ! [ -f "$dir/box.txt" ]; then
    fail "message_box.exe wrote nothing"
  elif grep -q '^error|' "$dir/box.txt"; then
    fail "no message box: $(cat "$dir/box.txt")"
  else
    sed 's/^/      /' "$dir/box.txt"
    grep -qxF "caption|$title" "$dir/box.txt" || fail "the caption is not the dialog's"
    grep -qxF "owner|$title" "$dir/box.txt" || fail "the message box is not the dialog's own"
    text=$(grep '^text|' "$dir/box.txt" | cut -d'|' -f2-)
    case $text in
      "$want"?*) ;;
      *) fail "the text is not the failed-save message with a reason: $text" ;;
    esac
    grep -qx 'icon|1' "$dir/box.txt" || fail "the message box shows no icon"
  fi
  [ "${rc:-}" = 1 ] || fail "exit code ${rc:-none}, not 1"
  cmp -s "$dir/expected.txt" "$dir/JWC_TEMP.TXT" || fail "JWC_TEMP.TXT changed"
  cmp -s "$dir/expected.dat" "$dir/Kelvo.dat" || fail "Kelvo.dat not saved as chosen"
  [ -z "$(leftovers)" ] || fail "left over: $(leftovers)"
fi
chmod 644 "$dir/JWC_TEMP.TXT"
end_case

begin_case 2-leftover "killed inside the work on a large file; the next run, closed with Escape, removes the leftovers"
# Three million circles, some 55 MB: long enough to be killed inside the work.
awk 'BEGIN { printf "lg0\r\nly1\r\nlc2\r\nlt1\r\n"; for (i = 0; i < 3000000; i++) printf "ci %d 50 20\r\n", i }' \
  >"$dir/JWC_TEMP.TXT"
# Another run's leftover, and files that are not ours to remove.
planted=$dir/JWC_TEMP.TXT.~kelvo-0badf00d.tmp
head -c 1000000 "$dir/JWC_TEMP.TXT" >"$planted"
echo "host's" >"$dir/JWC_TEMP.TXT.bak"
echo "another target's" >"$dir/OTHER.TXT.~kelvo-0badf00d.tmp"
if start_kelvo; then
  # Gone as soon as the dialog is shown.
  [ ! -e "$planted" ] || fail "the planted leftover is still there once the dialog is shown"
  pid=$(kelvo_pid)
  # Killed as soon as its own temporary file is there (or 100 ms after Enter, as a user's
  # machine would kill it, when that never shows). Enter again after a while without one: a
  # key that came before the dialog's first focus went astray (and one more after OK does
  # nothing).
  t=$((SECONDS + 12)) next=0
  while [ $SECONDS -lt $t ] && [ -z "$(leftovers | grep -vxF "$planted")" ]; do
    if [ $SECONDS -ge $next ]; then xdotool key Return; trace "Enter"; next=$((SECONDS + 4)); fi
    sleep 0.01
  done
  [ -n "$(leftovers | grep -vxF "$planted")" ] || sleep 0.1
  [ -n "$pid" ] && kill -KILL "$pid"
  trace "killed ${pid:-nothing}; ours then: $(leftovers | tr '\n' ' ')"
  { wait_kelvo; } 2>/dev/null
  killed=$(leftovers | grep -vxF "$planted" | wc -l)
  [ "$killed" -ge 1 ] || fail "the killed run left no temporary file of its own: the kill came too late"
  cp "$dir/JWC_TEMP.TXT" "$dir/after-kill.txt"
  if start_kelvo; then
    # Escape again while the dialog stays: the first one may have come before its focus.
    for _ in 1 2 3; do
      xdotool key Escape
      for _ in $(seq 30); do kill -0 "$launcher" 2>/dev/null && sleep 0.1; done
      kill -0 "$launcher" 2>/dev/null || break
    done
    wait_kelvo
    [ "${rc:-}" = 0 ] || fail "the cancelled run ended with ${rc:-none}, not 0"
    [ -z "$(leftovers)" ] || fail "left over after the cancelled run: $(leftovers | tr '\n' ' ')"
    cmp -s "$dir/after-kill.txt" "$dir/JWC_TEMP.TXT" || fail "the cancelled run changed JWC_TEMP.TXT"
    [ -f "$dir/JWC_TEMP.TXT.bak" ] && [ -f "$dir/OTHER.TXT.~kelvo-0badf00d.tmp" ] ||
      fail "a file that is not ours was removed"
    [ $case_failed -ne 0 ] || echo "      the killed run left $killed temporary file(s) of its own; the cancelled run removed it"
  fi
fi
end_case

echo
if [ $failures -ne 0 ]; then echo "== failures under Wine: $failures case(s) FAILED"; exit 1; fi
echo "== failures under Wine: all passed"
