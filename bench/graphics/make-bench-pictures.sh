#!/usr/bin/env bash
# Makes the pictures of the picture loader's benchmark from a 3840x2400 wallpaper of the
# ukui-wallpapers package (Debian ships no camera photographs of that size):
#   photo24-smooth.jpg  the wallpaper enlarged to 6000x4000 (24 megapixels)
#   photo24-grain.jpg   the same with sensor-like grain, so it codes like a camera's picture
#   hd.jpg              the wallpaper at 1920x1080 with the same grain, for full-size decoding
#   make-bench-pictures.sh OUTDIR
set -euo pipefail
out=$1
source=/usr/share/backgrounds/rhythm.jpg
mkdir -p "$out"
cd "$out"
[ -s hd.jpg ] && exit 0
convert "$source" -resize 6000x4000! -strip -sampling-factor 4:2:0 -quality 92 photo24-smooth.jpg
convert "$source" -resize 6000x4000! -seed 1 -attenuate 0.3 +noise Gaussian -strip -sampling-factor 4:2:0 -quality 92 photo24-grain.jpg
convert "$source" -resize 1920x1080! -seed 1 -attenuate 0.3 +noise Gaussian -strip -sampling-factor 4:2:0 -quality 92 hd.jpg
