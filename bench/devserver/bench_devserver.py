"""Benchmark of the local service: section and paging procedures on a group of 10,000 photos, and
/media thumbnail throughput, each beside a named peer. Not a test: it prints figures.

    LUMIVAST_BACKEND_URL=http://127.0.0.1:54321 LUMIVAST_DEVSERVER_PG_PORT=54322 \\
    LUMIVAST_BUILD_DIR=build-release python3 bench/devserver/bench_devserver.py

It resets the service to seed data first and adds the group "Bench 10k" (owner Asha, view-only
Chloe); a later reset removes it.
"""

import functools
import http.client
import http.server
import json
import os
import subprocess
import sys
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "devserver", "tests"))
from devserver_client import ANON, ASHA, BASE, reset, sql, user_token  # noqa: E402
from test_storage import APP_TOKEN, media_url  # noqa: E402

CHLOE = "77777777-7777-4777-8777-777777777777"
GROUP = "b1000000-0000-4000-8000-000000010000"
FOLDER = "b1000000-0000-4000-8000-0000000f0000"
ROUNDS = int(os.environ.get("BENCH_ROUNDS", "300"))
URL = urllib.parse.urlsplit(BASE)


def setup():
    reset()
    sql(f"""
      SET session_replication_role = replica;
      INSERT INTO public.groups (group_id, name, invite_code, created_by)
        VALUES ('{GROUP}', 'Bench 10k', '99887766', '{ASHA[0]}');
      INSERT INTO public.members (group_id, user_id, access_level) VALUES
        ('{GROUP}', '{ASHA[0]}', 'owner'), ('{GROUP}', '{CHLOE}', 'view');
      INSERT INTO public.group_folders (folder_id, group_id, name) VALUES
        ('{FOLDER}', '{GROUP}', 'Quarter');
      SELECT devserver.demo_photos('{GROUP}', '{ASHA[0]}', 10000, ARRAY['{FOLDER}']::uuid[], 4);
      SELECT devserver.demo_faces('{GROUP}', 10000, '{ASHA[0]}', 'face-asha', 4, 50);
      SELECT devserver.demo_faces('{GROUP}', 10000, '{CHLOE}', 'face-chloe', 5, 40);
      UPDATE public.groups SET photo_count = 10000, member_count = 2 WHERE group_id = '{GROUP}';
    """)
    # The steady state autovacuum reaches: statistics and the visibility map.
    sql("VACUUM ANALYZE public.photos, public.face_matches, public.photo_user_flags")


def timed_rpc(conn, token, name, args):
    body = json.dumps(args).encode()
    started = time.perf_counter()
    conn.request("POST", "/rest/v1/rpc/" + name, body=body,
                 headers={"apikey": ANON, "Authorization": "Bearer " + token,
                          "Content-Type": "application/json"})
    r = conn.getresponse()
    data = r.read()
    elapsed = (time.perf_counter() - started) * 1000
    if r.status != 200:
        raise RuntimeError(f"{name} {args}: {r.status} {data[:200]!r}")
    return elapsed, json.loads(data)


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(p * len(values)))]


def measure(token, name, args):
    conn = http.client.HTTPConnection(URL.hostname, URL.port, timeout=30)
    for _ in range(10):
        timed_rpc(conn, token, name, args)
    times = []
    rows = None
    for _ in range(ROUNDS):
        ms, rows = timed_rpc(conn, token, name, args)
        times.append(ms)
    conn.close()
    return percentile(times, 0.5), percentile(times, 0.95), len(rows)


def procedures():
    asha, chloe = user_token(ASHA[0]), user_token(CHLOE)
    page = {"p_group_id": GROUP}
    cases = [("peer: devserver_echo (trivial procedure)", asha, "devserver_echo",
              {"p_value": {"a": 1}})]
    for who, token in (("owner", asha), ("view", chloe)):
        for name in ("get_my_photos_in_group", "get_my_favourites_in_group",
                     "get_all_group_photos"):
            for limit, offset in ((6, 0), (40, 0), (40, 4000), (40, 9960)):
                cases.append((f"{who}: {name} {limit}@{offset}", token, name,
                              dict(page, p_limit=limit, p_offset=offset)))
    for name in ("get_hidden_photos_in_group", "get_deleted_photos_in_group"):
        for limit, offset in ((6, 0), (40, 0), (40, 80)):
            cases.append((f"owner: {name} {limit}@{offset}", asha, name,
                          dict(page, p_limit=limit, p_offset=offset)))
    for limit, offset in ((40, 0), (40, 2400)):
        cases.append((f"owner: get_photos_in_folder {limit}@{offset}", asha,
                      "get_photos_in_folder",
                      {"p_folder_id": FOLDER, "p_limit": limit, "p_offset": offset}))
        cases.append((f"view: get_photos_in_folder {limit}@{offset}", chloe,
                      "get_photos_in_folder",
                      {"p_folder_id": FOLDER, "p_limit": limit, "p_offset": offset}))
    cases.append(("owner: get_folders_in_group", asha, "get_folders_in_group", page))
    results = []
    for label, token, name, args in cases:
        p50, p95, rows = measure(token, name, args)
        results.append((label, p50, p95, rows))
        print(f"{label:55s} rows {rows:3d}  p50 {p50:7.2f} ms  p95 {p95:7.2f} ms", flush=True)
    return results


def load(path, headers, port=None, seconds=5, threads=8):
    binary = os.path.join(os.environ.get("LUMIVAST_BUILD_DIR", "build"), "bin",
                          "devserver_bench_load")
    out = subprocess.run([binary, URL.hostname, str(port or URL.port), path, str(threads),
                          str(seconds)] + [f"{k}: {v}" for k, v in headers.items()],
                         check=True, capture_output=True, text=True)
    return json.loads(out.stdout)


def media():
    thumb = "demo/thumbs/photo-0.jpg"
    state = os.environ.get("LUMIVAST_DEVSERVER_STATE_DIR", os.path.join(
        os.environ.get("LUMIVAST_BUILD_DIR", "build"), "devserver-state"))
    directory = os.path.join(state, "objects")
    size = os.path.getsize(os.path.join(directory, thumb))
    class Quiet(http.server.SimpleHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

    peer = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                           functools.partial(Quiet, directory=directory))
    threading.Thread(target=peer.serve_forever, daemon=True).start()
    rows = [
        (f"/media thumbnail ({size} bytes)", load(media_url(thumb), {"X-LV-App": APP_TOKEN})),
        ("peer: /health of the same server", load("/health", {})),
        ("peer: python3 http.server, same file", load("/" + thumb, {},
                                                      port=peer.server_address[1])),
    ]
    peer.shutdown()
    for label, r in rows:
        print(f"{label:45s} {r['rps']:9.0f} req/s  p50 {r['p50_ms']:6.2f} ms  "
              f"p95 {r['p95_ms']:6.2f} ms  failures {r['failures']}", flush=True)
    return rows


if __name__ == "__main__":
    setup()
    procedures()
    media()
    reset()
