"""Development endpoints: codes, reset, settings, injected faults; and their absence outside
dev mode."""

import http.client
import os
import socket
import subprocess
import time
import unittest

from devserver_client import (ANON, ASHA, BEN, SERVICE, DevserverTestCase, _url, call, dev_call, q,
                              send_code, settings, user_token)


class Codes(DevserverTestCase):
    def test_last_code_of_a_phone(self):
        r = dev_call("GET", "/dev/otp?phone=" + q(ASHA[1]))
        self.assertStatus(r, 404)
        self.assertEqual(r.json(), {"message": "no code"})
        send_code(ASHA[1])
        r = dev_call("GET", "/dev/otp?phone=" + q(ASHA[1]))
        self.assertStatus(r, 200)
        body = r.json()
        self.assertEqual(body["phone"], ASHA[1])
        self.assertRegex(body["otp"], r"^[0-9]{6}$")
        self.assertRegex(body["expires_at"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?Z$")
        # An unencoded "+" arrives as a space, as in every query string.
        r = dev_call("GET", "/dev/otp?phone=" + ASHA[1])
        self.assertStatus(r, 200)
        r = dev_call("GET", "/dev/otp?phone=abc")
        self.assertStatus(r, 400)

    @unittest.skipUnless(os.environ.get("LUMIVAST_DEVSERVER_STATE_DIR"),
                         "needs LUMIVAST_DEVSERVER_STATE_DIR")
    def test_dev_mode_prints_codes_to_the_log_safely(self):
        send_code(BEN[1])
        code = dev_call("GET", "/dev/otp?phone=" + q(BEN[1])).json()["otp"]
        log = os.path.join(os.environ["LUMIVAST_DEVSERVER_STATE_DIR"], "devserver.log")
        with open(log, encoding="utf-8", errors="replace") as f:
            text = f.read()
        self.assertIn(f"[otp] code for {BEN[1]} via sms: {code}", text)
        # Request text cannot forge log lines.
        call("GET", "/rest/v1/x%0A2099-01-01T00:00:00Z%20[otp]%20forged%FF")
        # The server writes a request's line after its answer has gone out: wait for it.
        escaped = "x\\x0a2099-01-01T00:00:00Z [otp] forged\\xff"
        deadline = time.monotonic() + 5
        while True:
            with open(log, encoding="utf-8", errors="replace") as f:
                text = f.read()
            if escaped in text or time.monotonic() > deadline:
                break
            time.sleep(0.05)
        self.assertNotIn("\n2099-01-01T00:00:00Z [otp] forged", text)
        self.assertIn(escaped, text)


class Reset(DevserverTestCase):
    def test_reset_restores_data_settings_limits_and_faults(self):
        call("PATCH", "/rest/v1/users?user_id=eq." + ASHA[0], {"name": "Changed"},
             token=user_token(ASHA[0]))
        call("DELETE", "/rest/v1/app_config?platform=eq.ios", apikey=SERVICE, token=SERVICE)
        settings(access_token_ttl_seconds=5, sms_resend_interval_seconds=600)
        send_code(BEN[1])
        self.assertStatus(send_code(BEN[1]), 429)
        self.assertStatus(dev_call("POST", "/dev/faults", {"path_prefix": "/rest/v1/app_config",
                                                           "status": 503, "count": -1}), 201)
        r = dev_call("POST", "/dev/reset")
        self.assertStatus(r, 204)
        self.assertEqual(r.body, b"")
        r = call("GET", "/rest/v1/users?select=name&user_id=eq." + ASHA[0],
                 token=user_token(ASHA[0]))
        self.assertEqual(r.json(), [{"name": "Asha Verma"}])
        self.assertEqual(len(call("GET", "/rest/v1/app_config").json()), 3)
        self.assertEqual(dev_call("GET", "/dev/settings").json()
                         ["access_token_ttl_seconds"], 3600)
        self.assertStatus(send_code(BEN[1]), 200)
        self.assertStatus(dev_call("GET", "/dev/otp?phone=" + q(ASHA[1])), 404)


class Settings(DevserverTestCase):
    def test_read_and_change(self):
        defaults = dev_call("GET", "/dev/settings").json()
        self.assertEqual(defaults["review_phones"], ["+15555550100", "+919999999999"])
        self.assertEqual(defaults["otp_ttl_seconds"], 60)
        self.assertNotIn("jwt_secret", defaults)
        changed = settings(otp_ttl_seconds=120, review_phones=["+15555550106"])
        self.assertEqual(changed["otp_ttl_seconds"], 120)
        self.assertEqual(changed["review_phones"], ["+15555550106"])
        self.assertEqual(set(changed), set(defaults))

    def test_bad_settings_change_nothing(self):
        cases = [{"nope": 1}, {"otp_ttl_seconds": "60"}, {"otp_ttl_seconds": -1},
                 {"otp_ttl_seconds": 1.5}, {"review_phones": "+15555550100"},
                 {"review_phones": ["not a phone"]}, {"otp_ttl_seconds": 5, "nope": 1}]
        for body in cases:
            with self.subTest(body=body):
                r = dev_call("POST", "/dev/settings", body)
                self.assertStatus(r, 400)
                self.assertIn("message", r.json())
        for raw in (b"[]", b"{"):
            r = dev_call("POST", "/dev/settings", raw=raw)
            self.assertStatus(r, 400)
        self.assertEqual(dev_call("GET", "/dev/settings").json()["otp_ttl_seconds"], 60)


class Faults(DevserverTestCase):
    def add(self, **fault):
        r = dev_call("POST", "/dev/faults", fault)
        self.assertStatus(r, 201)
        return r.json()

    def test_canned_answers_for_the_next_matching_requests(self):
        echoed = self.add(method="GET", path_prefix="/rest/v1/app_config", status=503,
                          body={"message": "down for maintenance"}, count=2)
        self.assertEqual(echoed["count"], 2)
        r = dev_call("GET", "/dev/faults")
        self.assertEqual(r.json(), [echoed])
        r = call("POST", "/rest/v1/rpc/devserver_noop", {})
        self.assertStatus(r, 204)  # other paths are untouched
        r = call("HEAD", "/rest/v1/app_config")
        self.assertStatus(r, 200)  # other methods too
        for _ in range(2):
            r = call("GET", "/rest/v1/app_config?platform=eq.windows")
            self.assertStatus(r, 503)
            self.assertEqual(r.json(), {"message": "down for maintenance"})
        self.assertStatus(call("GET", "/rest/v1/app_config"), 200)
        self.assertEqual(dev_call("GET", "/dev/faults").json(), [])  # used up

    def test_default_body_unlimited_count_and_clearing(self):
        self.add(path_prefix="/auth/v1/", status=500, count=-1)
        for _ in range(3):
            r = call("GET", "/auth/v1/user", token=user_token(ASHA[0]))
            self.assertStatus(r, 500)
            self.assertIn("message", r.json())
        self.assertStatus(dev_call("DELETE", "/dev/faults"), 204)
        self.assertStatus(call("GET", "/auth/v1/user", token=user_token(ASHA[0])), 200)

    def test_extra_headers_on_the_canned_answer(self):
        echoed = self.add(method="PUT", path_prefix="/s3/", status=503,
                          headers={"Retry-After": "7"})
        self.assertEqual(echoed["headers"], {"Retry-After": "7"})
        r = call("PUT", "/s3/lumivast-photos/x.jpg", raw=b"x")
        self.assertStatus(r, 503)
        self.assertEqual(r.headers["retry-after"], "7")

    def test_canned_answer_ends_the_connection_of_an_unread_body(self):
        self.add(method="PUT", path_prefix="/s3/", status=503)
        conn = http.client.HTTPConnection(_url.hostname, _url.port, timeout=10)
        conn.request("PUT", "/s3/lumivast-photos/x.jpg", body=b"x" * 5000,
                     headers={"Content-Type": "image/jpeg"})
        first = conn.getresponse()
        first.read()
        self.assertEqual(first.status, 503)
        self.assertEqual(first.getheader("Connection"), "close")
        # The unread body is not taken for the next request: that one gets its own answer.
        conn.request("PUT", "/s3/lumivast-photos/x.jpg", body=b"y",
                     headers={"Content-Type": "image/jpeg"})
        self.assertEqual(conn.getresponse().status, 403)  # not presigned
        conn.close()

    def test_delay_then_normal_answer(self):
        self.add(path_prefix="/rest/v1/app_config", delay_ms=300)
        r = call("GET", "/rest/v1/app_config")
        self.assertStatus(r, 200)
        self.assertEqual(len(r.json()), 3)

    def test_dropped_connection(self):
        self.add(path_prefix="/functions/v1/", drop=True)
        conn = http.client.HTTPConnection(_url.hostname, _url.port, timeout=10)
        conn.request("POST", "/functions/v1/get-test-otp", body=b"{}",
                     headers={"Content-Type": "application/json"})
        with self.assertRaises((http.client.RemoteDisconnected, ConnectionError)):
            conn.getresponse().read()
        conn.close()
        self.assertStatus(call("POST", "/functions/v1/get-test-otp", {"phone": "+15555550100"},
                               token=SERVICE), 410)

    def test_bad_fault_definitions(self):
        cases = [{}, {"status": 503}, {"path_prefix": "rest", "status": 503},
                 {"path_prefix": "/rest", "status": 99}, {"path_prefix": "/rest"},
                 {"path_prefix": "/rest", "status": 503, "count": 0},
                 {"path_prefix": "/rest", "drop": "yes"},
                 {"path_prefix": "/dev/reset", "status": 500},
                 {"path_prefix": "/rest", "status": 503, "colour": "red"},
                 {"path_prefix": "/rest", "status": 503, "headers": ["Retry-After"]},
                 {"path_prefix": "/rest", "status": 503, "headers": {"Retry-After": 3}},
                 {"path_prefix": "/rest", "status": 503, "headers": {"X-A\r\nB": "1"}}]
        for body in cases:
            with self.subTest(body=body):
                self.assertStatus(dev_call("POST", "/dev/faults", body), 400)
        self.assertStatus(call("GET", "/rest/v1/app_config"), 200)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


@unittest.skipUnless(os.environ.get("LUMIVAST_DEVSERVER_BIN"), "needs LUMIVAST_DEVSERVER_BIN")
class WithoutDevMode(unittest.TestCase):
    def test_dev_endpoints_are_absent_and_only_loopback_is_bound(self):
        port = free_port()
        env = dict(os.environ, LUMIVAST_DEVSERVER_DEV="0")
        proc = subprocess.Popen([os.environ["LUMIVAST_DEVSERVER_BIN"], "--port", str(port),
                                 "--pg-port", os.environ.get("LUMIVAST_DEVSERVER_PG_PORT",
                                                             "54322")],
                                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                text=True)
        try:
            for _ in range(100):
                try:
                    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=2)
                    conn.request("GET", "/health")
                    health = conn.getresponse()
                    self.assertEqual(health.status, 200)
                    self.assertIn(b'"dev":false', health.read())
                    break
                except ConnectionError:
                    time.sleep(0.1)
            for method, path in (("GET", "/dev/otp?phone=%2B15555550101"),
                                 ("POST", "/dev/reset"), ("POST", "/dev/settings"),
                                 ("POST", "/dev/faults"), ("DELETE", "/dev/faults")):
                with self.subTest(path=path):
                    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
                    conn.request(method, path, body=b"{}")
                    self.assertEqual(conn.getresponse().status, 404)
            listening = []
            with open("/proc/net/tcp") as f:
                for line in f.readlines()[1:]:
                    local, state = line.split()[1], line.split()[3]
                    addr, p = local.split(":")
                    if int(p, 16) == port and state == "0A":
                        listening.append(addr)
            self.assertEqual(listening, ["0100007F"])  # 127.0.0.1
            # Codes are sent but never printed outside dev mode.
            conn = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
            conn.request("POST", "/auth/v1/otp", body=b'{"phone": "+15555550177"}',
                         headers={"apikey": ANON, "Content-Type": "application/json"})
            self.assertEqual(conn.getresponse().status, 200)
        finally:
            proc.terminate()
            self.assertEqual(proc.wait(timeout=10), 0)
        log = proc.stderr.read()
        proc.stderr.close()
        self.assertIn("[otp] code for +15555550177 via sms sent", log)
        self.assertNotRegex(log, r"15555550177 via sms: \d")


    def test_a_second_server_cannot_share_the_port(self):
        proc = subprocess.run([os.environ["LUMIVAST_DEVSERVER_BIN"], "--port", str(_url.port),
                               "--pg-port", os.environ.get("LUMIVAST_DEVSERVER_PG_PORT",
                                                           "54322")],
                              capture_output=True, text=True, timeout=30)
        self.assertEqual(proc.returncode, 1)
        self.assertIn(f"cannot listen on 127.0.0.1:{_url.port}", proc.stderr)
        self.assertEqual(call("GET", "/health", apikey=None).status, 200)


if __name__ == "__main__":
    unittest.main(verbosity=2)
