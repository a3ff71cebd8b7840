#!/usr/bin/env bash
# Instances on cores of their own, as on machines of their own: 1, 2 and 4 instances over one
# PostgreSQL database, each instance pinned to two cores, the database to four, the load
# generators to the rest. wrk goes straight at every instance (64 connections in all, spread
# evenly), so what is measured is how the instances scale, not the ceiling of a proxy in front.
# Reads: the fixed answer, the technician search, an order by id, the catalogue.
# Usage: spread.sh PATH/TO/orvessa-server PATH/TO/orvessa-server-load [seconds per run]
set -euo pipefail
server=${1:?usage: spread.sh orvessa-server orvessa-server-load [seconds]}
load=${2:?usage: spread.sh orvessa-server orvessa-server-load [seconds]}
secs=${3:-6}
here="$(cd "$(dirname "$0")/../.." && pwd)"
cluster="$here/scripts/cluster"
. "$(dirname "$0")/common.sh"
need_wrk
command -v taskset >/dev/null || { echo "taskset is missing (util-linux)" >&2; exit 1; }
cores=$(nproc)
[ "$cores" -ge 14 ] || { echo "needs 14 cores (8 for the instances, 4 for the database, 2 for the load); this machine has $cores" >&2; exit 1; }
db_cores=8-11
load_cores=12-$((cores - 1))

work=$(mktemp -d)
cleanup() {
  [ -e "$work/c/state" ] && "$cluster" down --dir "$work/c" >/dev/null 2>&1
  "$cluster" postgres-down "$work/pg" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

db=$(bench_postgres "$work/pg")
"$load" seed --db "$db" --media "$work/media" --technicians 300 >/dev/null

# The database's server and every backend it has started; later backends inherit the pinning.
pin_database() {
  local main
  main=$(head -1 "$(cat "$work/pg/pgdata")/data/postmaster.pid")
  for p in $main $(pgrep -P "$main"); do taskset -a -cp "$db_cores" "$p" >/dev/null; done
}

echo "wrk, 64 connections over the instances, ${secs}s per run; $cores cores: instances 2 each from 0," \
  "database $db_cores, load $load_cores; $(date -u +%Y-%m-%dT%H:%MZ); $(load_now)"
pin_database
tomorrow=$(date -d tomorrow +%Y-%m-%d)
paths=("/healthz"
  "/massagist/technician_findTechnicianByProjectkkAndDatetime?pkId=1&page=1&rows=50&duration=60&cityId=sh&datetime=${tomorrow}%2011:00&longitude=121.515894&latitude=31.298978"
  "/massagist/orderform_findById?id=ORDER"
  "/massagist/kind_pageQuery?page=1&rows=100&cityId=sh")
labels=("fixed answer" "technician search" "order by id" "catalogue")
for n in 1 2 4; do
  # 16 workers suit two cores; the instances' own defaults assume the whole machine.
  "$cluster" up "$n" --dir "$work/c" --server "$server" --db "$db" -- \
    --password-cost minimum --booking-days 120 --threads 16 >/dev/null
  ports=()
  i=0
  while read -r kind pid port; do
    [ "$kind" = server ] || continue
    taskset -a -cp "$((2 * i))-$((2 * i + 1))" "$pid" >/dev/null
    ports+=("$port")
    i=$((i + 1))
  done <"$work/c/state"
  pin_database
  base="http://127.0.0.1:${ports[0]}"
  cookie=$(curl -s -D - -o /dev/null "$base/massagist/customer_login.action?phoneNum=13800000001&password=bench-pass" |
    sed -n 's/^set-cookie: \([^;]*\).*/\1/Ip' | tr -d '\r')
  order=$(curl -s -H "Cookie: $cookie" "$base/massagist/orderform_pageQueryByCustomerAndState?page=1&rows=1&cId=1&state=1" |
    python3 -c 'import json,sys; print(json.load(sys.stdin)["pagination"]["rows"][0]["id"])')
  echo "  ($n instance(s): $(load_now))"
  for k in "${!paths[@]}"; do
    path=${paths[$k]/ORDER/$order}
    run() { # seconds, then one wrk per instance at once
      for p in "${ports[@]}"; do
        taskset -c "$load_cores" wrk -t1 -c$((64 / n)) -d"$1" --latency -H "Cookie: $cookie" \
          "http://127.0.0.1:$p$path" >"$work/wrk.$p" &
      done
      wait
    }
    run 2 # the pools open their connections
    run "${secs}s"
    total=0 worst=0
    for p in "${ports[@]}"; do
      grep -q 'Non-2xx' "$work/wrk.$p" && echo "  (non-2xx answers from the instance on $p)" >&2
      total=$(awk -v t="$total" '/Requests\/sec/ {print t + $2}' "$work/wrk.$p")
      worst=$(p99 <"$work/wrk.$p" | awk -v w="$worst" '{print ($1 > w ? $1 : w)}')
    done
    printf '  %d instance(s)  %-18s %9.0f req/s  p99 %7.2f ms (slowest instance)\n' "$n" "${labels[$k]}" "$total" "$worst"
  done
  "$cluster" down --dir "$work/c" >/dev/null
done
