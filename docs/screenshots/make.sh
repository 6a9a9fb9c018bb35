#!/bin/sh
# Makes the README's screenshots of the tester window as a user sees it: the simulator in an
# Xvfb of its own (1920x1080, no window manager), at 100 % and 150 %, and under a dark desktop
# palette (Qt's KDE theme reading a Breeze Dark kdeglobals), where the window keeps its own
# colours and the report box of a byte that is not a number follows the desktop; and the view
# "Conector DB-25" after a few clicks. Needs Xvfb, xdotool and ImageMagick's import.
#
#     docs/screenshots/make.sh [SIMULATOR]    # default: build/src/sim/tester-paralela-sim
set -eu

here=$(cd "$(dirname "$0")" && pwd)
simulator=$(realpath "${1:-build/src/sim/tester-paralela-sim}")
work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 2>"$work/xvfb.log" &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
DISPLAY=:$(cat "$work/display")
export DISPLAY

mkdir -p "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
cat >"$work/config/kdeglobals" <<'COLOURS'
[Colors:Button]
BackgroundNormal=49,54,59
ForegroundNormal=239,240,241
[Colors:Selection]
BackgroundNormal=61,174,233
ForegroundNormal=239,240,241
[Colors:Tooltip]
BackgroundNormal=49,54,59
ForegroundNormal=239,240,241
[Colors:View]
BackgroundNormal=35,38,41
ForegroundNormal=239,240,241
ForegroundInactive=189,195,199
[Colors:Window]
BackgroundNormal=49,54,59
ForegroundNormal=239,240,241
ForegroundInactive=189,195,199
COLOURS

# shot NAME [VARIABLE=VALUE...]: the tester window, two seconds after it appeared.
shot() {
    name=$1
    shift
    env -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u QT_QPA_PLATFORMTHEME \
        QT_QPA_PLATFORM=xcb QT_FONT_DPI=96 LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$work/runtime" \
        "$@" "$simulator" >"$work/$name.log" 2>&1 &
    program=$!
    window=$(timeout 30 xdotool search --sync --onlyvisible --name \
        '^Tester porta paralela e programador ATMEL$' | head -n 1)
    sleep 2
    import -window "$window" "$here/$name.png"
    echo "$here/$name.png"
    [ -z "${after:-}" ] || "$after"
    # The report box is modal: SIGTERM may not end the program while it is open.
    kill "$program"
    for _ in $(seq 50); do
        kill -0 "$program" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$program" 2>/dev/null || true
    wait "$program" || true
}

# report-dark: after the shot, a byte that is not a number sent, and the report box's shot too.
report_dark() {
    set -- report-dark
    xdotool mousemove --window "$window" 112 106 click --repeat 3 1 type "dez"
    xdotool mousemove --window "$window" 168 107 click 1
    box=$(timeout 30 xdotool search --sync --onlyvisible --name '^Tester-paralela-sim$' |
        head -n 1)
    sleep 1
    import -window "$box" "$here/$1.png"
    echo "$here/$1.png"
}

# connector: after the shot, Init, LED1, LED3 and LED6 clicked, and the view's shot.
connector() {
    for at in "285 196" "60 228" "60 292" "60 388"; do
        # shellcheck disable=SC2086
        xdotool mousemove --window "$window" $at click 1
    done
    view=$(timeout 30 xdotool search --sync --onlyvisible --name '^Conector DB-25$' | head -n 1)
    sleep 1
    import -window "$view" "$here/connector.png"
    echo "$here/connector.png"
}

after=connector
shot tester-100
after=
shot tester-150 QT_SCALE_FACTOR=1.5
after=report_dark
shot tester-dark XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5 \
    XDG_CONFIG_HOME="$work/config"
