#!/usr/bin/env bash
# Runs the dialogs' picture program offscreen on a fresh demo database and
# checks that it saved its four pictures (they are not kept).
#   screens_smoke.sh <build folder>
set -euo pipefail
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
BUILD_DIR=$1 QT_QPA_PLATFORM=offscreen "$(dirname "$0")/../../../scripts/dialog-screens.sh" "$out"
for name in find filter lookup limit; do
  [ -s "$out/$name.png" ] || { echo "missing $name.png"; exit 1; }
  [ "$(head -c 8 "$out/$name.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || { echo "$name.png is no PNG"; exit 1; }
done
