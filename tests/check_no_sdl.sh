#!/bin/sh
# Fails when a file outside src/platform/sdl includes an SDL header.
src="$1"
hits=$(grep -rlE '#include[[:space:]]*[<"]SDL' "$src" | grep -v "^$src/platform/sdl/" || true)
if [ -n "$hits" ]; then
    echo "SDL included outside src/platform/sdl:"
    echo "$hits"
    exit 1
fi
echo "ok: SDL only in src/platform/sdl"
