#!/usr/bin/env bash
# Saves pictures of the dialogs, shown over a fresh demo database: under a
# virtual X server when xvfb-run is installed, else on the offscreen
# platform (or on the platform QT_QPA_PLATFORM names).
#   scripts/dialog-screens.sh [output folder]     (default: <build>/screens)
# The pictures in docs/ are made by  scripts/dialog-screens.sh docs  (under
# Xvfb), each dialog where the program puts it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
out=${1:-$build/screens}
mkdir -p "$out"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$build"/bin/erp demo --db "Provider=SQLite;Data Source=$dir/demo.db;Create=True" > "$dir/demo.log"
cs="Provider=SQLite;Data Source=$dir/demo.db"
if [ -z "${QT_QPA_PLATFORM:-}" ] && command -v xvfb-run > /dev/null; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$build"/bin/dialog_screens "$cs" "$out"
fi
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} exec "$build"/bin/dialog_screens "$cs" "$out"
