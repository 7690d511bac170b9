#!/usr/bin/env python3
"""Checks fixora-decode --values against gpsd's own decoder (gpsdecode -j) on the same bytes.

usage: compare_with_gpsd.py FIXORA_DECODE FIXORA_RECEIVER DATA_DIR

The inputs: a GP and a GN (multi-GNSS) capture made here from fixora-receiver, and the
multi-GNSS capture in DATA_DIR. For every TPV both print for the same time: the mode, the
position (to 1e-8 degrees), the height above sea level, the speed and the track agree. For
every SKY gpsd prints (one per talker's GSV group), one of ours (the epoch's union) lists the
same GPS and GLONASS satellites (PRN, elevation, azimuth, used).
Exits 77 (skipped) when gpsdecode is not installed (Debian's gpsd-clients).
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

DECODE, RECEIVER, DATA = sys.argv[1], sys.argv[2], sys.argv[3]
GPSDECODE = shutil.which("gpsdecode")
if not GPSDECODE:
    print("skipped: gpsdecode not found (Debian's gpsd-clients)")
    sys.exit(77)

failures = []


def capture(folder, talkers, seconds=2.5):
    link = os.path.join(folder, "gps-" + talkers)
    receiver = subprocess.Popen([RECEIVER, "--link", link, "--seed", "5", "--time-scale", "20",
                                 "--talkers", talkers],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(200):
            if os.path.exists(link):
                break
            time.sleep(0.02)
        data = b""
        fd = os.open(link, os.O_RDONLY | os.O_NOCTTY)
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            data += os.read(fd, 65536)
        os.close(fd)
        return data
    finally:
        receiver.terminate()
        receiver.wait()


def objects(command, data):
    p = subprocess.run(command, input=data, capture_output=True, check=True)
    return [json.loads(line) for line in p.stdout.decode("utf-8").splitlines() if line.strip()]


def near(a, b, tolerance):
    return a is not None and b is not None and abs(a - b) <= tolerance


def compare(legend, data, any_talker, positions=True):
    ours = objects([DECODE, "--values", "--talkers", "any" if any_talker else "GP"], data)
    theirs = objects([GPSDECODE, "-j"], data)
    our_tpv = {o["time"]: o for o in ours if o["class"] == "TPV" and "time" in o}
    matched = 0
    for t in (o for o in theirs if o["class"] == "TPV" and "time" in o and "lat" in o):
        o = our_tpv.get(t["time"])
        if o is None:
            failures.append(f"{legend}: no TPV of ours at {t['time']}")
            continue
        matched += 1
        for key, tolerance in (("lat", 1e-8), ("lon", 1e-8), ("altMSL", 1e-3),
                               ("speed", 1e-3), ("track", 0.01)):
            if key in t and not near(o.get(key), t[key], tolerance):
                failures.append(f"{legend} {t['time']}: {key} {o.get(key)}, gpsd {t[key]}")
        if o["mode"] != t["mode"]:
            failures.append(f"{legend} {t['time']}: mode {o['mode']}, gpsd {t['mode']}")
    if matched == 0 and positions:
        failures.append(f"{legend}: no TPV to compare")

    # GPS and GLONASS only: gpsd 3.22 reads Galileo and BeiDou numbers above 32 as SBAS and
    # takes no used satellites from their GSAs' system IDs, where NMEA 4.10 says otherwise.
    # And gpsd takes a satellite without a signal level for unused whatever its GSA says, so
    # "used" is compared only where there is a level.
    def sats(sky):
        return sorted((s["PRN"], round(s.get("el", -99)), round(s.get("az", -99)),
                       s["used"] if s.get("ss") else None)
                      for s in sky["satellites"] if s.get("gnssid") in (0, 6))
    # gpsd reports each talker's GSV group as a sky of its own; ours is the epoch's union.
    our_skies = [set(sats(o)) for o in ours if o["class"] == "SKY"]
    their_skies = [o for o in theirs if o["class"] == "SKY" and o.get("satellites")]
    for sky in their_skies:
        if not any(set(sats(sky)) <= mine for mine in our_skies):
            failures.append(f"{legend}: gpsd's sky {sats(sky)} is none of ours")
            break
    print(f"{legend}: {matched} positions, {len(their_skies)} skies compared")


def main():
    with tempfile.TemporaryDirectory() as folder:
        compare("fixora-receiver, GP", capture(folder, "gp"), False)
        compare("fixora-receiver, GN", capture(folder, "gn"), True)
    with open(os.path.join(DATA, "multi-gnss.nmea"), "rb") as f:
        # One epoch: gpsd prints no TPV before a second one has begun.
        compare("multi-gnss.nmea", f.read(), True, positions=False)
    for f in failures[:20]:
        print(f)
    print(f"{3 - len({f.split(':')[0].split(' 2')[0] for f in failures})} passed, "
          f"{len({f.split(':')[0].split(' 2')[0] for f in failures})} failed")
    sys.exit(1 if failures else 0)


main()
