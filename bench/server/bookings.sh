#!/usr/bin/env bash
# Bookings against raw inserts on PostgreSQL, server instances straight to one database, and
# the same beside another build in one run: each build seeds a database of its own on one
# PostgreSQL server and runs its own instance; the rounds alternate between the builds.
#   bookings: a quote and a save of distinct slots, each client a customer of its own
#   raw inserts: the same order row, one INSERT per transaction, into the same database
# Counted from PostgreSQL's log during each booking run: serialization failures (each one a
# booking's transaction refused and run again), deadlocks, and overlapping orders the exclusion
# constraint refused.
# Usage: bookings.sh SERVER LOAD [seconds] [rounds] [instances] [OTHER_SERVER OTHER_LOAD]
#   instances: of each build over its database, the clients spread over them (1)
set -euo pipefail
usage="usage: bookings.sh orvessa-server orvessa-server-load [seconds] [rounds] [instances] [other-server other-load]"
servers=("${1:?$usage}")
loads=("${2:?$usage}")
secs=${3:-8}
rounds=${4:-2}
instances=${5:-1}
names=("this")
if [ $# -ge 7 ]; then
  servers+=("$6")
  loads+=("$7")
  names=("this" "other")
fi
here="$(cd "$(dirname "$0")/../.." && pwd)"
. "$(dirname "$0")/common.sh"

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  "$here/scripts/cluster" postgres-down "$work/pg" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# A year of slots, so that several rounds at 64 clients find free ones.
flags=(--password-cost minimum --booking-days 366 --threads 160)
"$here/scripts/cluster" postgres-up "$work/pg" >/dev/null
pglog="$(cat "$work/pg/pgdata")/postgres.log"
dbs=() urls=() lots=() offsets=()
for i in "${!servers[@]}"; do
  db=$(bench_database "$work/pg" "orvessa_${names[$i]}")
  "${loads[$i]}" seed --db "$db" --media "$work/media$i" --technicians 300 >"$work/lot$i"
  list=
  for n in $(seq "$instances"); do
    port=$(free_port)
    "${servers[$i]}" --listen "127.0.0.1:$port" --db "$db" --media "$work/media$i" --secret-file "$work/secret$i" \
      --log-file "$work/server$i-$n.log" "${flags[@]}" >"$work/server$i-$n.out" 2>&1 &
    pids+=($!)
    wait_ready "http://127.0.0.1:$port"
    list="${list:+$list,}http://127.0.0.1:$port"
  done
  # "technicians A..B option O price P", as the seed prints it.
  read -r _ range _ option _ price <"$work/lot$i"
  dbs+=("$db")
  urls+=("$list")
  lots+=("--first-technician ${range%%..*} --technicians 300 --option $option --price-fen $price")
  # A short warm-up, then statistics of the orders it made: the seeded database has a few dozen
  # orders, and plans made for those (a scan of the whole table) would last until autovacuum
  # analyses it, a minute or so into the measured runs.
  # shellcheck disable=SC2086 # the lot is several options
  warm=$("${loads[$i]}" book --url "$list" --clients 8 --seconds 2 ${lots[$i]})
  offsets+=("$(awk '{for (k = 1; k < NF; k++) if ($k == "next") print $(k + 1)}' <<<"$warm")")
  PGPASSFILE="$work/pg/pgpass" psql -X -q -d "$db" -c ANALYZE
done

count() { grep -c -- "$1" "$pglog" || true; }
echo "bookings against raw inserts, $instances instance(s) of each build over PostgreSQL, ${secs}s per run; $(nproc) cores; $(date -u +%Y-%m-%dT%H:%MZ)"
for round in $(seq "$rounds"); do
  for c in 8 64; do
    for i in "${!servers[@]}"; do
      echo "  (round $round, ${names[$i]}, $c clients: $(load_now))"
      raw=$("${loads[$i]}" raw --db "${dbs[$i]}" --clients "$c" --seconds "$secs")
      serial0=$(count "could not serialize access") dead0=$(count "deadlock detected")
      excl0=$(count "violates exclusion constraint")
      # shellcheck disable=SC2086 # the lot is several options
      book=$("${loads[$i]}" book --url "${urls[$i]}" --clients "$c" --seconds "$secs" --offset "${offsets[$i]}" ${lots[$i]})
      offsets[$i]=$(awk '{for (k = 1; k < NF; k++) if ($k == "next") print $(k + 1)}' <<<"$book")
      serial=$(($(count "could not serialize access") - serial0)) dead=$(($(count "deadlock detected") - dead0))
      excl=$(($(count "violates exclusion constraint") - excl0))
      rate=$(awk '{print $2}' <<<"$book") rawrate=$(awk '{print $2}' <<<"$raw")
      orders=$(awk -v r="$rate" -v s="$secs" 'BEGIN {printf "%d", r * s}')
      printf '  %-6s %2d clients  bookings %6.0f/s  p50 %5.2f ms  p99 %6.2f ms  raw %6.0f/s  ratio %.2f  serialization failures %d (%.2f an order)  deadlocks %d  overlaps refused %d  refused %d\n' \
        "${names[$i]}" "$c" "$rate" "$(awk '{print $4}' <<<"$book")" "$(awk '{print $6}' <<<"$book")" "$rawrate" \
        "$(awk -v a="$rate" -v b="$rawrate" 'BEGIN {print (b > 0 ? a / b : 0)}')" "$serial" \
        "$(awk -v a="$serial" -v b="$orders" 'BEGIN {print (b > 0 ? a / b : 0)}')" "$dead" "$excl" \
        "$(awk '{print $8}' <<<"$book")"
    done
  done
done
