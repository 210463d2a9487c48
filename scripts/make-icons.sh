#!/usr/bin/env bash
# Draws the three icons that both programs carry (common/icons/): 0 the saver's own icon (a
# screen with a night sky), 1 the uninstall shortcut's (the screen with a red cross), 2 the
# configure shortcut's (the screen with slider knobs). Run again after changing the drawing.
set -euo pipefail
out=$(cd "$(dirname "$0")/.." && pwd)/common/icons
mkdir -p "$out"

screen=(-size 64x64 xc:none
  -fill '#3a3f47' -stroke '#1d2026' -strokewidth 2 -draw 'roundrectangle 4,6 59,47 5,5'
  -fill '#0b1a4a' -stroke none -draw 'rectangle 9,11 54,42'
  -fill '#5a606a' -draw 'polygon 26,48 38,48 42,56 22,56'
  -fill '#3a3f47' -draw 'roundrectangle 16,55 48,59 2,2')
stars=(-fill '#f4e27a' -draw 'circle 40,20 40,25' -fill '#0b1a4a' -draw 'circle 43,18 43,23'
  -fill white -draw 'point 16,16' -draw 'point 24,30' -draw 'point 31,14' -draw 'point 48,35'
  -draw 'point 19,37' -draw 'point 36,33')

convert "${screen[@]}" "${stars[@]}" -strip "$out/screensaver-0.png"
convert "${screen[@]}" "${stars[@]}" \
  -stroke '#d22b2b' -strokewidth 6 -draw 'line 34,30 56,52' -draw 'line 56,30 34,52' \
  -strip "$out/screensaver-1.png"
convert "${screen[@]}" \
  -stroke '#c9ced6' -strokewidth 2 -draw 'line 16,18 47,18' -draw 'line 16,27 47,27' -draw 'line 16,36 47,36' \
  -stroke none -fill '#7cc3ff' -draw 'circle 24,18 24,22' -draw 'circle 40,27 40,31' -draw 'circle 30,36 30,40' \
  -strip "$out/screensaver-2.png"
