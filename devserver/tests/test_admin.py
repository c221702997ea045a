"""Contract of the administration, money, notification and account functions: who may call
each one, what it changes, and the answers the client reads."""

import base64
import hashlib
import hmac
import time
import unittest
import uuid

from devserver_client import ASHA, BEN, DevserverTestCase, call, sql, user_token

CHLOE = "77777777-7777-4777-8777-777777777777"
GITA = "12121212-1212-4212-8212-121212121212"
GOA = "a0000000-0000-4000-8000-000000000001"
WEDDING = "a0000000-0000-4000-8000-000000000002"
PNG = b"\x89PNG\r\n\x1a\n" + b"\x00" * 32
JPEG = b"\xff\xd8\xff\xe0" + b"\x00" * 32


def token(user):
    return user_token(user)


def invoke(name, body, user=ASHA[0]):
    return call("POST", "/functions/v1/" + name, body, token=token(user))


def multipart(name, fields, user=ASHA[0]):
    """POSTs a multipart form; fields map to text or (filename, bytes)."""
    boundary = "----lumivast" + uuid.uuid4().hex
    parts = []
    for key, value in fields.items():
        if isinstance(value, tuple):
            filename, data = value
            head = (f'Content-Disposition: form-data; name="{key}"; filename="{filename}"\r\n'
                    "Content-Type: application/octet-stream\r\n\r\n")
        else:
            head, data = f'Content-Disposition: form-data; name="{key}"\r\n\r\n', value.encode()
        parts.append(f"--{boundary}\r\n{head}".encode() + data + b"\r\n")
    raw = b"".join(parts) + f"--{boundary}--\r\n".encode()
    return call("POST", "/functions/v1/" + name, token=token(user), raw=raw,
                content_type="multipart/form-data; boundary=" + boundary)


def media_ok(path):
    exp = int(time.time()) + 600
    sig = base64.urlsafe_b64encode(hmac.new(b"lumivast-local-media-signing-secret",
                                            f"{path}:{exp}".encode(), hashlib.sha256).digest())
    r = call("GET", f"/media/{path}?exp={exp}&sig={sig.rstrip(b'=').decode()}", apikey=None,
             headers={"X-LV-App": "lumivast-local-media-app-token"})
    return r.status == 200


class GroupFunctions(DevserverTestCase):
    def test_rename_by_the_owner_only(self):
        cases = [
            (ASHA[0], {"groupId": GOA, "name": "  Goa 2026  "}, 200),
            (BEN[0], {"groupId": GOA, "name": "Taken over"}, 403),  # full access
            (CHLOE, {"groupId": GOA, "name": "Taken over"}, 403),
            (GITA, {"groupId": GOA, "name": "Taken over"}, 403),
            (ASHA[0], {"groupId": GOA, "name": "x"}, 400),
            (ASHA[0], {"groupId": GOA, "name": "y" * 101}, 400),
            (ASHA[0], {"groupId": GOA}, 400),
            (ASHA[0], {"groupId": "nope", "name": "Fine name"}, 400),
        ]
        for user, fields, status in cases:
            with self.subTest(user=user, fields=fields):
                self.setUp()
                r = multipart("group-update", fields, user)
                self.assertStatus(r, status)
                name = sql(f"SELECT name FROM public.groups WHERE group_id = '{GOA}'")
                if status == 200:
                    self.assertEqual(r.json()["data"]["name"], "Goa 2026")
                    self.assertEqual(r.json()["data"]["group_id"], GOA)
                    self.assertEqual(name, "Goa 2026")
                else:
                    self.assertIn("message", r.json())
                    self.assertEqual(name, "Goa Trip 2026")
        # A JSON body works the same way.
        r = invoke("group-update", {"groupId": GOA, "name": "Goa by JSON"})
        self.assertEqual(r.json()["data"]["name"], "Goa by JSON")

    def test_avatar(self):
        r = multipart("group-update", {"groupId": GOA, "avatar": ("a.png", PNG)})
        self.assertStatus(r, 200)
        key = r.json()["data"]["avatar_url"]
        self.assertRegex(key, rf"^groups/{GOA}/avatar-[A-Za-z0-9_-]+\.png$")
        self.assertTrue(media_ok(key))
        for fields, status in (({"groupId": GOA, "avatar": ("a.gif", b"GIF89a")}, 400),
                               ({"groupId": GOA, "avatar": ("a.png", PNG), "name": "Both"}, 400),
                               ({"groupId": WEDDING, "avatar": ("a.png", PNG)}, 403)):
            with self.subTest(fields=list(fields)):
                self.assertStatus(multipart("group-update", fields), status)
        self.assertEqual(sql(f"SELECT avatar_url FROM public.groups WHERE group_id = '{GOA}'"),
                         key)

    def test_delete_by_the_owner_only(self):
        for user in (BEN[0], CHLOE):
            with self.subTest(user=user):
                r = invoke("group-delete", {"groupId": GOA}, user)
                self.assertStatus(r, 403)
        self.assertEqual(sql(f"SELECT count(*) FROM public.groups WHERE group_id = '{GOA}'"), "1")
        r = invoke("group-delete", {"groupId": GOA})
        self.assertStatus(r, 200)
        self.assertIs(r.json()["status"], True)
        self.assertEqual(sql(f"SELECT count(*) FROM public.photos WHERE group_id = '{GOA}'"), "0")
        r = call("GET", "/rest/v1/groups?select=group_id", token=token(CHLOE))
        self.assertNotIn(GOA, [g["group_id"] for g in r.json()])

    def test_storage_stats_for_members(self):
        r = invoke("group-storage-stats", {"groupId": GOA}, CHLOE)
        self.assertStatus(r, 200)
        self.assertEqual(r.json()["data"]["file_count"], 4)  # deleted photos do not count
        self.assertStatus(invoke("group-storage-stats", {"groupId": GOA}, GITA), 403)

    def test_ad_views_credit_groups_with_ads(self):
        before = int(sql("SELECT earned_credits FROM public.group_ad_earnings WHERE group_id = "
                         f"'{WEDDING}'"))
        r = invoke("record-ad-view", {"group_id": WEDDING})
        self.assertStatus(r, 200)
        self.assertEqual(r.json()["data"]["earned_credits"], before + 1)
        self.assertStatus(invoke("record-ad-view", {"group_id": GOA}), 400)  # ads off
        self.assertStatus(invoke("record-ad-view", {"group_id": WEDDING}, CHLOE), 403)
        self.assertEqual(sql("SELECT earned_credits FROM public.group_ad_earnings WHERE "
                             f"group_id = '{WEDDING}'"), str(before + 1))


class Inbox(DevserverTestCase):
    def test_delete_own_notifications_only(self):
        mine = sql(f"SELECT notification_id FROM public.notifications WHERE user_id = '{ASHA[0]}'"
                   " ORDER BY created_at DESC LIMIT 1")
        r = invoke("notification-delete", {"notificationId": mine}, BEN[0])
        self.assertStatus(r, 404)
        self.assertEqual(r.json()["message"], "Notification not found")
        r = invoke("notification-delete", {"notificationId": mine})
        self.assertStatus(r, 200)
        self.assertIs(r.json()["status"], True)
        self.assertEqual(sql("SELECT count(*) FROM public.notifications WHERE notification_id = "
                             f"'{mine}'"), "0")
        self.assertStatus(invoke("notification-delete", {"notificationId": mine}), 404)


class Subscriptions(DevserverTestCase):
    RECURRING = "d0000000-0000-4000-8000-000000000001"
    ONE_OFF = "d0000000-0000-4000-8000-000000000002"
    BENS = "d0000000-0000-4000-8000-000000000008"

    def status(self, purchase):
        return sql("SELECT payment_status, cancelled_at IS NOT NULL FROM public.purchase_history "
                   f"WHERE purchase_id = '{purchase}'")

    def test_auto_pay_off_and_on(self):
        steps = [
            ("subscription-cancel", self.RECURRING, ASHA[0], 200, "paused|t"),
            ("subscription-cancel", self.RECURRING, ASHA[0], 409, "paused|t"),
            ("subscription-resume", self.RECURRING, ASHA[0], 200, "completed|f"),
            ("subscription-resume", self.RECURRING, ASHA[0], 409, "completed|f"),
            ("subscription-cancel", self.ONE_OFF, ASHA[0], 400, "completed|f"),
            ("subscription-resume", self.BENS, ASHA[0], 404, "paused|t"),
            ("subscription-resume", self.BENS, BEN[0], 200, "completed|f"),
        ]
        for name, purchase, user, status, after in steps:
            with self.subTest(name=name, purchase=purchase, user=user):
                r = invoke(name, {"purchase_id": purchase}, user)
                self.assertStatus(r, status)
                self.assertEqual(self.status(purchase), after)
                if status == 200:
                    self.assertEqual(r.json()["data"]["purchase_id"], purchase)


class Account(DevserverTestCase):
    def test_delete_account(self):
        r = invoke("user-delete-account", None, CHLOE)
        self.assertStatus(r, 200)
        self.assertEqual(sql(f"SELECT is_deleted FROM public.users WHERE user_id = '{CHLOE}'"), "t")
        self.assertEqual(sql(f"SELECT count(*) FROM public.members WHERE user_id = '{CHLOE}'"),
                         "0")
        r = call("POST", "/rest/v1/rpc/ensure_self_user", {}, token=token(CHLOE))
        self.assertStatus(r, 400)
        self.assertEqual(r.json()["message"], "ACCOUNT_DISABLED")

    def test_watermark_upload_and_delete(self):
        r = multipart("watermark-upload", {"image": ("watermark.png", PNG)})
        self.assertStatus(r, 200)
        key = r.json()["data"]["watermark_url"]
        self.assertTrue(key.startswith(f"watermarks/{ASHA[0]}/") and key.endswith(".png"))
        self.assertEqual(sql(f"SELECT watermark_url FROM public.users WHERE user_id = '{ASHA[0]}'"),
                         key)
        self.assertTrue(media_ok(key))
        cases = [
            ({"image": ("watermark.jpg", JPEG + b"\x00" * (2 * 1024 * 1024))}, 413),
            ({"image": ("watermark.jpg", b"plain text")}, 400),
            ({"logo": ("watermark.png", PNG)}, 400),
        ]
        for fields, status in cases:
            with self.subTest(status=status):
                r = multipart("watermark-upload", fields)
                self.assertStatus(r, status)
                self.assertIn("message", r.json())
        self.assertEqual(sql(f"SELECT watermark_url FROM public.users WHERE user_id = '{ASHA[0]}'"),
                         key)
        r = invoke("watermark-delete", None)
        self.assertStatus(r, 200)
        self.assertIs(r.json()["status"], True)
        self.assertEqual(sql(f"SELECT watermark_url IS NULL FROM public.users WHERE user_id = "
                             f"'{ASHA[0]}'"), "t")


if __name__ == "__main__":
    unittest.main()
