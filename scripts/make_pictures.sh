#!/usr/bin/env bash
# Makes the pictures of the dialog and of the sample run, by running the sample
# (scripts/run_sample.sh, the factor 1.5 typed) in a private X server under Wine:
#   docs/guide/images/dialog.png   the dialog at 192 dpi (200 %), sharp on the users' screens
#   docs/guide/images/flange.png   before and after, labelled in Japanese alone
#                                  (both ship in the zip with the user's guide)
#   samples/dialog.png             the dialog at 96 dpi, the layout's own (for the README)
#   samples/flange-factor-1.5.png  before and after, labelled in Japanese and English
# Each dialog picture shows the status line telling what OK will do.
#
#   bash scripts/make_pictures.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
work=$root/build/pictures
source scripts/deps.sh
kelvo_deps_ensure || exit 1
mkdir -p "$work"

bash scripts/run_sample.sh --virtual --dpi 192 --ja --out "$work/guide" >"$work.guide.log" 2>&1 ||
  { cat "$work.guide.log" >&2; exit 1; }
bash scripts/run_sample.sh --virtual --out "$work/readme" >"$work.readme.log" 2>&1 ||
  { cat "$work.readme.log" >&2; exit 1; }
for f in "$work/guide/dialog.png" "$work/guide/flange.png" "$work/readme/dialog.png" "$work/readme/flange.png"; do
  [ -s "$f" ] || { echo "make_pictures: no $f" >&2; exit 1; }
done
mkdir -p docs/guide/images
cp "$work/guide/dialog.png" docs/guide/images/dialog.png
cp "$work/guide/flange.png" docs/guide/images/flange.png
cp "$work/readme/dialog.png" samples/dialog.png
cp "$work/readme/flange.png" samples/flange-factor-1.5.png
for f in docs/guide/images/dialog.png docs/guide/images/flange.png samples/dialog.png samples/flange-factor-1.5.png; do
  echo "  $f ($(identify -format '%wx%h' "$f"))"
done
