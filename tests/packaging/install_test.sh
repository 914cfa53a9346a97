#!/bin/sh
# Installs the game into a temporary prefix, moves the prefix elsewhere and
# plays a stage with the moved copy (tests/e2e/installed_game_test.cpp); where
# a private mount namespace is allowed, the source and build trees are hidden
# from it as well. The installed binary must hold no build-machine path.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR TEST_E2E [sanitized]
# (sanitizer runtimes record source paths of their own: no path check there)
set -eu
build=$1
source=$2
test_e2e=$3
sanitized=${4:-}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cmake --install "$build" --prefix "$tmp/prefix" --component game > "$tmp/install.log"
mv "$tmp/prefix" "$tmp/moved"
game="$tmp/moved/bin/wordlace"
test -x "$game"
test -f "$tmp/moved/share/wordlace/text/level/season1_5x5_1"

for path in "$source" "$build" "$(cd "$source" && pwd -P)"; do
    [ -z "$sanitized" ] || break
    if strings -a "$game" | grep -F -q "$path"; then
        echo "install_test: the installed binary holds the build-machine path $path:" >&2
        strings -a "$game" | grep -F "$path" | head -5 >&2
        exit 1
    fi
done
"$game" --version | grep -q '^wordlace [0-9]'

cp "$test_e2e" "$tmp/test_e2e"
run_play() {
    WORDLACE_E2E_BINARY="$game" WORDLACE_E2E_INSTALLED_DATA="$tmp/moved/share/wordlace" \
        "$tmp/test_e2e" --gtest_filter='InstalledGame.*' 2>&1
}
hide=""
if [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
    hide=yes
fi
if [ -n "$hide" ]; then
    # The source tree (and the build tree inside or beside it) out of reach.
    export tmp game source build
    unshare -m sh -c '
        mount -t tmpfs none "$source"
        case "$build" in "$source"*) ;; *) mount -t tmpfs none "$build" ;; esac
        test ! -e "$source/assets" || exit 3
        WORDLACE_E2E_BINARY="$game" WORDLACE_E2E_INSTALLED_DATA="$tmp/moved/share/wordlace" \
            "$tmp/test_e2e" --gtest_filter="InstalledGame.*" 2>&1' > "$tmp/play.log" || { cat "$tmp/play.log"; exit 1; }
    echo "played with the source tree hidden"
else
    run_play > "$tmp/play.log" || { cat "$tmp/play.log"; exit 1; }
    echo "played from the moved copy (no private mount namespace here)"
fi
grep -q '\[  PASSED  \] 1 test' "$tmp/play.log" || { cat "$tmp/play.log"; exit 1; }
