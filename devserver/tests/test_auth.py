"""Contract of /auth/v1: phone codes, sessions, refresh, user metadata, logout."""

import base64
import json
import time
import unittest

from devserver_client import (ANON, ASHA, AUTH_HEADERS, BANNED, NEWBIE, SERVICE, DevserverTestCase,
                              call, dev_code, mint, send_code, settings, sign_in, sql, user_token,
                              verify)


def claims_of(jwt):
    payload = jwt.split(".")[1]
    return json.loads(base64.urlsafe_b64decode(payload + "=" * (-len(payload) % 4)))


class SignInRoundTrip(DevserverTestCase):
    def test_send_verify_refresh_update_logout(self):
        phone = "+4917612345678"
        r = send_code(phone)
        self.assertStatus(r, 200)
        self.assertEqual(r.headers["x-supabase-api-version"], "2024-01-01")
        code = dev_code(phone)
        self.assertRegex(code, r"^[0-9]{6}$")

        r = verify(phone, code)
        self.assertStatus(r, 200)
        session = r.json()
        self.assertEqual(session["token_type"], "bearer")
        self.assertEqual(session["expires_in"], 3600)
        user = session["user"]
        self.assertEqual(user["phone"], "4917612345678")  # stored without "+"
        self.assertEqual(user["email"], "")
        self.assertEqual(user["aud"], "authenticated")
        self.assertEqual(user["role"], "authenticated")
        self.assertEqual(user["app_metadata"], {"provider": "phone", "providers": ["phone"]})
        self.assertIn("phone_confirmed_at", user)
        self.assertEqual(user["identities"][0]["provider"], "phone")
        claims = claims_of(session["access_token"])
        self.assertEqual(claims["sub"], user["id"])
        self.assertEqual(claims["role"], "authenticated")
        self.assertEqual(claims["aud"], "authenticated")
        self.assertEqual(claims["phone"], "4917612345678")
        self.assertEqual(session["expires_at"], claims["exp"])
        self.assertIn("session_id", claims)

        # The code is spent.
        self.assertAuthError(verify(phone, code), 403, "otp_expired")

        # The access token works against REST as this user.
        r = call("POST", "/rest/v1/rpc/devserver_whoami", {}, token=session["access_token"])
        self.assertStatus(r, 200)
        self.assertEqual(r.json(), {"uid": user["id"], "role": "authenticated",
                                    "claims_role": "authenticated"})

        # Refresh rotates the refresh token; the old one is then refused and kills the session.
        r = call("POST", "/auth/v1/token?grant_type=refresh_token",
                 {"refresh_token": session["refresh_token"]}, token=ANON, headers=AUTH_HEADERS)
        self.assertStatus(r, 200)
        refreshed = r.json()
        self.assertNotEqual(refreshed["refresh_token"], session["refresh_token"])
        self.assertEqual(refreshed["user"]["id"], user["id"])
        self.assertEqual(claims_of(refreshed["access_token"])["session_id"], claims["session_id"])

        r = call("PUT", "/auth/v1/user", {"data": {"display_name": "Mia", "lang": "de"}},
                 token=refreshed["access_token"], headers=AUTH_HEADERS)
        self.assertStatus(r, 200)
        self.assertEqual(r.json()["user_metadata"], {"display_name": "Mia", "lang": "de"})
        # Keys merge one by one; null removes a key.
        r = call("PUT", "/auth/v1/user", {"data": {"lang": None, "city": "Köln"}},
                 token=refreshed["access_token"], headers=AUTH_HEADERS)
        self.assertEqual(r.json()["user_metadata"], {"display_name": "Mia", "city": "Köln"})
        r = call("GET", "/auth/v1/user", token=refreshed["access_token"], headers=AUTH_HEADERS)
        self.assertStatus(r, 200)
        self.assertEqual(r.json()["user_metadata"]["city"], "Köln")

        r = call("POST", "/auth/v1/logout?scope=local", {}, token=refreshed["access_token"],
                 headers=AUTH_HEADERS)
        self.assertStatus(r, 204)
        self.assertEqual(r.body, b"")
        # The session is gone: its refresh token and /user with its JWT are refused.
        r = call("POST", "/auth/v1/token?grant_type=refresh_token",
                 {"refresh_token": refreshed["refresh_token"]}, token=ANON, headers=AUTH_HEADERS)
        self.assertAuthError(r, 400, "refresh_token_not_found")
        r = call("GET", "/auth/v1/user", token=refreshed["access_token"], headers=AUTH_HEADERS)
        self.assertAuthError(r, 403, "session_not_found")

    def test_refresh_token_reuse_revokes_the_session(self):
        session = sign_in(ASHA[1])
        first = call("POST", "/auth/v1/token?grant_type=refresh_token",
                     {"refresh_token": session["refresh_token"]}, token=ANON, headers=AUTH_HEADERS)
        self.assertStatus(first, 200)
        r = call("POST", "/auth/v1/token?grant_type=refresh_token",
                 {"refresh_token": session["refresh_token"]}, token=ANON, headers=AUTH_HEADERS)
        self.assertAuthError(r, 400, "refresh_token_already_used")
        self.assertEqual(r.json()["message"], "Invalid Refresh Token: Already Used")
        # The newer token died with the session.
        r = call("POST", "/auth/v1/token?grant_type=refresh_token",
                 {"refresh_token": first.json()["refresh_token"]}, token=ANON,
                 headers=AUTH_HEADERS)
        self.assertAuthError(r, 400, "refresh_token_not_found")

    def test_reuse_within_the_grace_interval_hands_out_the_current_token(self):
        settings(refresh_token_reuse_interval_seconds=10)
        session = sign_in(ASHA[1])
        first = call("POST", "/auth/v1/token?grant_type=refresh_token",
                     {"refresh_token": session["refresh_token"]}, token=ANON, headers=AUTH_HEADERS)
        again = call("POST", "/auth/v1/token?grant_type=refresh_token",
                     {"refresh_token": session["refresh_token"]}, token=ANON, headers=AUTH_HEADERS)
        self.assertStatus(again, 200)
        self.assertEqual(again.json()["refresh_token"], first.json()["refresh_token"])

    def test_refresh_token_lifetime_is_a_setting(self):
        settings(refresh_token_ttl_seconds=1)
        session = sign_in(ASHA[1])
        time.sleep(2.2)
        r = call("POST", "/auth/v1/token?grant_type=refresh_token",
                 {"refresh_token": session["refresh_token"]}, token=ANON, headers=AUTH_HEADERS)
        self.assertAuthError(r, 400, "session_expired")

    def test_global_logout_ends_every_session_of_the_user(self):
        a = sign_in(ASHA[1])
        settings(sms_resend_interval_seconds=0)
        b = sign_in(ASHA[1])
        r = call("POST", "/auth/v1/logout?scope=global", {}, token=a["access_token"],
                 headers=AUTH_HEADERS)
        self.assertStatus(r, 204)
        for s in (a, b):
            r = call("POST", "/auth/v1/token?grant_type=refresh_token",
                     {"refresh_token": s["refresh_token"]}, token=ANON, headers=AUTH_HEADERS)
            self.assertAuthError(r, 400, "refresh_token_not_found")


class Codes(DevserverTestCase):
    def test_new_phone_creates_a_user_and_create_user_false_refuses(self):
        r = send_code("+33612345678", create_user=False)
        self.assertAuthError(r, 422, "otp_disabled")
        r = send_code("+33612345678")
        self.assertStatus(r, 200)
        session = verify("+33612345678", dev_code("+33612345678")).json()
        self.assertEqual(session["user"]["phone"], "33612345678")
        # An existing user may ask with create_user false.
        r = send_code(ASHA[1], create_user=False)
        self.assertStatus(r, 200)

    def test_signup_data_becomes_user_metadata(self):
        send_code("+33612345679", data={"source": "desktop"})
        session = verify("+33612345679", dev_code("+33612345679")).json()
        self.assertEqual(session["user"]["user_metadata"], {"source": "desktop"})

    def test_wrong_and_expired_codes_look_the_same(self):
        settings(otp_ttl_seconds=1)
        send_code(ASHA[1])
        code = dev_code(ASHA[1])
        wrong = "000000" if code != "000000" else "111111"
        r = verify(ASHA[1], wrong)
        self.assertAuthError(r, 403, "otp_expired")
        self.assertEqual(r.json()["message"], "Token has expired or is invalid")
        time.sleep(1.5)
        self.assertAuthError(verify(ASHA[1], code), 403, "otp_expired")
        # A phone that never asked for a code.
        self.assertAuthError(verify("+15555559999", "123456"), 403, "otp_expired")

    def test_a_new_code_replaces_the_old_one(self):
        settings(sms_resend_interval_seconds=0)
        send_code(ASHA[1])
        old = dev_code(ASHA[1])
        send_code(ASHA[1])
        new = dev_code(ASHA[1])
        if old != new:
            self.assertAuthError(verify(ASHA[1], old), 403, "otp_expired")
        self.assertStatus(verify(ASHA[1], new), 200)

    def test_resend_within_the_interval_is_rate_limited(self):
        self.assertStatus(send_code(ASHA[1]), 200)
        r = send_code(ASHA[1])
        self.assertAuthError(r, 429, "over_sms_send_rate_limit")
        self.assertRegex(r.json()["message"],
                         r"^For security purposes, you can only request this after \d+ seconds\.$")
        # Another phone is not affected.
        self.assertStatus(send_code(BANNED[1]), 200)

    def test_service_wide_sms_limit(self):
        settings(sms_max_per_hour=2)
        self.assertStatus(send_code("+15555550201"), 200)
        self.assertStatus(send_code("+15555550202"), 200)
        r = send_code("+15555550203")
        self.assertAuthError(r, 429, "over_sms_send_rate_limit")

    def test_banned_user_cannot_verify(self):
        self.assertStatus(send_code(BANNED[1]), 200)
        r = verify(BANNED[1], dev_code(BANNED[1]))
        self.assertAuthError(r, 403, "user_banned")
        self.assertEqual(r.json()["message"], "User is banned")

    def test_code_length_is_a_setting(self):
        settings(otp_length=8)
        send_code(NEWBIE[1])
        self.assertRegex(dev_code(NEWBIE[1]), r"^[0-9]{8}$")

    def test_bad_requests(self):
        cases = [
            ({"phone": "1"}, 400, "validation_failed"),
            ({"phone": "+0123456789"}, 400, "validation_failed"),
            ({"phone": "+1555abc0100"}, 400, "validation_failed"),
            ({"phone": "+1555555010012345"}, 400, "validation_failed"),
            ({"phone": 15555550101}, 400, "bad_json"),
            ({"phone": ASHA[1], "channel": "pigeon"}, 400, "validation_failed"),
            ({"phone": ASHA[1], "create_user": "yes"}, 400, "bad_json"),
            ({"phone": ASHA[1], "data": ["x"]}, 400, "bad_json"),
            ({}, 400, "validation_failed"),
        ]
        for body, status, code in cases:
            with self.subTest(body=body):
                r = call("POST", "/auth/v1/otp", body, token=ANON, headers=AUTH_HEADERS)
                self.assertAuthError(r, status, code)
        for raw in (b"{", b"", b"[1,2]", b"\"phone\""):
            with self.subTest(raw=raw):
                r = call("POST", "/auth/v1/otp", raw=raw, token=ANON, headers=AUTH_HEADERS)
                self.assertAuthError(r, 400, "bad_json")
        verify_cases = [
            ({"phone": ASHA[1], "token": "123456"}, 400, "validation_failed"),
            ({"phone": ASHA[1], "type": "sms"}, 400, "validation_failed"),
            ({"phone": ASHA[1], "token": "123456", "type": "magiclink"}, 400, "validation_failed"),
            ({"phone": ASHA[1], "token": 123456, "type": "sms"}, 400, "bad_json"),
            ({"token": "123456", "type": "sms"}, 400, "validation_failed"),
        ]
        for body, status, code in verify_cases:
            with self.subTest(body=body):
                r = call("POST", "/auth/v1/verify", body, token=ANON, headers=AUTH_HEADERS)
                self.assertAuthError(r, status, code)

    def test_legacy_error_shape_without_the_api_version_header(self):
        r = call("POST", "/auth/v1/verify", {"phone": ASHA[1], "token": "000000", "type": "sms"})
        self.assertStatus(r, 403)
        self.assertEqual(r.json(), {"code": 403, "error_code": "otp_expired",
                                    "msg": "Token has expired or is invalid"})
        self.assertEqual(r.headers["x-sb-error-code"], "otp_expired")
        self.assertNotIn("x-supabase-api-version", r.headers)


class Tokens(DevserverTestCase):
    def test_refresh_errors(self):
        cases = [
            ("/auth/v1/token?grant_type=refresh_token", {"refresh_token": "nope"}, 400,
             "refresh_token_not_found"),
            ("/auth/v1/token?grant_type=refresh_token", {}, 400, "validation_failed"),
            ("/auth/v1/token?grant_type=refresh_token", {"refresh_token": 5}, 400, "bad_json"),
            ("/auth/v1/token?grant_type=password", {"refresh_token": "x"}, 400,
             "validation_failed"),
            ("/auth/v1/token?grant_type=refresh_token", {"refresh_token": "a\u0000b"}, 400,
             "validation_failed"),
        ]
        for path, body, status, code in cases:
            with self.subTest(path=path, body=body):
                r = call("POST", path, body, token=ANON, headers=AUTH_HEADERS)
                self.assertAuthError(r, status, code)

    def test_a_profile_flag_does_not_stop_refresh_but_an_auth_ban_does(self):
        session = sign_in(ASHA[1])
        r = call("PATCH", "/rest/v1/users?user_id=eq." + ASHA[0], {"is_disabled": True},
                 apikey=SERVICE, token=SERVICE)
        self.assertStatus(r, 204)
        r = call("POST", "/auth/v1/token?grant_type=refresh_token",
                 {"refresh_token": session["refresh_token"]}, token=ANON, headers=AUTH_HEADERS)
        self.assertStatus(r, 200)
        sql(f"UPDATE auth.users SET banned_until = 'infinity' WHERE id = '{ASHA[0]}'")
        r = call("POST", "/auth/v1/token?grant_type=refresh_token",
                 {"refresh_token": r.json()["refresh_token"]}, token=ANON, headers=AUTH_HEADERS)
        self.assertAuthError(r, 400, "user_banned")

    def test_user_endpoint_authorization(self):
        now = int(time.time())
        cases = [
            (None, 401, "no_authorization"),
            ("garbage", 403, "bad_jwt"),
            (user_token(ASHA[0], ttl=-10), 403, "bad_jwt"),
            (mint({"sub": ASHA[0], "role": "authenticated", "exp": now + 60}, secret="x" * 44),
             403, "bad_jwt"),
            (ANON, 403, "bad_jwt"),
            (user_token("99999999-9999-4999-8999-999999999999"), 403, "user_not_found"),
        ]
        for token, status, code in cases:
            with self.subTest(token=token):
                r = call("GET", "/auth/v1/user", token=token, headers=AUTH_HEADERS)
                self.assertAuthError(r, status, code)
        r = call("GET", "/auth/v1/user", token=user_token(ASHA[0], ttl=-10), headers=AUTH_HEADERS)
        self.assertIn("token is expired", r.json()["message"])
        # A token without a session claim (minted here) is still accepted for its user.
        r = call("GET", "/auth/v1/user", token=user_token(ASHA[0]), headers=AUTH_HEADERS)
        self.assertStatus(r, 200)
        self.assertEqual(r.json()["id"], ASHA[0])
        self.assertEqual(r.json()["phone"], "15555550101")

    def test_update_user_refuses_other_fields_and_bad_data(self):
        token = user_token(ASHA[0])
        cases = [
            ({"email": "a@b.c"}, 422, "validation_failed"),
            ({"phone": "+15555550999"}, 422, "validation_failed"),
            ({"data": "name"}, 400, "bad_json"),
            ({"data": ["name"]}, 400, "bad_json"),
        ]
        for body, status, code in cases:
            with self.subTest(body=body):
                r = call("PUT", "/auth/v1/user", body, token=token, headers=AUTH_HEADERS)
                self.assertAuthError(r, status, code)
        r = call("GET", "/auth/v1/user", token=token, headers=AUTH_HEADERS)
        self.assertEqual(r.json()["user_metadata"], {"display_name": "Asha Verma"})

    def test_logout_scopes(self):
        session = sign_in(ASHA[1])
        r = call("POST", "/auth/v1/logout?scope=everyone", {}, token=session["access_token"],
                 headers=AUTH_HEADERS)
        self.assertAuthError(r, 400, "validation_failed")
        r = call("POST", "/auth/v1/logout?scope=others", {}, token=session["access_token"],
                 headers=AUTH_HEADERS)
        self.assertStatus(r, 204)
        # "others" keeps the caller's own session.
        r = call("POST", "/auth/v1/token?grant_type=refresh_token",
                 {"refresh_token": session["refresh_token"]}, token=ANON, headers=AUTH_HEADERS)
        self.assertStatus(r, 200)
        r = call("POST", "/auth/v1/logout", {}, headers=AUTH_HEADERS)
        self.assertAuthError(r, 401, "no_authorization")
        # Text that is not UTF-8 is echoed safely.
        r = call("POST", "/auth/v1/logout?scope=%FF", {}, token=session["access_token"],
                 headers=AUTH_HEADERS)
        self.assertAuthError(r, 400, "validation_failed")

    def test_access_token_lifetime_is_a_setting(self):
        settings(access_token_ttl_seconds=1)
        session = sign_in(ASHA[1])
        self.assertEqual(session["expires_in"], 1)
        time.sleep(2.2)
        r = call("GET", "/auth/v1/user", token=session["access_token"], headers=AUTH_HEADERS)
        self.assertAuthError(r, 403, "bad_jwt")
        r = call("GET", "/rest/v1/users?select=name", token=session["access_token"])
        body = self_check_expired(self, r)
        self.assertEqual(body["message"], "JWT expired")


def self_check_expired(test, r):
    test.assertStatus(r, 401)
    test.assertEqual(r.json()["code"], "PGRST301")
    test.assertIn("www-authenticate", r.headers)
    return r.json()


class Gateway(DevserverTestCase):
    def test_api_key_is_required_everywhere(self):
        for method, path in (("POST", "/auth/v1/otp"), ("GET", "/auth/v1/user"),
                             ("GET", "/rest/v1/app_config"),
                             ("POST", "/functions/v1/get-test-otp")):
            with self.subTest(path=path):
                r = call(method, path, {"phone": ASHA[1]}, apikey=None)
                self.assertStatus(r, 401)
                self.assertEqual(r.json()["message"], "No API key found in request")
                r = call(method, path, {"phone": ASHA[1]}, apikey="not-a-key")
                self.assertStatus(r, 401)
                self.assertEqual(r.json()["message"], "Invalid API key")
                forged = mint({"role": "anon", "exp": 2080000000}, secret="y" * 44)
                r = call(method, path, {"phone": ASHA[1]}, apikey=forged)
                self.assertStatus(r, 401)
        # The key may come as a URL parameter too.
        r = call("GET", "/rest/v1/app_config?apikey=" + ANON, apikey=None)
        self.assertStatus(r, 200)

    def test_health_endpoints(self):
        self.assertStatus(call("GET", "/health", apikey=None), 200)
        self.assertStatus(call("GET", "/auth/v1/health", apikey=None), 200)
        r = call("GET", "/auth/v1/settings")
        self.assertStatus(r, 200)
        self.assertTrue(r.json()["external"]["phone"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
