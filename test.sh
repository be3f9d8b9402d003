#!/usr/bin/env bash
# Builds everything and runs every test, on SQLite and on a throwaway
# PostgreSQL cluster. Installs the Debian packages it needs when missing.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-packages.sh cmake ninja-build g++ pkg-config libsqlite3-dev libpq-dev libgtest-dev \
  libgmock-dev libbenchmark-dev libsodium-dev postgresql postgresql-contrib qt6-base-dev xvfb xauth fonts-wqy-microhei

build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build"
# Test lists are made when ctest first runs; drop old ones so that the
# PostgreSQL cases are listed again under the server.
find "$build" -name '*]_tests.cmake' -delete 2>/dev/null || true
scripts/with-postgres.sh ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
