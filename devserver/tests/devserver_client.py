"""Shared helpers of the contract tests: raw HTTP calls, token minting, sign-in, reset."""

import base64
import hashlib
import hmac
import http.client
import json
import os
import subprocess
import time
import unittest
import urllib.parse

BASE = os.environ.get("LUMIVAST_BACKEND_URL", "http://127.0.0.1:54321")
SECRET = os.environ.get("LUMIVAST_DEVSERVER_JWT_SECRET",
                        "lumivast-devserver-jwt-secret-local-only-000")
ANON = ("eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJpc3MiOiJzdXBhYmFzZSIsInJlZiI6Imx1bWl2YXN0bG9j"
        "YWwiLCJyb2xlIjoiYW5vbiIsImlhdCI6MTc2NTAwMDAwMCwiZXhwIjoyMDgwMDAwMDAwfQ."
        "G50Vrpt7BKPzeBo-1IF_PPV5r1QIOoxqNy__s2E-xiA")
SERVICE = ("eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJpc3MiOiJzdXBhYmFzZSIsInJlZiI6Imx1bWl2YXN0bG9j"
           "YWwiLCJyb2xlIjoic2VydmljZV9yb2xlIiwiaWF0IjoxNzY1MDAwMDAwLCJleHAiOjIwODAwMDAwMDB9."
           "1n42gD5gR1ljGiBl6SDuIi_Yo_fjoYRg0YywjGK0fuY")

# Seed accounts (devserver/README.md).
ASHA = ("11111111-1111-4111-8111-111111111111", "+15555550101")  # named
NEWBIE = ("22222222-2222-4222-8222-222222222222", "+15555550102")  # no profile row yet
DISABLED = ("33333333-3333-4333-8333-333333333333", "+15555550103")
DELETED = ("44444444-4444-4444-8444-444444444444", "+15555550104")
BANNED = ("55555555-5555-4555-8555-555555555555", "+15555550105")
BEN = ("66666666-6666-4666-8666-666666666666", "+15555550106")  # second named user
GITA = ("12121212-1212-4212-8212-121212121212", "+15555550109")  # named, in no group
REVIEW = "+15555550100"

_url = urllib.parse.urlsplit(BASE)


def state_dir():
    """The service's state folder, where scripts/devserver keeps the dev token and the socket."""
    return os.environ.get("LUMIVAST_DEVSERVER_STATE_DIR") or os.path.join(
        os.environ.get("LUMIVAST_BUILD_DIR", "build"), "devserver-state")


def dev_token():
    """The token /dev requests carry (X-Dev-Token), written by scripts/devserver at start."""
    token = os.environ.get("LUMIVAST_DEVSERVER_DEV_TOKEN")
    if token:
        return token
    with open(os.path.join(state_dir(), "dev-token")) as f:
        return f.read().strip()


def dev_call(method, path, body=None, **kw):
    """A request to a /dev endpoint with the dev token."""
    headers = dict(kw.pop("headers", None) or {})
    headers["X-Dev-Token"] = dev_token()
    return call(method, path, body, apikey=None, headers=headers, **kw)


class Response:
    def __init__(self, status, reason, headers, body):
        self.status = status
        self.reason = reason
        self.headers = {k.lower(): v for k, v in headers}
        self.body = body

    def json(self):
        return json.loads(self.body.decode("utf-8"))

    def __repr__(self):
        return f"<{self.status} {self.body[:300]!r}>"


def call(method, path, body=None, *, apikey=ANON, token=None, headers=None, raw=None,
         content_type="application/json"):
    """One request on a fresh connection; `path` is sent exactly as given (already encoded)."""
    conn = http.client.HTTPConnection(_url.hostname, _url.port, timeout=30)
    h = {}
    if apikey is not None:
        h["apikey"] = apikey
    if token is not None:
        h["Authorization"] = "Bearer " + token
    if raw is None and body is not None:
        raw = json.dumps(body).encode()
    if raw is not None and content_type:
        h["Content-Type"] = content_type
    h.update(headers or {})
    try:
        conn.request(method, path, body=raw, headers=h)
        r = conn.getresponse()
        return Response(r.status, r.reason, r.getheaders(), r.read())
    finally:
        conn.close()


def q(value):
    """Percent-encodes a query value the way official clients do (everything but A-Za-z0-9-._~)."""
    return urllib.parse.quote(value, safe="-._~")


def b64url(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode()


def mint(claims, secret=SECRET, alg="HS256"):
    header = b64url(json.dumps({"alg": alg, "typ": "JWT"}).encode())
    payload = b64url(json.dumps(claims).encode())
    signing = f"{header}.{payload}".encode()
    sig = b64url(hmac.new(secret.encode(), signing, hashlib.sha256).digest())
    return f"{header}.{payload}.{sig}"


def user_token(user_id, ttl=3600, **extra):
    now = int(time.time())
    claims = {"sub": user_id, "role": "authenticated", "aud": "authenticated",
              "iat": now, "exp": now + ttl}
    claims.update(extra)
    return mint(claims)


def sql(statement):
    """Runs SQL as the database owner, for state the HTTP surface cannot set (e.g. auth bans)."""
    port = os.environ.get("LUMIVAST_DEVSERVER_PG_PORT", "54322")
    socket_dir = os.path.realpath(os.path.join(state_dir(), "pgsock"))
    out = subprocess.run(["/usr/lib/postgresql/15/bin/psql", "-X", "-q", "-At", "-v",
                          "ON_ERROR_STOP=1", "-h", socket_dir, "-p", port, "-U", "postgres",
                          "-d", "lumivast", "-c", statement],
                         check=True, capture_output=True, text=True)
    return out.stdout.strip()


def reset():
    r = dev_call("POST", "/dev/reset")
    assert r.status == 204, r


def settings(**values):
    r = dev_call("POST", "/dev/settings", values)
    assert r.status == 200, r
    return r.json()


AUTH_HEADERS = {"X-Supabase-Api-Version": "2024-01-01"}


def send_code(phone, **extra):
    body = {"phone": phone, "data": {}, "create_user": True,
            "gotrue_meta_security": {"captcha_token": None}, "channel": "sms"}
    body.update(extra)
    return call("POST", "/auth/v1/otp", body, token=ANON, headers=AUTH_HEADERS)


def dev_code(phone):
    r = dev_call("GET", "/dev/otp?phone=" + q(phone))
    assert r.status == 200, r
    return r.json()["otp"]


def verify(phone, code):
    return call("POST", "/auth/v1/verify",
                {"phone": phone, "token": code, "type": "sms", "redirect_to": None,
                 "gotrue_meta_security": {"captcha_token": None}},
                token=ANON, headers=AUTH_HEADERS)


def sign_in(phone):
    r = send_code(phone)
    assert r.status == 200, r
    r = verify(phone, dev_code(phone))
    assert r.status == 200, r
    return r.json()


class DevserverTestCase(unittest.TestCase):
    """Every test starts from the seed data with default settings and no faults."""

    def setUp(self):
        reset()

    def assertStatus(self, response, status):
        self.assertEqual(response.status, status, response)

    def assertPgrstError(self, response, status, code=None):
        self.assertStatus(response, status)
        body = response.json()
        self.assertEqual(set(body), {"code", "details", "hint", "message"}, body)
        if code is not None:
            self.assertEqual(body["code"], code, body)
        return body

    def assertAuthError(self, response, status, code):
        self.assertStatus(response, status)
        self.assertEqual(response.json()["code"], code, response)
        self.assertIn("message", response.json())
        self.assertEqual(response.headers.get("x-supabase-api-version"), "2024-01-01")
