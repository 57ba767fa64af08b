#!/usr/bin/env bash
# Builds and runs every test: natively, with the sanitizers, and as Windows programs under
# Wine. Installs what a fresh Debian 12 machine lacks (as root); exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)

# --- what is needed, as "test:package" pairs
need=(
  "cmd:cmake:cmake"
  "cmd:g++:g++"
  "cmd:make:make"
  "file:/usr/src/googletest/CMakeLists.txt:googletest"
  "cmd:x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix"
  "cmd:wine:wine"
  "file:/usr/lib/wine/wine64:wine64"
  "cmd:Xvfb:xvfb"
  "cmd:xdotool:xdotool"
  "cmd:xwininfo:x11-utils"
  "cmd:convert:imagemagick"
  "dir:/usr/share/fonts/opentype/ipafont-gothic:fonts-ipafont-gothic"
  "cmd:locale-gen:locales"
)
missing=()
for item in "${need[@]}"; do
  IFS=: read -r kind what pkg <<<"$item"
  case $kind in
    cmd) command -v "$what" >/dev/null 2>&1 || missing+=("$pkg") ;;
    file) [ -f "$what" ] || missing+=("$pkg") ;;
    dir) [ -d "$what" ] || missing+=("$pkg") ;;
  esac
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages; install them with:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
  echo "== installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# Wine's ANSI code page follows the locale: ja_JP.UTF-8 gives code page 932, as on a
# Japanese Windows, which is what the host writes.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "The ja_JP.UTF-8 locale is missing; generate it with:"
    echo "  sudo sh -c \"sed -i 's/^# *ja_JP.UTF-8/ja_JP.UTF-8/' /etc/locale.gen && locale-gen\""
    exit 1
  fi
  echo "== generating the ja_JP.UTF-8 locale"
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null ||
    sed -i 's/^# *ja_JP.UTF-8 UTF-8/ja_JP.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' >>/etc/locale.gen
  locale-gen >/dev/null
fi

status=0
step() { echo; echo "== $*"; }

for preset in native asan; do
  step "build: $preset"
  cmake --preset "$preset" -DKELVO_WERROR=ON >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  step "tests: $preset"
  ctest --preset "$preset" -j"$jobs" || status=1
done

step "build: windows"
cmake --preset windows -DKELVO_WERROR=ON >/dev/null
cmake --build --preset windows -j"$jobs"

step "tests: windows, under Wine"
export WINEPREFIX
WINEPREFIX=$(mktemp -d /tmp/kelvo-wine.XXXXXX)
export WINEDEBUG=-all LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() { wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"; }
trap cleanup EXIT
wineboot -i >/dev/null 2>&1 || true
ctest --preset windows -j"$jobs" || status=1

if [ -x "$root/tests/e2e/run.sh" ]; then
  step "end-to-end: Kelvo.exe in a real window under Wine"
  "$root/tests/e2e/run.sh" "$root/build/windows" || status=1
fi

echo
if [ $status -eq 0 ]; then echo "== all tests passed"; else echo "== SOME TESTS FAILED"; fi
exit $status
