# The one list of what our scripts call, and the Debian 12 package that brings each.
# Sourced by scripts/test_all.sh and scripts/run_sample.sh (bash):
#
#   source scripts/deps.sh
#   kelvo_deps_ensure || exit 1
#
# As root it installs every missing package with apt-get; otherwise it prints the one install
# line and returns 1. Every command a script runs has a line of its own: a machine that has one
# command of a package (or a look-alike of it) must still get the package that brings the other.

# kind what package
#   cmd     a command on the PATH
#   magick  a command on the PATH that is ImageMagick's (not a look-alike of the same name)
#   file    a file that must exist
#   dir     a folder that must exist
#   locale  a locale that must be generated (package: locales)
kelvo_deps=(
  # building and the unit tests
  "cmd cmake cmake"
  "cmd ctest cmake"
  "cmd g++ g++"
  "cmd make make"
  "file /usr/src/googletest/CMakeLists.txt googletest"
  "file /usr/include/benchmark/benchmark.h libbenchmark-dev"
  "cmd x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix"
  "cmd x86_64-w64-mingw32-gcc-posix gcc-mingw-w64-x86-64-posix"
  "cmd x86_64-w64-mingw32-windres binutils-mingw-w64-x86-64"
  # the fuzz targets: clang with libFuzzer and the sanitizer run-times
  "cmd clang++ clang"
  "file /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a libclang-rt-14-dev"
  # the fault tests: a tmpfs of their own, an unprivileged user, a new process namespace, a
  # limit of memory, a writer's lock held from the shell, a bound on a run's time
  "cmd mount mount"
  "cmd setpriv util-linux"
  "cmd unshare util-linux"
  "cmd prlimit util-linux"
  "cmd flock util-linux"
  "cmd timeout coreutils"
  "cmd sha256sum coreutils"
  # FIFOs and a sparse settings file of a gigabyte in place of the two files
  "cmd mkfifo coreutils"
  "cmd truncate coreutils"
  "cmd find findutils"
  # bench/compare.sh: timing side by side, peak memory, the scripts it is measured against, and
  # its floor, a C program linked statically
  "cmd hyperfine hyperfine"
  "cmd gcc gcc"
  "file /usr/lib/x86_64-linux-gnu/libc.a libc6-dev"
  "file /usr/bin/time time"
  "cmd mawk mawk"
  "cmd taskset util-linux"
  "cmd nproc coreutils"
  "cmd sync coreutils"
  "cmd stat coreutils"
  "cmd date coreutils"
  "cmd seq coreutils"
  "cmd sort coreutils"
  "cmd head coreutils"
  "cmd tail coreutils"
  "cmd cut coreutils"
  "cmd tr coreutils"
  "cmd wc coreutils"
  "cmd cat coreutils"
  "cmd cp coreutils"
  "cmd rm coreutils"
  "cmd mkdir coreutils"
  "cmd mktemp coreutils"
  "cmd dirname coreutils"
  "cmd basename coreutils"
  "cmd sleep coreutils"
  "cmd env coreutils"
  "cmd grep grep"
  "cmd locale libc-bin"
  # Windows programs under Wine
  "cmd wine wine"
  "cmd wineboot wine"
  "cmd wineserver wine"
  "file /usr/lib/wine/wine64 wine64"
  # a real window on a private X server, driven and photographed
  "cmd Xvfb xvfb"
  "cmd xdotool xdotool"
  "cmd xwininfo x11-utils"
  "magick import imagemagick"
  "magick convert imagemagick"
  "magick identify imagemagick"
  # the host's picture as PNG: Japanese text needs a renderer with fontconfig
  "cmd rsvg-convert librsvg2-bin"
  # the frame glyphs of Wine's windows (copied into each prefix)
  "file /usr/share/wine/fonts/marlett.ttf fonts-wine"
  # file comparisons and encodings
  "cmd iconv libc-bin"
  "cmd cmp diffutils"
  "cmd od coreutils"
  # the threads a run starts on one CPU (tests/faults/run.sh)
  "cmd strace strace"
  "cmd locale-gen locales"
  "locale ja_JP.UTF-8 locales"
  # Japanese glyphs in the dialog and in the pictures
  "dir /usr/share/fonts/opentype/ipafont-gothic fonts-ipafont-gothic"
  # the release (scripts/release.sh) and its check (tests/release/check.sh)
  "cmd git git"
  "cmd tar tar"
  "cmd zip zip"
  "cmd unzip unzip"
  "cmd x86_64-w64-mingw32-strip binutils-mingw-w64-x86-64"
  "cmd x86_64-w64-mingw32-objdump binutils-mingw-w64-x86-64"
  "cmd perl perl-base"
  "cmd touch coreutils"
)

# True when the check of one line holds.
kelvo_dep_present() {
  local kind=$1 what=$2
  case $kind in
    cmd) command -v "$what" >/dev/null 2>&1 ;;
    magick) command -v "$what" >/dev/null 2>&1 &&
      "$what" -version 2>/dev/null | grep -q ImageMagick ;;
    file) [ -f "$what" ] ;;
    dir) [ -d "$what" ] ;;
    locale) locale -a 2>/dev/null | grep -qi "^${what%%.*}\.utf-\?8\$" ;;
    *) echo "deps: unknown kind '$kind' for $what" >&2; return 1 ;;
  esac
}

# Prints, one a line, what is missing as "kind what package".
kelvo_deps_missing() {
  local item kind what pkg
  for item in "${kelvo_deps[@]}"; do
    read -r kind what pkg <<<"$item"
    kelvo_dep_present "$kind" "$what" || echo "$kind $what $pkg"
  done
}

# Generates a locale listed in /etc/locale.gen (adds it there when absent).
kelvo_locale_gen() {
  local name=$1
  grep -q "^$name UTF-8" /etc/locale.gen 2>/dev/null ||
    sed -i "s/^# *$name UTF-8/$name UTF-8/" /etc/locale.gen 2>/dev/null
  grep -q "^$name UTF-8" /etc/locale.gen 2>/dev/null || echo "$name UTF-8" >>/etc/locale.gen
  locale-gen >/dev/null
}

# Installs what is missing (as root) or prints how to; returns 1 when something stays missing.
kelvo_deps_ensure() {
  local missing kind what pkg
  local -a pkgs=() locales=()
  missing=$(kelvo_deps_missing)
  [ -z "$missing" ] && return 0
  while read -r kind what pkg; do
    [ "$kind" = locale ] && locales+=("$what")
    [[ " ${pkgs[*]} " == *" $pkg "* ]] || pkgs+=("$pkg")
  done <<<"$missing"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing: $(cut -d' ' -f2 <<<"$missing" | paste -sd' '). Install with:"
    echo "  sudo apt-get install -y ${pkgs[*]}"
    local name
    for name in "${locales[@]}"; do
      echo "  sudo sh -c \"sed -i 's/^# *$name UTF-8/$name UTF-8/' /etc/locale.gen && locale-gen\""
    done
    return 1
  fi
  echo "== installing: ${pkgs[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${pkgs[@]}" >/dev/null || {
    echo "deps: apt-get install failed" >&2
    return 1
  }
  for what in "${locales[@]}"; do
    echo "== generating the $what locale"
    kelvo_locale_gen "$what"
  done
  hash -r
  missing=$(kelvo_deps_missing)
  if [ -n "$missing" ]; then
    echo "deps: still missing after the install:" >&2
    sed 's/^/  /' <<<"$missing" >&2
    return 1
  fi
  return 0
}
