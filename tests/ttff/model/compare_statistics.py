#!/usr/bin/env python3
"""Checks fixora-ttff compare's statistics against scipy and numpy, computed independently.

usage: compare_statistics.py FIXORA_TTFF FIXORA_RECEIVER

For hand-made samples and seeded random ones (ties, small and large, shifted and not), and for
two campaigns run against fixora-receiver with different seeds and time scales: the
Mann-Whitney U and its two-sided p-value agree with scipy.stats.mannwhitneyu (method "auto"),
Fisher's exact p-values with scipy.stats.fisher_exact, and each bootstrap interval with a
numpy percentile bootstrap of the same size within a share of its width (a tenth for the
median, three tenths for the 95th percentile) (the two use different
random generators, so only the sampling noise may part them). Exits 77 (skipped) without
scipy or numpy.
"""
import json
import os
import random
import subprocess
import sys
import tempfile
import time

try:
    import numpy as np
    from scipy.stats import fisher_exact, mannwhitneyu
except ImportError as e:
    print(f"skipped: {e} (Debian's python3-scipy and python3-numpy)")
    sys.exit(77)

TTFF, RECEIVER = sys.argv[1], sys.argv[2]
RESAMPLES = 10000
failures = []


def report(mode, ttffs, timeouts=0, failed=0, unconfirmed=0):
    starts = [{"n": i + 1, "result": "fix", "ttff_ms": t} for i, t in enumerate(ttffs)]
    for result, count in (("timeout", timeouts), ("failed", failed), ("unconfirmed", unconfirmed)):
        starts += [{"n": len(starts) + 1, "result": result, "ttff_ms": None}] * count
    return {"tool": "fixora-ttff", "mode": mode, "starts": starts, "summary": {}}


def compare(folder, base, new):
    paths = []
    for name, doc in (("base.json", base), ("new.json", new)):
        paths.append(os.path.join(folder, name))
        with open(paths[-1], "w") as f:
            json.dump(doc, f)
    out = os.path.join(folder, "out.json")
    p = subprocess.run([TTFF, "compare", "--json", out] + paths, capture_output=True, text=True)
    if p.returncode != 0:
        raise RuntimeError(f"compare exited {p.returncode}: {p.stderr}")
    with open(out) as f:
        return json.load(f)


def bootstrap(x, y, statistic):
    rng = np.random.default_rng(7)
    x, y = np.asarray(x, float), np.asarray(y, float)
    bx = x[rng.integers(0, len(x), (RESAMPLES, len(x)))]
    by = y[rng.integers(0, len(y), (RESAMPLES, len(y)))]
    d = np.percentile(by, statistic, axis=1) - np.percentile(bx, statistic, axis=1)
    return np.percentile(d, 2.5), np.percentile(d, 97.5)


def check(legend, base, new):
    with tempfile.TemporaryDirectory() as folder:
        got = compare(folder, base, new)
    x = [s["ttff_ms"] for s in base["starts"] if s["result"] == "fix"]
    y = [s["ttff_ms"] for s in new["starts"] if s["result"] == "fix"]
    want = mannwhitneyu(x, y, alternative="two-sided")
    mw = got["mann_whitney"]
    if abs(mw["u"] - want.statistic) > 1e-9 or abs(mw["p"] - want.pvalue) > 1e-5 * want.pvalue:
        failures.append(f"{legend}: Mann-Whitney U {mw['u']} p {mw['p']}, scipy {want.statistic} {want.pvalue}")
    for key in ("timeouts", "failures", "unconfirmed"):
        result = {"timeouts": "timeout", "failures": "failed", "unconfirmed": "unconfirmed"}[key]
        a = sum(s["result"] == result for s in base["starts"])
        c = sum(s["result"] == result for s in new["starts"])
        p = fisher_exact([[a, len(base["starts"]) - a], [c, len(new["starts"]) - c]]).pvalue
        if abs(got["fisher_p"][key] - p) > 1e-5 * p + 1e-12:
            failures.append(f"{legend}: Fisher p of {key} {got['fisher_p'][key]}, scipy {p}")
    # The 95th percentile of a few values jumps between two of them, so its intervals agree
    # less closely between two generators than the median's.
    for key, statistic, share in (("median_change_ms", 50, 0.1), ("p95_change_ms", 95, 0.3)):
        low, high = bootstrap(x, y, statistic)
        width = max(high - low, 1.0)
        estimate = np.percentile(y, statistic) - np.percentile(x, statistic)
        ours = got[key]
        if abs(ours["estimate"] - estimate) > 0.06:
            failures.append(f"{legend}: {key} estimate {ours['estimate']}, numpy {estimate}")
        if abs(ours["ci_low"] - low) > share * width or abs(ours["ci_high"] - high) > share * width:
            failures.append(f"{legend}: {key} interval {ours['ci_low']}..{ours['ci_high']}, "
                            f"numpy {low:.1f}..{high:.1f}")


def run_campaign(folder, seed, scale):
    link = os.path.join(folder, f"gps-{seed}")
    receiver = subprocess.Popen([RECEIVER, "--link", link, "--seed", str(seed), "--time-scale",
                                 str(scale)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(200):
            if os.path.exists(link):
                break
            time.sleep(0.02)
        out = os.path.join(folder, f"run-{seed}.json")
        p = subprocess.run([TTFF, "run", "--port", link, "--mode", "cold", "--count", "8",
                            "--min-ttff", "0.05", "--timeout", "30", "--quiet", "--json", out],
                           capture_output=True, text=True, timeout=300)
        if p.returncode != 0:
            raise RuntimeError(f"run exited {p.returncode}: {p.stderr}")
        with open(out) as f:
            return json.load(f)
    finally:
        receiver.terminate()
        receiver.wait()


def main():
    r = random.Random(2026)
    shifted = [round(r.gauss(40000, 3000)) for _ in range(30)]
    cases = [
        ("apart, exact", report("cold", [1, 2, 3, 4, 5]), report("cold", [6, 7, 8, 9, 10])),
        ("ties", report("hot", [3, 1, 4, 1, 5, 9, 2, 6, 5, 3]),
         report("hot", [5, 8, 9, 7, 9, 3, 2, 3, 8, 4, 6, 2])),
        ("shifted, with timeouts", report("cold", shifted, timeouts=1),
         report("cold", [t + 2500 for t in shifted[::-1]], timeouts=6, unconfirmed=2)),
        ("same receiver", report("warm", [round(r.gauss(30000, 2000)) for _ in range(50)]),
         report("warm", [round(r.gauss(30000, 2000)) for _ in range(45)], failed=3)),
        ("seconds only, many ties", report("cold", [1000 * r.randint(38, 44) for _ in range(40)]),
         report("cold", [1000 * r.randint(39, 46) for _ in range(40)])),
        ("one small campaign", report("cold", [40100, 39800, 41250]),
         report("cold", [round(r.gauss(42000, 1500)) for _ in range(25)])),
    ]
    for legend, base, new in cases:
        check(legend, base, new)
    with tempfile.TemporaryDirectory() as folder:
        first = run_campaign(folder, 11, 40)
        second = run_campaign(folder, 12, 25)
    check("fixora-receiver, seeds 11 and 12", first, second)
    for f in failures:
        print(f)
    print(f"{len(cases) + 1 - len({f.split(':')[0] for f in failures})} passed, "
          f"{len({f.split(':')[0] for f in failures})} failed")
    sys.exit(1 if failures else 0)


main()
