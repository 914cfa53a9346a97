#!/bin/sh
# PUT and GET of a 1 KB record at 1 and 16 clients, against wordlace-server
# and against json-server, both started here on this machine in this run.
# json-server is installed with npm into WORK_DIR at bench time only.
# Usage: compare.sh SERVER_BINARY LOADGEN_BINARY WORK_DIR [SECONDS]
set -eu
server=$1
loadgen=$2
work=$3
seconds=${4:-5}
json_server_version=0.17.4

command -v npm > /dev/null || { echo "the comparison needs node and npm to install json-server"; exit 1; }
mkdir -p "$work"
jsbin="$work/node_modules/.bin/json-server"
if [ ! -x "$jsbin" ]; then
    echo "installing json-server@$json_server_version into $work (npm)"
    if ! npm install --prefix "$work" --no-save --no-audit --no-fund "json-server@$json_server_version" > "$work/npm.log" 2>&1; then
        echo "npm install failed; see $work/npm.log"
        exit 1
    fi
fi

run=$(mktemp -d)
cleanup() {
    [ -n "${ours_pid:-}" ] && kill "$ours_pid" 2>/dev/null || true
    [ -n "${theirs_pid:-}" ] && kill "$theirs_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$run"
}
trap cleanup EXIT INT TERM

WORDLACE_SERVER_PORT=0 WORDLACE_SERVER_DATA_DIR="$run/data" "$server" > "$run/ours.out" 2> "$run/ours.log" &
ours_pid=$!
for _ in $(seq 100); do
    grep -q "listening on" "$run/ours.out" && break
    sleep 0.1
done
ours_port=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$run/ours.out")
[ -n "$ours_port" ] || { echo "wordlace-server did not start:"; cat "$run/ours.log"; exit 1; }

# json-server answers PUT only for records that exist.
{
    printf '{"users":['
    for i in $(seq 16); do
        [ "$i" -gt 1 ] && printf ','
        printf '{"id":%d}' "$i"
    done
    printf ']}\n'
} > "$run/db.json"
theirs_port=$("$loadgen" free-port)
"$jsbin" --quiet --host 127.0.0.1 --port "$theirs_port" "$run/db.json" > "$run/theirs.log" 2>&1 &
theirs_pid=$!
"$loadgen" wait "$theirs_port" || { echo "json-server did not start:"; cat "$run/theirs.log"; exit 1; }

echo "node $(node --version), json-server $json_server_version, $(nproc) CPUs, ${seconds} s per row after 1 s warm-up"
"$loadgen" compare "$ours_port" "$theirs_port" "$seconds"
