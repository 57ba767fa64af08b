#!/usr/bin/env bash
# Makes the download for users: dist/Kelvo-<version>-win64.zip, holding one folder "Kelvo" with
# the stripped Kelvo.exe, the Japanese guide (使い方.html with its pictures, お読みください.txt),
# the licence and the version history.
#
#   bash scripts/release.sh
#
# The program is built from the committed tree only: HEAD is exported with git archive into
# build/release/src and built there with the windows preset in a build folder of its own, so no
# uncommitted file and no stale object of another build can reach the zip. The version is the
# one in CMakeLists.txt's project(), as that build configured it; the guide gets it filled in
# here, and the version history's top entry must be that version (else no zip is made). Installs what a fresh Debian 12 machine lacks (as root, from scripts/deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)

source scripts/deps.sh
kelvo_deps_ensure || exit 1

git rev-parse --verify -q HEAD >/dev/null ||
  { echo "release: $root is not a git checkout with a commit; the zip is built from HEAD" >&2; exit 1; }
commit=$(git rev-parse --short HEAD)
if [ -n "$(git status --porcelain --untracked-files=normal)" ]; then
  echo "release: the work tree has uncommitted changes; they are NOT in the zip (built from $commit)"
fi

work=$root/build/release
rm -rf "$work"
mkdir -p "$work/src" "$work/stage"
echo "== exporting $commit into $work/src"
git archive --format=tar HEAD | tar -x -C "$work/src"

# Every time stamp is the commit's (the exe's header, which the linker and strip take from
# SOURCE_DATE_EPOCH, and the files in the zip), so the same commit gives the same zip, byte for
# byte: a download can be checked against a build of its commit.
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct HEAD)
echo "== building Kelvo.exe (windows preset) from the export"
(cd "$work/src" && cmake --preset windows -DKELVO_TESTS=OFF >"$work/configure.log" 2>&1) ||
  { cat "$work/configure.log" >&2; exit 1; }
built=$work/src/build/windows
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$built/CMakeCache.txt")
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]] ||
  { echo "release: the build's project version is \"$version\", not four numbers" >&2; exit 1; }

# The version history's top entry must be this version with its date (scripts/history_entry.sh).
bash "$work/src/scripts/history_entry.sh" "$work/src/docs/guide/更新履歴.txt" "$version" ||
  { echo "release: write 更新履歴.txt's top entry for $version, e.g. \"$version（$(date +%Y年%-m月%-d日)）\", and commit it" >&2; exit 1; }

(cd "$work/src" && cmake --build --preset windows --target Kelvo -j"$jobs" >"$work/build.log" 2>&1) ||
  { cat "$work/build.log" >&2; exit 1; }

pkg=$work/stage/Kelvo
mkdir -p "$pkg/images"
x86_64-w64-mingw32-strip --strip-all -o "$pkg/Kelvo.exe" "$built/Kelvo.exe"

guide=$work/src/docs/guide
fill() { sed "s/@KELVO_VERSION@/$version/g" "$1"; }
# For Notepad: UTF-8 with its mark, CR LF after every line.
for_notepad() { printf '\357\273\277'; sed 's/\r$//; s/$/\r/'; }
fill "$guide/使い方.html" >"$pkg/使い方.html"
fill "$guide/お読みください.txt" | for_notepad >"$pkg/お読みください.txt"
fill "$guide/更新履歴.txt" | for_notepad >"$pkg/更新履歴.txt"
sed 's/\r$//; s/$/\r/' "$work/src/LICENSE" >"$pkg/LICENSE.txt"
# The guide's own pictures (scripts/make_pictures.sh): the dialog at 200 %, labels in Japanese.
cp "$work/src/docs/guide/images/"*.png "$pkg/images/"

if grep -rl '@KELVO_[A-Z_]*@' "$pkg" >/dev/null; then
  echo "release: a placeholder is left in $(grep -rl '@KELVO_[A-Z_]*@' "$pkg" | paste -sd' ')" >&2
  exit 1
fi

# The names are marked as UTF-8, which is how Windows' own unpacking knows to read them so.
find "$pkg" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
mkdir -p "$root/dist"
zipfile=$root/dist/Kelvo-$version-win64.zip
rm -f "$zipfile" "$zipfile.part"
(cd "$work/stage" && find Kelvo | LC_ALL=C sort | TZ=UTC zip -q -X -9 "$zipfile.part" -@)
perl scripts/zip_utf8_names.pl "$zipfile.part"
mv "$zipfile.part" "$zipfile"
echo "$zipfile" >"$work/zip-path"   # for the test command, which checks this very zip

echo "== $zipfile (Kelvo $version, commit $commit)"
unzip -l "$zipfile"
