#!/usr/bin/env bash
# Makes the picture loader's test pictures with third-party writers: ImageMagick for most
# formats, GIMP for layered Photoshop documents, cjpeg for restart markers and arithmetic
# coding, djpeg for scaled decoding,
# Inkscape for the metafiles. Each picture gets a reference PNG decoded by ImageMagick (or
# drawn by Inkscape) to compare against.
#   make-fixtures.sh OUTDIR
set -euo pipefail
out=$1
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
cd "$out"
export MAGICK_THREAD_LIMIT=1

# A photograph-like source with detail at every scale, and one with an alpha ramp.
convert -seed 7 -size 161x121 plasma:red-blue -blur 0x0.7 -depth 8 source.ppm
convert source.ppm \( -size 121x161 gradient:white-black -rotate 90 \) \
  -alpha off -compose CopyOpacity -composite -depth 8 source-alpha.png

make() {  # make [FORMAT:]NAME ARGS... : NAME written by convert from ARGS, then its reference PNG
  local target=$1; shift
  local name=${target#*:}
  convert "$@" "$target"
  convert "$name[0]" -depth 8 "PNG32:$name.ref.png"
}

make BMP3:bmp24.bmp source.ppm -type TrueColor
make BMP3:bmp8.dib source.ppm -colors 200 -type Palette
make BMP3:rle8.rle source.ppm -colors 200 -type Palette -compress RLE
make frames.gif -delay 10 source.ppm -colors 64 \( source.ppm -negate -colors 64 \)
make alpha.png source-alpha.png
make lzw.tif source.ppm -compress LZW
make deflate.tiff source.ppm -compress Zip
make deep.tif source.ppm -depth 16 -compress Zip
# TIFF beyond Qt's reader: 12-bit RGB, grey, with alpha, planes stored apart (recompressed
# by tiffcp), 16-bit CMYK, tiles of 12 bits, and a 12-bit picture that tiffset marks as CIE
# L*a*b*, which neither reader takes.
make deep12.tif source.ppm -depth 12
make gray12.tif source.ppm -colorspace Gray -depth 12
make alpha12.tif source-alpha.png -depth 12
convert source.ppm -depth 12 -interlace Plane planar12-raw.tif
tiffcp -c zip planar12-raw.tif planar12.tif
convert planar12.tif -depth 8 PNG32:planar12.tif.ref.png
make cmyk16.tif source.ppm -colorspace CMYK -depth 16
make tiled12.tif source.ppm -depth 12 -define tiff:tile-geometry=64x64
make tiled-planar12.tif source.ppm -depth 12 -interlace Plane -define tiff:tile-geometry=32x48
cp deep12.tif lab12.tif
tiffset -s 262 8 lab12.tif
cp deep12.tif orient6-12.tif
exiftool -q -n -Orientation=6 -overwrite_original orient6-12.tif
convert orient6-12.tif -auto-orient -depth 8 PNG32:orient6-12.tif.ref.png
# A layer compressed with zip, at 8 and 16 bits; the reference is ImageMagick's reading of
# the layer itself.
for depth in 8 16; do
  convert source-alpha.png -depth $depth -compress Zip zip$depth.psd
  convert "zip$depth.psd[1]" -depth 8 PNG32:zip$depth.psd.layer.png
done
make rgb.psd source.ppm -compress None
make rgb-rle.psd source.ppm -compress RLE
make alpha.psd source-alpha.png -compress RLE
# ImageMagick writes the merged image unblended, though the format blends it against white
# and ImageMagick's reader unblends it (wrapping around below zero): the reference is the
# stored image unblended by ImageMagick, clamped at zero.
convert -define psd:alpha-unblend=false 'alpha.psd[0]' -channel RGB -fx 'a==0 ? 0 : max(0, 1-(1-u)/a)' \
  +channel -depth 8 PNG32:alpha.psd.unblended.png 2>/dev/null
make gray.psd source.ppm -colorspace Gray -compress None
make gray-rle.psd source.ppm -colorspace Gray -compress RLE
make cmyk.psd source.ppm -colorspace CMYK -compress None
make cmyk-rle.psd source.ppm -colorspace CMYK -compress RLE
make deep.psd source.ppm -depth 16 -compress RLE
make gray16.psd source.ppm -colorspace Gray -depth 16 -compress RLE
make cmyk16.psd source.ppm -colorspace CMYK -depth 16 -compress None
# ImageMagick cannot read back the indexed documents it writes: the reference is the same
# quantisation written as PNG.
convert source.ppm -colors 100 -type Palette -compress None indexed.psd
convert source.ppm -colors 100 -depth 8 PNG32:indexed.psd.ref.png
make baseline.jpg source.ppm -quality 92
make large.jpg source.ppm -filter Triangle -resize 1610x1210! -quality 90
make progressive.jpeg source.ppm -quality 92 -interlace Plane
make gray.jpg source.ppm -colorspace Gray -quality 92
make cmyk.jpg source.ppm -colorspace CMYK -quality 92
make icon.ico source.ppm -resize 48x36!
cjpeg -restart 1 -quality 92 source.ppm > restart.jpg
convert restart.jpg -depth 8 PNG32:restart.jpg.ref.png
cjpeg -arithmetic -quality 92 source.ppm > arithmetic.jpg
convert arithmetic.jpg -depth 8 PNG32:arithmetic.jpg.ref.png
make still.gif source.ppm -colors 64
make transparent.gif source-alpha.png -channel A -threshold 50% +channel -colors 64

# Photographs held every way a camera can be held: the orientation field written by exiftool
# into JPEG's Exif and into TIFF, the reference turned upright by ImageMagick.
for o in 2 3 4 5 6 7 8; do
  for picture in baseline.jpg lzw.tif; do
    rotated=orient$o.${picture#*.}
    cp "$picture" "$rotated"
    exiftool -q -n -Orientation=$o -overwrite_original "$rotated"
    convert "$rotated" -auto-orient -depth 8 "PNG32:$rotated.ref.png"
  done
done

# Metafiles of a simple drawing, written by Inkscape, with Inkscape's own PNG of it as reference.
cat > drawing.svg <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="200" height="150" viewBox="0 0 200 150">
  <rect x="0" y="0" width="200" height="150" fill="#ffffff"/>
  <rect x="10" y="10" width="80" height="60" fill="#d02020"/>
  <ellipse cx="140" cy="50" rx="45" ry="35" fill="#2040c0"/>
  <polygon points="20,140 100,85 180,140" fill="#20a040"/>
</svg>
SVG
export HOME=$PWD  # Inkscape keeps its preferences there
inkscape drawing.svg --export-type=wmf --export-filename=drawing.wmf >/dev/null 2>&1
inkscape drawing.svg --export-type=emf --export-filename=drawing.emf >/dev/null 2>&1
inkscape drawing.svg --export-type=png --export-background=white --export-background-opacity=1 \
  --export-filename=drawing.png >/dev/null 2>&1
test -s drawing.wmf && test -s drawing.emf && test -s drawing.png

# Photoshop documents with saved selections, merged transparency and layers, by GIMP.
gimp-console -i -d -f -b - < "$here/make-gimp-fixtures.scm" >/dev/null 2>&1
test -s matted16.psd.ref.png

# libjpeg's own scaled decoding of the large picture, for the loader's scaled decodes.
djpeg -scale 1/8 large.jpg > large-1of8.ppm
djpeg -scale 3/8 large.jpg > large-3of8.ppm
