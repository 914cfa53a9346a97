#!/bin/sh
# CPU of a game binary left alone in its window, as a share of one core:
# a fresh profile's title, sampled for SECONDS after 8 s of start-up.
# Compares builds (before / after); run it under a display:
#   xvfb-run -a -s "-screen 0 1920x1080x24" bench/window_cpu.sh build/wordlace          # 546x972 window
#   xvfb-run -a -s "-screen 0 3840x2160x24" bench/window_cpu.sh build/wordlace true     # full screen
set -eu
binary=$1
fullscreen=${2:-false}
seconds=${3:-20}
dir=$(mktemp -d)
WORDLACE_FULLSCREEN=$fullscreen "$binary" --data-dir "$dir" >/dev/null 2>&1 &
pid=$!
sleep 8
before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
sleep "$seconds"
after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
kill "$pid"
wait "$pid" 2>/dev/null || true
rm -rf "$dir"
awk -v a="$after" -v b="$before" -v t="$(getconf CLK_TCK)" -v s="$seconds" -v r="$rss" \
    'BEGIN { printf "cpu %.2f%% of a core, resident %s KB\n", (a - b) * 100 / t / s, r }'
