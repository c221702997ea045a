"""Contract of uploads and downloads: presigned targets, the built-in object store behind them,
photo registration with its credit charge and duplicate race, and signed /media addresses."""

import base64
import concurrent.futures
import hashlib
import hmac
import time
import unittest
import urllib.parse

from devserver_client import (ASHA, BASE, BEN, SECRET, DevserverTestCase, call, dev_call,
                              settings, sql, user_token)

CHLOE = "77777777-7777-4777-8777-777777777777"
FARID = "88888888-8888-4888-8888-888888888888"
GITA = "12121212-1212-4212-8212-121212121212"
GOA = "a0000000-0000-4000-8000-000000000001"
WEDDING = "a0000000-0000-4000-8000-000000000002"
MEDIA_SECRET = "lumivast-local-media-signing-secret"
APP_TOKEN = "lumivast-local-media-app-token"
ASHA_T = user_token(ASHA[0])


def invoke(name, body, token=ASHA_T):
    return call("POST", "/functions/v1/" + name, body, token=token)


def digest(data):
    return hashlib.md5(data).hexdigest()


def presign(data, group=GOA, token=ASHA_T):
    r = invoke("photo-presign", {"groupId": group, "hash": digest(data)}, token)
    assert r.status == 200, r
    return r.json()["data"]


def put(url, data, content_type="image/jpeg"):
    """PUT to a presigned address exactly as given."""
    parts = urllib.parse.urlsplit(url)
    return call("PUT", parts.path + "?" + parts.query, apikey=None, raw=data,
                content_type=content_type)


def media_url(path, exp=None, secret=MEDIA_SECRET):
    exp = int(time.time()) + 86400 if exp is None else exp
    sig = base64.urlsafe_b64encode(hmac.new(secret.encode(), f"{path}:{exp}".encode(),
                                            hashlib.sha256).digest()).rstrip(b"=").decode()
    return f"/media/{path}?exp={exp}&sig={sig}"


def media(path, headers=None, **kw):
    h = {"X-LV-App": APP_TOKEN}
    h.update(headers or {})
    return call("GET", media_url(path, **kw), apikey=None, headers=h)


def credits(user=ASHA[0]):
    return int(sql(f"SELECT credits_remaining FROM public.user_plans WHERE user_id = '{user}'"))


def picture(tag, width=40, height=30):
    """Bytes that pass for a JPEG of the given size: markers up to its frame header, with `tag`
    (text or bytes) in a comment so that each picture has its own hash."""
    comment = tag.encode() if isinstance(tag, str) else tag
    return (b"\xff\xd8\xff\xfe" + (len(comment) + 2).to_bytes(2, "big") + comment +
            b"\xff\xc0\x00\x11\x08" + height.to_bytes(2, "big") + width.to_bytes(2, "big") +
            b"\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xff\xd9")


def upload(data, group=GOA, token=ASHA_T, quality="low", **extra):
    """Presign, put both objects, register: the client's whole path for one photo. Bytes that
    are not a picture yet become one (picture())."""
    if not data.startswith(b"\xff\xd8"):
        data = picture(data)
    pair = presign(data, group, token)["pair"]
    assert put(pair["thumb_put_url"], data[:16]).status == 200
    assert put(pair["original_put_url"], data).status == 200
    body = {"groupId": group, "image_key": pair["original_key"], "thumb_key": pair["thumb_key"],
            "file_size": len(data), "file_hash": digest(data), "width": 40, "height": 30,
            "media_quality": quality}
    body.update(extra)
    return invoke("photo-create", body, token), pair


class Presign(DevserverTestCase):
    def test_pairs_are_presigned_for_the_group(self):
        answer = presign(b"photo one")
        self.assertIs(answer["duplicate"], False)
        self.assertEqual(answer["hash"], digest(b"photo one"))
        pair = answer["pair"]
        self.assertRegex(pair["original_key"], rf"^groups/{GOA}/[0-9a-f-]{{36}}\.jpg$")
        self.assertEqual(pair["thumb_key"],
                         pair["original_key"].replace(f"{GOA}/", f"{GOA}/thumbs/"))
        for key, url in ((pair["original_key"], pair["original_put_url"]),
                         (pair["thumb_key"], pair["thumb_put_url"])):
            parts = urllib.parse.urlsplit(url)
            self.assertEqual(parts.path, f"/s3/lumivast-photos/{key}")
            params = dict(urllib.parse.parse_qsl(parts.query))
            self.assertEqual(params["X-Amz-Algorithm"], "AWS4-HMAC-SHA256")
            self.assertEqual(params["X-Amz-SignedHeaders"], "content-type;host")
            self.assertEqual(params["X-Amz-Expires"], "900")

    def test_who_may_ask_for_targets(self):
        cases = [
            (ASHA_T, GOA, 200),  # owner
            (user_token(BEN[0]), GOA, 403),  # full access without the upload flag
            (user_token(CHLOE), GOA, 403),
            (user_token(GITA), GOA, 403),
            (ASHA_T, WEDDING, 200),  # view-only with the upload flag
            (user_token(FARID), WEDDING, 403),
        ]
        for token, group, status in cases:
            with self.subTest(group=group, status=status):
                r = invoke("photo-presign", {"groupId": group, "hash": digest(b"x")}, token)
                self.assertStatus(r, status)
        sql(f"UPDATE public.groups SET any_member_can_add_photo = true WHERE group_id = '{GOA}'")
        r = invoke("photo-presign", {"groupId": GOA, "hash": digest(b"x")}, user_token(CHLOE))
        self.assertStatus(r, 200)
        for body in ({"groupId": "nope", "hash": digest(b"x")}, {"groupId": GOA, "hash": "zz"},
                     {"groupId": GOA}, []):
            with self.subTest(body=body):
                self.assertStatus(invoke("photo-presign", body), 400)

    def test_known_hash_answers_the_existing_photo(self):
        seeded = "b0000000-0000-4000-8000-000000000001"
        known = sql(f"SELECT file_hash FROM public.photos WHERE photo_id = '{seeded}'")
        r = invoke("photo-presign", {"groupId": GOA, "hash": known})
        self.assertEqual(r.json()["data"], {"hash": known, "duplicate": True,
                                            "photo": {"photo_id": seeded}})
        # The same file is new to another group.
        self.assertIs(invoke("photo-presign", {"groupId": WEDDING, "hash": known}).json()
                      ["data"]["duplicate"], False)

    def test_batch(self):
        known = sql("SELECT file_hash FROM public.photos WHERE photo_id = "
                    "'b0000000-0000-4000-8000-000000000002'")
        items = [{"hash": digest(b"a"), "media_type": "image"},
                 {"hash": known, "media_type": "image"},
                 {"hash": digest(b"b"), "media_type": "image"}]
        r = invoke("photo-presign-batch", {"groupId": GOA, "items": items})
        self.assertStatus(r, 200)
        results = r.json()["data"]["results"]
        self.assertEqual([x["hash"] for x in results], [i["hash"] for i in items])
        self.assertEqual([x["duplicate"] for x in results], [False, True, False])
        self.assertNotEqual(results[0]["pair"]["original_key"], results[2]["pair"]["original_key"])
        for items in ([], [{"hash": digest(b"a")}] * 31, [{"media_type": "image"}]):
            with self.subTest(count=len(items)):
                self.assertStatus(invoke("photo-presign-batch",
                                         {"groupId": GOA, "items": items}), 400)

    def test_external_bucket_settings(self):
        settings(s3_endpoint="https://s3.us-west-004.backblazeb2.com", s3_region="us-west-004",
                 s3_bucket="lv-photos", s3_access_key_id="004keyid",
                 s3_secret_access_key="external-secret")
        self.assertEqual(dev_call("GET", "/dev/settings").json()["s3_secret_access_key"],
                         "(set)")
        pair = presign(b"external")["pair"]
        url = urllib.parse.urlsplit(pair["original_put_url"])
        self.assertEqual((url.scheme, url.netloc), ("https", "s3.us-west-004.backblazeb2.com"))
        self.assertEqual(url.path, "/lv-photos/" + pair["original_key"])
        self.assertEqual(dict(urllib.parse.parse_qsl(url.query))["X-Amz-Credential"].split("/"),
                         ["004keyid", time.strftime("%Y%m%d", time.gmtime()), "us-west-004", "s3",
                          "aws4_request"])
        self.assertStatus(dev_call("POST", "/dev/settings", {"s3_endpoint": "ftp://x"}),
                          400)

    def test_registration_reads_an_external_bucket(self):
        # This store, addressed as an external S3 endpoint with its own key pair: registering
        # asks it for the object's size (HEAD) and first bytes (ranged GET).
        secret = hmac.new(SECRET.encode(), b"object-store", hashlib.sha256).hexdigest()
        settings(s3_endpoint=BASE + "/s3", s3_bucket="lumivast-photos",
                 s3_access_key_id="LVLOCALSTORE", s3_secret_access_key=secret)
        cases = [
            ("as stored", picture("ext 1", 2000, 1000), "low", None, 200),
            ("size differs", picture("ext 2", 2000, 1000), "low", 5, 400),
            ("tier too small", picture("ext 3", 3000, 2000), "low", None, 400),
            ("not put", None, "low", None, 400),
        ]
        for name, data, tier, size, status in cases:
            with self.subTest(name):
                content = data or picture("never put")
                pair = presign(content)["pair"]
                self.assertTrue(pair["original_put_url"].startswith(BASE + "/s3/"))
                if data:
                    put(pair["thumb_put_url"], picture("thumb " + name))
                    put(pair["original_put_url"], data)
                r = invoke("photo-create", {
                    "groupId": GOA, "image_key": pair["original_key"],
                    "thumb_key": pair["thumb_key"], "file_hash": digest(content),
                    "file_size": len(content) if size is None else size, "media_quality": tier})
                self.assertStatus(r, status)
                if status == 200:
                    self.assertEqual(r.json()["data"]["photo"]["file_size"], len(content))
        # A bucket that does not answer is the service's failure, not the caller's.
        settings(s3_endpoint="http://127.0.0.1:1")
        pair = presign(picture("unreachable"))["pair"]
        r = invoke("photo-create", {"groupId": GOA, "image_key": pair["original_key"],
                                    "thumb_key": pair["thumb_key"],
                                    "file_hash": digest(picture("unreachable")),
                                    "media_quality": "original"})
        self.assertStatus(r, 502)


class PresignedPut(DevserverTestCase):
    def test_put_stores_and_repeats_idempotently(self):
        pair = presign(b"bytes")["pair"]
        r = put(pair["original_put_url"], b"bytes")
        self.assertStatus(r, 200)
        self.assertEqual(r.headers["etag"], '"' + digest(b"bytes") + '"')
        again = put(pair["original_put_url"], b"bytes")
        self.assertStatus(again, 200)
        self.assertEqual(again.headers["etag"], r.headers["etag"])
        self.assertEqual(media(pair["original_key"]).body, b"bytes")

    def test_keys_are_written_once(self):
        pair = presign(b"first")["pair"]
        self.assertStatus(put(pair["original_put_url"], b"first"), 200)
        r = put(pair["original_put_url"], b"other bytes")
        self.assertStatus(r, 412)
        self.assertIn(b"<Code>PreconditionFailed</Code>", r.body)
        self.assertEqual(media(pair["original_key"]).body, b"first")

    def test_refused_puts_store_nothing(self):
        def flip(url):
            return url[:-1] + ("0" if url[-1] != "0" else "1")

        def other_key(url):
            return url.replace(".jpg?", "x.jpg?")

        cases = [
            ("tampered signature", flip, "image/jpeg", b"x", 403, "SignatureDoesNotMatch"),
            ("other key", other_key, "image/jpeg", b"x", 403, "SignatureDoesNotMatch"),
            ("changed content type", None, "text/html", b"x", 403, "SignatureDoesNotMatch"),
            ("no presigning", lambda u: u.split("?")[0], "image/jpeg", b"x", 403,
             "AccessDenied"),
            ("longer expiry", lambda u: u.replace("X-Amz-Expires=900", "X-Amz-Expires=9000"),
             "image/jpeg", b"x", 403, "SignatureDoesNotMatch"),
            ("oversized", None, "image/jpeg", b"y" * 11, 400, "EntityTooLarge"),
        ]
        settings(max_object_bytes=10)
        for name, change, content_type, data, status, code in cases:
            with self.subTest(name):
                pair = presign(name.encode())["pair"]
                url = change(pair["original_put_url"]) if change else pair["original_put_url"]
                r = put(url, data, content_type)
                self.assertStatus(r, status)
                self.assertEqual(r.headers["content-type"], "application/xml")
                self.assertIn(f"<Code>{code}</Code>", r.body.decode())
                self.assertStatus(media(pair["original_key"]), 404)

    def test_expired_address(self):
        settings(upload_url_ttl_seconds=1)
        pair = presign(b"late")["pair"]
        time.sleep(2.1)
        r = put(pair["original_put_url"], b"late")
        self.assertStatus(r, 403)
        self.assertIn("Request has expired", r.body.decode())
        self.assertStatus(media(pair["original_key"]), 404)

    def test_faults_reach_the_store_and_media(self):
        pair = presign(b"faulty")["pair"]
        r = dev_call("POST", "/dev/faults", {"method": "PUT", "path_prefix": "/s3/", "status": 503,
                                         "body": {"message": "busy"}})
        self.assertStatus(r, 201)
        self.assertStatus(put(pair["original_put_url"], b"faulty"), 503)
        self.assertStatus(media(pair["original_key"]), 404)
        self.assertStatus(put(pair["original_put_url"], b"faulty"), 200)
        dev_call("POST", "/dev/faults", {"method": "GET", "path_prefix": "/media/", "status": 500,
                                     "body": {"message": "boom"}})
        self.assertStatus(media(pair["original_key"]), 500)
        self.assertStatus(media(pair["original_key"]), 200)


class PhotoCreate(DevserverTestCase):
    def test_registration_charges_the_tier(self):
        for quality, cost in (("low", 1), ("medium", 2), ("original", 3)):
            with self.subTest(quality=quality):
                before = credits()
                r, pair = upload(quality.encode() * 3, quality=quality, taken_at=
                                 "2024-03-09T14:05:30.000Z", folder_id=
                                 "c0000000-0000-4000-8000-000000000001")
                self.assertStatus(r, 200)
                data = r.json()["data"]
                self.assertIs(data["duplicate"], False)
                self.assertEqual(data["photo"]["credit_cost_at_upload"], cost)
                self.assertEqual(data["photo"]["image_url"], pair["original_key"])
                self.assertTrue(data["photo"]["taken_at"].startswith("2024-03-09T14:05:30"))
                self.assertEqual(credits(), before - cost)
                listed = call("POST", "/rest/v1/rpc/get_photos_in_folder",
                              {"p_folder_id": "c0000000-0000-4000-8000-000000000001",
                               "p_limit": 1, "p_offset": 0}, token=ASHA_T).json()
                self.assertEqual(listed[0]["photo_id"], data["photo"]["photo_id"])

    def test_uploads_are_matched_to_members_with_a_selfie(self):
        # The stand-in matcher (devserver/README.md): a face id is found in an upload when the
        # first byte of md5("<file hash>:<face id>") is a multiple of 3.
        def found(data, face):
            return hashlib.md5(f"{digest(data)}:{face}".encode()).digest()[0] % 3 == 0

        sql(f"UPDATE private.users SET selfie_face_id = NULL WHERE user_id = '{BEN[0]}'")
        chloe_t = user_token(CHLOE)

        def my_photos(token, face="face-asha"):
            r = call("POST", "/rest/v1/rpc/get_my_photos_in_group",
                     {"p_group_id": GOA, "p_limit": 100, "p_offset": 0}, token=token)
            self.assertStatus(r, 200)
            self.assertTrue(all(p["face_ids"] == [face] for p in r.json()), r)
            return {p["photo_id"] for p in r.json()}

        chloe_in = set()
        chloe_out = set()
        pairs = []
        for n in range(12):
            data = picture(f"group photo {n}")
            expected = [f for f in ("face-asha", "face-chloe") if found(data, f)]
            with self.subTest(n=n, expected=expected):
                r, pair = upload(data)
                self.assertStatus(r, 200)
                photo = r.json()["data"]["photo"]
                # The uploader sees only their own face id among the matches.
                self.assertEqual(photo["face_ids"], [f for f in expected if f == "face-asha"])
                pairs.append(pair)
                (chloe_in if "face-chloe" in expected else chloe_out).add(photo["photo_id"])
                self.assertEqual(photo["photo_id"] in my_photos(ASHA_T), "face-asha" in expected)
        # The fixture shows both sides; the view-only member sees exactly her matches.
        self.assertTrue(chloe_in and chloe_out)
        mine = my_photos(chloe_t, "face-chloe")
        self.assertTrue(chloe_in <= mine)
        self.assertFalse(chloe_out & mine)
        r = call("GET", "/rest/v1/photos?select=photo_id&photo_id=in.(" +
                 ",".join(sorted(chloe_in | chloe_out)) + ")", token=chloe_t)
        self.assertEqual({p["photo_id"] for p in r.json()}, chloe_in)
        # A member without a selfie is never matched; a repeated file adds no second match.
        self.assertTrue(any(found(picture(f"group photo {n}"), "face-ben") for n in range(12)))
        uploaded = ",".join(f"'{p}'" for p in chloe_in | chloe_out)
        self.assertEqual(sql(f"SELECT count(*) FROM public.face_matches WHERE user_id = "
                             f"'{BEN[0]}' AND photo_id IN ({uploaded})"), "0")
        before = sql("SELECT count(*) FROM public.face_matches")
        data = picture("group photo 0")
        r = invoke("photo-create", {"groupId": GOA, "image_key": pairs[0]["original_key"],
                                    "thumb_key": pairs[0]["thumb_key"], "file_hash": digest(data),
                                    "media_quality": "low"})
        self.assertIs(r.json()["data"]["duplicate"], True)
        self.assertEqual(sql("SELECT count(*) FROM public.face_matches"), before)

    def test_registration_follows_the_stored_object(self):
        def storage():
            return int(sql("SELECT storage_used_bytes FROM public.user_plans "
                           f"WHERE user_id = '{ASHA[0]}'"))

        cases = [
            # name, picture (long side, short side) or raw bytes, tier, file_size, status
            ("low at its bound", (2160, 1440), "low", None, 200),
            ("low too large", (2161, 1440), "low", None, 400),
            ("portrait low too large", (1440, 2161), "low", None, 400),
            ("medium at its bound", (5120, 3413), "medium", None, 200),
            ("medium too large", (5121, 3414), "medium", None, 400),
            ("original of any size", (12000, 8000), "original", None, 200),
            ("original need not be a picture", b"raw sensor bytes", "original", None, 200),
            ("low must be a picture", b"raw sensor bytes", "low", None, 400),
            ("size as stored", (40, 30), "low", "exact", 200),
            ("size smaller than stored", (40, 30), "low", 1, 400),
            ("size larger than stored", (40, 30), "low", 10 ** 9, 400),
        ]
        for n, (name, shape, tier, size, status) in enumerate(cases):
            with self.subTest(name):
                if isinstance(shape, bytes):
                    data = shape + str(n).encode()
                else:
                    data = picture(f"case {n}", *shape)
                pair = presign(data)["pair"]
                put(pair["thumb_put_url"], picture(f"thumb {n}"))
                put(pair["original_put_url"], data)
                body = {"groupId": GOA, "image_key": pair["original_key"],
                        "thumb_key": pair["thumb_key"], "file_hash": digest(data),
                        "media_quality": tier}
                if size is not None:
                    body["file_size"] = len(data) if size == "exact" else size
                before_credits, before_storage = credits(), storage()
                r = invoke("photo-create", body)
                self.assertStatus(r, status)
                if status == 200:
                    self.assertEqual(r.json()["data"]["photo"]["file_size"], len(data))
                    # Storage counts the stored bytes, whatever the request claimed.
                    self.assertEqual(storage(), before_storage + len(data))
                else:
                    self.assertIn("message", r.json())
                    self.assertEqual((credits(), storage()), (before_credits, before_storage))

    def test_duplicate_is_not_charged_again(self):
        # Two devices presign the same file before either registers it.
        data = picture("same file")
        pairs = [presign(data)["pair"], presign(data)["pair"]]
        answers = []
        for pair in pairs:
            put(pair["thumb_put_url"], data)
            put(pair["original_put_url"], data)
            answers.append(invoke("photo-create", {
                "groupId": GOA, "image_key": pair["original_key"], "thumb_key": pair["thumb_key"],
                "file_size": len(data), "file_hash": digest(data), "media_quality": "low"}))
            if len(answers) == 1:
                before = credits()
        first, second = answers
        self.assertStatus(second, 200)
        self.assertEqual(second.json()["data"], {
            "duplicate": True, "photo": {"photo_id": first.json()["data"]["photo"]["photo_id"]}})
        self.assertEqual(credits(), before)
        self.assertIs(presign(data)["duplicate"], True)

    def test_insufficient_credits_changes_nothing(self):
        sql(f"UPDATE public.user_plans SET credits_remaining = 1 WHERE user_id = '{ASHA[0]}'")
        count = sql(f"SELECT count(*) FROM public.photos WHERE group_id = '{GOA}'")
        r, _ = upload(b"too dear", quality="medium")
        self.assertStatus(r, 402)
        self.assertEqual(r.json(), {"message": "Insufficient credits"})
        self.assertEqual(credits(), 1)
        self.assertEqual(sql(f"SELECT count(*) FROM public.photos WHERE group_id = '{GOA}'"),
                         count)
        r, _ = upload(b"affordable", quality="low")
        self.assertStatus(r, 200)
        self.assertEqual(credits(), 0)

    def test_bad_registrations(self):
        pair = presign(b"never put")["pair"]
        base = {"groupId": GOA, "image_key": pair["original_key"], "thumb_key": pair["thumb_key"],
                "file_size": 9, "file_hash": digest(b"never put"), "media_quality": "low"}
        other = presign(b"w", WEDDING)["pair"]
        cases = [
            ("not uploaded", {}, 400),
            ("another group's keys", {"image_key": other["original_key"]}, 400),
            ("traversal", {"image_key": f"groups/{GOA}/../x.jpg"}, 400),
            ("unknown tier", {"media_quality": "ultra"}, 400),
            ("bad size", {"file_size": -1}, 400),
            ("bad folder", {"folder_id": "nope"}, 400),
        ]
        for name, change, status in cases:
            with self.subTest(name):
                r = invoke("photo-create", dict(base, **change))
                self.assertStatus(r, status)
                self.assertIn("message", r.json())
        r = invoke("photo-create", base, user_token(CHLOE))
        self.assertStatus(r, 403)

    def test_racing_uploads_of_one_file_make_one_photo_and_one_charge(self):
        data = picture("raced photo")
        pair = presign(data)["pair"]
        put(pair["thumb_put_url"], data)
        put(pair["original_put_url"], data)
        body = {"groupId": GOA, "image_key": pair["original_key"], "thumb_key": pair["thumb_key"],
                "file_size": len(data), "file_hash": digest(data), "media_quality": "medium"}
        before = credits()
        with concurrent.futures.ThreadPoolExecutor(8) as pool:
            answers = list(pool.map(lambda _: invoke("photo-create", body), range(8)))
        self.assertTrue(all(a.status == 200 for a in answers), answers)
        data_ = [a.json()["data"] for a in answers]
        self.assertEqual(sum(1 for d in data_ if not d["duplicate"]), 1)
        self.assertEqual(len({d["photo"]["photo_id"] for d in data_}), 1)
        self.assertEqual(credits(), before - 2)
        self.assertEqual(sql(f"SELECT count(*) FROM public.photos WHERE file_hash = "
                             f"'{digest(data)}'"), "1")


class Media(DevserverTestCase):
    def setUp(self):
        super().setUp()
        self.pair = presign(b"\xff\xd8 a small jpeg")["pair"]
        put(self.pair["original_put_url"], b"\xff\xd8 a small jpeg")

    def test_signed_download_with_revalidation(self):
        r = media(self.pair["original_key"])
        self.assertStatus(r, 200)
        self.assertEqual(r.body, b"\xff\xd8 a small jpeg")
        self.assertEqual(r.headers["content-type"], "image/jpeg")
        self.assertIn("max-age", r.headers["cache-control"])
        etag = r.headers["etag"]
        r = media(self.pair["original_key"], headers={"If-None-Match": etag})
        self.assertStatus(r, 304)
        self.assertEqual(r.body, b"")
        r = media(self.pair["original_key"], headers={"If-None-Match": '"other"'})
        self.assertStatus(r, 200)

    def test_seeded_photos_are_generated_pictures(self):
        rows = call("POST", "/rest/v1/rpc/get_all_group_photos",
                    {"p_group_id": GOA, "p_limit": 40, "p_offset": 0}, token=ASHA_T).json()
        self.assertTrue(rows)
        # The first start generates the pictures while already serving; wait for them.
        deadline = time.time() + 60
        while media(rows[-1]["image_url"]).status == 404 and time.time() < deadline:
            time.sleep(0.5)
        for row in rows:
            for key in ("image_url", "thumb_url"):
                with self.subTest(photo=row["photo_id"], key=key):
                    r = media(row[key])
                    self.assertStatus(r, 200)
                    self.assertEqual(r.headers["content-type"], "image/jpeg")
                    self.assertEqual(r.body[:2], b"\xff\xd8")
                    self.assertIn(b"Exif\x00\x00", r.body[:200])
        # The sizes in the rows are the pictures' own (SOF0 height and width).
        body = media(rows[0]["image_url"]).body
        sof = body.index(b"\xff\xc0")
        self.assertEqual((int.from_bytes(body[sof + 7:sof + 9], "big"),
                          int.from_bytes(body[sof + 5:sof + 7], "big")),
                         (rows[0]["width"], rows[0]["height"]))

    def test_refusals(self):
        key = self.pair["original_key"]
        now = int(time.time())
        cases = [
            ("expired", lambda: media(key, exp=now - 1), 403),
            ("wrong secret", lambda: media(key, secret="x" * 35), 403),
            ("no app header", lambda: call("GET", media_url(key), apikey=None), 403),
            ("wrong app header", lambda: media(key, headers={"X-LV-App": "nope"}), 403),
            ("signature of another path",
             lambda: call("GET", "/media/" + key + "?" + media_url("other.jpg").split("?")[1],
                          apikey=None, headers={"X-LV-App": APP_TOKEN}), 403),
            ("no signature", lambda: call("GET", "/media/" + key, apikey=None,
                                          headers={"X-LV-App": APP_TOKEN}), 403),
            ("traversal", lambda: media("groups/../../pgdata/PG_VERSION"), 400),
            ("encoded traversal", lambda: call(
                "GET", media_url("groups/%2e%2e/%2e%2e/pgdata/PG_VERSION"), apikey=None,
                headers={"X-LV-App": APP_TOKEN}), 400),
            ("unknown", lambda: media(f"groups/{GOA}/missing.jpg"), 404),
        ]
        for name, request, status in cases:
            with self.subTest(name):
                r = request()
                self.assertStatus(r, status)
                self.assertNotIn(b"a small jpeg", r.body)


if __name__ == "__main__":
    unittest.main()
