"""Contract of /functions/v1: the dispatch conventions and the sign-in functions."""

import time
import unittest

from devserver_client import (ANON, ASHA, BEN, NEWBIE, REVIEW, SERVICE, DevserverTestCase, call,
                              dev_code, mint, send_code, settings, user_token, verify)

CONTEXT = {"platform": "windows", "device_model": "DESKTOP-1", "device_manufacturer": "Microsoft",
           "os_name": "Windows", "os_version": "Windows 11 Pro build 22631",
           "app_version": "1.0.19", "app_build": "19", "sim_country": "IN", "locale": "en_US",
           "timezone": "India Standard Time (UTC+05:30)", "trigger_source": "otp_verified",
           "client_time": "2026-12-15T03:00:00.000Z"}


def invoke(name, body=None, token=ANON, **kw):
    return call("POST", "/functions/v1/" + name, body, token=token, **kw)


class Dispatch(DevserverTestCase):
    def test_platform_conventions(self):
        r = invoke("no-such-function", {})
        self.assertStatus(r, 404)
        self.assertEqual(r.json(), {"code": "NOT_FOUND",
                                    "message": "Requested function was not found"})
        r = call("POST", "/functions/v1/get-test-otp", {"phone": REVIEW})
        self.assertStatus(r, 401)
        self.assertEqual(r.json()["message"], "Missing authorization header")
        for token in (user_token(ASHA[0], ttl=-5), "junk",
                      mint({"role": "anon", "exp": 2080000000}, secret="q" * 44)):
            with self.subTest(token=token):
                r = invoke("get-test-otp", {"phone": REVIEW}, token=token)
                self.assertStatus(r, 401)
                self.assertEqual(r.json(), {"code": 401, "message": "Invalid JWT"})
        r = invoke("get-test-otp", raw=b"{not json")
        self.assertStatus(r, 400)
        self.assertIn("message", r.json())
        # Bodies are read as JSON whatever their declared type; other text is no argument.
        r = invoke("get-test-otp", raw=b'{"phone": "+15555550100"}', content_type="text/plain")
        self.assertStatus(r, 410)
        r = invoke("get-test-otp", raw=b"+15555550100", content_type="text/plain")
        self.assertStatus(r, 400)
        r = call("GET", "/functions/v1/get-test-otp", token=ANON)
        self.assertStatus(r, 405)
        self.assertIn("message", r.json())
        r = invoke("get-test-otp", {"phone": REVIEW, "pad": "x" * (1024 * 1024 + 1)})
        self.assertStatus(r, 413)


class ClientContext(DevserverTestCase):
    def test_report_is_stored_for_the_signed_in_user(self):
        token = user_token(NEWBIE[0])
        r = invoke("client-context-write", dict(CONTEXT, phone=NEWBIE[1], user_id=NEWBIE[0],
                                                extra={"k": 1}), token=token)
        self.assertStatus(r, 200)
        self.assertEqual(r.headers["content-type"], "application/json; charset=utf-8")
        self.assertIs(r.json()["ok"], True)
        rows = call("GET", "/rest/v1/client_context_reports?select=*", token=token).json()
        self.assertEqual(len(rows), 1)
        row = rows[0]
        self.assertEqual(row["user_id"], NEWBIE[0])
        self.assertEqual(row["phone"], NEWBIE[1])
        self.assertEqual(row["extra"], {"k": 1})
        for key in ("platform", "os_version", "timezone", "trigger_source", "client_time"):
            self.assertEqual(row[key], CONTEXT[key])
        # The report made sure the profile row exists.
        r = call("GET", "/rest/v1/users?select=user_id", token=token)
        self.assertEqual(r.json(), [{"user_id": NEWBIE[0]}])

    def test_signed_out_reports_are_stored_unlinked(self):
        r = invoke("client-context-write", dict(CONTEXT, trigger_source="app_start",
                                                user_id=ASHA[0]))
        self.assertStatus(r, 200)
        rows = call("GET", "/rest/v1/client_context_reports?select=user_id,trigger_source",
                    apikey=SERVICE, token=SERVICE).json()
        self.assertEqual(rows, [{"user_id": None, "trigger_source": "app_start"}])

    def test_bad_reports_are_refused_and_not_stored(self):
        cases = [
            (None, 400),
            ([CONTEXT], 400),
            (dict(CONTEXT, platform=7), 400),
            (dict(CONTEXT, extra="x"), 400),
            (dict(CONTEXT, favourite_colour="green"), 400),
            ({k: v for k, v in CONTEXT.items() if k != "trigger_source"}, 400),
            (CONTEXT, 400),  # neither phone nor user_id
        ]
        for body, status in cases:
            with self.subTest(body=body):
                r = invoke("client-context-write", body, token=user_token(ASHA[0]))
                self.assertStatus(r, status)
                self.assertIsInstance(r.json()["message"], str)
        r = invoke("client-context-write", dict(CONTEXT, user_id=BEN[0]), token=user_token(ASHA[0]))
        self.assertStatus(r, 403)
        r = call("GET", "/rest/v1/client_context_reports", apikey=SERVICE, token=SERVICE)
        self.assertEqual(r.json(), [])


class Currency(DevserverTestCase):
    def test_currency_follows_the_phone_and_is_kept(self):
        r = invoke("user-init-currency", {}, token=user_token(NEWBIE[0]))
        self.assertStatus(r, 200)
        self.assertEqual(r.json(), {"currency": "USD"})
        r = send_code("+919876543210")
        session = verify("+919876543210", dev_code("+919876543210")).json()
        r = invoke("user-init-currency", {}, token=session["access_token"])
        self.assertEqual(r.json(), {"currency": "INR"})
        r = call("GET", "/rest/v1/users?select=currency,phone", token=session["access_token"])
        self.assertEqual(r.json(), [{"currency": "INR", "phone": "+919876543210"}])
        # No body is fine too; an existing currency stays.
        r = invoke("user-init-currency", None, token=user_token(ASHA[0]))
        self.assertEqual(r.json(), {"currency": "USD"})

    def test_needs_a_user(self):
        r = invoke("user-init-currency", {})
        self.assertStatus(r, 401)
        self.assertEqual(r.json()["message"], "Sign in required")


class TestOtp(DevserverTestCase):
    def test_review_numbers(self):
        r = invoke("get-test-otp", {"phone": REVIEW})
        self.assertStatus(r, 410)  # no code sent yet
        send_code(REVIEW)
        r = invoke("get-test-otp", {"phone": REVIEW})
        self.assertStatus(r, 200)
        self.assertEqual(r.json(), {"otp": dev_code(REVIEW)})
        r = invoke("get-test-otp", {"phone": ASHA[1]})
        self.assertStatus(r, 404)
        self.assertIn("message", r.json())
        for body in ({}, {"phone": 5}, {"phone": "abc"}, None):
            with self.subTest(body=body):
                self.assertStatus(invoke("get-test-otp", body), 400)

    def test_expired_and_used_codes_answer_410(self):
        settings(otp_ttl_seconds=1)
        send_code("+919999999999")
        time.sleep(1.5)
        r = invoke("get-test-otp", {"phone": "+919999999999"})
        self.assertStatus(r, 410)
        self.assertIn("expired", r.json()["message"])
        settings(otp_ttl_seconds=60, sms_resend_interval_seconds=0)
        send_code(REVIEW)
        code = invoke("get-test-otp", {"phone": REVIEW}).json()["otp"]
        self.assertStatus(verify(REVIEW, code), 200)
        self.assertStatus(invoke("get-test-otp", {"phone": REVIEW}), 410)

    def test_the_list_is_a_setting(self):
        settings(review_phones=["+15555550106"])
        send_code(BEN[1])
        self.assertStatus(invoke("get-test-otp", {"phone": BEN[1]}), 200)
        self.assertStatus(invoke("get-test-otp", {"phone": REVIEW}), 404)


if __name__ == "__main__":
    unittest.main(verbosity=2)
