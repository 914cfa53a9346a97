#!/bin/sh
# The service's figures from one run on this machine: PUT and GET of a 1 KB
# record against json-server (installed with npm into WORK_DIR on first use)
# and against nginx serving the same record; throughput from 1 to 256
# clients; one client's latency beside 2,000 idle and 200 slow-header
# connections; PUT and GET on PostgreSQL (a throw-away cluster); the
# server's peak memory.
#
# The machine is shared, so every server (ours, nginx, json-server) runs on
# one fixed set of CPUs, the load generator on another and PostgreSQL on a
# third: the ratios stay fair when other work disturbs the absolute figures.
# Usage: compare.sh SERVER_BINARY LOADGEN_BINARY WORK_DIR [SECONDS]
#   WORDLACE_BENCH_SERVER_CPUS (default 0-3), WORDLACE_BENCH_CLIENT_CPUS
#   (4-7), WORDLACE_BENCH_DB_CPUS (8-11): taskset CPU lists.
set -eu
server=$1
loadgen=$2
work=$3
seconds=${4:-5}
json_server_version=0.17.4
server_cpus=${WORDLACE_BENCH_SERVER_CPUS:-0-3}
client_cpus=${WORDLACE_BENCH_CLIENT_CPUS:-4-7}
db_cpus=${WORDLACE_BENCH_DB_CPUS:-8-11}
on_server="taskset -c $server_cpus"
on_db="taskset -c $db_cpus"
# The load generator always runs on its own CPUs.
loadgen_bin=$loadgen
loadgen() { taskset -c "$client_cpus" "$loadgen_bin" "$@"; }
server_cpu_count=$(taskset -c "$server_cpus" nproc)
load() { cut -d' ' -f1-3 /proc/loadavg; }

"$(dirname "$0")/../../tools/install-deps" --bench || echo "could not install the bench's packages; rows that need them are skipped"
mkdir -p "$work"
run=$(mktemp -d)
chmod 755 "$run"
cleanup() {
    for pid in ${ours_pid:-} ${theirs_pid:-} ${nginx_pid:-} ${pg_pid:-}; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    if [ -n "${pg_data:-}" ]; then
        $as_pg "$pg_bin/pg_ctl" -D "$pg_data" -m immediate -w stop > /dev/null 2>&1 || true
    fi
    rm -rf "$run"
}
trap cleanup EXIT INT TERM

# Loopback clients are all one address, and the bench writes faster than
# any player: the caps and limits for single clients are lifted here.
bench_env="WORDLACE_SERVER_MAX_CONNECTIONS_PER_ADDRESS=10000 WORDLACE_SERVER_USER_WRITE_RATE=0 WORDLACE_SERVER_SIGNUP_RATE=0"

# Starts wordlace-server with extra settings; sets ours_pid and ours_port.
start_ours() {
    name=$1
    shift
    env $bench_env WORDLACE_SERVER_PORT=0 "$@" $on_server "$server" > "$run/$name.out" 2> "$run/$name.log" &
    ours_pid=$!
    for _ in $(seq 100); do
        grep -q "listening on" "$run/$name.out" && break
        sleep 0.1
    done
    ours_port=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$run/$name.out")
    [ -n "$ours_port" ] || { echo "wordlace-server did not start:"; cat "$run/$name.log"; exit 1; }
}

peak_rss() { awk '/VmHWM/ {printf "%.0f MiB", $2 / 1024}' "/proc/$1/status"; }

stop_ours() {
    echo "wordlace-server peak RSS: $(peak_rss "$ours_pid")"
    kill "$ours_pid"
    wait "$ours_pid" 2>/dev/null || true
    ours_pid=""
}

echo "$(nproc) CPUs, load $(load), ${seconds} s per row after 1 s warm-up"
echo "servers on CPUs $server_cpus ($server_cpu_count), load generator on $client_cpus, PostgreSQL on $db_cpus"
start_ours sqlite WORDLACE_SERVER_DATA_DIR="$run/data"

echo
echo "## against json-server"
# Not a Debian package: used only when someone has put it in WORK_DIR.
jsbin="$work/node_modules/.bin/json-server"
if [ -x "$jsbin" ]; then
    # json-server answers PUT only for records that exist.
    {
        printf '{"users":['
        for i in $(seq 16); do
            [ "$i" -gt 1 ] && printf ','
            printf '{"id":%d}' "$i"
        done
        printf ']}\n'
    } > "$run/db.json"
    theirs_port=$(loadgen free-port)
    $on_server "$jsbin" --quiet --host 127.0.0.1 --port "$theirs_port" "$run/db.json" > "$run/theirs.log" 2>&1 &
    theirs_pid=$!
    loadgen wait "$theirs_port" || { echo "json-server did not start:"; cat "$run/theirs.log"; exit 1; }
    echo "node $(node --version), json-server $json_server_version"
    loadgen compare "$ours_port" "$theirs_port" "$seconds"
    kill "$theirs_pid"
    theirs_pid=""
else
    echo "json-server $json_server_version is not in $work/node_modules; skipped"
fi

echo
echo "## against nginx, load $(load)"
if command -v nginx > /dev/null; then
    mkdir -p "$run/nginx/logs" "$run/nginx/www"
    loadgen record > "$run/nginx/www/record.json"
    nginx_port=$(loadgen free-port)
    record=$(cat "$run/nginx/www/record.json")
    cat > "$run/nginx/nginx.conf" <<CONF
worker_processes $server_cpu_count;
pid $run/nginx/nginx.pid;
error_log $run/nginx/logs/error.log;
events { worker_connections 4096; }
http {
    access_log off;
    keepalive_requests 1000000;
    types { application/json json; }
    client_body_temp_path $run/nginx/body;
    proxy_temp_path $run/nginx/proxy;
    fastcgi_temp_path $run/nginx/fastcgi;
    uwsgi_temp_path $run/nginx/uwsgi;
    scgi_temp_path $run/nginx/scgi;
    server {
        listen 127.0.0.1:$nginx_port;
        root $run/nginx/www;
        location = /put { default_type application/json; return 200 '$record'; }
    }
}
CONF
    $on_server nginx -p "$run/nginx" -c "$run/nginx/nginx.conf" -g 'daemon off;' 2> "$run/nginx/logs/start.log" &
    nginx_pid=$!
    loadgen wait "$nginx_port" || { echo "nginx did not start:"; cat "$run/nginx/logs/"*; exit 1; }
    echo "$(nginx -v 2>&1), $server_cpu_count worker processes, access log off; ours with its access log on; load $(load)"
    loadgen versus "$ours_port" "$nginx_port" "$seconds"
    kill "$nginx_pid"
    nginx_pid=""
else
    echo "nginx is not installed (tools/install-deps --bench); skipped"
fi

echo
echo "## from 1 to 256 clients, load $(load)"
loadgen scale "$ours_port" "$seconds"

echo
echo "## one client among idle and slow connections, load $(load)"
loadgen crowd "$ours_port" "$seconds"
stop_ours

echo
echo "## PostgreSQL"
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
if [ -x "$pg_bin/initdb" ]; then
    as_pg=""
    if [ "$(id -u)" -eq 0 ]; then
        as_pg="/usr/sbin/runuser -u postgres --"
    fi
    pg_data="$run/pg"
    mkdir -p "$pg_data"
    [ -n "$as_pg" ] && chown postgres "$pg_data"
    $as_pg "$pg_bin/initdb" -D "$pg_data" -A trust -U postgres -E UTF8 --locale=C > "$run/pg-init.log" 2>&1
    # This machine's disk takes milliseconds for one synced write, which
    # bounds commits at 16 clients; the second round, without fsync, shows
    # what the service itself can do on PostgreSQL.
    for durability in on off; do
        pg_port=$(loadgen free-port)
        $on_db $as_pg "$pg_bin/pg_ctl" -D "$pg_data" -l "$pg_data/server.log" -w -t 30 \
            -o "-p $pg_port -k $pg_data -c listen_addresses=127.0.0.1 -c max_connections=300 -c fsync=$durability" start > /dev/null
        if [ "$durability" = on ]; then
            echo "PostgreSQL $("$pg_bin/postgres" --version | awk '{print $3}'), default durability (fsync, synchronous_commit on), load $(load)"
        else
            echo "PostgreSQL with fsync off (not for use: shows the service's own ceiling), load $(load)"
        fi
        start_ours postgresql WORDLACE_SERVER_STORAGE=postgresql \
            WORDLACE_SERVER_POSTGRES_URL="host=127.0.0.1 port=$pg_port user=postgres dbname=postgres"
        printf '| request | clients | users | wordlace-server |\n|---|---|---|---|\n'
        for users in 16 512; do
            for mode in put get; do
                printf '| %s 1 KB | 16 | %d | %s |\n' "$mode" "$users" "$(loadgen run ours "$mode" "$ours_port" 16 "$seconds" "$users")"
            done
        done
        stop_ours
        $as_pg "$pg_bin/pg_ctl" -D "$pg_data" -m fast -w stop > /dev/null
    done
else
    echo "PostgreSQL server programs are not installed; skipped"
fi
