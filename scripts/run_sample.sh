#!/usr/bin/env bash
# The main job: Kelvo.exe changes the radii of the bundled sample drawing, started by our
# stand-in host as the host CAD would start it. Builds what is missing and installs what a fresh
# Debian 12 machine lacks (as root, from scripts/deps.sh).
#
# With a screen the real dialog opens there and you choose. Without one (or with --virtual) it
# runs in a private X server and the choice is typed there by keyboard: by default the factor
# 1.5. Then the summary, the picture (before/after), the screenshot of the dialog (the status
# line showing what OK will do) and the new drawing.
#
#   bash scripts/run_sample.sh [options] [DRAWING]
#     --mode real|drawing|factor|real-inc|drawing-inc    (default factor)
#     --value V      the radius, factor or increment   (default 1.5 for factor, else 10)
#     --min M        the minimum of the increment modes (default 1)
#     --rect X1,Y1,X2,Y2   hand over only what lies inside
#     --utf8         hand over in UTF-8 (default CP932)
#     --virtual      type the choice in a private X server even when there is a screen
#     --dpi N        in the private X server, lay the dialog out at N dpi, 96 to 192
#                    (default 96; 192 is a display scaling of 200 %)
#     --ja           the picture's labels in Japanese alone, as the user's guide shows it
#     --out DIR      where everything goes (default build/sample-run)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

mode=factor value= min=1 rect= utf8= virtual= dpi=96 ja= out=$root/build/sample-run
drawing=$root/samples/flange.txt
while [ $# -gt 0 ]; do
  case $1 in
    --mode) mode=$2; shift 2 ;;
    --value) value=$2; shift 2 ;;
    --min) min=$2; shift 2 ;;
    --rect) rect=$2; shift 2 ;;
    --utf8) utf8=--utf8; shift ;;
    --virtual) virtual=1; shift ;;
    --dpi) dpi=$2; shift 2 ;;
    --ja) ja=--ja; shift ;;
    --out) out=$2; shift 2 ;;
    -h|--help) sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "run_sample: unknown option $1 (see --help)" >&2; exit 2 ;;
    *) drawing=$(cd "$(dirname "$1")" && pwd)/$(basename "$1"); shift ;;
  esac
done
case $mode in
  real|drawing|factor|real-inc|drawing-inc) ;;
  *) echo "run_sample: --mode is one of real, drawing, factor, real-inc, drawing-inc" >&2; exit 2 ;;
esac
[ -n "$value" ] || { [ "$mode" = factor ] && value=1.5 || value=10; }
# Up to 192 the dialog fits the private X server's screen (1024x768).
[[ $dpi =~ ^[0-9]+$ ]] && [ "$dpi" -ge 96 ] && [ "$dpi" -le 192 ] ||
  { echo "run_sample: --dpi is a whole number from 96 to 192" >&2; exit 2; }

source scripts/deps.sh
kelvo_deps_ensure || exit 1
source scripts/wine_session.sh

# Build what is missing (a no-op when everything is up to date).
echo "== building the stand-in host and Kelvo.exe"
[ -f build/native/CMakeCache.txt ] || cmake --preset native >/dev/null
cmake --build --preset native -j2 --target kelvo-host >/dev/null
[ -f build/windows/CMakeCache.txt ] || cmake --preset windows >/dev/null
cmake --build --preset windows -j2 --target Kelvo dialog_tree >/dev/null

mkdir -p "$out/tool"
out=$(cd "$out" && pwd)
cp build/windows/Kelvo.exe "$out/tool/Kelvo.exe"
# A fresh start each time: the dialog opens with its defaults, so the keys below choose
# the same whatever the last run left.
rm -f "$out/tool/Kelvo.dat" "$out/tool/JWC_TEMP.TXT"

export WINEPREFIX=$out/wineprefix
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
kelvo_wine_prefix

stem=$out/$(basename "${drawing%.*}")
args=(--tool "$out/tool/Kelvo.exe" --out "$stem.new.txt" --svg "$stem.svg" ${utf8:+"$utf8"} ${ja:+"$ja"})
[ -n "$rect" ] && args+=(--rect "$rect")
host=$root/build/native/host/kelvo-host

if [ -z "$virtual" ] && [ -n "${DISPLAY:-}" ] && xdotool getdisplaygeometry >/dev/null 2>&1; then
  echo "== Kelvo's dialog opens on your screen ($DISPLAY): choose and press OK or Cancel"
  wine reg delete 'HKCU\Software\Wine\Explorer' /v Desktop /f >/dev/null 2>&1 || true
  "$host" "${args[@]}" "$drawing"
  exit $?
fi

what="$mode $value"
case $mode in *-inc) what+=", minimum $min" ;; esac
echo "== no screen: the dialog runs in a private X server, where the keyboard chooses $what"
kelvo_xvfb_start "$out" || exit 1
trap 'wineserver -k >/dev/null 2>&1; kelvo_xvfb_stop' EXIT
wineserver -k >/dev/null 2>&1 || true
# Wine's display scaling (read when its next session starts, which kelvo_wine_desktop makes
# sure of); the desktop grows to the whole screen so that the larger dialog fits.
if [ "$dpi" = 96 ]; then
  wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 || true
else
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
fi
[ "$dpi" = 96 ] && kelvo_wine_desktop 800x600 || kelvo_wine_desktop 1024x768
"$host" "${args[@]}" "$drawing" >"$out/summary.txt" 2>&1 &
host_pid=$!
status=0
if kelvo_dialog_wait "$root/build/windows/tests/dialog_tree.exe" "$out/tool/tree.txt" 90; then
  kelvo_dialog_choose "$mode" "$value" "$min"
  kelvo_dialog_shot "$out/dialog.png" "$out/tool/tree.txt" || echo "run_sample: no screenshot" >&2
  kelvo_keys Return
else
  status=1
  kill "$host_pid" 2>/dev/null || true
fi
wait "$host_pid" || status=$?
cat "$out/summary.txt"
[ $status -eq 0 ] || exit $status
echo
echo "screenshot of the dialog: $out/dialog.png"
