#!/usr/bin/env bash
# Builds and runs every test: natively, with the sanitizers, and as Windows programs under
# Wine. Installs what a fresh Debian 12 machine lacks (as root); exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)

# What a fresh Debian 12 machine lacks: installed as root, else the install line is printed.
source scripts/deps.sh
kelvo_deps_ensure || exit 1

# Each stage that fails is named again at the end; a build that fails stops the run (set -e),
# and the stage it stopped in is named then.
failures=()
stage=""
step() {
  stage="$*"
  echo
  echo "== $*"
}
failed() { failures+=("$stage"); }
stopped() {
  local rc=$?
  if [ $rc -ne 0 ] && [ -n "$stage" ]; then
    echo
    echo "== STOPPED in: $stage"
    for f in "${failures[@]}"; do echo "== failed: $f"; done
  fi
}
trap stopped EXIT

# ctest, where a test that did not run (skipped) fails the run as well: a skip on a machine
# that has all it needs hides a fault.
run_ctest() {
  local out rc
  out=$(mktemp)
  set +e
  ctest "$@" 2>&1 | tee "$out"
  rc=${PIPESTATUS[0]}
  set -e
  if grep -q '^The following tests did not run:' "$out"; then
    echo "== tests that did not run count as failed"
    rc=1
  fi
  rm -f "$out"
  return "$rc"
}

# The ci-* presets build in folders of their own with warnings as errors, so the folders that
# people use by hand (build/native, …) keep their own settings.
for preset in native asan; do
  step "build: $preset"
  cmake --preset "ci-$preset" >/dev/null
  cmake --build --preset "ci-$preset" -j"$jobs"
  step "tests: $preset"
  run_ctest --preset "ci-$preset" -j"$jobs" || failed
done

# The benchmarks and bench/compare.sh's programs must keep building; they are timed by hand.
step "build: benchmarks (not timed)"
cmake --preset ci-bench >/dev/null
cmake --build --preset ci-bench -j"$jobs"

step "fault and kill tests: native"
bash tests/faults/run.sh build/ci-native || failed

step "fuzzing: every target for 30 s"
KELVO_JOBS=$jobs scripts/fuzz.sh 30 || failed

step "build: windows"
cmake --preset ci-windows >/dev/null
cmake --build --preset ci-windows -j"$jobs"

# A Wine prefix of this run's own; the test preset brings the rest of Wine's environment.
# The form tests make real windows, so they run on a private X server, inside one Wine
# desktop (without a window manager, Wine would wait for one at every window it hides).
step "tests: windows, under Wine"
export WINEPREFIX
WINEPREFIX=$(mktemp -d /tmp/kelvo-wine.XXXXXX)
source scripts/xvfb.sh
cleanup() {
  stopped
  wineserver -k >/dev/null 2>&1 || true
  kelvo_xvfb_stop
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Booted in the Japanese locale, the prefix links a Japanese font to the caption's font: booted
# in another, the dialog's caption shows boxes for its Japanese title.
LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 env -u DISPLAY wineboot -i >/dev/null 2>&1 || true
# The frame's caption buttons need the Marlett font in the prefix (see scripts/wine_session.sh).
source scripts/wine_session.sh
kelvo_wine_fonts
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
wineserver -k >/dev/null 2>&1 || true
if kelvo_xvfb_start "$WINEPREFIX"; then
  run_ctest --preset ci-windows -j"$jobs" || failed
  kelvo_xvfb_stop
else
  failed
fi

if [ -x "$root/tests/e2e/run.sh" ]; then
  step "end-to-end: Kelvo.exe in a real window under Wine"
  "$root/tests/e2e/run.sh" "$root/build/ci-windows" || failed
fi

if [ -x "$root/tests/e2e/failures.sh" ]; then
  step "end-to-end: what Kelvo.exe tells and leaves behind when things fail, under Wine"
  "$root/tests/e2e/failures.sh" "$root/build/ci-windows" || failed
fi

if [ -x "$root/tests/host/run.sh" ]; then
  step "end-to-end: the stand-in host runs Kelvo.exe on the sample drawing under Wine"
  "$root/tests/host/run.sh" "$root/build/ci-native" "$root/build/ci-windows" || failed
fi

# The download as users get it: built from the committed tree (uncommitted changes are not in
# it: the script says so), then unpacked and checked, its Kelvo.exe run through the host.
if [ -f "$root/tests/release/check.sh" ]; then
  step "the download: scripts/release.sh, then tests/release/check.sh on its zip"
  if bash scripts/release.sh; then
    bash tests/release/check.sh "$(cat build/release/zip-path)" "$root/build/ci-native" \
      "$root/build/ci-windows" || failed
  else
    failed
  fi
fi

stage=""  # from here on the run is not stopped but ends
echo
if [ ${#failures[@]} -eq 0 ]; then
  echo "== all tests passed"
  exit 0
fi
echo "== SOME TESTS FAILED, in ${#failures[@]} stage(s):"
for f in "${failures[@]}"; do echo "==   $f"; done
exit 1
