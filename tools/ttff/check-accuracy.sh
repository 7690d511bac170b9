#!/bin/sh
# Runs a campaign against the simulated receiver and compares it start by start with the
# receiver's own record (--ttff-log): prints each difference and the largest, and fails when
# one is more than 50 ms times the time scale.
#   tools/ttff/check-accuracy.sh BUILD MODE SCALE COUNT [OUT-FOLDER]
set -eu
build=$1 mode=$2 scale=$3 count=$4
out=${5:-$(mktemp -d /tmp/fixora-ttff-check-XXXXXX)}
mkdir -p "$out"
rm -f "$out/receiver-ttff.txt"
"$build/sim/fixora-receiver" --link "$out/gps" --seed 7 --time-scale "$scale" \
    --ttff-log "$out/receiver-ttff.txt" >/dev/null &
receiver=$!
trap 'kill $receiver 2>/dev/null || true' EXIT
while [ ! -e "$out/gps" ]; do sleep 0.05; done
# The minimum interval scales with the time, as the receiver's epochs and restarts do.
min=$(python3 -c "print(1 / $scale)")
"$build/tools/fixora-ttff" run --port "$out/gps" --mode "$mode" --count "$count" \
    --min-ttff "$min" --timeout 600 --quiet --csv "$out/$mode.csv" --json "$out/$mode.json" \
    --svg "$out/$mode.svg" >"$out/$mode.summary"
kill $receiver
wait $receiver || true
python3 - "$out/$mode.json" "$out/receiver-ttff.txt" "$scale" <<'PY'
import json, sys
report = json.load(open(sys.argv[1]))
record = [line.split() for line in open(sys.argv[2])]
scale = float(sys.argv[3])
starts = report["starts"]
assert len(starts) == len(record), (len(starts), len(record))
diffs = [s["ttff_ms"] - int(r[3]) for s, r in zip(starts, record)]
print("differences (tool - receiver, ms):", " ".join(str(d) for d in diffs))
print("n %d, largest |difference| %d ms, mean %.1f ms, allowed %d ms"
      % (len(diffs), max(abs(d) for d in diffs), sum(diffs) / len(diffs), 50 * scale))
sys.exit(0 if max(abs(d) for d in diffs) <= 50 * scale else 1)
PY
cat "$out/$mode.summary"
