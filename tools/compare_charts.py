#!/usr/bin/env python3
"""Compares what two builds of the program show, chart by chart and row by row.

    tools/compare_charts.py OLD NEW [--charts N] [--seed S] [--batch B] [--jobs J] [--no-table]

Random charts (default 1,000,000, seed 21): latitudes in [-90, 90] and
longitudes in [-400, 800] with 1 to 6 decimals, half of them entered as
decimal degrees and half as degrees, minutes and seconds (whole degrees and
minutes, seconds with 1 to 6 decimals), magnetic deviations in [-30, 30] with
1 decimal. Then the station table: latitudes -90 to 90 in steps of 2.5,
longitudes -370 to 370 in steps of 3.7, 73 x 201 charts. Each batch of
charts is one scripted run of each program with both streams redirected.
Prints every differing row with its chart's replies, and the counts; exits 1
if a row differs.
"""
import argparse
import concurrent.futures
import random
import subprocess
import sys

HEADER = b"              Satellite Aiming Chart for "


def decimal(value, places):
    return f"{value:.{places}f}"


def random_chart(rng):
    deviation = decimal(rng.uniform(-30, 30), 1)
    if rng.random() < 0.5:
        places = rng.randint(1, 6)
        latitude = decimal(rng.uniform(-90, 90), places)
        longitude = decimal(rng.uniform(-400, 800), rng.randint(1, 6))
        return ["P", deviation, "d", latitude, longitude]
    parts = []
    for low, high in ((-90, 90), (-400, 800)):
        parts += [str(rng.randint(low, high)), str(rng.randint(0, 59)),
                  decimal(rng.uniform(0, 59), rng.randint(1, 6))]
    return ["P", deviation, "m"] + parts


def station_table():
    for i in range(73):
        latitude = -90 + 2.5 * i
        for j in range(201):
            longitude = -370 + 3.7 * j
            yield ["T", "9", "d", decimal(latitude, 1), decimal(longitude, 1)]


def script(charts):
    """The replies: a reply ends with CR, the single keys (the entry form,
    the output device, another chart) take the very next byte."""
    out = ["y\r"]
    for i, chart in enumerate(charts):
        if i > 0:
            out.append("x")
        name, deviation, form, *numbers = chart
        out.append(f"{name}\r{deviation}\r{form}")
        out.append("".join(n + "\r" for n in numbers))
        out.append("s")
    out.append(" ")
    return "".join(out).encode()


def run(program, replies):
    result = subprocess.run([program], input=replies, capture_output=True, check=False)
    if result.returncode != 0:
        raise RuntimeError(f"{program} exited with {result.returncode}")
    return result.stdout


def compare_batch(old, new, charts):
    replies = script(charts)
    a, b = run(old, replies), run(new, replies)
    if a == b:
        return a.count(b"\r\n"), 0, []
    pieces_a, pieces_b = a.split(HEADER), b.split(HEADER)
    differences = []
    if len(pieces_a) != len(pieces_b):
        return a.count(b"\r\n"), 1, [("whole run", charts[0], b"", b"")]
    for k, (pa, pb) in enumerate(zip(pieces_a, pieces_b)):
        if pa == pb:
            continue
        chart = charts[k - 1] if k > 0 else charts[0]
        for la, lb in zip(pa.split(b"\r\n"), pb.split(b"\r\n")):
            if la != lb:
                differences.append((k, chart, la, lb))
    return a.count(b"\r\n"), len(differences), differences


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--charts", type=int, default=1_000_000)
    parser.add_argument("--seed", type=int, default=21)
    parser.add_argument("--batch", type=int, default=5000)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--no-table", action="store_true")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    sets = [("random charts", [random_chart(rng) for _ in range(args.charts)])]
    if not args.no_table:
        sets.append(("station table", list(station_table())))
    failed = False
    for name, charts in sets:
        batches = [charts[i:i + args.batch] for i in range(0, len(charts), args.batch)]
        lines = differing = 0
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for count, n, differences in pool.map(lambda c: compare_batch(args.old, args.new, c), batches):
                lines += count
                differing += n
                for k, chart, la, lb in differences:
                    print(f"{name}: chart {' '.join(chart)}\n  old {la.decode(errors='replace')}\n"
                          f"  new {lb.decode(errors='replace')}")
        print(f"{name}: {len(charts)} charts, {lines} lines, {differing} differing rows")
        failed = failed or differing > 0
    sys.exit(1 if failed else 0)


main()
