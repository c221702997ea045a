"""Seeded random requests built from the grammar's own pieces: whatever the mix, the service
answers with a 2xx/3xx/4xx status, 4xx answers carry a JSON object, and the seed data survives."""

import json
import random
import threading
import unittest

from devserver_client import (ANON, ASHA, AUTH_HEADERS, SERVICE, DevserverTestCase, call, dev_call,
                              q, settings, user_token)

ATOMS = ["users", "app_config", "client_context_reports", "name", "phone", "user_id",
         "platform", "*", "(", ")", ",", ".", '"', "\\", ":", "!", "inner", "eq", "neq", "in",
         "is", "null", "not", "ilike", "like", "or", "and", "order", "limit", "offset", "select",
         "asc", "desc", "nullslast", "%", "%25", "%FF", "%00", "'", ";", "--", "1", "-1",
         "99999999999999999999", "true", "users(*)", "client_context_reports(*)", " ", "+", "::",
         "->"]
VALUES = [None, True, 1, -1, 1.5, "", "+15555550101", "+1555", "x" * 300, "\u0000", "é", [],
          [1], {}, {"a": None}, "sms", "123456"]
KEYS = ["phone", "token", "type", "channel", "create_user", "data", "refresh_token", "email",
        "platform", "trigger_source", "user_id", "extra", "p_value", "p_a", "name",
        "force_update"]


class RandomRequests(DevserverTestCase):
    def check(self, r, what):
        self.assertLess(r.status, 500, what)
        if r.status >= 400 and r.body:
            self.assertIsInstance(json.loads(r.body), dict, what)

    def snapshot(self):
        # What no caller here may change (a user may legitimately rename themselves).
        return (call("GET", "/rest/v1/users?select=user_id,is_disabled,is_deleted&order=user_id",
                     apikey=SERVICE, token=SERVICE).json(),
                call("GET", "/rest/v1/app_config?select=platform,min_version&order=platform").json())

    def test_rest(self):
        rng = random.Random(20261215)
        before = self.snapshot()
        text = lambda n: "".join(rng.choice(ATOMS) for _ in range(rng.randint(0, n)))
        targets = ["users", "app_config", "client_context_reports", "rpc/devserver_echo",
                   "rpc/devserver_add", "rpc/devserver_platforms", "rpc/ensure_self_user"]
        tokens = [ANON, user_token(ASHA[0]), None]
        for _ in range(400):
            params = []
            for _ in range(rng.randint(0, 4)):
                key = rng.choice(["select", "order", "limit", "offset", "or", "and", "name",
                                  "platform", "user_id", "client_context_reports.order",
                                  text(2)])
                params.append(q(key) + "=" + q(text(5)))
            target = rng.choice(targets + [q(text(2))])
            path = "/rest/v1/" + target + ("?" + "&".join(params) if params else "")
            method = rng.choice(["GET", "POST", "PATCH", "DELETE", "HEAD"])
            body = rng.choice([None, {}, {"name": text(3)}, {"p_value": text(2)},
                               {"p_a": rng.choice([1, "x", None, [1]])}, [{"platform": text(2)}],
                               "x", {"platform": text(2), "force_update": rng.choice(VALUES)}])
            headers = rng.choice([{}, {"Prefer": "return=representation"}, {"Range": text(2)},
                                  {"Accept": "application/vnd.pgrst.object+json"},
                                  {"Prefer": "count=exact"}])
            r = call(method, path, body, token=rng.choice(tokens), headers=headers)
            self.check(r, (method, path, body, headers))
        self.assertEqual(self.snapshot(), before)

    def test_auth_and_functions(self):
        rng = random.Random(15122026)
        settings(sms_resend_interval_seconds=0, sms_max_per_hour=1000000)
        paths = ["/auth/v1/otp", "/auth/v1/verify", "/auth/v1/token?grant_type=refresh_token",
                 "/auth/v1/user", "/auth/v1/logout?scope=local",
                 "/functions/v1/client-context-write", "/functions/v1/get-test-otp",
                 "/functions/v1/user-init-currency"]
        tokens = [ANON, user_token(ASHA[0]), "x", None]
        for _ in range(300):
            body = {rng.choice(KEYS): rng.choice(VALUES) for _ in range(rng.randint(0, 4))}
            raw = None
            if rng.random() < 0.1:
                raw = bytes(rng.randrange(256) for _ in range(rng.randint(0, 40)))
            path = rng.choice(paths)
            method = rng.choice(["POST", "PUT", "GET", "DELETE"])
            r = call(method, path, None if raw is not None else body, raw=raw,
                     token=rng.choice(tokens), headers=rng.choice([{}, AUTH_HEADERS]))
            self.check(r, (method, path, body, raw))


class ConcurrentResets(DevserverTestCase):
    """Clients fire requests without waiting (reports, token refresh) while a test resets."""

    def test_resets_amid_traffic_neither_fail_nor_deadlock(self):
        failures = []
        token = user_token(ASHA[0])
        requests = [
            lambda i: call("GET", "/rest/v1/users?select=*,client_context_reports(*)",
                           token=token),
            lambda i: call("PATCH", "/rest/v1/users?user_id=eq." + ASHA[0], {"name": f"N{i}"},
                           token=token),
            lambda i: call("POST", "/rest/v1/rpc/ensure_self_user", {}, token=token),
            lambda i: call("POST", "/auth/v1/otp", {"phone": f"+1555555{i:04d}"}),
            lambda i: call("POST", "/functions/v1/client-context-write",
                           {"platform": "windows", "trigger_source": "t", "user_id": ASHA[0]},
                           token=token),
            lambda i: dev_call("POST", "/dev/reset"),
        ]

        def worker(n):
            rng = random.Random(n)
            for i in range(30):
                r = rng.choice(requests)(n * 100 + i)
                if r.status >= 500:
                    failures.append(r)

        threads = [threading.Thread(target=worker, args=(n,)) for n in range(8)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(failures, [])


    def test_concurrent_first_codes_for_one_phone(self):
        phone = "+15555550999"
        for interval, expected in ((0, [200] * 8), (60, [200] + [429] * 7)):
            with self.subTest(interval=interval):
                self.setUp()
                settings(sms_resend_interval_seconds=interval)
                statuses = []
                threads = [threading.Thread(target=lambda: statuses.append(
                    call("POST", "/auth/v1/otp", {"phone": phone}).status)) for _ in range(8)]
                for t in threads:
                    t.start()
                for t in threads:
                    t.join()
                self.assertEqual(sorted(statuses), expected)
                r = dev_call("GET", "/dev/otp?phone=" + q(phone))
                self.assertStatus(r, 200)


if __name__ == "__main__":
    unittest.main(verbosity=2)
