#!/usr/bin/env bash
# Opens the find dialog over the parts of the demo database (made afresh,
# or the SQLite file given) through `erp run`, and prints the pick, or the
# error that says why no dialog could open.
#   scripts/find-parts.sh [database file]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
if [ $# -gt 0 ]; then
  db=$1
else
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' EXIT
  db=$dir/demo.db
  "$build"/bin/erp demo --db "Provider=SQLite;Data Source=$db;Create=True" > /dev/null
fi
cs="Provider=SQLite;Data Source=$db"
{ printf 'cs = "%s"\n' "${cs//\"/\"\"}"; cat scripts/find-parts.vbs; } | "$build"/bin/erp run -
