#!/usr/bin/env bash
# Makes the media fixtures of the media control tests in the folder given:
# two-second test-pattern movies in every container the controls play, one-second
# audio files, a one-second MIDI tune, a ".ram" list pointing at the Real clip, and
# files that cannot play. Usage: make-media-fixtures.sh OUTDIR
set -euo pipefail
out=${1:?usage: make-media-fixtures.sh OUTDIR}
mkdir -p "$out"
cd "$out"

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
pattern() { echo "testsrc2=size=$1:rate=25:duration=2"; }
tone() { echo "sine=frequency=440:sample_rate=$1:duration=$2"; }

# Movies: picture and sound, two seconds each; the sizes differ so that a reported
# picture size cannot come from a constant.
ff -f lavfi -i "$(pattern 320x240)" -f lavfi -i "$(tone 44100 2)" \
   -c:v mpeg1video -q:v 4 -c:a mp2 -b:a 128k -f mpeg movie.mpg
ff -f lavfi -i "$(pattern 320x240)" -f lavfi -i "$(tone 44100 2)" \
   -c:v wmv2 -q:v 4 -c:a wmav2 -b:a 64k -f asf movie.wmv
ff -f lavfi -i "$(pattern 352x288)" -f lavfi -i "$(tone 44100 2)" \
   -c:v mpeg4 -q:v 4 -c:a libmp3lame -b:a 64k -f avi movie.avi
ff -f lavfi -i "$(pattern 400x300)" -f lavfi -i "$(tone 44100 2)" \
   -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -b:a 64k -f mov movie.mov
# Real media: RealVideo 2 picture with AC-3 sound.
ff -f lavfi -i "$(pattern 320x240)" -f lavfi -i "$(tone 44100 2)" \
   -c:v rv20 -q:v 4 -c:a ac3 -b:a 96k -f rm clip.rm
# A movie without sound.
ff -f lavfi -i "$(pattern 160x120)" -c:v mpeg1video -q:v 4 -f mpeg silent.mpg

# Audio: one second.
ff -f lavfi -i "$(tone 44100 1)" -c:a libmp3lame -b:a 64k tone.mp3
ff -f lavfi -i "$(tone 22050 1)" -c:a pcm_s16le tone.wav
ff -f lavfi -i "$(tone 44100 1)" -c:a wmav2 -b:a 64k -f asf tone.wma

# MIDI: format 0, one track, 480 ticks a quarter at the default 120 beats a minute
# (500 ms a quarter): two notes of one quarter each, one second in all; the track
# holds 22 bytes.
printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xe0' > tune.mid
printf 'MTrk\x00\x00\x00\x16' >> tune.mid
printf '\x00\x90\x3c\x64\x83\x60\x80\x3c\x40' >> tune.mid
printf '\x00\x90\x43\x64\x83\x60\x80\x43\x40' >> tune.mid
printf '\x00\xff\x2f\x00' >> tune.mid

# A Real metafile: a comment, then the clip's address.
printf '# Real metafile\r\nfile://%s/clip.rm\r\n' "$PWD" > clip.ram
# A metafile whose only address does not exist.
printf 'file://%s/missing.rm\n' "$PWD" > broken.ram

# Noise from a seeded generator, so that every build tests the same bytes.
# Usage: noise SEED COUNT
noise() {
  python3 -c 'import random, sys; sys.stdout.buffer.write(random.Random(int(sys.argv[1])).randbytes(int(sys.argv[2])))' "$1" "$2"
}

# Files that cannot play: a movie cut off after its first bytes and then overwritten
# with noise, and bytes no plug-in recognises.
head -c 2048 movie.avi > damaged.avi
noise 1 60000 >> damaged.avi
noise 2 30000 > noise.wmv
echo "fixtures ready in $out"
