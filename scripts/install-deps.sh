#!/usr/bin/env bash
# Installs every Debian package that the build, the tests, the benchmarks and the demo need.
# Safe to run again: packages already present are left alone and the package lists are
# refreshed only when something is missing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config
  # Qt 6 and the platform libraries
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-image-formats-plugins qt6-svg-dev
  qt6-multimedia-dev libqt6multimedia6 qml6-module-qtmultimedia
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav
  # media controls: the plug-in probe asks GStreamer's registry directly
  libgstreamer1.0-dev
  # media controls: the player of ours for what GStreamer cannot play
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  # media controls: MIDI plays through GStreamer's fluidsynth plug-in, which needs a General MIDI sound font
  timgm6mb-soundfont
  libjpeg62-turbo-dev libjpeg-turbo-progs libxss-dev libx11-dev libxtst-dev zlib1g-dev liblzma-dev
  # foreign windows (preview area, hosted show): window queries through xcb
  libxcb1-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth x11-utils x11-xserver-utils
  ffmpeg imagemagick python3
  # pictures: vipsthumbnail for the loader's benchmark; WMF and EMF decoding; inkscape makes metafile fixtures
  libvips-tools
  libwmf-dev libemf2svg-dev fonts-urw-base35  # libwmf draws nothing without the URW fonts
  inkscape
  # pictures: TIFF through libtiff; GIMP, tiffcp and exiftool write the loader's layered, deep and rotated fixtures
  libtiff-dev gimp libtiff-tools libimage-exiftool-perl
  # SWF tests: a third-party SWF tag parser to compare the tag listing with
  python3-yaswfp
  # SWF tests: vector movies written by the FreeHEP SWF writer, driven by a small Java program
  default-jdk-headless libfreehep-graphicsio-swf-java libfreehep-graphics2d-java
  libfreehep-graphicsbase-java libfreehep-graphicsio-java libfreehep-io-java libfreehep-util-java
  # the demo package's pictures
  ukui-wallpapers
  # picsheet: the labels of the transition contact sheet
  fonts-dejavu-core
  # shortcut tests: desktop-file-validate checks the desktop entries; GLib's gio launches them
  desktop-file-utils libglib2.0-bin
  # the show's end-to-end test with the real screen-saver daemon
  xscreensaver
  # the screen-saver switch's test: a private session bus
  dbus-daemon dbus-session-bus-common
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
