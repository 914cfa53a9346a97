#!/bin/sh
# Builds the Debian packages from this build tree, checks their control data,
# then extracts the game's package into a temporary root and starts the game
# from there headless (as `dpkg -i` would place it, without installing it).
# Usage: package_test.sh BUILD_DIR
set -eu
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

(cd "$build" && cpack -G DEB -B "$tmp/out" > "$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log"; exit 1; }
version=$("$build/wordlace" --version | sed 's/^wordlace //')
game="$tmp/out/wordlace_${version}_amd64.deb"
server="$tmp/out/wordlace-server_${version}_amd64.deb"
test -f "$game" || { echo "package_test: no $game" >&2; ls "$tmp/out" >&2; exit 1; }

depends=$(dpkg-deb -f "$game" Depends)
for need in fonts-noto-cjk fonts-noto-core libsdl2 libicu libsqlite3; do
    echo "$depends" | grep -q "$need" || { echo "package_test: Depends lacks $need: $depends" >&2; exit 1; }
done
holds() { dpkg-deb -c "$1" | grep -q " \\./$2\$" || { echo "package_test: $1 lacks /$2" >&2; exit 1; }; }
holds "$game" usr/bin/wordlace
holds "$game" usr/share/wordlace/text/level/season1_5x5_1
holds "$game" usr/share/applications/org.wordlace.Wordlace.desktop
holds "$game" usr/share/icons/hicolor/256x256/apps/org.wordlace.Wordlace.png
holds "$game" usr/share/man/man6/wordlace.6

if [ -f "$server" ]; then
    holds "$server" usr/lib/systemd/system/wordlace-server.service
    holds "$server" etc/default/wordlace-server
    holds "$server" usr/bin/wordlace-admin
    # the word lists display names are checked against
    holds "$server" usr/share/wordlace-server/sensitive/slurs.txt
    dpkg-deb -I "$server" conffiles | grep -q '/etc/default/wordlace-server'
fi

dpkg-deb -x "$game" "$tmp/root"
printf 'frames 30\nfind OnPlay\nquit\n' > "$tmp/script"
out=$(cd / && "$tmp/root/usr/bin/wordlace" --headless --data-dir "$tmp/data" --script "$tmp/script" 2>"$tmp/err") || {
    echo "package_test: the extracted game failed: $out" >&2; cat "$tmp/err" >&2; exit 1; }
# The title is up (its play button exists) and the game quits cleanly.
echo "$out" | sed -n 2p | grep -q 'OnPlay' || { echo "package_test: no title: $out" >&2; cat "$tmp/err" >&2; exit 1; }
[ "$(echo "$out" | tail -1)" = "ok" ] || { cat "$tmp/err" >&2; exit 1; }
echo "extracted game started headless: $(echo "$out" | sed -n 2p)"
