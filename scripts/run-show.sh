#!/usr/bin/env bash
# Runs the show of a package: in a window of its own on a desktop, or, without a display,
# under a private X server for a few seconds, saving a screenshot and printing its path.
#   scripts/run-show.sh PROGRAM PACKAGE.ssp [SECONDS] [SCREENSHOT.png]
set -euo pipefail
program=$(realpath "$1")
package=$(realpath "$2")
seconds=${3:-8}
shot=${4:-"$(dirname "$package")/show-screenshot.png"}

# The engine finds its package by its own name: a link named after the package, beside it.
link="${package%.ssp}"
ln -sfn "$program" "$link"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$link" /s
fi

# No display: a private X server, a screenshot after a few seconds, then the show ends.
fdfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$fdfile" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$fdfile"' EXIT
for _ in $(seq 100); do [ -s "$fdfile" ] && break; sleep 0.1; done
[ -s "$fdfile" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$fdfile")"
QT_QPA_PLATFORM=xcb "$link" /s &
show=$!
sleep "$seconds"
import -window root "$shot"
kill -TERM "$show"
wait "$show" || true
echo "screenshot of the show: $shot"
