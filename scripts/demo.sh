#!/usr/bin/env bash
# The main job: builds everything, makes the demo package and runs it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
bash scripts/build.sh build
bash scripts/make-demo-package.sh build demo-out
build/tools/sspack/sspack dump demo-out/Demo.ssp
bash scripts/run-show.sh build/saver/ScreenSaver demo-out/Demo.ssp
