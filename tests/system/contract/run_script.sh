#!/usr/bin/env bash
# Runs a script through `erp run` on a fresh SQLite database made by
# `erp init`, and compares what it prints with the expected output.
#   run_script.sh <erp binary> <script.vbs> <expected output>
set -euo pipefail
erp=$1 script=$2 expected=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
db="Provider=SQLite;Data Source=$dir/test.db;Create=True"
"$erp" init --db "$db" >/dev/null
sed "s|@DB@|Provider=SQLite;Data Source=$dir/test.db|g" "$script" > "$dir/script.vbs"
"$erp" run "$dir/script.vbs" > "$dir/out.txt"
diff -u "$expected" "$dir/out.txt"
