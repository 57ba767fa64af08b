#!/usr/bin/env bash
# End-to-end test of the real Kelvo.exe under Wine.
#
# Each case copies Kelvo.exe into a folder of its own with a JWC_TEMP.TXT (and a Kelvo.dat
# where the case needs one), starts it in a Wine desktop on a private X server, drives the
# dialog with the mouse and the keyboard as a user would, and then compares both files byte
# for byte with what the host and the next start must find. Cases read the live control tree
# with dialog_tree.exe; the layout case and the display scaling cases keep screenshots in
# BUILD_DIR (e2e_dialog.png, e2e_dpi_<dpi>.png), the status line cases at 96 and 192 dpi too
# (e2e_preview_<dpi>.png, e2e_lost_<dpi>.png), and a refused OK (e2e_refused.png).
#
# Usage: tests/e2e/run.sh BUILD_DIR      (the Windows build, e.g. build/windows)
# Uses WINEPREFIX when it is set (booted already); otherwise makes and boots a temporary one.
# Exits non-zero when any case fails.
set -uo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd) || exit 2
exe=$build/Kelvo.exe
inspect=$build/tests/dialog_tree.exe
for f in "$exe" "$inspect"; do
  [ -f "$f" ] || { echo "e2e: missing $f (build the windows preset first)" >&2; exit 2; }
done
for tool in wine wineserver Xvfb xdotool xwininfo import convert iconv cmp od grep; do
  command -v "$tool" >/dev/null 2>&1 || { echo "e2e: $tool is not installed" >&2; exit 2; }
done

# Wine's ANSI code page follows the locale: 932, as on a Japanese Windows.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  echo "e2e: the ja_JP.UTF-8 locale is missing (see scripts/test_all.sh)" >&2
  exit 2
fi
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 WINEDEBUG=-all
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES-"mscoree,mshtml="}

title='Kelvo－円弧半径変更'
rm -f "$build"/e2e_failed_*.png "$build"/e2e_dpi_*.png "$build"/e2e_lost_*.png "$build"/e2e_refused.png
case_timeout=30      # seconds a dialog may take to appear or a process to end
started=$SECONDS

work=$(mktemp -d /tmp/kelvo-e2e.XXXXXX)
xvfb_pid=
cleanup() {
  wineserver -k >/dev/null 2>&1
  kelvo_xvfb_stop
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP PIPE

# The caller's prefix, or a temporary one booted here; then a private X server on a free display.
source "$(dirname "$0")/../../scripts/wine_session.sh"
[ -n "${WINEPREFIX:-}" ] || export WINEPREFIX=$work/prefix
kelvo_wine_prefix
kelvo_xvfb_start "$work" || exit 1

# The display's dpi (Wine's LogPixels, read when its session starts), or without one the
# default 96, the layout's own; then a fresh session that knows it, and one server for the cases
# that follow. Programs that join the session left by the boot (or by the unit tests) start
# many seconds late.
set_dpi() {
  if [ -n "${1:-}" ]; then
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  else
    wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1
  fi
  wineserver -k >/dev/null 2>&1
  wineserver -p >/dev/null 2>&1
}

# The cases but those of display scaling lay the dialog out at 96 dpi.
set_dpi

# ---------------------------------------------------------------- helpers

# Lines ended by CR LF, as the host writes them.
crlf() { printf '%s\r\n' "$@"; }
bom() { printf '\357\273\277'; }
cp932() { iconv -f UTF-8 -t CP932; }

# The Windows path of a file under the root (Wine's Z: drive is /).
winpath() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }

# E2E_TRACE=1 prints the time of each step, to see where a slow or stuck case waits.
trace() { if [ -n "${E2E_TRACE:-}" ]; then echo "    [$(date +%T.%N | cut -c1-12)] $*"; fi; }

failures=0
case_failed=0
case_name=
fail() {
  echo "    - $*"
  case_failed=1
}

# Compares a file with the expected bytes; shows both as characters when they differ.
expect_file() {
  local what=$1 expected=$2 actual=$3
  if [ ! -f "$actual" ]; then
    fail "$what: file missing"
    return
  fi
  if ! cmp -s "$expected" "$actual"; then
    fail "$what differs from the expected bytes: $(LC_ALL=C cmp "$expected" "$actual" 2>&1 |
      sed 's/.*differ: //')"
    echo "      expected:"; od -An -c "$expected" | sed 's/^/        /' | head -20
    echo "      actual:";   od -An -c "$actual" | sed 's/^/        /' | head -20
  fi
}

# The pid of the Wine process whose command line (its words joined by blanks) is exactly $1.
pid_of() {
  local want=$1 p a cmd
  local -a args
  for p in /proc/[0-9]*; do
    { mapfile -d '' args <"$p/cmdline"; } 2>/dev/null || continue
    cmd=
    for a in "${args[@]}"; do [ -n "$a" ] && cmd+=${cmd:+ }$a; done
    if [ "$cmd" = "$want" ]; then
      echo "${p#/proc/}"
      return 0
    fi
  done
  return 1
}

# True while the process runs; a process that has ended but is not yet reaped counts as ended.
alive() {
  local stat
  stat=$(cat 2>/dev/null "/proc/$1/stat") || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}

# Starts the case's Kelvo.exe (or the one given) in a Wine desktop of its own and waits until
# its dialog is ready for input. Sets win (the dialog's X window), kelvo_pid, launcher_pid, the
# dialog's screen position (see tree_origin), and leaves the first control tree in
# $dir/tree0.txt. With launch=direct the program is started by its Unix path on the prefix's
# default desktop instead: Wine's explorer cannot start a program from a path longer than
# MAX_PATH, the loader can.
launch=explorer
desktop_size=800x600
start_kelvo() {
  local exe_path=${1:-$dir/Kelvo.exe}
  desktop=kelvo-e2e-$case_name
  win='' kelvo_pid=''
  local program
  program=$(winpath "$exe_path")
  if [ "$launch" = direct ]; then
    program=$exe_path  # its command line, as pid_of sees it
    (cd "$work" && exec wine "$exe_path" >"$dir/wine.log" 2>&1) &
  else
    (cd "$dir" && exec wine explorer "/desktop=$desktop,$desktop_size" "$program" >"$dir/wine.log" 2>&1) &
  fi
  launcher_pid=$!
  trace "started $desktop"
  local t=$((SECONDS + case_timeout))
  while [ $SECONDS -lt $t ]; do
    win=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n1)
    [ -n "$win" ] && kelvo_pid=$(pid_of "$program") && break
    sleep 0.1
  done
  if [ -z "$win" ] || [ -z "$kelvo_pid" ]; then
    fail "the dialog did not appear within ${case_timeout}s"
    return 1
  fi
  trace "dialog mapped: window $win, pid $kelvo_pid"
  # The window maps before the dialog has given the focus to its first control; keys sent
  # earlier would go astray. The inspector waits for that focus, and its control tree tells
  # where the client area stands on the screen.
  inspect_tree "$dir/tree0.txt" || return 1
  if grep -q '^focus||' "$dir/tree0.txt"; then
    fail "no control of the dialog got the focus"
    return 1
  fi
  tree_origin "$dir/tree0.txt"
  # Without a window manager the keyboard follows the pointer: rest it on the caption.
  xdotool mousemove --window "$win" 120 8
  xdotool windowfocus "$win" 2>/dev/null
  sleep 0.2
  return 0
}

# Waits for Kelvo to end; then ends its desktop too, so that the next case starts alone.
wait_exit() {
  local t=$((SECONDS + case_timeout))
  while alive "$kelvo_pid"; do
    if [ $SECONDS -ge $t ]; then
      fail "Kelvo.exe did not end within ${case_timeout}s"
      return 1
    fi
    sleep 0.1
  done
  trace "Kelvo.exe ended"
  # Wine's desktop lingers for seconds after its last window, and one that is killed alone
  # slows down the next start: end this prefix's processes at once, and start a fresh server.
  wineserver -k >/dev/null 2>&1
  wait "$launcher_pid" 2>/dev/null
  wineserver -p >/dev/null 2>&1
  trace "desktop closed"
  return 0
}

# Runs dialog_tree.exe on the case's desktop; the control tree lands in $1.
inspect_tree() {
  local out=$1
  rm -f "$out"
  if [ "$launch" = direct ]; then
    (cd "$work" && wine "$inspect" "$title" "$(winpath "$out")" >/dev/null 2>&1)
  else
    (cd "$dir" && wine explorer "/desktop=$desktop,$desktop_size" "$(winpath "$inspect")" "$title" \
        "$(winpath "$out")" >/dev/null 2>&1)
  fi
  local t=$((SECONDS + case_timeout))
  while ! [ -f "$out" ]; do
    if [ $SECONDS -ge $t ]; then
      fail "dialog_tree.exe wrote nothing within ${case_timeout}s"
      return 1
    fi
    sleep 0.1
  done
  trace "control tree read"
  if grep -q '^error|' "$out"; then
    fail "dialog_tree.exe: $(grep '^error|' "$out")"
    return 1
  fi
  return 0
}

# Screen position of the dialog's client origin (cx, cy) and of its window (wl, wt), from a
# control tree.
tree_origin() {
  local line
  line=$(grep '^client|' "$1" | cut -d'|' -f2)
  cx=${line%,*} cy=${line#*,}
  line=$(grep '^0|' "$1" | cut -d'|' -f4)
  wl=${line%,*} wt=${line#*,}
}

# The same from the X window that Wine gives the dialog (its frame: equal borders left, right
# and below, the caption above), for when the dialog has moved since the tree was read.
x_origin() {
  local info ww wh border
  info=$(xwininfo -id "$win")
  wl=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
  wt=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
  ww=$(awk '/^ *Width:/ {print $2}' <<<"$info")
  wh=$(awk '/^ *Height:/ {print $2}' <<<"$info")
  border=$(((ww - 284) / 2))
  cx=$((wl + border))
  cy=$((wt + wh - border - 271))
}

# The texts of the seven edit boxes in a control tree (96 dpi), Edit1 to Edit7 (found by their
# places: the tree lists them in tab order), joined by commas.
edit_texts() {
  local at out=
  for at in 32,32 184,32 32,88 32,144 184,144 32,184 184,184; do
    out+=${out:+,}$(grep -E "^2\|Edit\|[^|]*\|$at\|" "$1" | cut -d'|' -f3)
  done
  echo "$out"
}

# The caption of the checked radio button in a control tree.
checked_mode() { grep -E '^2\|Button\|.*\|1$' "$1" | grep -v '(&' | cut -d'|' -f3 | paste -sd,; }

# The status line's text in a control tree, at dpi $2 (96 when not given).
status_text() {
  local d=${2:-96}
  grep -E "^2\|Static\|[^|]*\|$(((d + 48) / 96)),$(((213 * d + 48) / 96))\|" "$1" | cut -d'|' -f3
}

# Every caption and label of a control tree shows whole: its text no wider than its room.
check_fits() {
  local cls text width room
  while IFS='|' read -r _ cls text width room; do
    [ "$width" -le "$room" ] 2>/dev/null ||
      fail "$cls \"$text\" is cut: its text is $width pixels wide in a room of $room"
  done < <(grep '^fit|' "$1")
}

# No value box has an input context (the input method editor cannot be switched on there).
check_ime() {
  local edits on
  edits=$(grep -c '^ime|Edit|' "$1")
  [ "$edits" = 7 ] || fail "the control tree shows $edits value boxes with an input-context state, not 7"
  on=$(grep '^ime|Edit|' "$1" | grep -v '|0$' | cut -d'|' -f2-)
  [ -z "$on" ] || fail "value boxes with an input context (the editor could be switched on): $(paste -sd' ' <<<"$on")"
}
# The other controls have the thread's own context: the probe is seen to tell both states.
check_ime_probe() {
  grep -q '^ime|Button|.*|1$' "$1" || fail "the input-context probe saw no context anywhere: it cannot tell"
}

# Clicks at a point of the dialog's client area (client coordinates).
click_client() {
  xdotool mousemove $((cx + $1)) $((cy + $2)) click 1
  sleep 0.3
}

keys() {
  xdotool key --delay 60 "$@"
  sleep 0.3
}

type_text() {
  xdotool type --delay 60 -- "$1"
  sleep 0.3
}

begin_case() {
  case_name=$1
  case_desc=$2
  case_failed=0
  case_start=$SECONDS
  dir=$work/$case_name
  mkdir -p "$dir"
  cp "$exe" "$dir/Kelvo.exe"
}

end_case() {
  if [ $case_failed -ne 0 ]; then
    import -display "$DISPLAY" -window root "$build/e2e_failed_$case_name.png" 2>/dev/null &&
      echo "    - screen at the failure: $build/e2e_failed_$case_name.png"
    # Whatever is left of this case must not disturb the next one.
    wineserver -k >/dev/null 2>&1
    [ -n "${launcher_pid:-}" ] && wait "$launcher_pid" 2>/dev/null
    wineserver -p >/dev/null 2>&1
    echo "FAIL $case_name: $case_desc ($((SECONDS - case_start))s)"
    failures=$((failures + 1))
  else
    echo "ok   $case_name: $case_desc ($((SECONDS - case_start))s)"
  fi
}

# ---------------------------------------------------------------- the cases
# Client coordinates of the controls that are clicked (from the dialog's table).
rb3=(14 72)      # RadioButton3 "倍率指定"
edit1=(76 42)
edit3=(76 98)
ok_button=(46 251)

# 1. The typical run: the host hands over a circle; the user chooses the factor with the
#    mouse, types 1.5 and presses Enter.
begin_case 1-typical "CP932 hand-over, 倍率指定 clicked, 1.5 typed, Enter: ci 100 50 20 becomes 30"
crlf 'file=C:\図面\平面図 1階.kdw' lg0 ly1 lc2 lt1 'ci 100 50 20' | cp932 >"$dir/JWC_TEMP.TXT"
crlf hd lg0 ly1 lc2 lt1 'ci 100 50 30' >"$dir/expected.txt"
{ bom; crlf 50 50 2 100 100 1.5 0 0 0.001 0.001; } >"$dir/expected.dat"
if start_kelvo; then
  # No settings file yet: the defaults show.
  [ "$(edit_texts "$dir/tree0.txt")" = "100,100,1,0,0,0.001,0.001" ] ||
    fail "the edit boxes show $(edit_texts "$dir/tree0.txt"), not the defaults"
  [ "$(checked_mode "$dir/tree0.txt")" = "実寸値指定" ] ||
    fail "checked at start: $(checked_mode "$dir/tree0.txt"), not 実寸値指定"
  click_client "${rb3[@]}"
  keys Tab
  type_text 1.5
  keys Return
  wait_exit
  expect_file JWC_TEMP.TXT "$dir/expected.txt" "$dir/JWC_TEMP.TXT"
  expect_file Kelvo.dat "$dir/expected.dat" "$dir/Kelvo.dat"
fi
end_case

# 2. The same in UTF-8, by keyboard alone, with an arc and a Japanese text beside the circle:
#    Tab Tab from the first box to the factor's, where typing chooses the factor.
#    The file comes back in UTF-8 with its mark; the text (blanks, "=", half-width katakana,
#    a character outside the basic plane) comes back whole.
begin_case 2-utf8 "UTF-8 hand-over with a text, Tab Tab 1.5 Enter: circle and arc scaled, text whole"
{ bom; crlf 'file=C:\図面\平面図 1階.kdw' lg0 ly1 lc2 lt1 'ci 100 50 20' 'ci 0 0 10 0.5 1.5 1 0' \
    'cn"$ＭＳ 明朝' 'ch 10 20 1 0 "半径 R=20 の円 ｱｲｳ 𠮷'; } >"$dir/JWC_TEMP.TXT"
{ bom; crlf hd lg0 ly1 lc2 lt1 'ci 100 50 30' 'ci 0 0 15 0.5 1.5 1 0' cn1 cc0 'cn"$ＭＳ 明朝' \
    'ch 10 20 1 0 "半径 R=20 の円 ｱｲｳ 𠮷'; } >"$dir/expected.txt"
{ bom; crlf 50 50 2 100 100 1.5 0 0 0.001 0.001; } >"$dir/expected.dat"
if start_kelvo; then
  keys Tab Tab
  type_text 1.5
  keys Return
  wait_exit
  expect_file JWC_TEMP.TXT "$dir/expected.txt" "$dir/JWC_TEMP.TXT"
  expect_file Kelvo.dat "$dir/expected.dat" "$dir/Kelvo.dat"
fi
end_case

# 3. Escape cancels: the hand-over file stays as the host wrote it, and the settings, read
#    from a file without mark and with LF line ends, are written back in the program's form.
begin_case 3-escape "Escape with settings loaded: JWC_TEMP.TXT untouched, Kelvo.dat rewritten as loaded"
crlf lg0 ly1 lc2 lt1 'ci 100 50 20' 'ch 0 0 1 0 "ソフト表示 ｱｲｳ 半径２０' | cp932 >"$dir/JWC_TEMP.TXT"
cp "$dir/JWC_TEMP.TXT" "$dir/expected.txt"
printf '%s\n' 120 80 4 12.5 2.5 1.50 -3 -2 1 0.25 >"$dir/Kelvo.dat"
{ bom; crlf 120 80 4 12.5 2.5 1.5 -3 -2 1 0.25; } >"$dir/expected.dat"
if start_kelvo; then
  [ "$(edit_texts "$dir/tree0.txt")" = "12.5,2.5,1.5,-3,-2,1,0.25" ] ||
    fail "the edit boxes show $(edit_texts "$dir/tree0.txt"), not the stored values"
  [ "$(checked_mode "$dir/tree0.txt")" = "図寸増減値指定" ] ||
    fail "checked at start: $(checked_mode "$dir/tree0.txt"), not 図寸増減値指定"
  keys Escape
  wait_exit
  expect_file JWC_TEMP.TXT "$dir/expected.txt" "$dir/JWC_TEMP.TXT"
  expect_file Kelvo.dat "$dir/expected.dat" "$dir/Kelvo.dat"
fi
end_case

# 4. The layout: the live control tree against the dialog's table, with settings that check the
#    fourth mode; a screenshot for the eye and the green of both panels; then the user drags
#    the dialog by its caption and closes it with the close box.
begin_case 4-layout "control tree, tab walk, colours; dragged, closed by the close box: position saved"
crlf lg0 ly1 lc2 lt1 'ci 100 50 20' | cp932 >"$dir/JWC_TEMP.TXT"
cp "$dir/JWC_TEMP.TXT" "$dir/expected.txt"
{ bom; crlf 60 40 3 25 100 1 -5 0 2 0.001; } >"$dir/Kelvo.dat"
# depth|class|text|left,top|width,height|checked, in Z order, which is the tab order; the
# labels are no tab stops and are compared apart from the rest.
cat >"$dir/expected_tree.txt" <<'EOT'
0|KelvoForm|Kelvo－円弧半径変更|60,40|284,271|-
1|KelvoPanel||0,0|284,230|-
2|Button|実寸値指定|8,8|113,17|0
2|Edit|25|32,32|89,21|-
2|Button|図寸値指定|160,8|113,17|0
2|Edit|100|184,32|89,21|-
2|Button|倍率指定|8,64|113,17|0
2|Edit|1|32,88|89,21|-
2|Button|実寸増減値指定|8,120|137,17|1
2|Edit|-5|32,144|89,21|-
2|Edit|2|32,184|89,21|-
2|Button|図寸増減値指定|160,120|137,17|0
2|Edit|0|184,144|89,21|-
2|Edit|0.001|184,184|89,21|-
1|KelvoPanel||0,230|284,41|-
2|Button|ＯＫ (&Y)|4,4|85,35|0
2|Button|キャンセル (&N)|100,4|130,35|0
EOT
LC_ALL=C sort >"$dir/expected_labels.txt" <<'EOT'
2|Static|最小値：|32,168|53,16|-
2|Static|最小値：|184,168|53,16|-
2|Static|円 1：半径 20 → 15|1,213|282,16|-
EOT
# Tab goes mode by mode, each minimum right after its increment, and enters the radio group at
# its checked button; the first focus is the checked mode's own box.
cat >"$dir/expected_tabs.txt" <<'EOT'
tab|Edit|25
tab|Edit|100
tab|Edit|1
tab|Button|実寸増減値指定
tab|Edit|-5
tab|Edit|2
tab|Edit|0
tab|Edit|0.001
tab|Button|ＯＫ (&Y)
tab|Button|キャンセル (&N)
focus|Edit|-5|0,2
EOT
{ bom; crlf 160 100 3 25 100 1 -5 0 2 0.001; } >"$dir/expected.dat"
if start_kelvo; then
  tree=$dir/tree0.txt
  grep -E '^[0-9]' "$tree" | grep -v '|Static|' | cut -d'|' -f1-5,8 >"$dir/actual_tree.txt"
  grep -E '^[0-9]' "$tree" | grep '|Static|' | cut -d'|' -f1-5,8 | LC_ALL=C sort >"$dir/actual_labels.txt"
  grep -E '^(tab|focus)\|' "$tree" >"$dir/actual_tabs.txt"
  for part in tree labels tabs; do
    if ! diff -u "$dir/expected_$part.txt" "$dir/actual_$part.txt" >"$dir/diff_$part.txt"; then
      fail "the dialog's $part differ from its table:"
      sed 's/^/        /' "$dir/diff_$part.txt"
    fi
  done
  # Window styles: a fixed single border, system menu, minimise box, no maximise box; OK is
  # the default button; the status line is centred.
  style_of() { grep -E "^$1" "$tree" | head -n1 | cut -d'|' -f6; }
  form_style=$((16#$(style_of '0\|')))
  (( (form_style & 0xC00000) == 0xC00000 )) || fail "the dialog has no caption"
  (( form_style & 0x80000 )) || fail "the dialog has no system menu"
  (( form_style & 0x20000 )) || fail "the dialog has no minimise box"
  (( form_style & 0x10000 )) && fail "the dialog has a maximise box"
  (( form_style & 0x40000 )) && fail "the dialog can be resized"
  (( ($((16#$(style_of '2\|Button\|ＯＫ'))) & 0xF) == 1 )) || fail "OK is not the default button"
  (( ($((16#$(style_of '2\|Button\|キャンセル'))) & 0xF) == 0 )) || fail "Cancel is a default button"
  (( ($((16#$(style_of '2\|Static\|[^|]*\|1,213'))) & 0x1F) == 1 )) || fail "the status line is not centred"
  check_ime "$tree"
  check_ime_probe "$tree"
  # The mouse is aimed with the dialog's own coordinates; they must be the X server's.
  x_origin
  [ "$(grep '^client|' "$tree")" = "client|$cx,$cy" ] ||
    fail "client origin $(grep '^client|' "$tree") differs from the X window's ($cx,$cy)"
  shot=$build/e2e_dialog.png
  import -display "$DISPLAY" -window root "$shot" 2>/dev/null || fail "no screenshot"
  # The green of the upper and the lower panel, away from any control.
  for at in "150 70" "260 250"; do
    read -r px_x px_y <<<"$at"
    px=$(convert "$shot" -crop "1x1+$((cx + px_x))+$((cy + px_y))" -depth 8 txt:- 2>/dev/null |
         grep -o '#[0-9A-Fa-f]\{6\}' | head -n1)
    [ "$px" = "#C0DCC0" ] ||
      fail "background at client $px_x,$px_y is $px, not #C0DCC0 (192,220,192)"
  done
  # Drag by the caption, 100 right and 60 down, then the close box.
  xdotool mousemove $((cx + 100)) $((wt + 10)) mousedown 1
  sleep 0.2
  for step in 1 2 3 4 5; do
    xdotool mousemove $((cx + 100 + step * 20)) $((wt + 10 + step * 12))
    sleep 0.1
  done
  xdotool mouseup 1
  sleep 0.5
  x_origin
  [ "$wl,$wt" = "160,100" ] || fail "after the drag the dialog stands at $wl,$wt, not 160,100"
  xdotool mousemove $((cx + 284 - 9)) $((wt + (cy - wt) / 2 + 1)) click 1
  wait_exit
  expect_file JWC_TEMP.TXT "$dir/expected.txt" "$dir/JWC_TEMP.TXT"
  expect_file Kelvo.dat "$dir/expected.dat" "$dir/Kelvo.dat"
fi
end_case

# 5. The settings saved by a refused OK and a Cancel: 倍率指定 checked, the factor 0 and an
#    unused 実寸値 0. OK looks only at the factor: the refusal (marked) names it and puts the
#    focus there, so 1.5 typed keeps the factor's mode, and Enter multiplies by 1.5. The 0 in
#    Edit1 never refuses and is saved as it was. A screenshot of the refusal for the eye.
begin_case 5-refused "saved factor 0 and unused 実寸値 0: Enter refused with the focus in Edit3, 1.5 typed, Enter: 20 becomes 30"
crlf lg0 ly1 lc2 lt1 'ci 100 50 20' | cp932 >"$dir/JWC_TEMP.TXT"
crlf hd lg0 ly1 lc2 lt1 'ci 100 50 30' >"$dir/expected.txt"
{ bom; crlf 50 50 2 0 100 0 0 0 0.001 0.001; } >"$dir/Kelvo.dat"
{ bom; crlf 50 50 2 0 100 1.5 0 0 0.001 0.001; } >"$dir/expected.dat"
if start_kelvo; then
  click_client "${edit1[@]}"  # the focus anywhere else
  keys Return
  sleep 1
  if ! alive "$kelvo_pid"; then
    fail "Enter with the factor 0 closed the dialog"
  elif inspect_tree "$dir/tree.txt"; then
    grep -q '^2|Button|倍率指定|.*|1$' "$dir/tree.txt" || fail "倍率指定 is not checked"
    st=$(status_text "$dir/tree.txt")
    [ "${st#× 倍率を 0 より大き}" != "$st" ] ||
      fail "after the refused OK the status line says \"$st\", not why (× 倍率を 0 より大き…)"
    [ "$(grep '^focus|' "$dir/tree.txt")" = "focus|Edit|0|0,1" ] ||
      fail "after the refused OK the focus is $(grep '^focus|' "$dir/tree.txt"), not Edit3 with its 0 selected"
    check_fits "$dir/tree.txt"
    IFS=, read -r l t r b <<<"$(grep '^window|' "$dir/tree.txt" | cut -d'|' -f2)"
    import -display "$DISPLAY" -window root -crop "$((r - l))x$((b - t))+$l+$t" +repage \
      "$build/e2e_refused.png" 2>/dev/null && echo "    screenshot: $build/e2e_refused.png"
    cmp -s "$dir/expected.txt" "$dir/JWC_TEMP.TXT" && fail "the refused OK wrote the result"
    type_text 1.5
    if inspect_tree "$dir/tree2.txt"; then
      [ "$(checked_mode "$dir/tree2.txt")" = "倍率指定" ] ||
        fail "typing into the refused box checked $(checked_mode "$dir/tree2.txt")"
      [ "$(status_text "$dir/tree2.txt")" = "円 1：半径 20 → 30" ] ||
        fail "with 1.5 typed the status line says \"$(status_text "$dir/tree2.txt")\""
    fi
    keys Return
  fi
  wait_exit
  expect_file JWC_TEMP.TXT "$dir/expected.txt" "$dir/JWC_TEMP.TXT"
  expect_file Kelvo.dat "$dir/expected.dat" "$dir/Kelvo.dat"
fi
end_case

# 6. A CP932 hand-over with Japanese text (trail bytes 0x5C in ソ and 表), the first mode with
#    a radius typed at once into its box, which has the focus, and OK clicked with the mouse:
#    the text comes back byte for byte in CP932.
begin_case 6-cp932-text "CP932 text and font, 12.5 typed at once, OK clicked: radii 12.5, text bytes kept"
crlf 'file=C:\図面\平面図.kdw' lg0 ly1 lc2 lt1 'ci 100 50 20' 'ci 0 0 10 0 3.14159265358979 1 0' \
  'cn"$ＭＳ 明朝' 'ch 0 0 1 0 "ソフト表示 ｱｲｳ 半径２０' | cp932 >"$dir/JWC_TEMP.TXT"
crlf hd lg0 ly1 lc2 lt1 'ci 100 50 12.5' 'ci 0 0 12.5 0 3.14159265358979 1 0' cn1 cc0 \
  'cn"$ＭＳ 明朝' 'ch 0 0 1 0 "ソフト表示 ｱｲｳ 半径２０' | cp932 >"$dir/expected.txt"
{ bom; crlf 50 50 0 12.5 100 1 0 0 0.001 0.001; } >"$dir/expected.dat"
if start_kelvo; then
  type_text 12.5
  click_client "${ok_button[@]}"
  wait_exit
  expect_file JWC_TEMP.TXT "$dir/expected.txt" "$dir/JWC_TEMP.TXT"
  expect_file Kelvo.dat "$dir/expected.dat" "$dir/Kelvo.dat"
fi
end_case

# 7, 8. A saved position off every screen (saved while a second monitor was attached, or on a
#    larger screen): the dialog opens wholly inside the work area, moved the least way (so
#    into the nearest corner), Enter gives the result, and Kelvo.dat keeps where it was shown.
for off in "7-off-below-right 5000 5000" "8-off-above-left -3000 -3000"; do
  read -r name ox oy <<<"$off"
  begin_case "$name" "Kelvo.dat at $ox,$oy: the dialog opens in the screen's corner, Enter: result, shown position saved"
  crlf lg0 ly1 lc2 lt1 'ci 100 50 20' | cp932 >"$dir/JWC_TEMP.TXT"
  crlf hd lg0 ly1 lc2 lt1 'ci 100 50 100' >"$dir/expected.txt"
  { bom; crlf "$ox" "$oy" 0 100 100 1 0 0 0.001 0.001; } >"$dir/Kelvo.dat"
  if start_kelvo; then
    IFS=, read -r l t r b <<<"$(grep '^window|' "$dir/tree0.txt" | cut -d'|' -f2)"
    IFS=, read -r al at ar ab <<<"$(grep '^work|' "$dir/tree0.txt" | cut -d'|' -f2)"
    if [ "$ox" -gt 0 ]; then ex=$((ar - (r - l))) ey=$((ab - (b - t))); else ex=$al ey=$at; fi
    [ "$l,$t" = "$ex,$ey" ] ||
      fail "the dialog opened at $l,$t, not at $ex,$ey, the nearest place wholly inside the work area $al,$at,$ar,$ab"
    # Where the X server shows it, too.
    x_origin
    [ "$wl,$wt" = "$l,$t" ] || fail "the X window stands at $wl,$wt, not at $l,$t"
    keys Return
    wait_exit
    expect_file JWC_TEMP.TXT "$dir/expected.txt" "$dir/JWC_TEMP.TXT"
    { bom; crlf "$l" "$t" 0 100 100 1 0 0 0.001 0.001; } >"$dir/expected.dat"
    expect_file Kelvo.dat "$dir/expected.dat" "$dir/Kelvo.dat"
  fi
  end_case
done

# 9. Kelvo.exe in a folder whose path is longer than MAX_PATH: it still finds its own path, so
#    it reads JWC_TEMP.TXT and Kelvo.dat beside itself and writes both back there.
begin_case 9-long-path "Kelvo.exe under a path of more than 260 characters: files beside it read and written"
deep=$dir
for i in 1 2 3 4 5; do deep+=/a-folder-with-a-rather-long-name-to-pass-the-old-path-limit-$i; done
mkdir -p "$deep"
mv "$dir/Kelvo.exe" "$deep/Kelvo.exe"
crlf lg0 ly1 lc2 lt1 'ci 100 50 20' | cp932 >"$deep/JWC_TEMP.TXT"
crlf hd lg0 ly1 lc2 lt1 'ci 100 50 50' >"$dir/expected.txt"
{ bom; crlf 70 60 2 100 100 2.5 0 0 0.001 0.001; } >"$deep/Kelvo.dat"
{ bom; crlf 70 60 2 100 100 2.5 0 0 0.001 0.001; } >"$dir/expected.dat"
program_path=$(winpath "$deep/Kelvo.exe")
if [ ${#program_path} -le 260 ]; then
  fail "the program path has only ${#program_path} characters"
elif launch=direct start_kelvo "$deep/Kelvo.exe"; then
  [ "$(checked_mode "$dir/tree0.txt")" = "倍率指定" ] ||
    fail "checked at start: $(checked_mode "$dir/tree0.txt"), not 倍率指定 from Kelvo.dat"
  keys Return
  wait_exit
  expect_file JWC_TEMP.TXT "$dir/expected.txt" "$deep/JWC_TEMP.TXT"
  expect_file Kelvo.dat "$dir/expected.dat" "$deep/Kelvo.dat"
fi
end_case

# ---------------------------------------------------------------- the newer cases

# A length of the 96-dpi layout at dpi $2, rounded as Windows' MulDiv rounds (halves away from
# zero).
muldiv() {
  local v=$1 d=$2
  if [ "$v" -ge 0 ]; then echo $(((v * d + 48) / 96)); else echo $(((v * d - 48) / 96)); fi
}

# The settings file with the mode $1 and, where $2 names a value box (1..7), its value $3.
dat_with() {
  local -a v=(50 50 "$1" 100 100 1 0 0 0.001 0.001)
  [ "${2:-0}" -gt 0 ] && v[$((2 + $2))]=$3
  bom
  crlf "${v[@]}"
}

# A screenshot of the dialog alone (its frame and caption included) from a control tree.
dialog_shot() {
  local out=$1 tree=$2 l t r b
  IFS=, read -r l t r b <<<"$(grep '^window|' "$tree" | cut -d'|' -f2)"
  import -display "$DISPLAY" -window root -crop "$((r - l))x$((b - t))+$l+$t" +repage "$out" 2>/dev/null
}

# 10. The manifest: per-monitor dpi awareness (version 2, with the older forms), the supported
#     Windows versions, and the project's version as the assembly's.
begin_case 10-manifest "manifest: per-monitor dpi aware, Windows 8.1/10/11, version from the project"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
manifest=$(grep -a -o '<assembly .*</assembly>' <(tr -d '\r\n' <"$exe"))
for want in "name=\"Kelvo\" version=\"$version\"" '>true/pm</dpiAware>' \
    '>PerMonitorV2,PerMonitor</dpiAwareness>' '{1f676c76-80e1-4239-95bb-83d0f6d0da78}' \
    '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' 'Microsoft.Windows.Common-Controls' 'level="asInvoker"'; do
  [ -n "$version" ] && grep -qF -- "$want" <<<"$manifest" || fail "the manifest lacks $want"
done
end_case

# 11. Display scaling: at 96, 120, 144, 168 and 192 dpi (Wine's LogPixels, read when its session
#     starts) the client area, every control and the font are the 96-dpi table scaled, no
#     caption or label is cut, a screenshot of each is kept; Escape saves the window's screen
#     position.
# The 96-dpi table: depth|class|text|left,top|width,height, the top window with its client size.
cat >"$work/layout96.txt" <<'EOT'
0|KelvoForm|Kelvo－円弧半径変更|0,0|284,271
1|KelvoPanel||0,0|284,230
2|Button|実寸値指定|8,8|113,17
2|Edit|100|32,32|89,21
2|Button|図寸値指定|160,8|113,17
2|Edit|100|184,32|89,21
2|Button|倍率指定|8,64|113,17
2|Edit|1|32,88|89,21
2|Button|実寸増減値指定|8,120|137,17
2|Edit|0|32,144|89,21
2|Button|図寸増減値指定|160,120|137,17
2|Edit|0|184,144|89,21
2|Edit|0.001|32,184|89,21
2|Edit|0.001|184,184|89,21
2|Static|最小値：|32,168|53,16
2|Static|最小値：|184,168|53,16
2|Static|円 1：半径 20 → 100|1,213|282,16
1|KelvoPanel||0,230|284,41
2|Button|ＯＫ (&Y)|4,4|85,35
2|Button|キャンセル (&N)|100,4|130,35
EOT
shots=()
# 168 dpi (175 %) too, where a position and a size rounded on their own would put the lower
# panel's edge a pixel below the window's.
for dpi in 96 120 144 168 192; do
  begin_case "11-dpi-$dpi" "LogPixels $dpi: client area, controls and font scaled, nothing cut, screenshot"
  crlf lg0 ly1 lc2 lt1 'ci 100 50 20' | cp932 >"$dir/JWC_TEMP.TXT"
  cp "$dir/JWC_TEMP.TXT" "$dir/expected.txt"
  set_dpi "$dpi"
  # Each value scaled on its own, but a right or bottom edge on its parent's stays there. The
  # parent of a panel is the client area, of the rest the panel listed last.
  while IFS='|' read -r depth cls text at size; do
    IFS=, read -r x y <<<"$at"
    IFS=, read -r w h <<<"$size"
    case $depth in
      0) outer=("$w" "$h") ;;
      1) parent=("${outer[@]}") ;;
      2) parent=("${panel[@]}") ;;
    esac
    sw=$(muldiv "$w" "$dpi") sh=$(muldiv "$h" "$dpi")
    if [ "$depth" != 0 ]; then
      [ $((x + w)) = "${parent[0]}" ] && sw=$(($(muldiv "${parent[0]}" "$dpi") - $(muldiv "$x" "$dpi")))
      [ $((y + h)) = "${parent[1]}" ] && sh=$(($(muldiv "${parent[1]}" "$dpi") - $(muldiv "$y" "$dpi")))
    fi
    [ "$depth" = 1 ] && panel=("$w" "$h")
    [ "$depth" = 0 ] && x=X y=Y  # the window's own place is the screen's, not scaled
    [ "$depth" = 0 ] || { x=$(muldiv "$x" "$dpi"); y=$(muldiv "$y" "$dpi"); }
    echo "$depth|$cls|$text|$x,$y|$sw,$sh"
  done <"$work/layout96.txt" | LC_ALL=C sort >"$dir/expected_layout.txt"
  if desktop_size=1024x768 start_kelvo; then
    tree=$dir/tree0.txt
    grep -E '^[0-9]' "$tree" | cut -d'|' -f1-5 | sed -E 's/^0\|([^|]*)\|([^|]*)\|[^|]*\|/0|\1|\2|X,Y|/' |
      LC_ALL=C sort >"$dir/actual_layout.txt"
    if ! diff -u "$dir/expected_layout.txt" "$dir/actual_layout.txt" >"$dir/diff_layout.txt"; then
      fail "the layout at $dpi dpi is not the table scaled:"
      sed 's/^/        /' "$dir/diff_layout.txt"
    fi
    [ "$(grep '^dpi|' "$tree")" = "dpi|$dpi" ] || fail "the dialog reports $(grep '^dpi|' "$tree"), not $dpi"
    [ "$(grep '^font|' "$tree")" = "font|-$(muldiv 13 "$dpi")" ] ||
      fail "the font is $(grep '^font|' "$tree"), not -$(muldiv 13 "$dpi") (13 at 96 dpi)"
    IFS='|' read -r _ width room <<<"$(grep '^caption|' "$tree")"
    [ "$width" -le "$room" ] 2>/dev/null ||
      fail "the caption is cut: its text is ${width:-?} pixels wide, the caption has room for ${room:-?}"
    check_fits "$tree"
    check_ime "$tree"
    shot=$build/e2e_dpi_$dpi.png
    if dialog_shot "$shot" "$tree"; then shots+=("$shot"); else fail "no screenshot"; fi
    IFS=, read -r l t _ <<<"$(grep '^window|' "$tree" | cut -d'|' -f2)"
    keys Escape
    wait_exit
    expect_file JWC_TEMP.TXT "$dir/expected.txt" "$dir/JWC_TEMP.TXT"
    { bom; crlf "$l" "$t" 0 100 100 1 0 0 0.001 0.001; } >"$dir/expected.dat"
    expect_file "Kelvo.dat (the window's screen position)" "$dir/expected.dat" "$dir/Kelvo.dat"
  fi
  end_case
done
set_dpi
for shot in "${shots[@]}"; do echo "    screenshot: $shot"; done

# 12. Typing into a value box checks its mode, whatever the saved one: click into the box,
#     select its text, type, Enter. The circle of radius 20 shows the mode's effect.
#     box|saved mode|typed|new radius|mode saved|client x,y of the box (96 dpi)
while IFS='|' read -r box saved typed radius mode at; do
  begin_case "12-type-edit$box" "saved mode $saved, Edit$box clicked, $typed typed, Enter: mode $mode, radius $radius"
  crlf lg0 ly1 lc2 lt1 'ci 100 50 20' | cp932 >"$dir/JWC_TEMP.TXT"
  crlf hd lg0 ly1 lc2 lt1 "ci 100 50 $radius" >"$dir/expected.txt"
  dat_with "$saved" >"$dir/Kelvo.dat"
  dat_with "$mode" "$box" "$typed" >"$dir/expected.dat"
  if start_kelvo; then
    click_client ${at/,/ }
    keys End shift+Home
    type_text "$typed"
    keys Return
    wait_exit
    expect_file JWC_TEMP.TXT "$dir/expected.txt" "$dir/JWC_TEMP.TXT"
    expect_file Kelvo.dat "$dir/expected.dat" "$dir/Kelvo.dat"
  fi
  end_case
done <<'EOT'
1|2|12.5|12.5|0|76,42
2|0|2.5|2.5|1|228,42
3|0|1.5|30|2|76,98
4|0|-5|15|3|76,154
5|0|-3|17|4|228,154
6|4|25|25|3|76,194
7|1|30|30|4|228,194
EOT

# 13. Tab round every box to OK keeps the saved mode (the factor 2): only typing chooses.
begin_case 13-tab-round "saved factor 2, Tab round every box to OK, Enter: the factor applied, mode kept"
crlf lg0 ly1 lc2 lt1 'ci 100 50 20' | cp932 >"$dir/JWC_TEMP.TXT"
crlf hd lg0 ly1 lc2 lt1 'ci 100 50 40' >"$dir/expected.txt"
dat_with 2 3 2 >"$dir/Kelvo.dat"
dat_with 2 3 2 >"$dir/expected.dat"
if start_kelvo; then
  # Edit4 … Edit7, OK, Cancel, the checked radio button, Edit1 … Edit7, OK.
  for _ in $(seq 15); do keys Tab; done
  if inspect_tree "$dir/tree.txt"; then
    [ "$(checked_mode "$dir/tree.txt")" = "倍率指定" ] ||
      fail "after the Tabs $(checked_mode "$dir/tree.txt") is checked, not 倍率指定"
    grep -q '^focus|Button|ＯＫ (&Y)|' "$dir/tree.txt" ||
      fail "after the Tabs the focus is on $(grep '^focus|' "$dir/tree.txt"), not OK"
  fi
  keys Return
  wait_exit
  expect_file JWC_TEMP.TXT "$dir/expected.txt" "$dir/JWC_TEMP.TXT"
  expect_file Kelvo.dat "$dir/expected.dat" "$dir/Kelvo.dat"
fi
end_case

# 14. The first focus is the saved mode's own box with its whole text selected: 2 typed at once
#     replaces the value, Enter applies it. (A mode outside 1..4 shows the first one.)
#     saved mode|box|its text|new radius|mode saved
while IFS='|' read -r saved box text radius mode; do
  begin_case "14-first-focus-$saved" "saved mode $saved: focus in Edit$box, text selected, 2 typed at once, Enter: radius $radius"
  crlf lg0 ly1 lc2 lt1 'ci 100 50 20' | cp932 >"$dir/JWC_TEMP.TXT"
  crlf hd lg0 ly1 lc2 lt1 "ci 100 50 $radius" >"$dir/expected.txt"
  dat_with "$saved" >"$dir/Kelvo.dat"
  dat_with "$mode" "$box" 2 >"$dir/expected.dat"
  if start_kelvo; then
    want="focus|Edit|$text|0,${#text}"
    [ "$(grep '^focus|' "$dir/tree0.txt")" = "$want" ] ||
      fail "the first focus is $(grep '^focus|' "$dir/tree0.txt"), not $want (Edit$box)"
    type_text 2
    keys Return
    wait_exit
    expect_file JWC_TEMP.TXT "$dir/expected.txt" "$dir/JWC_TEMP.TXT"
    expect_file Kelvo.dat "$dir/expected.dat" "$dir/Kelvo.dat"
  fi
  end_case
done <<'EOT'
0|1|100|2|0
1|2|100|2|1
2|3|1|40|2
3|4|0|22|3
4|5|0|22|4
7|1|100|2|0
EOT

# 15. A dark colour scheme (white text on black): the dialog shows the system's colours, since
#     the system's white text could not be read on our light green, and its labels stay
#     readable. (Wine 8 has no high-contrast mode to switch on: SPI_SETHIGHCONTRAST fails and
#     SPI_GETHIGHCONTRAST always says off; test_tool_form checks that mode in a real window.)
begin_case 15-dark-scheme "dark colour scheme: system face and text colours, labels readable"
crlf lg0 ly1 lc2 lt1 'ci 100 50 20' | cp932 >"$dir/JWC_TEMP.TXT"
cp "$dir/JWC_TEMP.TXT" "$dir/expected.txt"
colors='HKCU\Control Panel\Colors'
declare -A saved_colors=()
for item in ButtonFace ButtonText Window WindowText; do
  saved_colors[$item]=$(wine reg query "$colors" /v "$item" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$item *REG_SZ *//p")
done
for item in ButtonFace Window; do wine reg add "$colors" /v "$item" /d '0 0 0' /f >/dev/null 2>&1; done
for item in ButtonText WindowText; do wine reg add "$colors" /v "$item" /d '255 255 255' /f >/dev/null 2>&1; done
wineserver -k >/dev/null 2>&1
wineserver -p >/dev/null 2>&1
if start_kelvo; then
  shot=$build/e2e_dark_scheme.png
  dialog_shot "$shot" "$dir/tree0.txt" || fail "no screenshot"
  echo "    screenshot: $shot"
  # The panel's face, away from any control, and the text of the label "最小値：" (32,168
  # 53 x 16) against it: bright pixels on black.
  px=$(convert "$shot" -crop "1x1+$((cx - wl + 150))+$((cy - wt + 70))" -depth 8 txt:- 2>/dev/null |
       grep -o '#[0-9A-Fa-f]\{6\}' | head -n1)
  [ "$px" = "#000000" ] || fail "the face is $px, not the system's #000000"
  bright=$(convert "$shot" -crop "53x16+$((cx - wl + 32))+$((cy - wt + 168))" -colorspace Gray \
           -threshold 60% -format '%[fx:round(mean*w*h)]' info: 2>/dev/null)
  [ "${bright:-0}" -gt 20 ] || fail "the label shows ${bright:-no} bright pixels on the dark face"
  keys Escape
  wait_exit
  expect_file JWC_TEMP.TXT "$dir/expected.txt" "$dir/JWC_TEMP.TXT"
fi
for item in "${!saved_colors[@]}"; do
  if [ -n "${saved_colors[$item]}" ]; then
    wine reg add "$colors" /v "$item" /d "${saved_colors[$item]}" /f >/dev/null 2>&1
  else
    wine reg delete "$colors" /v "$item" /f >/dev/null 2>&1
  fi
done
wineserver -k >/dev/null 2>&1
wineserver -p >/dev/null 2>&1
end_case

# 16. The status line, a refused OK and the tab order at 96 and 192 dpi: the hand-over holds two
#     circles and an arc on layer groups of scale 1 and 50, the settings a value of its own in
#     every box. Shown: the first mode's effect. Edit2 typed 2.5: the drawing size on both
#     scales. Edit3 typed 0: the refusal, before OK and after it, with the focus there, the text
#     selected. Nothing cut, no box with an input method; a screenshot of each for the eye.
shots=()
for dpi in 96 192; do
  begin_case "16-preview-$dpi" "$dpi dpi: status line before OK, refused OK (text, focus), tab order, input method"
  crlf 'hs 1 50 1 1 1 1 1 1 1 1 1 1 1 1 1 1' lg0 ly1 lc2 lt1 'ci 0 0 20' 'ci 0 0 10 0.5 1.5 1 0' lg1 \
    'ci 5 5 4' | cp932 >"$dir/JWC_TEMP.TXT"
  cp "$dir/JWC_TEMP.TXT" "$dir/expected.txt"
  { bom; crlf 50 50 0 11 12 13 14 15 16 17; } >"$dir/Kelvo.dat"
  { bom; crlf 50 50 2 11 2.5 0 14 15 16 17; } >"$dir/expected.dat"
  set_dpi "$dpi"
  if desktop_size=1024x768 start_kelvo; then
    tree=$dir/tree0.txt
    want='円 2・円弧 1：半径 4〜20 → 11'
    [ "$(status_text "$tree" "$dpi")" = "$want" ] ||
      fail "shown, the status line says \"$(status_text "$tree" "$dpi")\", not \"$want\""
    # Mode by mode: each minimum (16, 17) right after its increment (14, 15).
    tabs=$(grep '^tab|' "$tree" | cut -d'|' -f2,3 | paste -sd' ')
    [ "$tabs" = "Button|実寸値指定 Edit|11 Edit|12 Edit|13 Edit|14 Edit|16 Edit|15 Edit|17 Button|ＯＫ (&Y) Button|キャンセル (&N)" ] ||
      fail "the tab order is $tabs"
    check_ime "$tree"
    check_ime_probe "$tree"
    click_client "$(muldiv 228 "$dpi")" "$(muldiv 42 "$dpi")"
    keys End shift+Home
    type_text 2.5
    if inspect_tree "$dir/tree1.txt"; then
      want='円 2・円弧 1：半径 4〜20 → 2.5〜125'
      [ "$(status_text "$dir/tree1.txt" "$dpi")" = "$want" ] ||
        fail "with 2.5 typed into Edit2 the status line says \"$(status_text "$dir/tree1.txt" "$dpi")\", not \"$want\""
      check_fits "$dir/tree1.txt"
      shot=$build/e2e_preview_$dpi.png
      if dialog_shot "$shot" "$dir/tree1.txt"; then shots+=("$shot"); else fail "no screenshot"; fi
    fi
    click_client "$(muldiv 76 "$dpi")" "$(muldiv 98 "$dpi")"
    keys End shift+Home
    type_text 0
    # The most exact of the refusal's forms that fits.
    want='× 倍率を 0 より大きい数にしてください'
    if inspect_tree "$dir/tree2.txt"; then
      st=$(status_text "$dir/tree2.txt" "$dpi")
      [ "${st#× 倍率を 0 より大き}" != "$st" ] && want=$st
      [ "$(status_text "$dir/tree2.txt" "$dpi")" = "$want" ] ||
        fail "with 0 typed into Edit3 the status line says \"$(status_text "$dir/tree2.txt" "$dpi")\", not \"$want\""
    fi
    click_client "$(muldiv 76 "$dpi")" "$(muldiv 42 "$dpi")"  # the focus elsewhere, then OK
    click_client "$(muldiv 46 "$dpi")" "$(muldiv 251 "$dpi")"
    sleep 0.5
    if ! alive "$kelvo_pid"; then
      fail "OK with the factor 0 closed the dialog"
    elif inspect_tree "$dir/tree3.txt"; then
      [ "$(status_text "$dir/tree3.txt" "$dpi")" = "$want" ] ||
        fail "after the refused OK the status line says \"$(status_text "$dir/tree3.txt" "$dpi")\", not \"$want\""
      [ "$(grep '^focus|' "$dir/tree3.txt")" = "focus|Edit|0|0,1" ] ||
        fail "after the refused OK the focus is $(grep '^focus|' "$dir/tree3.txt"), not Edit3 with its text selected"
      check_fits "$dir/tree3.txt"
      keys Escape
    fi
    wait_exit
    expect_file JWC_TEMP.TXT "$dir/expected.txt" "$dir/JWC_TEMP.TXT"
    expect_file "Kelvo.dat (the values the refused OK read)" "$dir/expected.dat" "$dir/Kelvo.dat"
  fi
  end_case
done
set_dpi
for shot in "${shots[@]}"; do echo "    screenshot: $shot"; done

# 17. The real-size increment by keyboard alone, as a user types it: the saved mode's box has
#     the focus, -100 typed, Tab, 50 typed as the minimum. Tab leads to that mode's own minimum
#     (not into the drawing-size increment's box, whose mode typing would check): radius 500 on
#     a layer group of scale 50 becomes 400, not 3000.
begin_case 17-tab-minimum "saved 実寸増減値指定, -100 Tab 50 Enter: the minimum is its own, 500 becomes 400"
crlf 'hs 50 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1' lg0 ly1 lc2 lt1 'ci 0 0 500' 'ci 0 0 500 0.5 1.5 1 0' |
  cp932 >"$dir/JWC_TEMP.TXT"
crlf hd lg0 ly1 lc2 lt1 'ci 0 0 400' 'ci 0 0 400 0.5 1.5 1 0' >"$dir/expected.txt"
dat_with 3 >"$dir/Kelvo.dat"
{ bom; crlf 50 50 3 100 100 1 -100 0 50 0.001; } >"$dir/expected.dat"
if start_kelvo; then
  type_text -100
  keys Tab
  type_text 50
  if inspect_tree "$dir/tree.txt"; then
    [ "$(grep '^focus|' "$dir/tree.txt" | cut -d'|' -f1-3)" = "focus|Edit|50" ] ||
      fail "the minimum went to $(grep '^focus|' "$dir/tree.txt")"
    [ "$(checked_mode "$dir/tree.txt")" = "実寸増減値指定" ] ||
      fail "after Tab and 50 $(checked_mode "$dir/tree.txt") is checked, not 実寸増減値指定"
    want='円 1・円弧 1：半径 500 → 400'
    [ "$(status_text "$dir/tree.txt")" = "$want" ] ||
      fail "the status line says \"$(status_text "$dir/tree.txt")\", not \"$want\""
  fi
  keys Return
  wait_exit
  expect_file JWC_TEMP.TXT "$dir/expected.txt" "$dir/JWC_TEMP.TXT"
  expect_file Kelvo.dat "$dir/expected.dat" "$dir/Kelvo.dat"
fi
end_case

# 18. A full-width increment, as typed with the input method of another window or pasted:
#     －５ in the real-size increment reads -5 (radius 20 becomes 15), not 0.
begin_case 18-full-width "saved 実寸増減値指定, －５ typed, Enter: 20 becomes 15"
crlf lg0 ly1 lc2 lt1 'ci 100 50 20' | cp932 >"$dir/JWC_TEMP.TXT"
crlf hd lg0 ly1 lc2 lt1 'ci 100 50 15' >"$dir/expected.txt"
dat_with 3 >"$dir/Kelvo.dat"
{ bom; crlf 50 50 3 100 100 1 -5 0 0.001 0.001; } >"$dir/expected.dat"
if start_kelvo; then
  # xdotool types a character beyond the keyboard's by mapping a spare key to it, and the first
  # such key can get lost while the mapping is new: what came is looked at before going on.
  type_text '－'
  if inspect_tree "$dir/tree_minus.txt" && [ "$(grep '^focus|' "$dir/tree_minus.txt" | cut -d'|' -f3)" != '－' ]; then
    type_text '－'
  fi
  type_text '５'
  if inspect_tree "$dir/tree.txt"; then
    [ "$(grep '^focus|' "$dir/tree.txt" | cut -d'|' -f1-3)" = "focus|Edit|－５" ] ||
      fail "the box holds $(grep '^focus|' "$dir/tree.txt"), not －５"
    [ "$(status_text "$dir/tree.txt")" = "円 1：半径 20 → 15" ] ||
      fail "the status line says \"$(status_text "$dir/tree.txt")\", not 円 1：半径 20 → 15"
  fi
  keys Return
  wait_exit
  expect_file JWC_TEMP.TXT "$dir/expected.txt" "$dir/JWC_TEMP.TXT"
  expect_file Kelvo.dat "$dir/expected.dat" "$dir/Kelvo.dat"
fi
end_case

# 19. What the result cannot hold, at 96 and 192 dpi: a circle of radius 0 and a line without
#     length are not written back, and "hd" removes them from the drawing. The status line says
#     so before OK (a screenshot of each for the eye); OK still writes the result.
shots=()
for dpi in 96 192; do
  begin_case "19-lost-$dpi" "$dpi dpi: 書き戻せず消えます before OK, the result without them"
  crlf lg0 ly1 lc2 lt1 'ci 100 50 20' 'ci 5 5 0' '1 1 1 1' | cp932 >"$dir/JWC_TEMP.TXT"
  crlf hd lg0 ly1 lc2 lt1 'ci 100 50 30' >"$dir/expected.txt"
  dat_with 2 >"$dir/Kelvo.dat"
  set_dpi "$dpi"
  if desktop_size=1024x768 start_kelvo; then
    type_text 1.5
    if inspect_tree "$dir/tree.txt"; then
      st=$(status_text "$dir/tree.txt" "$dpi")
      [ "${st%・2 個は書き戻せず消えます}" != "$st" ] ||
        fail "the status line says \"$st\", not that 2 are not written back"
      check_fits "$dir/tree.txt"
      shot=$build/e2e_lost_$dpi.png
      if dialog_shot "$shot" "$dir/tree.txt"; then shots+=("$shot"); else fail "no screenshot"; fi
    fi
    keys Return
    wait_exit
    expect_file JWC_TEMP.TXT "$dir/expected.txt" "$dir/JWC_TEMP.TXT"
  fi
  end_case
done
set_dpi
for shot in "${shots[@]}"; do echo "    screenshot: $shot"; done

echo
if [ $failures -eq 0 ]; then
  echo "e2e: all cases passed ($((SECONDS - started))s)"
  exit 0
fi
echo "e2e: $failures case(s) FAILED ($((SECONDS - started))s)"
exit 1
