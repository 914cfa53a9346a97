#!/bin/sh
# Fails when a folder of src includes a folder above it, or when a folder is
# missing from the order. The layers, lowest first:
#
#   platform     the engine and the service interfaces (SDL only in platform/sdl)
#   diagnostics  log filtering and error reports
#   ui           what every screen uses: popups, widgets, sound
#   data         the profile, the tables, localised text
#   app          AppCommon and the game's class: adverts, purchases, online, analytics, sharing
#   puzzle       the level reader, board, play engine and in-game screen
#   messages     the message store and the inbox
#   metagame     the title, the clear and reward flows, the HUD, the game's popups
#   game         the composition: start-up of the screens, the developer stage start, main
#
# A file may include its own folder and any folder listed before it.
order="platform diagnostics ui data app puzzle messages metagame game"
src="$1"

status=0
for dir in "$src"/*/; do
    folder=$(basename "$dir")
    case " $order " in
    *" $folder "*) ;;
    *) echo "src/$folder is not in the layer order of $0"; status=1 ;;
    esac
done

# file:line:#include "folder/ for every quoted include that names a folder.
upward=$(grep -rnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' "$src" --include='*.h' --include='*.cpp' |
    awk -v order="$order" -v src="$src/" '
        BEGIN { n = split(order, layers, " "); for (i = 1; i <= n; i++) rank[layers[i]] = i }
        {
            file = $0; sub(/:.*/, "", file); sub("^" src, "", file)
            from = file; sub(/\/.*/, "", from)
            to = $0; sub(/.*"/, "", to); sub(/\/$/, "", to)
            if ((to in rank) && (from in rank) && rank[to] > rank[from])
                printf "upward include: %s includes %s/ (above %s/)\n", file, to, from
        }')
if [ -n "$upward" ]; then
    echo "$upward"
    status=1
fi
[ $status -eq 0 ] && echo "ok: every folder of src includes only the ones below it"
exit $status
