#!/usr/bin/env bash
# Runs a command beside a throwaway PostgreSQL cluster:
#   scripts/with-postgres.sh ctest --test-dir build
# Installs PostgreSQL when it is missing, creates a cluster in a temporary
# directory (as the unprivileged user erpci when run as root, since the
# server refuses to run as root), starts it on a free port of 127.0.0.1 only,
# exports ERP_TEST_PG (a libpq conninfo of its maintenance database) to the
# command, and stops and removes the cluster when the command ends, however
# it ends. Exits with the command's status.
set -uo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 command [args...]" >&2
  exit 2
fi

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

find_bindir() {
  local d
  for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ] && { echo "$d"; return 0; }
  done
  d=$(dirname "$(command -v initdb 2>/dev/null || echo /nonexistent/x)")
  [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ] && { echo "$d"; return 0; }
  return 1
}

bindir=$(find_bindir)
if [ -z "$bindir" ] || ! ls /usr/share/postgresql/*/extension/citext.control >/dev/null 2>&1; then
  echo "with-postgres: installing PostgreSQL" >&2
  export DEBIAN_FRONTEND=noninteractive
  if ! as_root apt-get install -y -q postgresql postgresql-contrib >/dev/null; then
    as_root apt-get update -q >/dev/null && as_root apt-get install -y -q postgresql postgresql-contrib >/dev/null
  fi
  bindir=$(find_bindir) || { echo "with-postgres: PostgreSQL could not be installed" >&2; exit 1; }
fi

# The server's own user: ourselves, or erpci when we are root.
run_pg=()
pg_user=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  pg_user=erpci
  id -u "$pg_user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$pg_user"
  run_pg=(runuser -u "$pg_user" --)
fi

# The server's user must reach the directory: as root, /tmp rather than a
# private TMPDIR.
base=${TMPDIR:-/tmp}
[ "$(id -u)" -eq 0 ] && base=/tmp
dir=$(mktemp -d "$base/erp-pg.XXXXXX")
chmod 700 "$dir"
[ "$(id -u)" -eq 0 ] && chown "$pg_user" "$dir"

started=0
cleanup() {
  if [ "$started" -eq 1 ]; then
    "${run_pg[@]}" "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
printf '%s\n' "$password" >"$dir/pwfile"
[ "$(id -u)" -eq 0 ] && chown "$pg_user" "$dir/pwfile"
if ! "${run_pg[@]}" "$bindir/initdb" -D "$dir/data" -U "$pg_user" --pwfile="$dir/pwfile" \
    --auth=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1; then
  cat "$dir/initdb.log" >&2
  echo "with-postgres: initdb failed" >&2
  exit 1
fi
rm -f "$dir/pwfile"

# Tuned for short-lived test data: durability is of no use here.
server_opts="-c max_connections=300 -c fsync=off -c synchronous_commit=off -c full_page_writes=off"

port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# A random free port; retried when another process takes it first.
for attempt in 1 2 3 4 5 6 7 8; do
  port=$((20000 + RANDOM % 40000))
  port_free "$port" || continue
  if "${run_pg[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start \
      -o "-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories='$dir' $server_opts" \
      >/dev/null 2>&1; then
    started=1
    break
  fi
done
if [ "$started" -ne 1 ]; then
  cat "$dir/server.log" >&2 2>/dev/null
  echo "with-postgres: the server did not start" >&2
  exit 1
fi

export ERP_TEST_PG="host=127.0.0.1 port=$port dbname=postgres user=$pg_user password=$password"
echo "with-postgres: PostgreSQL $("$bindir/pg_ctl" --version | grep -oE "[0-9]+(\.[0-9]+)+" | head -1) on 127.0.0.1:$port" >&2

"$@"
status=$?
exit "$status"
