#!/usr/bin/env bash
# The server side by side in one run: one SQLite instance, one PostgreSQL instance (by itself and
# behind haproxy), and 2 and 4 instances over PostgreSQL behind haproxy (scripts/cluster).
#   reads:  wrk at 64 connections on a fixed small answer (/healthz, the ceiling), technician
#           search, an order by id and the catalogue
#   writes: bookings (quote + save of distinct slots) at 8 and 64 clients against the raw insert
#           rate of the same row in the same database, one transaction per row
# Usage: scale.sh PATH/TO/orvessa-server PATH/TO/orvessa-server-load [seconds per run]
set -euo pipefail
server=${1:?usage: scale.sh orvessa-server orvessa-server-load [seconds]}
load=${2:?usage: scale.sh orvessa-server orvessa-server-load [seconds]}
secs=${3:-8}
here="$(cd "$(dirname "$0")/../.." && pwd)"
cluster="$here/scripts/cluster"
. "$(dirname "$0")/common.sh"
need_wrk

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for c in "$work"/c*; do [ -d "$c" ] && "$cluster" down --dir "$c" >/dev/null 2>&1; done
  "$cluster" postgres-down "$work/pg" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# The request log stays on (to a file under a cluster), as in a deployment.
flags=(--password-cost minimum --booking-days 120 --threads 160)

reads() { # name base cookie order
  local name=$1 base=$2 cookie=$3 order=$4 tomorrow
  echo "  ($name: $(load_now))"
  tomorrow=$(date -d tomorrow +%Y-%m-%d)
  local urls=("$base/healthz"
    "$base/massagist/technician_findTechnicianByProjectkkAndDatetime?pkId=1&page=1&rows=50&duration=60&cityId=sh&datetime=${tomorrow}%2011:00&longitude=121.515894&latitude=31.298978"
    "$base/massagist/orderform_findById?id=$order"
    "$base/massagist/kind_pageQuery?page=1&rows=100&cityId=sh")
  local labels=("fixed answer" "technician search" "order by id" "catalogue")
  for i in 0 1 2 3; do
    out=$(wrk -t4 -c64 -d"${secs}s" --latency -H "Cookie: $cookie" "${urls[$i]}")
    grep -q 'Non-2xx' <<<"$out" && echo "  (non-2xx answers in $name ${labels[$i]})" >&2
    printf '  %-22s %-18s %9.0f req/s  p99 %7.2f ms\n' "$name" "${labels[$i]}" \
      "$(awk '/Requests\/sec/ {print $2}' <<<"$out")" "$(p99 <<<"$out")"
  done
}

cookie_of() { curl -s -D - -o /dev/null "$1/massagist/customer_login.action?phoneNum=13800000001&password=bench-pass" |
  sed -n 's/^set-cookie: \([^;]*\).*/\1/Ip'; }
order_of() { curl -s -H "Cookie: $2" "$1/massagist/orderform_pageQueryByCustomerAndState?page=1&rows=1&cId=1&state=1" |
  python3 -c 'import json,sys; print(json.load(sys.stdin)["pagination"]["rows"][0]["id"])'; }

# "technicians A..B option O price P", as the seed prints it.
lot_of() {
  local first option price
  read -r _ range _ option _ price <"$1"
  first=${range%%..*}
  lot=(--first-technician "$first" --technicians 300 --option "$option" --price-fen "$price")
}

offset=0
next_offset() { awk '{for (i = 1; i < NF; i++) if ($i == "next") print $(i + 1)}'; }
writes() { # name db urls
  local name=$1 db=$2 urls=$3 warm
  # A warm-up first, so no cold plan or cache is measured: 2 s of bookings and of raw inserts,
  # then on PostgreSQL statistics of the orders they made (the seeded database holds a few dozen,
  # and plans made for those, a scan of the whole table, would last until autovacuum analyses
  # it). SQLite plans without statistics unless asked to keep them, so it is left as it runs.
  warm=$("$load" book --url "$urls" --clients 8 --seconds 2 --offset "$offset" "${lot[@]}")
  offset=$(next_offset <<<"$warm")
  "$load" raw --db "$db" --clients 8 --seconds 2 >/dev/null
  [[ "$db" == *dbname=* ]] && PGPASSFILE="$work/pg/pgpass" psql -X -q -d "$db" -c ANALYZE
  for c in 8 64; do
    echo "  ($name, $c clients: $(load_now))"
    local raw book
    raw=$("$load" raw --db "$db" --clients "$c" --seconds "$secs")
    book=$("$load" book --url "$urls" --clients "$c" --seconds "$secs" --offset "$offset" "${lot[@]}")
    offset=$(next_offset <<<"$book")
    local rate rawrate
    rate=$(awk '{print $2}' <<<"$book")
    rawrate=$(awk '{print $2}' <<<"$raw")
    printf '  %-22s %2d clients  bookings %6.0f/s  p50 %6.2f ms  p99 %7.2f ms  raw inserts %7.0f/s  ratio %.2f%s\n' \
      "$name" "$c" "$rate" "$(awk '{print $4}' <<<"$book")" "$(awk '{print $6}' <<<"$book")" "$rawrate" \
      "$(awk -v a="$rate" -v b="$rawrate" 'BEGIN {print (b > 0 ? a / b : 0)}')" \
      "$(awk '{if ($8 > 0) print "  (" $8 " refused)"}' <<<"$book")"
  done
}

echo "wrk -t4 -c64, ${secs}s per run; $(nproc) cores; $(date -u +%Y-%m-%dT%H:%MZ); $(load_now)"

# One SQLite instance.
"$load" seed --db "$work/sqlite.db" --media "$work/media" --technicians 300 >"$work/lot"
port=$(free_port)
"$server" --listen "127.0.0.1:$port" --db "$work/sqlite.db" --media "$work/media" --secret-file "$work/secret" \
  --log-file "$work/sqlite.log" \
  "${flags[@]}" >"$work/sqlite.out" 2>&1 &
pids+=($!)
base="http://127.0.0.1:$port"
wait_ready "$base"
cookie=$(cookie_of "$base")
order=$(order_of "$base" "$cookie")
lot_of "$work/lot"
echo "reads"
reads "SQLite, 1 instance" "$base" "$cookie" "$order"
sqlite_pid=${pids[-1]}

# PostgreSQL: one database, 1, 2 and 4 instances.
db=$(bench_postgres "$work/pg")
"$load" seed --db "$db" --media "$work/media" --technicians 300 >"$work/pglot"
fronts=()
for n in 1 2 4; do
  front=$("$cluster" up "$n" --dir "$work/c$n" --server "$server" --db "$db" -- "${flags[@]}")
  front=${front%/massagist/}
  fronts+=("$front")
  pg_cookie=$(cookie_of "$front")
  pg_order=$(order_of "$front" "$pg_cookie")
  label="PostgreSQL, $n instance"
  [ "$n" -gt 1 ] && label="${label}s"
  if [ "$n" -eq 1 ]; then
    # The instance itself, and through haproxy, so 2 and 4 compare with one on the same path.
    direct=$(awk '$1 == "server" {print $3; exit}' "$work/c1/state")
    reads "$label" "http://127.0.0.1:$direct" "$pg_cookie" "$pg_order"
  fi
  reads "$label (haproxy)" "$front" "$pg_cookie" "$pg_order"
  [ "$n" -lt 4 ] && "$cluster" down --dir "$work/c$n" >/dev/null
done

echo "writes (bookings against raw inserts of the same row)"
writes "SQLite, 1 instance" "$work/sqlite.db" "$base"
kill "$sqlite_pid" 2>/dev/null || true
offset=0
lot_of "$work/pglot"
urls=$(awk '$1 == "server" {printf "%shttp://127.0.0.1:%s", sep, $3; sep=","}' "$work/c4/state")
writes "PostgreSQL, 4 instances" "$db" "$urls"
