#!/usr/bin/env bash
# Runs a dialog script through `erp run` with no display, and compares what
# it prints (the run-time error that ends it included) with the expected
# output.
#   run_script.sh <erp binary> <script.vbs> <expected output>
set -uo pipefail
erp=$1 script=$2 expected=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
env -u DISPLAY -u QT_QPA_PLATFORM "$erp" run "$script" > "$dir/out.txt" 2>&1
echo "exit $?" >> "$dir/out.txt"
diff -u "$expected" "$dir/out.txt"
