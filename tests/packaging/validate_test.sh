#!/bin/sh
# The desktop entry, the AppStream metainfo (as configured by the build) and
# the server's systemd unit pass their validators.
# Usage: validate_test.sh SOURCE_DIR BUILD_DIR
set -eu
source=$1
build=$2
desktop-file-validate "$source/packaging/org.wordlace.Wordlace.desktop"
appstreamcli validate --no-net "$build/packaging/org.wordlace.Wordlace.metainfo.xml"
# The unit names /usr/bin/wordlace-server; verify a copy that names the built one.
if [ -x "$build/server/wordlace-server" ]; then
    dir=$(mktemp -d)
    trap 'rm -rf "$dir"' EXIT
    sed "s|^ExecStart=/usr/bin/wordlace-server|ExecStart=$build/server/wordlace-server|" \
        "$source/packaging/wordlace-server.service" > "$dir/wordlace-server.service"
    systemd-analyze verify --man=no "$dir/wordlace-server.service"
fi
