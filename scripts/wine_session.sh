# A Wine prefix of our own and, where there is no screen, a private X server in which Kelvo's
# dialog is driven by keyboard. Sourced (bash) by scripts/test_all.sh, scripts/run_sample.sh,
# tests/host/run.sh and the end-to-end runs under tests/e2e/.

kelvo_title='Kelvo－円弧半径変更'

# The private X server: kelvo_xvfb_start DIR, kelvo_xvfb_stop.
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

# Wine draws the caption buttons (minimise, maximise, close) with glyphs of the Marlett
# symbol font. Debian's Wine 8 finds fonts in the prefix's C:\windows\Fonts and in the
# fontconfig folders only, while fonts-wine puts marlett.ttf in /usr/share/wine/fonts, which is
# neither, and wineboot copies nothing there. Without it the nearest font draws the letters
# "0", "1" and "r" that stand for those glyphs. Copying it into the prefix's Fonts folder makes
# the frame look as on Windows.
kelvo_wine_fonts() {
  local fonts=$WINEPREFIX/drive_c/windows/Fonts f
  mkdir -p "$fonts"
  for f in marlett.ttf; do
    [ -f "$fonts/$f" ] || cp "/usr/share/wine/fonts/$f" "$fonts/$f"
  done
}

# Boots WINEPREFIX when it has not been booted yet, then adds the fonts.
kelvo_wine_prefix() {
  if ! [ -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    env -u DISPLAY wineboot -i >/dev/null 2>&1 || true
    # The boot's session knows no display: a program that joined it could open no window.
    wineserver -k >/dev/null 2>&1 || true
  fi
  kelvo_wine_fonts
}

# Every program of the prefix opens in one Wine desktop of WxH, which draws the window frames
# that a screen without a window manager lacks.
kelvo_wine_desktop() {
  local size=${1:-800x600}
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$size" /f >/dev/null 2>&1
  # A crash ends the program instead of waiting in Wine's crash dialog for a user who is not
  # there.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  # The next program starts a fresh session, which reads the setting.
  wineserver -k >/dev/null 2>&1
}

# Waits until the dialog is up and one of its controls has the keyboard focus (keys sent before
# that go astray), using the dialog_tree.exe inspector ($1) on the same desktop. The control
# tree lands in $2; sets kelvo_win (the X window), the client origin kelvo_cx, kelvo_cy and the
# window's top-left kelvo_wl, kelvo_wt.
kelvo_dialog_wait() {
  local inspect=$1 tree=$2 t=$((SECONDS + ${3:-60}))
  kelvo_win=
  while [ $SECONDS -lt $t ]; do
    kelvo_win=$(xdotool search --onlyvisible --name "^${kelvo_title}\$" 2>/dev/null | head -n1)
    [ -n "$kelvo_win" ] && break
    sleep 0.2
  done
  [ -n "$kelvo_win" ] || { echo "the dialog did not appear" >&2; return 1; }
  if [ -n "${kelvo_need_desktop:-}" ] && ! xdotool search --name ' - Wine desktop$' >/dev/null 2>&1; then
    echo "the dialog opened outside a Wine desktop: no frame to click or photograph" >&2
    return 1
  fi
  rm -f "$tree"
  (cd "$(dirname "$tree")" && wine "$inspect" "$kelvo_title" "$tree" >/dev/null 2>&1 &)
  while ! [ -f "$tree" ]; do
    [ $SECONDS -lt $t ] || { echo "the dialog's controls did not get the focus" >&2; return 1; }
    sleep 0.2
  done
  local line
  line=$(grep '^client|' "$tree" | cut -d'|' -f2)
  kelvo_cx=${line%,*} kelvo_cy=${line#*,}
  line=$(grep '^0|' "$tree" | cut -d'|' -f4)
  kelvo_wl=${line%,*} kelvo_wt=${line#*,}
  # Without a window manager the keyboard follows the pointer: rest it on the caption.
  xdotool mousemove --window "$kelvo_win" 120 8
  xdotool windowfocus "$kelvo_win" 2>/dev/null
  sleep 0.3
}

kelvo_keys() {
  xdotool key --delay 80 "$@"
  sleep 0.3
}

# Picks a mode and types its value (and minimum) by keyboard, as a user would, from a dialog
# that opened with its defaults (no Kelvo.dat): the first mode checked, its box focused.
#   modes: real drawing factor real-inc drawing-inc
kelvo_dialog_choose() {
  local mode=$1 value=$2 min=${3:-} k
  # Tab walks the value boxes mode by mode, each increment's minimum right after it (the
  # unchecked radio buttons are no tab stops), and selects each one's text; typing into a box
  # chooses its mode. From the first box: 実寸値, 図寸値, 倍率, 実寸増減値, its minimum,
  # 図寸増減値, its minimum.
  case $mode in
    real) k=0 ;; drawing) k=1 ;; factor) k=2 ;; real-inc) k=3 ;; drawing-inc) k=5 ;;
    *) echo "unknown mode $mode" >&2; return 1 ;;
  esac
  local i
  for ((i = 0; i < k; i++)); do kelvo_keys Tab; done
  xdotool type --delay 80 -- "$value"
  sleep 0.2
  if [ $k -ge 3 ] && [ -n "$min" ]; then
    kelvo_keys Tab
    xdotool type --delay 80 -- "$min"
    sleep 0.2
  fi
}

# A screenshot of the dialog, frame and caption included, with some of the desktop around it.
# The control tree gives the window's top-left and its client area's origin and size; the
# frame is as wide on the right and below as on the left.
kelvo_dialog_shot() {
  local out=$1 tree=$2 size cw ch border x y w h
  size=$(grep '^0|' "$tree" | cut -d'|' -f5)
  cw=${size%,*} ch=${size#*,}
  border=$((kelvo_cx - kelvo_wl))
  x=$((kelvo_wl > 12 ? kelvo_wl - 12 : 0)) y=$((kelvo_wt > 12 ? kelvo_wt - 12 : 0))
  w=$((kelvo_cx + cw + border + 12 - x)) h=$((kelvo_cy + ch + border + 12 - y))
  import -display "$DISPLAY" -window root -crop "${w}x${h}+$x+$y" +repage "$out" 2>/dev/null
}

# Clicks at a point of the dialog's client area.
kelvo_click() {
  xdotool mousemove $((kelvo_cx + $1)) $((kelvo_cy + $2))
  sleep 0.5
  xdotool click 1
  sleep 0.3
}

# Clicks the close box of the caption.
kelvo_click_close() {
  # The pointer rests on the box first: Wine takes a press at once after a move for a drag.
  xdotool mousemove $((kelvo_cx + 284 - 9)) $((kelvo_wt + (kelvo_cy - kelvo_wt) / 2 + 1))
  sleep 0.5
  xdotool click 1
  sleep 0.3
}
