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
# - A full disk (a tmpfs, as root), where the result is written in place: killed before that
#   write and at 45 moments spread over it, the file is the host's, the complete result, or
#   starts with the line "hq" (which the host takes as "nothing to do" whatever follows);
#   never "hd" in front of half a result.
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
for tool in wine wineserver wineboot Xvfb xdotool awk cmp find head mount od stat umount; do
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
  umount "$work/full" 2>/dev/null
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
  if [ "${case_skipped:-0}" -ne 0 ]; then
    case_skipped=0
  elif [ $case_failed -ne 0 ]; then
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

begin_case 3-in-place-kills "a full disk, the result written in place: 50 kills at moments spread over the write; never \"hd\" in front of half a result"
# A tmpfs (root only) that holds the hand-over file and the program, filled to the last byte;
# the result is a few bytes longer than the hand-over file, which the room left in its last
# page takes, so the write in place succeeds when it is not killed.
circles() {  # count → the hand-over file on stdout
  awk -v n="$1" 'BEGIN { printf "lg0\r\nly1\r\nlc2\r\nlt1\r\n"; for (i = 0; i < n; i++) printf "ci %d 50 100\r\n", i }'
}
# "hq" CR LF, the first line the write in place leaves until the result is whole.
behind_hq() { [ "$(head -c 4 "$1" | od -An -tx1 | tr -d ' \n')" = 68710d0a ]; }
mnt=$work/full
if [ "$(id -u)" -ne 0 ] || ! { mkdir -p "$mnt" && mount -t tmpfs -o size=64m kelvo-failures "$mnt"; }; then
  echo "SKIP $case_name: needs root to mount a tmpfs"
  case_skipped=1
else
  # How much longer the result is, from a small file's run in an ordinary folder.
  # OK, pressed again every 3 s while the dialog stays (a key before its first focus goes astray).
  ok_kelvo() {
    start_kelvo || return 1
    local next=0 t=$((SECONDS + timeout_s))
    while kill -0 "$launcher" 2>/dev/null && [ $SECONDS -lt $t ]; do
      if [ $SECONDS -ge $next ]; then xdotool key Return; next=$((SECONDS + 3)); fi
      sleep 0.05
    done
    wait_kelvo
  }
  circles 10 >"$dir/JWC_TEMP.TXT"
  small=$(stat -c %s "$dir/JWC_TEMP.TXT")
  ok_kelvo
  grow=$(($(stat -c %s "$dir/JWC_TEMP.TXT") - small))
  [ "$grow" -gt 0 ] || fail "the small reference run wrote no result"
  # Some 25 MB of circles, as many as leave that room in the last page.
  n=1400000
  while :; do
    circles $n >"$dir/orig.txt"
    size=$(stat -c %s "$dir/orig.txt")
    [ $(( (4096 - size % 4096) % 4096 )) -ge $((grow + 16)) ] && break
    n=$((n + 1))
  done
  # The complete result (the radius chosen before, 100, stays), from a run in an ordinary folder.
  cp "$dir/orig.txt" "$dir/JWC_TEMP.TXT"
  ok_kelvo
  cp "$dir/JWC_TEMP.TXT" "$dir/want.txt"
  [ "$(stat -c %s "$dir/want.txt")" -eq $((size + grow)) ] || fail "the reference run did not write the result"
  home=$dir
  dir=$mnt
  cp "$exe" "$dir/Kelvo.exe"
  { bom; crlf 50 50 0 100 100 1 0 0 0.001 0.001; } >"$dir/Kelvo.dat"
  cp "$home/orig.txt" "$dir/JWC_TEMP.TXT"
  cat /dev/zero >"$dir/filler" 2>/dev/null
  # One run without a kill: it writes in place, and how long the file starts with "hq".
  k_orig=0 k_stub=0 k_result=0 k_bad=0 k_seen=0
  write_ms=0
  # Runs Kelvo.exe, presses Enter (again every 3 s while the dialog stays), and once the file
  # starts with "hq" (or, with a negative delay, that long after Enter) waits delay ms and kills
  # it; "none" lets it end and sets seen_ms: how long the file started with "hq".
  run_in_place() {  # delay-ms|none
    local delay=$1 t0 t1 pid next stub_at=0
    cp "$home/orig.txt" "$dir/JWC_TEMP.TXT"
    start_kelvo || return 1
    pid=$(kelvo_pid)
    t0=$(date +%s%N) next=0
    local t=$((SECONDS + 20))
    while [ $SECONDS -lt $t ] && kill -0 "$launcher" 2>/dev/null; do
      if [ $SECONDS -ge $next ]; then xdotool key Return; t0=$(date +%s%N); next=$((SECONDS + 3)); fi
      if [ "$delay" != none ] && [ "$delay" -lt 0 ] &&
         [ $(( ($(date +%s%N) - t0) / 1000000 )) -ge $((-delay)) ]; then break; fi
      if behind_hq "$dir/JWC_TEMP.TXT"; then stub_at=$(date +%s%N); break; fi
      sleep 0.002
    done
    if [ "$delay" = none ]; then
      # Until "hq" has become "hd": the write behind the stub.
      seen_ms=0
      if [ $stub_at -gt 0 ]; then
        while kill -0 "$launcher" 2>/dev/null && behind_hq "$dir/JWC_TEMP.TXT"; do sleep 0.001; done
        seen_ms=$(( ($(date +%s%N) - stub_at) / 1000000 ))
      fi
      wait_kelvo
      return 0
    fi
    [ $stub_at -gt 0 ] && k_seen=$((k_seen + 1))
    [ "$delay" -gt 0 ] && sleep "$(awk -v m="$delay" 'BEGIN { printf "%.3f", m / 1000 }')"
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null  # it may have ended already
    { wait_kelvo; } 2>/dev/null
    if cmp -s "$dir/JWC_TEMP.TXT" "$home/want.txt"; then k_result=$((k_result + 1))
    elif cmp -s "$dir/JWC_TEMP.TXT" "$home/orig.txt"; then k_orig=$((k_orig + 1))
    elif behind_hq "$dir/JWC_TEMP.TXT"; then k_stub=$((k_stub + 1))
    else
      k_bad=$((k_bad + 1))
      fail "killed ${delay} ms in: JWC_TEMP.TXT starts with$(head -c 8 "$dir/JWC_TEMP.TXT" | od -An -c | tr -s ' ')"
    fi
    [ -z "$(leftovers)" ] || fail "left over after a kill: $(leftovers)"
    return 0
  }
  run_in_place none
  cmp -s "$dir/JWC_TEMP.TXT" "$home/want.txt" || fail "the write in place without a kill did not write the result"
  [ "${rc:-}" = 0 ] || fail "the write in place without a kill ended with ${rc:-none}"
  write_ms=$seen_ms
  trace "the write behind \"hq\" took ${write_ms} ms"
  [ "$write_ms" -gt 0 ] || fail "the file never started with \"hq\": not written in place"
  # Five kills before the write in place, 45 spread over it (and a little past its end).
  for d in -50 -150 -300 -450 -600; do run_in_place "$d"; done
  for i in $(seq 0 44); do run_in_place $((write_ms * i / 40)); done
  echo "      $((k_orig + k_stub + k_result + k_bad)) kills ($k_seen once the file started with \"hq\", the write behind it ${write_ms} ms): $k_orig the host's file, $k_stub behind \"hq\", $k_result the result"
  # The write behind "hq" copies bytes already made (a few ms on this tmpfs), about as long as
  # one look at the file takes, so few of the kills land inside it; a few are enough to show it.
  [ $k_stub -ge 3 ] || fail "only $k_stub kills left the file behind \"hq\": too few landed inside the write"
  dir=$home
  umount "$mnt"
fi
end_case

echo
if [ $failures -ne 0 ]; then echo "== failures under Wine: $failures case(s) FAILED"; exit 1; fi
echo "== failures under Wine: all passed"
