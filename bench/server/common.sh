# Helpers the benchmark scripts share; sourced, not run.

# A loopback port nobody listens on right now.
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
# Waits until the server at $1 answers /ready (30 s at most).
wait_ready() { for _ in $(seq 300); do curl -sf "$1/ready" >/dev/null && return 0; sleep 0.1; done; return 1; }
# wrk's 99th percentile in ms.
p99() { awk '$1 == "99%" {v=$2; if (v ~ /us$/) {sub(/us/,"",v); v/=1000} else if (v ~ /ms$/) {sub(/ms/,"",v)} else if (v ~ /s$/) {sub(/s/,"",v); v*=1000}; print v}'; }
# The machine's load average over the last minute, printed with each group of figures: on a
# shared machine it says how far the figures can be trusted.
load_now() { awk '{print "load average " $1}' /proc/loadavg; }

# Stops the script when wrk is not installed.
need_wrk() { command -v wrk >/dev/null || { echo "wrk is missing: tools/install-deps --test" >&2; exit 1; }; }
# A scratch folder in $work and the one server the script starts (its pid goes in $pid), both
# gone when the script ends.
one_server_scratch() {
  work=$(mktemp -d)
  pid=
  trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; rm -rf "$work"' EXIT
}

# A throwaway PostgreSQL server in folder $1 (scripts/cluster) with an empty `orvessa` database;
# prints the database's connection string.
bench_postgres() {
  "$(dirname "${BASH_SOURCE[0]}")/../../scripts/cluster" postgres-up "$1" >/dev/null
  bench_database "$1" orvessa
}
# Another empty database on the server bench_postgres started in folder $1, named $2; prints its
# connection string.
bench_database() {
  local dir=$1 name=$2
  PGPASSFILE="$dir/pgpass" "$(pg_config --bindir)/createdb" -h 127.0.0.1 -p "$(cat "$dir/port")" -U postgres \
    -T template0 -E UTF8 --lc-collate=C --lc-ctype=C "$name"
  echo "$(cat "$dir/conninfo") dbname=$name"
}
