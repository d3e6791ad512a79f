#!/usr/bin/env bash
# Full-load benchmark of the whole program: starts the demo radar server with
# --full-load (or the road scene given) on a free port and the program in a
# temporary working directory
# whose work profile points at that server and shows the traffic scheme, the
# objects table and the general information (the status bar is always shown),
# under Xvfb when it is installed (else on the offscreen platform). After a
# warm-up it measures the program for a number of wall seconds and prints its
# share of one core (user + system CPU seconds from /proc/PID/stat over wall
# seconds) and its resident memory at the start and the end of the measurement.
# It builds nothing: give it a build folder that holds the program and the
# demo server.
#
#   bench/fullload/run.sh [options] BUILD_DIR
#     --scene NAME     the demo server's scene: straight (its --full-load, the
#                      default), flowing, jam, capacity, rush, or all of them
#                      in turn
#     --seconds N      measured wall seconds (default 20)
#     --warmup N       seconds before the measurement starts (default 40: the
#                      program first reads every parameter of the radar, one
#                      command at a time, for about 25 s against this server)
#     --offscreen      use the offscreen platform even when Xvfb is there
#     --horizontal     draw the road horizontally (the default profile draws it vertically)
#     --controls IDS   the visible controls, comma-separated ids of the work profile
#                      (default 0,1,2,9: the scheme, the objects table, the general information)
#     --projection     open the projection window as well (control 14), at the size the
#                      program opens it, with a camera that sees the demo road: the
#                      radar's position comes from the demo server, the camera document
#                      from the work profile
#     --screenshot F   save a PNG of the screen at the end (Xvfb and ImageMagick's import)
#     --keep           keep the temporary working directory and print its path
#     --perf FILE      record a profile of the program during the measurement
#                      (perf record -e $PERF_EVENT or cpu-clock, call graph $PERF_CALL_GRAPH or fp)

set -euo pipefail

seconds=20
warmup=40
offscreen=0
vertical=true
screenshot=""
keep=0
controls_visible="0,1,2,9"
projection=0
perf_file=""
build=""
scene=""
# The load scenes of the demo server, for --scene all.
all_scenes="straight flowing jam capacity rush"

usage()
{
    sed -n '/^#   bench/,/^#                      (perf/p' "$0" | sed 's/^# \{0,1\}//'
}

arguments=("$@")
while [ $# -gt 0 ]; do
    case "$1" in
        --scene) scene="$2"; shift 2 ;;
        --seconds) seconds="$2"; shift 2 ;;
        --warmup) warmup="$2"; shift 2 ;;
        --offscreen) offscreen=1; shift ;;
        --horizontal) vertical=false; shift ;;
        --controls) controls_visible="$2"; shift 2 ;;
        --projection) projection=1; shift ;;
        --screenshot) screenshot="$2"; shift 2 ;;
        --keep) keep=1; shift ;;
        --perf) perf_file="$2"; shift 2 ;;
        -h|--help) usage; exit 0 ;;
        -*) echo "unknown option: $1" >&2; usage >&2; exit 2 ;;
        *) build="$1"; shift ;;
    esac
done

if [ -z "$build" ]; then
    usage >&2
    exit 2
fi
# Each scene in turn, by the same options.
if [ "$scene" = all ]; then
    for each in $all_scenes; do
        rest=()
        skip=0
        for argument in "${arguments[@]}"; do
            if [ "$skip" = 1 ]; then
                skip=0
            elif [ "$argument" = --scene ]; then
                skip=1
            else
                rest+=("$argument")
            fi
        done
        "$0" --scene "$each" "${rest[@]}"
    done
    exit 0
fi
for n in "$seconds" "$warmup"; do
    case "$n" in
        ''|*[!0-9]*) echo "not a whole number of seconds: $n" >&2; exit 2 ;;
    esac
done
if [ "$seconds" -lt 1 ]; then
    echo "--seconds must be at least 1" >&2
    exit 2
fi

build="$(cd "$build" && pwd)"
program="$build/app/vexor17-road-app-gui"
server="$build/tools/demo-server/vexor17-demo-server"
for binary in "$program" "$server"; do
    if [ ! -x "$binary" ]; then
        echo "missing: $binary (build the program and the demo server first)" >&2
        exit 1
    fi
done

workdir="$(mktemp -d "${TMPDIR:-/tmp}/vexor17-fullload.XXXXXX")"
server_pid=""
program_pid=""
xvfb_pid=""

cleanup()
{
    for pid in "$program_pid" "$server_pid" "$xvfb_pid"; do
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    if [ "$keep" = 1 ]; then
        echo "working directory kept: $workdir"
    else
        rm -rf "$workdir"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A port on the loopback address that nothing listens on.
port_is_free()
{
    ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}
port=""
for _ in $(seq 1 100); do
    candidate=$((20000 + RANDOM % 40000))
    if port_is_free "$candidate"; then
        port="$candidate"
        break
    fi
done
if [ -z "$port" ]; then
    echo "no free port found" >&2
    exit 1
fi

# The work profile: the default profile's settings, with only the listed
# controls visible (by default the scheme 0 and 1, the objects table 2 and
# the general information 9).
# The camera of the projection: the demo server's radar stands 6 m high,
# 4.5 m to the right of the road axis, looking along the road 5 degrees down;
# the camera beside it looks 5 degrees further down and 5 degrees to the left,
# towards the road's middle, with a 40-degree view, so that the window (640 x
# 480 px, as the program opens it) shows both lanes from about 13 m in front of
# the radar to the end of the road. Without the projection the profile keeps the default profile's
# empty document (the camera editor's 12-degree view, which sees little of the
# road), whose sight the scheme draws.
camera='{}'
if [ "$projection" = 1 ]; then
    camera='{
                        "altitude_misalignment": 5,
                        "azimuth_misalignment": 5,
                        "horizontal_view_angle": 40,
                        "video_delay": 0,
                        "x_offset": 0,
                        "y_offset": 0,
                        "z_offset": 0
                    }'
fi
case "$controls_visible" in
    *[!0-9,]*) echo "not a list of control ids: $controls_visible" >&2; exit 2 ;;
esac
if [ "$projection" = 1 ]; then
    controls_visible="$controls_visible,14"
fi
visible()
{
    case ",$controls_visible," in
        *",$1,"*) echo true ;;
        *) echo false ;;
    esac
}
controls=""
for id in 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14; do
    [ -n "$controls" ] && controls="$controls,"
    controls="$controls
                    \"$id\": { \"collapsed\": false, \"visible\": $(visible "$id") }"
done
cat > "$workdir/.vexor17-road-app-gui_config.json" <<EOF
{
    "current_id": 0,
    "profiles": [
        {
            "connection": {
                "protocol_forcing": true,
                "radar_protocol": 0,
                "radar_server_url": "ws://127.0.0.1:$port/"
            },
            "data": { "auto_get_data": true },
            "name": "Full load",
            "presets": {},
            "view": {
                "auto_change_view": true,
                "controls": {$controls
                },
                "monitoring_system": {
                    "show_average_tracks": false,
                    "show_current_tracks": true,
                    "show_distance_lines": false,
                    "show_lane_boundaries": false,
                    "show_lane_markings": true,
                    "show_object_dimensions": false,
                    "xolt_config": $camera
                },
                "paint_objects": true,
                "traffic_scheme": {
                    "draw_vertical": $vertical,
                    "keep_aspect_ratio": true,
                    "raw_objects_growth": -25,
                    "road_config": {},
                    "show_average_tracks": false,
                    "show_current_tracks": true,
                    "show_lane_boundaries": false,
                    "show_sightline": true,
                    "tracks_display_mode": 0
                }
            }
        }
    ]
}
EOF

platform_env=()
if [ "$offscreen" = 0 ] && command -v Xvfb >/dev/null 2>&1; then
    display=""
    for n in $(seq 90 140); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
            display="$n"
            break
        fi
    done
    if [ -z "$display" ]; then
        echo "no free X display number found" >&2
        exit 1
    fi
    Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp >"$workdir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 100); do
        [ -e "/tmp/.X11-unix/X$display" ] && break
        sleep 0.1
    done
    if [ ! -e "/tmp/.X11-unix/X$display" ]; then
        echo "Xvfb did not start" >&2
        exit 1
    fi
    platform_env=(DISPLAY=":$display" QT_QPA_PLATFORM=xcb)
    platform="Xvfb :$display"
else
    platform_env=(QT_QPA_PLATFORM=offscreen)
    platform="offscreen"
fi

if [ -n "$scene" ]; then
    server_scene=(--scene "$scene")
    title="$scene scene"
else
    server_scene=(--full-load)
    title="full load"
fi
if [ "$projection" = 1 ]; then
    title="$title, projection open"
fi
"$server" "${server_scene[@]}" "$port" >"$workdir/server.log" 2>&1 &
server_pid=$!

(cd "$workdir" && exec env "${platform_env[@]}" "$program") >"$workdir/program.log" 2>&1 &
program_pid=$!

ticks="$(getconf CLK_TCK)"

# User plus system CPU ticks of a process (fields 14 and 15 of its stat line,
# counted after the command name, which may hold blanks).
cpu_ticks()
{
    local stat
    stat="$(cat "/proc/$1/stat")"
    stat="${stat##*) }"
    set -- $stat
    echo $(( ${12} + ${13} ))
}

rss_kib()
{
    awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"
}

now_ns()
{
    date +%s%N
}

alive()
{
    if ! kill -0 "$1" 2>/dev/null; then
        echo "$2 stopped early; its output:" >&2
        cat "$3" >&2
        exit 1
    fi
}

# A server that refuses its options (a scene it does not know) stops at once.
sleep 0.5
alive "$server_pid" "the demo server" "$workdir/server.log"
sleep "$warmup"
alive "$server_pid" "the demo server" "$workdir/server.log"
alive "$program_pid" "the program" "$workdir/program.log"

start_ns="$(now_ns)"
start_ticks="$(cpu_ticks "$program_pid")"
start_server_ticks="$(cpu_ticks "$server_pid")"
start_rss="$(rss_kib "$program_pid")"

if [ -n "$perf_file" ]; then
    perf record -q -e "${PERF_EVENT:-cpu-clock}" --call-graph ${PERF_CALL_GRAPH:-fp} -p "$program_pid" -o "$perf_file" -- sleep "$seconds" \
        >"$workdir/perf.log" 2>&1 || cat "$workdir/perf.log" >&2
else
    sleep "$seconds"
fi
alive "$program_pid" "the program" "$workdir/program.log"

end_ns="$(now_ns)"
end_ticks="$(cpu_ticks "$program_pid")"
end_server_ticks="$(cpu_ticks "$server_pid")"
end_rss="$(rss_kib "$program_pid")"

if [ -n "$screenshot" ] && [ -n "$xvfb_pid" ] && command -v import >/dev/null 2>&1; then
    DISPLAY=":$display" import -window root "$screenshot"
fi

awk -v t0="$start_ns" -v t1="$end_ns" -v c0="$start_ticks" -v c1="$end_ticks" \
    -v s0="$start_server_ticks" -v s1="$end_server_ticks" -v hz="$ticks" \
    -v r0="$start_rss" -v r1="$end_rss" -v platform="$platform" -v warmup="$warmup" \
    -v title="$title" '
BEGIN {
    wall = (t1 - t0) / 1e9
    cpu = (c1 - c0) / hz
    scpu = (s1 - s0) / hz
    printf "%s on %s, %d s warm-up, %.1f s measured\n", title, platform, warmup, wall
    printf "program: %.2f CPU s over %.2f wall s = %.1f %% of one core\n", cpu, wall, 100 * cpu / wall
    printf "program resident memory: %.1f MiB at start, %.1f MiB at end (%+.1f MiB)\n",
           r0 / 1024, r1 / 1024, (r1 - r0) / 1024
    printf "demo server: %.1f %% of one core\n", 100 * scpu / wall
}'
