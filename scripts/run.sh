#!/usr/bin/env bash
# Builds Fixora and opens it on the simulated receiver: fixora-receiver runs on a
# pseudo-terminal that COM4: (the Settings page's default port) is mapped to, so pressing
# "Open" shows live data at once. Extra arguments go to fixora-receiver; Fixora is set to
# match one of them, --protocol P (restart with that receiver family's commands), e.g.
# ./scripts/run.sh --talkers gn --protocol ubx. Its talkers need no setting: under the
# default, auto, a GN receiver has every talker decoded from its first epoch on.
set -euo pipefail
cd "$(dirname "$0")/.."

# Fixora's settings for what the receiver is told to be; the receiver checks the values. A
# protocol the environment chose already wins (FIXORA_RECEIVER_PROTOCOL=auto, to watch it
# decide).
fixora_env=()
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
    arg=${args[i]}
    case $arg in
    --protocol=*) value=${arg#*=} ;;
    --protocol) value=${args[i + 1]:-} ;;
    *) continue ;;
    esac
    [ -n "${FIXORA_RECEIVER_PROTOCOL:-}" ] || fixora_env+=("FIXORA_RECEIVER_PROTOCOL=$value")
done

scripts/deps.sh
build=${FIXORA_BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFIXORA_TESTS=OFF >/dev/null
# Every program, so that the README's fixora-decode and fixora-ttff commands work on this build.
cmake --build "$build" -j "${FIXORA_JOBS:-$(nproc)}"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: DISPLAY and WAYLAND_DISPLAY are not set. Fixora is a desktop program;" >&2
    echo "run this from a graphical session, or under a virtual one: xvfb-run -a $0" >&2
    exit 1
fi

rundir=$(mktemp -d "${TMPDIR:-/tmp}/fixora-run.XXXXXX")
link="$rundir/gps"
"$build/sim/fixora-receiver" --link "$link" "$@" >"$rundir/receiver.out" 2>"$rundir/receiver.err" &
receiver=$!
cleanup() {
    kill "$receiver" 2>/dev/null || true
    wait "$receiver" 2>/dev/null || true
    rm -rf "$rundir"
}
trap cleanup EXIT
for _ in $(seq 100); do
    [ -e "$link" ] && break
    kill -0 "$receiver" 2>/dev/null || { cat "$rundir/receiver.err" >&2; exit 1; }
    sleep 0.05
done
[ -e "$link" ] || { echo "fixora-receiver did not start" >&2; exit 1; }

echo "Simulated receiver on $(readlink "$link") as COM4:; press Open on the Settings page."
[ ${#fixora_env[@]} -eq 0 ] || echo "Fixora runs with ${fixora_env[*]}."
env "${fixora_env[@]}" FIXORA_PORT_COM4="$link" "$build/fixora"
