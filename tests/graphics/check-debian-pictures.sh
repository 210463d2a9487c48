#!/usr/bin/env bash
# A separate check, not part of the test command: the picture loader on real documents shipped
# in Debian packages. Downloads the named packages with apt-get, unpacks them, loads every
# picture in them with picload and compares it with ImageMagick's reading by PSNR.
#   check-debian-pictures.sh PICLOAD PACKAGE...
# Prints one line per picture: PSNR in dB ("inf" for equal pictures), or the loader's refusal.
set -euo pipefail
picload=$(realpath "$1"); shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
apt-get download "$@" >/dev/null
for deb in *.deb; do dpkg-deb -x "$deb" tree; done
find tree -type f \( -iname '*.psd' -o -iname '*.tif' -o -iname '*.tiff' -o -iname '*.jpg' -o -iname '*.jpeg' \
  -o -iname '*.png' -o -iname '*.gif' -o -iname '*.bmp' -o -iname '*.ico' -o -iname '*.wmf' -o -iname '*.emf' \) |
sort | while read -r picture; do
  name=${picture#tree/}
  if ! "$picload" "$picture" --out loaded.png >/dev/null 2>error.txt; then
    printf '%-70s refused: %s\n' "$name" "$(tail -1 error.txt)"
    continue
  fi
  # ImageMagick's flattened rendering, turned upright as the loader turns photographs.
  if ! convert "$picture[0]" -auto-orient -background none -flatten -depth 8 PNG32:reference.png 2>/dev/null; then
    printf '%-70s loaded; ImageMagick cannot read it\n' "$name"
    continue
  fi
  printf '%-70s %s dB\n' "$name" "$(compare -metric PSNR loaded.png reference.png null: 2>&1 || true)"
done
