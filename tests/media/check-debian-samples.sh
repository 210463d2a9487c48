#!/usr/bin/env bash
# A separate check, not part of the test command: fetches Debian packages that ship media
# made by other projects, and plays every movie, Real media and sound file in them with
# mediaplay. A file counts when ffmpeg decodes it to its end; it passes when mediaplay plays
# it to its end (exit 0) and, for a movie, paints at least one frame.
# Usage: check-debian-samples.sh MEDIAPLAY [PACKAGE...]   (default package: gem-doc)
set -uo pipefail
mediaplay=$(readlink -f "${1:?usage: check-debian-samples.sh MEDIAPLAY [PACKAGE...]}")
shift
packages=("$@")
[ ${#packages[@]} -gt 0 ] || packages=(gem-doc)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
for p in "${packages[@]}"; do
  apt-get download -q "$p" >/dev/null || { echo "cannot download $p" >&2; continue; }
done
for deb in ./*.deb; do
  [ -e "$deb" ] && dpkg-deb -x "$deb" tree
done

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
counted=0
passed=0
while IFS= read -r -d '' f; do
  if ! ffmpeg -nostdin -v error -xerror -i "$f" -f null - >/dev/null 2>&1; then
    printf 'skip  %s (ffmpeg does not decode it)\n' "${f#tree/}"
    continue
  fi
  counted=$((counted + 1))
  seconds=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$f" 2>/dev/null | cut -d. -f1)
  limit=$(( ${seconds:-0} * 2 + 20 ))
  has_video=$(ffprobe -v error -select_streams V -show_entries stream=index -of csv=p=0 "$f" 2>/dev/null | head -1)
  log=$(timeout "$limit" "$mediaplay" "$f" 2>&1)
  status=$?
  painted=$(sed -n 's/.*frames painted: \([0-9]*\).*/\1/p' <<<"$log" | tail -1)
  player=$(sed -n 's/.*played by \([a-z]*\).*/\1/p' <<<"$log" | tail -1)
  if [ $status -eq 0 ] && { [ -z "$has_video" ] || [ "${painted:-0}" -gt 0 ]; }; then
    passed=$((passed + 1))
    printf 'ok    %s (%s, %s frames)\n' "${f#tree/}" "${player:-?}" "${painted:-0}"
  else
    printf 'FAIL  %s (exit %s, %s frames): %s\n' "${f#tree/}" "$status" "${painted:-0}" \
      "$(grep 'cannot play' <<<"$log" | tail -1)"
  fi
done < <(find tree -type f -regextype posix-extended -iregex \
  '.*\.(avi|mpg|mpeg|mpe|m1v|m2v|vob|mov|qt|mp4|m4v|wmv|asf|rm|rmvb|ra|ram|flv|mkv|webm|ogv|ogg|oga|wav|mp3|mp2|wma|aif|aiff|au|flac|mid|midi)' \
  -print0 | sort -z)
echo "played $passed of $counted files that ffmpeg decodes"
[ "$passed" -eq "$counted" ]
