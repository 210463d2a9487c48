#!/usr/bin/env bash
# Makes the demo package from wallpapers of a Debian package and a short tune made here,
# and the demo setup program DemoSetup that installs it.
#   scripts/make-demo-package.sh BUILD_DIR OUT_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(cd "${1:-$root/build}" && pwd)
out_dir=${2:-"$root/demo-out"}
mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)
work="$out_dir/source"
mkdir -p "$work"

pictures=/usr/share/backgrounds
for name in 2004default the-mouse string firstgeneration; do
  [ -f "$pictures/$name.jpg" ] || { echo "missing $pictures/$name.jpg (package ukui-wallpapers)" >&2; exit 1; }
done

# A short two-voice tune: four notes a second over a slow bass, faded in and out.
if [ ! -s "$work/theme.mp3" ]; then
  ffmpeg -loglevel error -y -f lavfi \
    -i "aevalsrc='0.25*sin(2*PI*t*(392+98*mod(floor(t*4),4)))+0.15*sin(2*PI*t*(98+49*mod(floor(t/2),2)))':s=44100:d=12" \
    -af "afade=t=in:d=1,afade=t=out:st=10.5:d=1.5" -c:a libmp3lame -q:a 6 "$work/theme.mp3"
fi

cat > "$work/Demo.json" <<JSON
{
  "Name": "Demo",
  "Title": "Demo Screen Saver",
  "AuthorName": "The ScreenSaver team",
  "Copyright": "Pictures: ukui-wallpapers (Debian)",
  "WebSite": "http://127.0.0.1/",
  "EMail": "saver@localhost",
  "Note": "A demonstration package.\r\nFour wallpapers, captions, a gradient background\r\nand a short tune.",
  "CaptionLocation": 5,
  "CaptionFont": {"Name": "DejaVu Sans", "Color": 16777215, "Charset": 1, "Size": 28, "Style": 1},
  "ImageInterval": 6,
  "ImageEnlargeFit": true,
  "MusicInterval": 2,
  "BackgroundMode": 1,
  "GradientStartColor": 6697728,
  "GradientEndColor": 1052688,
  "GradientDirection": 2,
  "TransitionOrder": 0,
  "Transitions": [1, 14, 27, 40, 53, 66, 79, 92, 105, 118],
  "ShowOptionPage": true,
  "ThemeName": "MetalLuna",
  "PreviewFile": {"File": "$pictures/the-mouse.jpg"},
  "UsePreview": true,
  "MediaItems": [
    {"File": "$pictures/2004default.jpg", "Caption": "Morning light"},
    {"File": "$pictures/the-mouse.jpg", "Caption": "The mouse"},
    {"File": "$pictures/string.jpg", "Caption": "Strings"},
    {"File": "$pictures/firstgeneration.jpg", "Caption": "First generation"}
  ],
  "MusicItems": [
    {"File": "theme.mp3", "Caption": "Demo theme"}
  ]
}
JSON

"$build_dir/tools/sspack/sspack" build "$work/Demo.json" "$out_dir"

# The demo setup: Install carrying the demo package, with a licence, notes and a backdrop.
if [ ! -s "$work/backdrop.jpg" ]; then
  ffmpeg -loglevel error -y -i "$pictures/the-mouse.jpg" -vf scale=360:-2 -q:v 3 "$work/backdrop.jpg"
fi
printf 'Demo Screen Saver licence\r\n\r\nThe pictures come from the ukui-wallpapers package of Debian.\r\nYou may use and share this demonstration freely.\r\n' > "$work/license.txt"
printf 'The demo shows four wallpapers with captions\r\nand plays a short tune meanwhile.\r\n' > "$work/before.txt"
printf 'The Demo screen saver is installed.\r\nChoose it in your screen saver settings.\r\n' > "$work/after.txt"
cat > "$work/DemoSetup.json" <<JSON
{
  "Package": "Demo.json",
  "Copyright": "(c) 2026 The ScreenSaver team",
  "WebAddress": "http://127.0.0.1/",
  "License": "license.txt",
  "InfoBefore": "before.txt",
  "InfoAfter": "after.txt",
  "BackdropPicture": "backdrop.jpg",
  "ShowBackdrop": true,
  "GradientStartColor": 6697728,
  "GradientEndColor": 1052688,
  "GradientDirection": 2,
  "StartMenuFolder": true,
  "WebLink": true,
  "UninstallLink": true,
  "ConfigureLink": true,
  "RunLink": true,
  "DesktopIcon": true,
  "DesktopLinkName": "Demo Screen Saver",
  "Readme": true,
  "ReadmeFromBefore": false,
  "ThemeName": "MetalLuna"
}
JSON
"$build_dir/tools/sspack/sspack" setup "$work/DemoSetup.json" "$out_dir/DemoSetup"
