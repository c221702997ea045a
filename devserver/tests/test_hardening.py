"""Hostile requests, one table row each: what the service answers, and that it still answers
/health afterwards. Covers nesting, code guessing, profile columns only the service sets,
registrations that lie about the stored file, overwrites, the development endpoints' token and
Host check, oversized ranges, headers and bodies, and invite-code guessing."""

import base64
import http.client
import json
import socket
import unittest

from devserver_client import (ANON, ASHA, AUTH_HEADERS, BEN, REVIEW, SERVICE, DevserverTestCase,
                              _url, call, dev_call, dev_code, dev_token, q, send_code, settings,
                              sql, user_token, verify)
from test_storage import GOA, digest, invoke, picture, presign, put

CHLOE = ("77777777-7777-4777-8777-777777777777", "+15555550107")
GITA = ("12121212-1212-4212-8212-121212121212", "+15555550109")


def nested(depth, leaf="1"):
    return "[" * depth + leaf + "]" * depth


def raw_request(head, body=b"", read_timeout=30):
    """Sends request bytes as they are; answers (status or None when the connection ended
    without an answer, the answer's bytes)."""
    with socket.create_connection((_url.hostname, _url.port), timeout=read_timeout) as s:
        data = b""
        try:
            s.sendall(head + body)
        except (ConnectionResetError, BrokenPipeError):
            return None, data
        try:
            while True:
                chunk = s.recv(65536)
                if not chunk:
                    break
                data += chunk
                if b"\r\n\r\n" in data:
                    headers, _, rest = data.partition(b"\r\n\r\n")
                    length = [int(h.split(b":")[1]) for h in headers.split(b"\r\n")
                              if h.lower().startswith(b"content-length:")]
                    if length and len(rest) >= length[0]:
                        break
        except ConnectionResetError:
            pass
    if not data.startswith(b"HTTP/1.1 "):
        return None, data
    return int(data[9:12]), data


def body_routes():
    """Every route that reads a JSON body, with what it answers for a body nested too deep."""
    asha = user_token(ASHA[0])
    deep = nested(200000)
    routes = [
        ("POST", "/rest/v1/rpc/devserver_echo", '{"p_value":%s}' % deep, {}, 400),
        ("POST", "/rest/v1/app_config", '{"platform":"x","extra":%s}' % deep, {}, 400),
        ("PATCH", "/rest/v1/users?user_id=eq." + ASHA[0], '{"name":%s}' % deep,
         {"Authorization": "Bearer " + asha}, 400),
        ("POST", "/auth/v1/otp", '{"phone":"+15555550199","data":{"a":%s}}' % deep, {}, 400),
        ("POST", "/auth/v1/verify", '{"phone":"%s","token":%s,"type":"sms"}' % (ASHA[1], deep),
         {}, 400),
        ("POST", "/auth/v1/token?grant_type=refresh_token", '{"refresh_token":%s}' % deep, {},
         400),
        ("PUT", "/auth/v1/user", '{"data":{"a":%s}}' % deep,
         {"Authorization": "Bearer " + asha}, 400),
        ("POST", "/dev/settings", '{"otp_length":%s}' % deep, {"X-Dev-Token": dev_token()}, 400),
        ("POST", "/dev/faults", '{"path_prefix":"/x","status":500,"body":%s}' % deep,
         {"X-Dev-Token": dev_token()}, 400),
    ]
    functions = ["client-context-write", "user-init-currency", "get-test-otp", "photo-presign",
                 "photo-presign-batch", "photo-create", "group-update", "group-delete",
                 "group-storage-stats", "record-ad-view", "notification-delete",
                 "subscription-cancel", "subscription-resume", "user-delete-account",
                 "watermark-upload", "watermark-delete"]
    for name in functions:
        routes.append(("POST", "/functions/v1/" + name, '{"groupId":%s}' % deep,
                       {"Authorization": "Bearer " + asha}, 400))
    return routes


class HostileRequests(DevserverTestCase):
    def assertAlive(self, what):
        r = call("GET", "/health", apikey=None)
        self.assertEqual((r.status, r.json()["status"]), (200, "ok"), what)

    def test_nesting_is_refused_on_every_body_reading_route(self):
        for method, path, body, headers, status in body_routes():
            with self.subTest(method=method, path=path):
                h = {"Content-Type": "application/json", "apikey": ANON}
                h.update(headers)
                r = call(method, path, raw=body.encode(), apikey=None, headers=h)
                self.assertStatus(r, status)
                self.assertIsInstance(r.json(), dict)
                self.assertAlive(path)
        # The bound itself: 64 levels are a value, 65 are refused.
        r = call("POST", "/rest/v1/rpc/devserver_echo", raw=b'{"p_value":%s}' %
                 nested(63).encode())
        self.assertStatus(r, 200)
        self.assertEqual(json.dumps(r.json()).count("["), 63)
        r = call("POST", "/rest/v1/rpc/devserver_echo", raw=b'{"p_value":%s}' %
                 nested(64).encode())
        self.assertPgrstError(r, 400, "PGRST102")
        self.assertIn("64", r.json()["details"])
        # Brackets inside strings are text, not nesting.
        r = call("POST", "/rest/v1/rpc/devserver_echo", {"p_value": "[" * 1000})
        self.assertEqual((r.status, r.json()), (200, "[" * 1000))
        # A key whose claims nest deeply (as deep as a header holds) is refused like any
        # malformed key.
        forged = "eyJhbGciOiJIUzI1NiJ9." + base64.urlsafe_b64encode(
            ('{"role":"anon","x":%s}' % nested(2500)).encode()).decode().rstrip("=") + ".x"
        self.assertStatus(call("GET", "/rest/v1/app_config", apikey=forged), 401)
        self.assertAlive("forged key")

    def test_each_hostile_request(self):
        asha, chloe, gita = user_token(ASHA[0]), user_token(CHLOE[0]), user_token(GITA[0])
        health = ("GET", "/health")
        port = _url.port

        def guess_codes():
            send_code(ASHA[1])
            code = dev_code(ASHA[1])
            wrong = [call("POST", "/auth/v1/verify", {"phone": ASHA[1], "type": "sms",
                                                      "token": "%06d" % ((int(code) + n) % 10**6)},
                          headers=AUTH_HEADERS) for n in range(1, 61)]
            self.assertEqual({w.status for w in wrong}, {403})
            return verify(ASHA[1], code)

        def chloe_patch(body):
            return call("PATCH", "/rest/v1/users?user_id=eq." + CHLOE[0], body, token=chloe,
                        headers={"Prefer": "return=representation"})

        def lying_registration():
            data = picture("lying", 5000, 3000)
            pair = presign(data)["pair"]
            put(pair["thumb_put_url"], picture("thumb"))
            put(pair["original_put_url"], data)
            return invoke("photo-create", {"groupId": GOA, "image_key": pair["original_key"],
                                           "thumb_key": pair["thumb_key"], "file_size": 10,
                                           "file_hash": digest(data), "media_quality": "low"})

        def overwrite():
            pair = presign(picture("kept"))["pair"]
            put(pair["original_put_url"], picture("kept"))
            return put(pair["original_put_url"], picture("replaced"))

        def header_only(path, length, method="POST"):
            status, data = raw_request(
                f"{method} {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\napikey: {ANON}\r\n"
                f"Content-Type: application/json\r\nContent-Length: {length}\r\n\r\n".encode())
            return status, data

        def join_spam():
            settings(join_group_max_attempts=5)
            answers = [call("POST", "/rest/v1/rpc/join_group", {"p_invite_code": "%08d" % n},
                            token=gita) for n in range(6)]
            self.assertEqual([a.status for a in answers[:5]], [400] * 5)
            return answers[5]

        many_filters = "&".join(["a=eq.1"] * 10000)
        cases = [
            # name, request (answers a Response or (status, bytes)), expected status, extra check
            ("60 wrong codes void the code", guess_codes, 403,
             lambda r: self.assertEqual(r.json()["code"], "otp_expired")),
            ("selfie face id of another member", lambda: chloe_patch(
                {"selfie_face_id": "face-asha"}), 403, None),
            ("another member's phone", lambda: chloe_patch({"phone": ASHA[1]}), 403, None),
            ("an unverified phone", lambda: chloe_patch({"phone": "+15555550177"}), 403, None),
            ("an email", lambda: chloe_patch({"email": "asha@example.com"}), 403, None),
            ("another user's watermark", lambda: chloe_patch(
                {"watermark_url": "watermarks/" + ASHA[0] + "/w.png"}), 403, None),
            ("registration lying about size and tier", lying_registration, 400, None),
            ("overwrite of a stored object", overwrite, 412,
             lambda r: self.assertIn(b"PreconditionFailed", r.body)),
            ("dev endpoint without the token", lambda: call("POST", "/dev/reset", apikey=None),
             401, None),
            ("dev endpoint with a wrong token", lambda: call(
                "GET", "/dev/settings", apikey=None, headers={"X-Dev-Token": "0" * 64}), 401,
             None),
            ("dev endpoint from a foreign Host", lambda: dev_call(
                "POST", "/dev/reset", headers={"Host": "evil.example"}), 403, None),
            ("API from a rebinding name", lambda: call(
                "GET", "/rest/v1/app_config", headers={"Host": f"attacker.test:{port}"}), 403,
             None),
            ("20-digit Range", lambda: call("GET", "/rest/v1/app_config", headers={
                "Range": "99999999999999999999-"}), 416,
             lambda r: self.assertEqual(r.json()["code"], "PGRST103")),
            ("20-digit Range end", lambda: call("GET", "/rest/v1/app_config", headers={
                "Range": "0-99999999999999999999"}), 416, None),
            ("largest limit and offset with a Range", lambda: call(
                "GET", "/rest/v1/app_config?limit=9223372036854775807&offset=1",
                headers={"Range": "0-9223372036854775807"}), 200,
             lambda r: self.assertEqual(len(r.json()), 2)),
            ("declared 60 MiB body", lambda: header_only("/rest/v1/rpc/devserver_echo",
                                                         60 << 20), 413, None),
            ("declared 60 MiB function body", lambda: header_only(
                "/functions/v1/client-context-write", 60 << 20), 413, None),
            ("declared 60 MiB object", lambda: header_only(
                "/s3/lumivast-photos/groups/x/y.jpg", 60 << 20, "PUT"), 400,
             lambda r: self.assertIn(b"EntityTooLarge", r[1])),
            ("10,000 one-character filters", lambda: raw_request(
                f"GET /rest/v1/app_config?{many_filters} HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                f"apikey: {ANON}\r\n\r\n".encode()), 414, None),
            ("700 one-character filters", lambda: call(
                "GET", "/rest/v1/users?" + "&".join(["name=eq.a"] * 700), token=asha), 200,
             lambda r: self.assertEqual(r.json(), [])),
            ("800 nested logic groups", lambda: call(
                "GET", "/rest/v1/users?or=" + q("(" + "or(" * 800 + "name.eq.a" +
                                                ")" * 801), token=asha), 400, None),
            # Refused while the header still arrives: the answer may be lost in the reset.
            ("1 MiB header", lambda: raw_request(
                f"GET /rest/v1/app_config HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: {ANON}\r\n"
                f"X-Padding: {'a' * (1 << 20)}\r\n\r\n".encode()), (400, None), None),
            ("join_group attempts past the limit", join_spam, 429,
             lambda r: (self.assertEqual(r.json(), {"message": "API rate limit exceeded"}),
                        self.assertGreater(int(r.headers["retry-after"]), 0))),
            ("the service itself", lambda: call(*health, apikey=None), 200, None),
        ]
        for name, request, status, check in cases:
            with self.subTest(name):
                self.setUp()
                try:
                    r = request()
                except (ConnectionError, http.client.HTTPException) as e:
                    self.fail(f"{name}: the connection failed ({e!r})")
                got = r[0] if isinstance(r, tuple) else r.status
                self.assertIn(got, status if isinstance(status, tuple) else (status,),
                              (name, r if not isinstance(r, tuple) else r[1][:300]))
                if check:
                    check(r)
                self.assertAlive(name)


class CodeAttempts(DevserverTestCase):
    def test_a_code_survives_four_wrong_guesses_not_five(self):
        settings(sms_resend_interval_seconds=0)
        for wrong, accepted in ((4, True), (5, False)):
            with self.subTest(wrong=wrong):
                send_code(BEN[1])
                code = dev_code(BEN[1])
                bad = "000000" if code != "000000" else "111111"
                for _ in range(wrong):
                    self.assertAuthError(verify(BEN[1], bad), 403, "otp_expired")
                r = dev_call("GET", "/dev/otp?phone=" + q(BEN[1]))
                self.assertEqual(r.json()["failed_attempts"], wrong)
                r = verify(BEN[1], code)
                if accepted:
                    self.assertStatus(r, 200)
                else:
                    # The same answer as an expired code.
                    self.assertAuthError(r, 403, "otp_expired")
                    self.assertEqual(r.json()["message"], "Token has expired or is invalid")
        # A new code starts a new count.
        send_code(BEN[1])
        self.assertStatus(verify(BEN[1], dev_code(BEN[1])), 200)

    def test_the_limit_is_a_setting_that_reset_restores(self):
        self.assertEqual(dev_call("GET", "/dev/settings").json()["otp_max_attempts"], 5)
        settings(otp_max_attempts=1)
        send_code(REVIEW)
        code = dev_code(REVIEW)
        self.assertStatus(call("POST", "/functions/v1/get-test-otp", {"phone": REVIEW},
                               token=ANON), 200)
        verify(REVIEW, "000000" if code != "000000" else "111111")
        # The review number's code is void too.
        self.assertStatus(call("POST", "/functions/v1/get-test-otp", {"phone": REVIEW},
                               token=ANON), 410)
        self.assertAuthError(verify(REVIEW, code), 403, "otp_expired")
        self.assertStatus(dev_call("POST", "/dev/reset"), 204)
        self.assertEqual(dev_call("GET", "/dev/settings").json()["otp_max_attempts"], 5)


class JoinAttempts(DevserverTestCase):
    def test_generous_per_user_limit_restored_by_reset(self):
        gita, chloe = user_token(GITA[0]), user_token(CHLOE[0])
        defaults = dev_call("GET", "/dev/settings").json()
        self.assertEqual((defaults["join_group_max_attempts"],
                          defaults["join_group_window_seconds"]), (100, 3600))
        # A person mistyping codes a good number of times is never stopped.
        for n in range(30):
            r = call("POST", "/rest/v1/rpc/join_group", {"p_invite_code": "%08d" % n}, token=gita)
            self.assertPgrstError(r, 400)
        settings(join_group_max_attempts=31)
        r = call("POST", "/rest/v1/rpc/join_group", {"p_invite_code": "11112222"}, token=gita)
        self.assertStatus(r, 200)  # the 31st attempt, and the right code
        r = call("POST", "/rest/v1/rpc/join_group", {"p_invite_code": "33334444"}, token=gita)
        self.assertStatus(r, 429)
        # Per user: another user is not affected.
        r = call("POST", "/rest/v1/rpc/join_group", {"p_invite_code": "33334444"}, token=chloe)
        self.assertStatus(r, 200)
        self.assertStatus(dev_call("POST", "/dev/reset"), 204)
        r = call("POST", "/rest/v1/rpc/join_group", {"p_invite_code": "33334444"}, token=gita)
        self.assertStatus(r, 200)


class KeptAsHosted(DevserverTestCase):
    """Behaviours the hardening leaves as the hosted service has them (devserver/README.md)."""

    def test_a_token_outlives_sign_out_and_a_disabled_account_gets_a_session(self):
        from devserver_client import DISABLED, sign_in
        session = sign_in(ASHA[1])
        r = call("POST", "/auth/v1/logout?scope=global", {}, token=session["access_token"])
        self.assertStatus(r, 204)
        # REST checks the signature and expiry only.
        r = call("GET", f"/rest/v1/users?select=phone&user_id=eq.{ASHA[0]}",
                 token=session["access_token"])
        self.assertEqual((r.status, r.json()), (200, [{"phone": ASHA[1]}]))
        # The auth service does look the session up.
        r = call("GET", "/auth/v1/user", token=session["access_token"], headers=AUTH_HEADERS)
        self.assertAuthError(r, 403, "session_not_found")
        session = sign_in(DISABLED[1])
        r = call("POST", "/rest/v1/rpc/ensure_self_user", {}, token=session["access_token"])
        self.assertEqual(self.assertPgrstError(r, 400)["message"], "ACCOUNT_DISABLED")


class DevEndpoints(DevserverTestCase):
    def test_token_file_is_owner_only_and_loopback_names_pass(self):
        import os
        import stat
        from devserver_client import state_dir
        mode = os.stat(os.path.join(state_dir(), "dev-token")).st_mode
        self.assertEqual(stat.S_IMODE(mode) & 0o077, 0)
        for host in ("127.0.0.1", f"127.0.0.1:{_url.port}", f"localhost:{_url.port}",
                     f"[::1]:{_url.port}"):
            with self.subTest(host=host):
                self.assertStatus(dev_call("GET", "/dev/settings", headers={"Host": host}), 200)
        for host in ("127.0.0.1.evil.example", "localhost.evil.example", "", "0.0.0.0",
                     "128.0.0.1"):
            with self.subTest(host=host):
                self.assertStatus(call("GET", "/health", apikey=None, headers={"Host": host}),
                                  403)

    def test_database_is_reached_through_an_owner_only_socket(self):
        import os
        import stat
        from devserver_client import state_dir
        folder = os.path.realpath(os.path.join(state_dir(), "pgsock"))
        self.assertEqual(stat.S_IMODE(os.stat(folder).st_mode), 0o700)
        self.assertEqual(sql("SHOW listen_addresses"), "")
        port = int(os.environ.get("LUMIVAST_DEVSERVER_PG_PORT", "54322"))
        with self.assertRaises(OSError):
            socket.create_connection(("127.0.0.1", port), timeout=2).close()


if __name__ == "__main__":
    unittest.main(verbosity=2)
