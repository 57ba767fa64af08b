#!/usr/bin/env bash
# Checks that the version history's top entry is the given version with its date:
#
#   bash scripts/history_entry.sh 更新履歴.txt 1.2.0.0
#
# The top entry is the first line that is not blank after the title's underline ("===="); it
# must read "VERSION（YYYY年M月D日）" (or "VERSION（YYYY年M月）"). The file may be the source (UTF-8,
# LF) or the shipped one (with the UTF-8 mark and CR LF). Exit 0 when it is, 1 (with the reason
# on stderr) when it is not, 2 on a usage error or an unreadable file. Used by scripts/release.sh
# before it packs and by tests/release/check.sh on the unpacked zip: a download whose history
# starts with another version, or with an entry not yet released, tells its users of changes it
# does not name, or names none of its own.
set -uo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 HISTORY_FILE VERSION" >&2
  exit 2
fi
file=$1 version=$2
[ -r "$file" ] || { echo "history: cannot read $file" >&2; exit 2; }

top="" underlined=0 first=1
while IFS= read -r line || [ -n "$line" ]; do
  line=${line%$'\r'}
  if [ $first -eq 1 ]; then line=${line#$'\xef\xbb\xbf'}; first=0; fi
  if [ $underlined -eq 0 ]; then
    [[ $line =~ ^=+$ ]] && underlined=1
    continue
  fi
  [[ $line =~ ^[[:space:]]*$ ]] && continue
  top=$line
  break
done <"$file"

if [ $underlined -eq 0 ] || [ -z "$top" ]; then
  echo "history: $file has no entry below its title's underline" >&2
  exit 1
fi
escaped=${version//./\\.}
pattern="^${escaped}（[0-9]{4}年(1[0-2]|[1-9])月(([1-9]|[12][0-9]|3[01])日)?）\$"
if ! [[ $top =~ $pattern ]]; then
  echo "history: the top entry of $file is \"$top\", not version $version with its date (\"$version（YYYY年M月D日）\")" >&2
  exit 1
fi
exit 0
