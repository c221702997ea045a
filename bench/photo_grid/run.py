#!/usr/bin/env python3
"""Scrolling the photo grid of the demo group "City Marathon 2026" through the picture cache,
beside plain Image items on the same files. Not a test: it prints figures.

    LUMIVAST_BACKEND_URL=http://127.0.0.1:54321 \\
    LUMIVAST_DEVSERVER_STATE_DIR=build-release/devserver-state \\
    xvfb-run -a -s "-screen 0 1920x1080x24" bench/photo_grid/run.py --build build-release

The photo list is the group's photos as Asha (full member) reads them, newest first, without the
deleted ones. The demo photos share a pool of 48 thumbnails; with --distinct each photo gets a
thumbnail file of its own (a hard link under "bench-grid/" in the service's object folder), so
2,000 photos are 2,000 cache keys.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "devserver", "tests"))
from devserver_client import ANON, ASHA, call, user_token  # noqa: E402

MARATHON = "a0000000-0000-4000-8000-000000000010"


def photo_rows():
    query = urllib.parse.urlencode({
        "select": "photo_id,thumb_url", "group_id": "eq." + MARATHON,
        "is_deleted": "eq.false", "order": "created_at.desc,photo_id.desc"})
    r = call("GET", "/rest/v1/photos?" + query, apikey=ANON, token=user_token(ASHA[0]))
    if r.status != 200:
        sys.exit(f"photo list: HTTP {r.status}")
    return r.json()


def photo_lists(objects, distinct):
    rows = photo_rows()
    paths = []
    for row in rows:
        path = row["thumb_url"]
        if distinct:
            own = f"bench-grid/{row['photo_id']}.jpg"
            target = os.path.join(objects, own)
            if not os.path.exists(target):
                os.makedirs(os.path.dirname(target), exist_ok=True)
                os.link(os.path.join(objects, path), target)
            path = own
        if not os.path.isfile(os.path.join(objects, path)):
            sys.exit(f"missing object {path}: start the service once so it makes the demo pool")
        paths.append(path)
    return paths, ["file://" + os.path.join(objects, p) for p in paths]


def loadavg():
    return round(os.getloadavg()[0], 1)


def run_one(binary, scene, paths_file, args, env):
    before = loadavg()
    out = subprocess.run([binary, "--scene", scene, "--paths", paths_file,
                          "--columns", str(args.columns), "--speed", str(args.speed),
                          "--passes", str(args.passes)],
                         env=env, capture_output=True, text=True, timeout=900)
    if out.returncode != 0:
        sys.exit(f"{scene}: exit {out.returncode}\n{out.stderr[-2000:]}")
    result = json.loads(out.stdout.strip().splitlines()[-1])
    result["load"] = (before, loadavg())
    return result


def summary(results):
    """Over the measured passes (all but the first) of every run."""
    passes = [p for r in results for p in r["passes"][1:]]
    first = [r["passes"][0] for r in results]

    def med(key, rows=passes):
        return statistics.median(p[key] for p in rows)

    def top(key, rows=passes):
        return max(p[key] for p in rows)

    return {
        "frame_p50": med("frame_p50_ms"), "frame_p99": med("frame_p99_ms"),
        "frame_max_median": med("frame_max_ms"), "frame_max": top("frame_max_ms"),
        "over_50": med("frames_over_50ms"), "frames": med("frames"),
        "cpu_p99": med("frame_cpu_p99_ms"), "cpu_max": top("frame_cpu_max_ms"),
        "stall_max_median": med("stall_max_ms"), "stall_max": top("stall_max_ms"),
        "stall_cpu": top("stall_max_cpu_ms"), "settle": med("settle_ms"),
        "first_frame_max": med("frame_max_ms", first),
        "first_over_50": med("frames_over_50ms", first),
        "rss_start": statistics.median(r["rss_start_mb"] for r in results),
        "rss_peak": max(r["rss_peak_mb"] for r in results),
        "images": top("image_cache_max_count", passes + first),
        "image_bytes": top("image_cache_max_bytes", passes + first),
        "disk_bytes": top("disk_cache_max_bytes", passes + first),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build-release")
    parser.add_argument("--runs", type=int, default=3, help="runs of each scene, ABBA order")
    parser.add_argument("--passes", type=int, default=3)
    parser.add_argument("--columns", type=int, default=5)
    parser.add_argument("--speed", type=int, default=5000, help="pixels a second")
    parser.add_argument("--distinct", action="store_true")
    parser.add_argument("--raw", action="store_true", help="print each run's JSON line")
    args = parser.parse_args()

    state = os.environ.get("LUMIVAST_DEVSERVER_STATE_DIR",
                           os.path.join(args.build, "devserver-state"))
    objects = os.path.join(os.path.abspath(state), "objects")
    grid_paths, peer_paths = photo_lists(objects, args.distinct)
    work = tempfile.mkdtemp(prefix="lumivast-gridbench-")
    files = {}
    for scene, paths in (("grid", grid_paths), ("peer", peer_paths)):
        files[scene] = os.path.join(work, scene + ".txt")
        with open(files[scene], "w") as f:
            f.write("\n".join(paths) + "\n")

    env = dict(os.environ)
    env.setdefault("LUMIVAST_SETTINGS", os.path.join(os.path.abspath(args.build), "bin",
                                                     "settings.json"))
    env["XDG_CACHE_HOME"] = os.path.join(work, "cache")
    binary = os.path.join(args.build, "bench-bin", "bench_photo_grid")
    results = {"grid": [], "peer": []}
    order = ["grid", "peer", "peer", "grid"]
    for i in range(args.runs * 2):
        scene = order[i % 4]
        r = run_one(binary, scene, files[scene], args, env)
        results[scene].append(r)
        if args.raw:
            print(json.dumps(r), flush=True)
        print(f"{scene}: load {r['load'][0]}-{r['load'][1]}, worst frame of measured passes "
              f"{max(p['frame_max_ms'] for p in r['passes'][1:]):.1f} ms, "
              f"peak RSS {r['rss_peak_mb']:.0f} MB", file=sys.stderr, flush=True)

    g, p = summary(results["grid"]), summary(results["peer"])
    last = results["grid"][-1]
    print(f"\n{len(grid_paths)} photos, {len(set(grid_paths))} distinct thumbnails, "
          f"{args.columns} columns, {args.speed} px/s, {args.runs} runs of each, "
          f"{args.passes - 1} measured passes a run; load average "
          f"{min(r['load'][0] for s in results.values() for r in s)}-"
          f"{max(r['load'][1] for s in results.values() for r in s)}")
    print(f"image cache limits {last['image_cache_limits']}, "
          f"disk bound {last['disk_cache_bound']}, "
          f"disk entries after the run {last['disk_cache_count']}")
    print("| figure | grid | peer | grid ÷ peer |\n|---|---:|---:|---:|")
    rows = [("frame interval p50, ms", "frame_p50"), ("frame interval p99, ms", "frame_p99"),
            ("worst frame, median of passes, ms", "frame_max_median"),
            ("worst frame, all passes, ms", "frame_max"), ("frames over 50 ms (median)", "over_50"),
            ("GUI CPU per frame p99, ms", "cpu_p99"), ("GUI CPU per frame max, ms", "cpu_max"),
            ("event-loop stall, median of passes, ms", "stall_max_median"),
            ("event-loop stall, all passes, ms", "stall_max"),
            ("GUI CPU in the worst stall, ms", "stall_cpu"),
            ("all pictures shown after the scroll, ms", "settle"),
            ("first pass: worst frame, ms", "first_frame_max"),
            ("first pass: frames over 50 ms", "first_over_50"),
            ("resident memory before the pictures, MB", "rss_start"),
            ("peak resident memory, MB", "rss_peak")]
    for label, key in rows:
        ratio = g[key] / p[key] if p[key] else float("nan")
        print(f"| {label} | {g[key]:.1f} | {p[key]:.1f} | {ratio:.2f} |")
    print(f"| image cache peak: entries / bytes | {g['images']} / {g['image_bytes']} | | |")
    print(f"| disk cache peak bytes | {g['disk_bytes']} | | |")


if __name__ == "__main__":
    main()
