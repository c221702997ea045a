#!/usr/bin/env python3
"""Times lumivast-compress against vipsthumbnail and ImageMagick on camera-like photos.

Whole processes, one photo each, runs of the tools alternating so that a busy moment of the
machine does not fall on one tool. Reports medians of wall time and CPU time, the ratio of each
peer's median to ours, and each process's peak resident memory. Every output is checked: exact
long side, upright, no metadata, decodes without a warning.

usage: bench/compress/run.py --tool build-release/bin/lumivast-compress [--runs 5] [--work DIR]
"""
import argparse
import os
import shutil
import statistics
import struct
import subprocess
import sys
import time

CONVERT = "/usr/bin/convert"  # the real ImageMagick, not a wrapper earlier on PATH
IDENTIFY = "/usr/bin/identify"

# (name, width, height, orientation, format)
CORPUS = [
    ("12mp", 4000, 3000, 1, "jpg"),
    ("24mp", 6000, 4000, 1, "jpg"),
    ("24mp-orient6", 6000, 4000, 6, "jpg"),
    ("48mp", 8000, 6000, 1, "jpg"),
    ("24mp-png", 6000, 4000, 1, "png"),
]
# The upload's low tier and its thumbnail: long side and JPEG quality.
OPERATIONS = [("low", 2160, 93), ("thumb", 512, 72)]


def tools(ours):
    return {
        "lumivast-compress": lambda src, out, side, q: [
            ours, src, out, "--long-side", str(side), "--quality", str(q)],
        "vipsthumbnail": lambda src, out, side, q: [
            "vipsthumbnail", src, "--size", f"{side}x{side}", "-o", f"{out}[Q={q},strip]"],
        "convert": lambda src, out, side, q: [
            CONVERT, src, "-auto-orient", "-resize", f"{side}x{side}>", "-quality", str(q),
            "-strip", out],
        # ImageMagick's documented hint that lets libjpeg shrink while decoding.
        "convert+size-hint": lambda src, out, side, q: [
            CONVERT, "-define", f"jpeg:size={2 * side}x{2 * side}", src, "-auto-orient",
            "-resize", f"{side}x{side}>", "-quality", str(q), "-strip", out],
    }


def exif_orientation_segment(value):
    tiff = b"MM\x00\x2a" + struct.pack(">I", 8) + struct.pack(">H", 1)
    tiff += struct.pack(">HHIHH", 0x0112, 3, 1, value, 0) + struct.pack(">I", 0)
    payload = b"Exif\x00\x00" + tiff
    return b"\xff\xe1" + struct.pack(">H", len(payload) + 2) + payload


def make_base(path, w, h):
    # Plasma with sensor-like grain: the detail and noise of a camera photo, ~2.5 bits/pixel
    # as a JPEG at quality 92.
    subprocess.run([CONVERT, "-seed", "7", "-size", f"{w}x{h}", "plasma:fractal", "-blur", "0x1",
                    "-attenuate", "0.4", "+noise", "Gaussian", path], check=True)


def make_corpus(work):
    os.makedirs(work, exist_ok=True)
    paths = {}
    for name, w, h, orientation, fmt in CORPUS:
        path = os.path.join(work, f"{name}.{fmt}")
        paths[name] = path
        if os.path.exists(path):
            continue
        base = os.path.join(work, f"base-{w}x{h}.png")
        if not os.path.exists(base) and w * h > 30_000_000:
            # ImageMagick's default policy refuses a plasma this large: four 12 MP tiles.
            quarter = os.path.join(work, f"base-{w // 2}x{h // 2}.png")
            if not os.path.exists(quarter):
                make_base(quarter, w // 2, h // 2)
            subprocess.run(["vips", "arrayjoin", " ".join([quarter] * 4), base, "--across", "2"],
                           check=True)
        elif not os.path.exists(base):
            make_base(base, w, h)
        if fmt == "png":
            shutil.copy(base, path)
            continue
        subprocess.run([CONVERT, base, "-quality", "92", "-sampling-factor", "2x2", path],
                       check=True)
        if orientation != 1:
            data = open(path, "rb").read()
            open(path, "wb").write(data[:2] + exif_orientation_segment(orientation) + data[2:])
    return paths


def jpeg_info(path):
    """(width, height, markers before the first scan)."""
    data = open(path, "rb").read()
    if data[:2] != b"\xff\xd8":
        raise ValueError("not a JPEG")
    at, markers, size = 2, [], None
    while at + 4 <= len(data) and data[at] == 0xFF:
        marker = data[at + 1]
        markers.append(marker)
        length = struct.unpack(">H", data[at + 2:at + 4])[0]
        if marker in (0xC0, 0xC1, 0xC2):
            h, w = struct.unpack(">HH", data[at + 5:at + 9])
            size = (w, h)
        if marker == 0xDA:
            break
        at += 2 + length
    return size[0], size[1], markers


def check_output(path, side, portrait):
    w, h, markers = jpeg_info(path)
    problems = []
    if max(w, h) != side:
        problems.append(f"long side {max(w, h)} not {side}")
    if (h > w) != portrait:
        problems.append("not upright")
    if 0xE1 in markers or 0xE2 in markers:
        problems.append("carries metadata")
    if 0xC0 not in markers:
        problems.append("not baseline")
    result = subprocess.run([IDENTIFY, "-regard-warnings", path], capture_output=True)
    if result.returncode != 0:
        problems.append("does not decode cleanly")
    return problems


def run_once(argv):
    start = time.perf_counter()
    process = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise RuntimeError(f"{argv[0]} failed: {process.stderr.read().decode().strip()}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--work", default="/tmp/lumivast-bench")
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    # Debian's ImageMagick policy caps its pixel cache at 256 MiB of memory, which makes it fail
    # on 24 MP photos now and then: give it room, so it is measured at its best.
    policy = os.path.join(args.work, "magick-policy")
    os.makedirs(policy, exist_ok=True)
    with open(os.path.join(policy, "policy.xml"), "w") as out:
        out.write('<policymap>\n'
                  '  <policy domain="resource" name="memory" value="2GiB"/>\n'
                  '  <policy domain="resource" name="map" value="4GiB"/>\n'
                  '  <policy domain="resource" name="disk" value="8GiB"/>\n'
                  '  <policy domain="resource" name="area" value="1GP"/>\n'
                  '</policymap>\n')
    os.environ["MAGICK_CONFIGURE_PATH"] = policy
    corpus = make_corpus(args.work)
    commands = tools(os.path.abspath(args.tool))
    names = list(commands)
    results = {}
    failures = []
    for file_name, w, h, orientation, fmt in CORPUS:
        source = corpus[file_name]
        portrait = (h > w) != (orientation >= 5)
        for op, side, quality in OPERATIONS:
            samples = {name: [] for name in names}
            for run in range(args.runs):
                order = names[run % len(names):] + names[:run % len(names)]
                for name in order:
                    if name == "convert+size-hint" and fmt != "jpg":
                        continue
                    out = os.path.join(args.work, f"out-{file_name}-{op}-{name}.jpg")
                    samples[name].append(run_once(commands[name](source, out, side, quality)))
                    if run == 0:
                        for problem in check_output(out, side, portrait):
                            failures.append(f"{file_name} {op} {name}: {problem}")
            results[(file_name, op)] = samples
    print(f"# {args.runs} runs each, medians; ratio = peer's median wall time / ours\n")
    print("| photo | job | tool | wall ms | CPU ms | peak MB | ratio |")
    print("|---|---|---|---:|---:|---:|---:|")
    for (file_name, op), samples in results.items():
        ours = statistics.median(s[0] for s in samples["lumivast-compress"])
        for name in names:
            if not samples[name]:
                continue
            wall = statistics.median(s[0] for s in samples[name])
            cpu = statistics.median(s[1] for s in samples[name])
            peak = max(s[2] for s in samples[name])
            print(f"| {file_name} | {op} | {name} | {wall * 1000:.0f} | {cpu * 1000:.0f} | "
                  f"{peak:.0f} | {wall / ours:.2f}× |")
    print()
    if failures:
        print("Output checks FAILED:")
        for failure in failures:
            print(f"- {failure}")
        return 1
    print("Output checks: every output has the exact long side, is upright, carries no metadata,"
          " is baseline and decodes without a warning.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
