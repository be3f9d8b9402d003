#!/usr/bin/env bash
# Builds the system and runs the demo on a fresh embedded SQLite database
# (or on the database file given as the first argument). Installs the Debian
# packages it needs when missing.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-packages.sh cmake ninja-build g++ pkg-config libsqlite3-dev libpq-dev libgtest-dev \
  libgmock-dev libbenchmark-dev libsodium-dev qt6-base-dev xvfb xauth fonts-wqy-microhei
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The first build compiles everything (7-8 minutes on a busy machine); ninja
# shows its progress, later builds are quick.
echo "building erp in $build"
ninja -C "$build" erp
if [ $# -gt 0 ]; then
  exec "$build"/bin/erp demo --db "Provider=SQLite;Data Source=$1;Create=True"
fi
exec "$build"/bin/erp demo
