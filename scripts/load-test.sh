#!/bin/sh
# The score server under load, on this machine only (127.0.0.1): starts PROCESSES servers, sends
# genuine and tampered runs from CLIENTS clients for SECONDS seconds (bench/server/server_load),
# prints the client's summary line and stops the servers. Not part of the test suite.
#   scripts/load-test.sh                       SQLite, one server
#   scripts/load-test.sh --postgres 4          PostgreSQL (a cluster of its own), 4 server processes
# Environment: CLIENTS (default 64), SECONDS (20), WORKERS per server (cores / processes), BUILD
# (build/release).
set -eu
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build/release}
CLIENTS=${CLIENTS:-64}
SECONDS_=${SECONDS:-20}
PROCESSES=1
POSTGRES=""
if [ "${1:-}" = "--postgres" ]; then POSTGRES=1; PROCESSES=${2:-1}; fi
WORKERS=${WORKERS:-$(( $(nproc) / PROCESSES > 0 ? $(nproc) / PROCESSES : 1 ))}
cmake --build "$BUILD" --target starhop-server server_load >/dev/null
TMP=$(mktemp -d)
PIDS=""
cleanup() {
  for p in $PIDS; do kill -TERM "$p" 2>/dev/null || true; done
  for p in $PIDS; do wait "$p" 2>/dev/null || true; done
  if [ -n "$POSTGRES" ] && [ -f "$TMP/pg/PG_VERSION" ]; then $AS "$PGBIN/pg_ctl" -D "$TMP/pg" -m fast stop >/dev/null 2>&1 || true; fi
  rm -rf "$TMP"
}
trap cleanup EXIT INT TERM
if [ -n "$POSTGRES" ]; then
  PGBIN=$(ls -d /usr/lib/postgresql/*/bin | tail -1)
  AS=""
  mkdir -p "$TMP/pg"
  if [ "$(id -u)" -eq 0 ]; then chmod 755 "$TMP"; chown nobody "$TMP/pg"; AS="runuser -u nobody --"; fi
  PGPORT=$(( 20000 + $$ % 20000 ))
  $AS "$PGBIN/initdb" -D "$TMP/pg" -U starhop --auth=trust -E UTF8 >/dev/null
  $AS "$PGBIN/pg_ctl" -D "$TMP/pg" -l "$TMP/pg/log" -w -o "-p $PGPORT -k $TMP/pg -c listen_addresses=127.0.0.1 -c max_connections=400" start >/dev/null
  DB="postgresql://starhop@127.0.0.1:$PGPORT/postgres"
else
  DB="$TMP/scores.db"
fi
URLS=""
i=0
while [ $i -lt "$PROCESSES" ]; do
  PORT=$(( 30000 + ($$ + i) % 20000 ))
  "$BUILD/server/starhop-server" --port $PORT --db "$DB" --workers "$WORKERS" --threads $(( CLIENTS + 8 )) \
    --runs-per-minute 0 --log "$TMP/server$i.log" --assets assets &
  PIDS="$PIDS $!"
  URLS="${URLS:+$URLS,}http://127.0.0.1:$PORT"
  for _ in $(seq 100); do curl -sf "http://127.0.0.1:$PORT/healthz" >/dev/null 2>&1 && break; sleep 0.1; done
  i=$((i + 1))
done
"$BUILD/bench/server/server_load" --server "$URLS" --clients "$CLIENTS" --seconds "$SECONDS_"
