#!/usr/bin/env bash
# Checks the download users get, as they would get it: the zip made by scripts/release.sh
# unpacks, holds what the guide promises in files that Windows and Notepad read right, and its
# Kelvo.exe is stripped, carries the project's version, needs no DLL beyond Windows' own and
# does its job on the sample drawing under Wine through the stand-in host (tests/host/run.sh on
# a copy of the windows build tree whose Kelvo.exe is the one from the zip).
#
# Usage: tests/release/check.sh ZIP NATIVE_BUILD WINDOWS_BUILD
#   e.g. tests/release/check.sh dist/Kelvo-1.2.0.0-win64.zip build/ci-native build/ci-windows
set -uo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 ZIP NATIVE_BUILD WINDOWS_BUILD" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
zip=$(cd "$(dirname "$1")" && pwd)/$(basename "$1") || exit 2
native=$(cd "$2" && pwd) || exit 2
windows=$(cd "$3" && pwd) || exit 2
[ -f "$zip" ] || { echo "release-check: no $zip (bash scripts/release.sh makes it)" >&2; exit 2; }
for tool in unzip perl x86_64-w64-mingw32-objdump iconv od cmp cp sed grep find sort; do
  command -v "$tool" >/dev/null 2>&1 || { echo "release-check: $tool is not installed" >&2; exit 2; }
done
facts=$root/tests/release/facts.pl

work=$(mktemp -d /tmp/kelvo-release-check.XXXXXX)
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM HUP PIPE

failures=0 case_failed=0
fail() { echo "    - $*"; case_failed=1; }
begin_case() { case_name=$1 case_desc=$2 case_failed=0; }
end_case() {
  if [ $case_failed -ne 0 ]; then
    echo "FAIL $case_name: $case_desc"
    failures=$((failures + 1))
  else
    echo "ok   $case_name: $case_desc"
  fi
}

# The one place the version lives.
version=$(sed -n 's/^project(Kelvo VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "release-check: no project version in CMakeLists.txt" >&2; exit 2; }
pkg=$work/unpacked/Kelvo

# ---------------------------------------------------------------- the zip itself
begin_case "zip" "named for version $version, unpacks, holds the promised files and no settings"
[ "$(basename "$zip")" = "Kelvo-$version-win64.zip" ] ||
  fail "the zip is named $(basename "$zip"), not Kelvo-$version-win64.zip"
unzip -tq "$zip" >"$work/test.txt" 2>&1 || fail "unzip -t: $(tail -n1 "$work/test.txt")"
unzip -q "$zip" -d "$work/unpacked" 2>"$work/unzip.txt" || fail "unzip: $(tail -n1 "$work/unzip.txt")"
for f in Kelvo.exe 使い方.html お読みください.txt 更新履歴.txt LICENSE.txt; do
  [ -s "$pkg/$f" ] || fail "Kelvo/$f is missing or empty"
done
# Everything lies in the one folder, and beyond the files above only pictures of the guide: an
# update unpacked over the old folder must not leave a stray file beside the CAD's own.
(cd "$work/unpacked" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort) >"$work/list"
while read -r f; do
  case $f in
    Kelvo|Kelvo/Kelvo.exe|Kelvo/使い方.html|Kelvo/お読みください.txt|Kelvo/更新履歴.txt|Kelvo/LICENSE.txt) ;;
    Kelvo/images|Kelvo/images/*.png) ;;
    *) fail "unexpected entry $f" ;;
  esac
done <"$work/list"
# Unpacked over an older version, a settings file or hand-over file in the zip would reset the
# user's settings or hand a stale drawing to the CAD.
grep -qiE '(^|/)(Kelvo\.dat|JWC_TEMP\.TXT)$' "$work/list" && fail "the zip carries Kelvo.dat or JWC_TEMP.TXT"
# Windows' own unpacking reads a name as UTF-8 only when the entry says so; otherwise the
# Japanese names come out garbled.
perl "$facts" zipnames "$zip" >"$work/names" 2>&1 || fail "zip entries: $(tail -n1 "$work/names")"
while read -r flag name; do
  if [ "$flag" = plain ] && printf '%s' "$name" | LC_ALL=C grep -q '[^ -~]'; then
    fail "the name $name is not marked as UTF-8"
  fi
done <"$work/names"
end_case

# ---------------------------------------------------------------- the guide and the texts
begin_case "texts" "guide and texts: UTF-8, Notepad's form (mark, CR LF), version $version, pictures present"
for f in お読みください.txt 更新履歴.txt LICENSE.txt 使い方.html; do
  [ -f "$pkg/$f" ] || continue
  iconv -f UTF-8 -t UTF-16LE "$pkg/$f" >/dev/null 2>&1 || fail "$f is not valid UTF-8"
  grep -q '@KELVO_[A-Z_]*@' "$pkg/$f" && fail "$f still holds a placeholder"
done
for f in お読みください.txt 更新履歴.txt; do
  [ -f "$pkg/$f" ] || continue
  [ "$(head -c3 "$pkg/$f" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "$f lacks the UTF-8 mark"
done
for f in お読みください.txt 更新履歴.txt LICENSE.txt; do
  [ -f "$pkg/$f" ] || continue
  perl -0777 -ne 'exit((/(?<!\r)\n/ || !/\r\n\z/ || /\r(?!\n)/) ? 1 : 0)' "$pkg/$f" ||
    fail "$f has a line not ended by CR LF"
done
[ -f "$pkg/LICENSE.txt" ] && { tr -d '\r' <"$pkg/LICENSE.txt" | cmp -s - "$root/LICENSE" ||
  fail "LICENSE.txt is not the repository's LICENSE"; }
grep -q 'MIT License' "$root/LICENSE" || fail "LICENSE does not state the MIT licence"
for f in 使い方.html お読みください.txt 更新履歴.txt; do
  [ -f "$pkg/$f" ] && { grep -qF "$version" "$pkg/$f" || fail "$f does not state the version $version"; }
done
if [ -f "$pkg/使い方.html" ]; then
  grep -qi '<meta charset="utf-8">' "$pkg/使い方.html" || fail "使い方.html does not declare UTF-8"
  grep -q '<html lang="ja">' "$pkg/使い方.html" || fail "使い方.html is not marked as Japanese"
  pictures=$(grep -o 'src="[^"]*"' "$pkg/使い方.html" | sed 's/^src="//; s/"$//')
  [ -n "$pictures" ] || fail "使い方.html shows no picture"
  for p in $pictures; do
    [ "$(head -c8 "$pkg/$p" 2>/dev/null | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
      fail "使い方.html shows $p, which is not a PNG beside it"
  done
  # The dialog's picture is taken at 192 dpi and shown at half its pixels, so that it is sharp
  # at a display scaling of 200 % and of the dialog's own size at 100 %.
  shot=$pkg/images/dialog.png
  if [ -f "$shot" ]; then
    px=$(perl -e 'open my $f, "<:raw", $ARGV[0] or exit 2; read $f, my $h, 24; print unpack("N", substr($h, 16, 4))' "$shot")
    shown=$(grep -o '<img src="images/dialog.png" width="[0-9]*"' "$pkg/使い方.html" | grep -o '[0-9]*"$' | tr -d '"')
    [ "${px:-0}" -ge 568 ] || fail "images/dialog.png is ${px:-?} pixels wide, not a 192-dpi picture (at least 568)"
    [ -n "$shown" ] && [ $((shown * 2 - px)) -ge -1 ] && [ $((shown * 2 - px)) -le 1 ] ||
      fail "使い方.html shows images/dialog.png ${shown:-without a} width, not half its ${px:-?} pixels"
  else
    fail "no images/dialog.png"
  fi
fi
# The history users read first names this version at its top, not the last one or one to come.
if [ -f "$pkg/更新履歴.txt" ]; then
  bash "$root/scripts/history_entry.sh" "$pkg/更新履歴.txt" "$version" 2>"$work/history" ||
    fail "$(sed 's|^history: ||; s|'"$pkg"'/||' "$work/history")"
fi
grep -qF "Current version: **$version**" "$root/README.md" ||
  fail "README.md does not say \"Current version: **$version**\""
for z in $(grep -o 'Kelvo-[0-9.]*-win64\.zip' "$root/README.md" | sort -u); do
  [ "$z" = "Kelvo-$version-win64.zip" ] || fail "README.md names $z"
done
end_case

# ---------------------------------------------------------------- the program
exe=$pkg/Kelvo.exe
begin_case "exe" "Kelvo.exe stripped, version resource $version complete, the guide's quotes its own, only Windows' DLLs"
if [ -f "$exe" ]; then
  x86_64-w64-mingw32-objdump -h "$exe" >"$work/sections" 2>&1 || fail "objdump -h: $(tail -n1 "$work/sections")"
  grep -E '^ *[0-9]+ \.debug' "$work/sections" | awk '{ print $2 }' >"$work/debug"
  [ -s "$work/debug" ] && fail "debug sections left: $(paste -sd' ' "$work/debug")"
  if perl "$facts" version "$exe" >"$work/version" 2>&1; then
    fact() { sed -n "s/^$1 //p" "$work/version"; }
    [ "$(fact SYMBOLS)" = 0 ] || fail "$(fact SYMBOLS) symbols left in the COFF symbol table"
    [ "$(fact FILEVERSION)" = "$version" ] || fail "FILEVERSION is $(fact FILEVERSION), not $version"
    [ "$(fact PRODUCTVERSION)" = "$version" ] || fail "PRODUCTVERSION is $(fact PRODUCTVERSION), not $version"
    table=$(fact TRANSLATION)
    [ -n "$table" ] || fail "no Translation in the version resource"
    str() { sed -n "s/^STRING $table $1=//p" "$work/version"; }
    [ "$(str FileVersion)" = "$version" ] || fail "FileVersion is \"$(str FileVersion)\", not $version"
    [ "$(str ProductVersion)" = "$version" ] || fail "ProductVersion is \"$(str ProductVersion)\", not $version"
    [ "$(str ProductName)" = Kelvo ] || fail "ProductName is \"$(str ProductName)\""
    [ "$(str InternalName)" = Kelvo ] || fail "InternalName is \"$(str InternalName)\""
    [ "$(str OriginalFilename)" = Kelvo.exe ] || fail "OriginalFilename is \"$(str OriginalFilename)\""
    [ "$(str FileDescription)" = "Kelvo－円弧半径変更" ] || fail "FileDescription is \"$(str FileDescription)\""
    [[ $(str LegalCopyright) == *2026*Kelvo* ]] || fail "LegalCopyright is \"$(str LegalCopyright)\""
  else
    fail "version resource: $(tail -n1 "$work/version")"
  fi
  # The guide quotes what the user sees on the screen; each quote must be the program's own
  # text (stored as UTF-16), or the guide describes a dialog that is not there. The status
  # line's texts made of parts (a refusal names its value, the preview its counts) are checked
  # by their fixed parts.
  for t in 実寸値指定 図寸値指定 倍率指定 実寸増減値指定 図寸増減値指定 "JWC_TEMP.TXT を読み込めません" \
           円データ変更中です 円弧・楕円データ変更中です ファイル生成中です \
           "メモリが足りないため JWC_TEMP.TXT を読み込めません" \
           "結果を JWC_TEMP.TXT に書き込めませんでした。" 図面は変更されていません。 メモリが足りません。 \
           円・円弧がありません 半径は変わりません 新しい半径が使えません "個は変更不可" \
           "を 0 より大きい数にしてください" 実寸の最小値 図寸の最小値 "個は書き戻せず消えます" \
           "× " "が数として読めません" "を入力してください" "が大きすぎます" \
           結果を書き込めませんでした; do
    grep -qF "$t" "$pkg/使い方.html" 2>/dev/null || fail "使い方.html does not mention \"$t\""
    printf '%s' "$t" | iconv -f UTF-8 -t UTF-16LE >"$work/quote"
    perl -e 'open my $x, "<:raw", $ARGV[0] or exit 2; open my $y, "<:raw", $ARGV[1] or exit 2;
             local $/; my $exe = <$x>; my $q = <$y>; exit(index($exe, $q) < 0 ? 1 : 0)' \
      "$exe" "$work/quote" || fail "the guide quotes \"$t\", which Kelvo.exe does not show"
  done
  # DLLs every Windows since 8.1 has; a MinGW run-time DLL (libstdc++, libgcc, winpthread)
  # would make the program fail to start on the user's machine.
  allowed=" advapi32.dll comctl32.dll comdlg32.dll dwmapi.dll gdi32.dll imm32.dll kernel32.dll
            msvcrt.dll ntdll.dll ole32.dll oleaut32.dll shcore.dll shell32.dll shlwapi.dll
            user32.dll uxtheme.dll version.dll "
  x86_64-w64-mingw32-objdump -p "$exe" >"$work/imports" 2>&1 || fail "objdump -p: $(tail -n1 "$work/imports")"
  dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' "$work/imports" | tr 'A-Z' 'a-z' | sort -u)
  [ -n "$dlls" ] || fail "no imported DLL found"
  for d in $dlls; do
    [[ $allowed == *" $d"[[:space:]]* ]] || fail "imports $d, which is not part of Windows"
  done
else
  fail "no Kelvo.exe"
fi
end_case

# ---------------------------------------------------------------- the program at work
# The host's own end-to-end run, unchanged, on a tree that is the windows build (its host and
# dialog inspector) except for Kelvo.exe, which is the zip's.
begin_case "host" "the zip's Kelvo.exe on the sample through the stand-in host under Wine (tests/host/run.sh)"
if [ -f "$exe" ]; then
  cp -as "$windows" "$work/windows-tree" && rm -f "$work/windows-tree/Kelvo.exe" &&
    cp "$exe" "$work/windows-tree/Kelvo.exe" || fail "cannot lay out the build tree"
  if [ $case_failed -eq 0 ]; then
    "$root/tests/host/run.sh" "$native" "$work/windows-tree" 2>&1 | sed 's/^/  | /'
    [ "${PIPESTATUS[0]}" -eq 0 ] || fail "tests/host/run.sh failed with the zip's Kelvo.exe"
  fi
else
  fail "no Kelvo.exe"
fi
end_case

echo
if [ $failures -eq 0 ]; then
  echo "release-check: $(basename "$zip") passed"
  exit 0
fi
echo "release-check: $failures part(s) FAILED for $(basename "$zip")"
exit 1
