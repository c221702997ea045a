"""Contract of groups, photos, members and plans: the access rules as tables of who may read and
change what, the section and paging procedures, and the business errors the client maps."""

import unittest

from devserver_client import ANON, ASHA, BEN, GITA, DevserverTestCase, call, sql, user_token

CHLOE = ("77777777-7777-4777-8777-777777777777", "+15555550107")
FARID = ("88888888-8888-4888-8888-888888888888", "+15555550108")
GOA = "a0000000-0000-4000-8000-000000000001"
WEDDING = "a0000000-0000-4000-8000-000000000002"
CLOSED = "a0000000-0000-4000-8000-000000000003"
FULL_HOUSE = "a0000000-0000-4000-8000-000000000004"
BEACH = "c0000000-0000-4000-8000-000000000001"
# The demo groups of the seed; the access tables below work on the four groups above.
MARATHON = "a0000000-0000-4000-8000-000000000010"
DIWALI = "a0000000-0000-4000-8000-000000000011"
TEST_GROUPS = f"in.({GOA},{WEDDING},{CLOSED},{FULL_HOUSE})"
SEEDED_PHOTOS = ("and=(photo_id.gte.b0000000-0000-4000-8000-000000000000,"
                 "photo_id.lte.b0000000-0000-4000-8000-000000000099)")


def photo(n):
    return f"b0000000-0000-4000-8000-0000000000{n:02d}"


TOKENS = {}


def token(who):
    if who not in TOKENS:
        TOKENS[who] = ANON if who == "anon" else user_token(
            {"asha": ASHA, "ben": BEN, "chloe": CHLOE, "farid": FARID, "gita": GITA}[who][0])
    return TOKENS[who]


def rpc(who, name, **args):
    return call("POST", "/rest/v1/rpc/" + name, args, token=token(who))


def ids(rows, key="photo_id"):
    return [row[key] for row in rows]


class TableReads(DevserverTestCase):
    """Each access level against each table: rows the caller gets back from a plain read."""

    def read(self, who, path):
        r = call("GET", "/rest/v1/" + path, token=token(who))
        self.assertStatus(r, 200)
        return r.json()

    def test_groups_members_folders_and_earnings(self):
        cases = [
            # who, table query, key, expected keys (sorted)
            ("asha", "groups?select=group_id", "group_id", [GOA, WEDDING, MARATHON, DIWALI]),
            ("ben", "groups?select=group_id", "group_id",
             [GOA, WEDDING, CLOSED, FULL_HOUSE, MARATHON, DIWALI]),
            ("chloe", "groups?select=group_id", "group_id", [GOA, MARATHON]),
            ("farid", "groups?select=group_id", "group_id",
             [WEDDING, FULL_HOUSE, MARATHON, DIWALI]),
            ("gita", "groups?select=group_id", "group_id", []),
            ("anon", "groups?select=group_id", "group_id", []),
            ("chloe", f"members?select=user_id&group_id=eq.{GOA}", "user_id",
             [ASHA[0], BEN[0], CHLOE[0]]),
            ("chloe", f"members?select=user_id&group_id=eq.{WEDDING}", "user_id", []),
            ("asha", f"group_folders?select=folder_id&group_id={TEST_GROUPS}", "folder_id",
             [BEACH]),
            ("ben", f"group_folders?select=folder_id&group_id={TEST_GROUPS}", "folder_id",
             [BEACH]),
            ("chloe", "group_folders?select=folder_id", "folder_id", []),
            ("ben", "group_ad_earnings?select=group_id", "group_id", [WEDDING, MARATHON]),
            ("asha", "group_ad_earnings?select=group_id", "group_id", []),
            ("farid", "group_ad_earnings?select=group_id", "group_id", []),
            ("anon", "plans?select=plan_id", "plan_id", None),
        ]
        for who, path, key, expected in cases:
            with self.subTest(who=who, path=path):
                got = sorted(ids(self.read(who, path), key))
                if expected is None:
                    self.assertEqual(len(got), 3)
                else:
                    self.assertEqual(got, sorted(expected))

    def test_photos_by_access_level(self):
        cases = [
            # Owner and full access see hidden and deleted photos of their groups.
            ("asha", [photo(n) for n in (1, 2, 3, 4, 5, 11)]),
            ("ben", [photo(n) for n in (1, 2, 3, 4, 5, 11, 12)]),
            # A view-only member sees only what is matched to them and neither hidden nor deleted.
            ("chloe", [photo(1)]),
            ("farid", []),
            ("gita", []),
            ("anon", []),
        ]
        for who, expected in cases:
            with self.subTest(who=who):
                got = ids(self.read(who, f"photos?select=photo_id&order=photo_id"
                                         f"&group_id={TEST_GROUPS}"))
                self.assertEqual(got, sorted(expected))
        # Another group's photo by id is simply not there.
        self.assertEqual(self.read("chloe", f"photos?select=*&photo_id=eq.{photo(11)}"), [])
        self.assertEqual(self.read("farid", f"photos?select=*&photo_id=eq.{photo(1)}"), [])

    def test_own_rows_only(self):
        cases = [
            ("asha", "notifications?select=user_id", 17),
            ("ben", "notifications?select=user_id", 1),
            ("chloe", "notifications?select=user_id", 0),
            ("asha", "purchase_history?select=user_id", 7),
            ("ben", "purchase_history?select=user_id", 1),
            ("asha", f"photo_user_flags?select=user_id&{SEEDED_PHOTOS}", 2),
            ("chloe", f"face_matches?select=user_id&{SEEDED_PHOTOS}", 3),
            ("asha", "user_plans?select=user_id", 1),
            ("anon", "notifications?select=user_id", 0),
        ]
        for who, path, count in cases:
            with self.subTest(who=who, path=path):
                rows = self.read(who, path)
                self.assertEqual(len(rows), count)
                if who != "anon":
                    self.assertTrue(all(r["user_id"] == token_user(who) for r in rows))

    def test_the_group_page_queries(self):
        single = {"Accept": "application/vnd.pgrst.object+json"}
        r = call("GET", f"/rest/v1/groups?select=*,members(*),group_folders(*)&group_id=eq.{GOA}"
                        "&limit=1", token=token("ben"), headers=single)
        self.assertStatus(r, 200)
        group = r.json()
        self.assertEqual((group["name"], group["member_count"], group["photo_count"]),
                         ("Goa Trip 2026", 3, 4))
        self.assertEqual(sorted(m["access_level"] for m in group["members"]),
                         ["full", "owner", "view"])
        self.assertEqual([f["name"] for f in group["group_folders"]], ["Beach"])
        r = call("GET", f"/rest/v1/members?select=*&group_id=eq.{GOA}&user_id=eq.{CHLOE[0]}"
                        "&limit=1", token=token("chloe"), headers=single)
        self.assertEqual(r.json()["access_level"], "view")
        # Someone else's group is no row at all.
        r = call("GET", f"/rest/v1/groups?select=*,group_folders(*)&group_id=eq.{WEDDING}",
                 token=token("chloe"), headers=single)
        self.assertPgrstError(r, 406, "PGRST116")
        r = call("GET", "/rest/v1/groups?select=name&name=ilike.*wed*"
                        "&order=updated_at.desc.nullslast", token=token("asha"))
        self.assertEqual(r.json(), [{"name": "Ben's Wedding"}])

    def test_purchases_embed_their_plan(self):
        rows = self.read("asha", "purchase_history?select=*,plans(*)&payment_status=eq.completed"
                                 "&order=created_at.desc")
        self.assertEqual(len(rows), 4)
        self.assertEqual([r["plans"]["name"] for r in rows],
                         ["Photo Pack 100", "Photo Pack 100", "Photo Pack 100", "Starter"])
        self.assertEqual({r["payment_method"] for r in rows}, {"razorpay", "apple", "cash"})


class Profiles(DevserverTestCase):
    """Profiles through `users`: the caller's own row whole; of the people they share a group
    with, the name, avatar and watermark only; nobody else's."""

    SHARED = {"user_id", "name", "avatar_url", "watermark_url"}

    def setUp(self):
        super().setUp()
        sql(f"UPDATE private.users SET avatar_url = 'avatars/ben.jpg', "
            f"watermark_url = 'watermarks/ben.png', fcm_token = 'ben-device' "
            f"WHERE user_id = '{BEN[0]}'")

    def read(self, who, path):
        r = call("GET", "/rest/v1/users?" + path, token=token(who))
        self.assertStatus(r, 200)
        return r.json()

    def test_who_reads_whose_row(self):
        cases = [
            # who, whose rows they get (everyone in the seed shares a group with these four)
            ("asha", [ASHA, BEN, CHLOE, FARID]),
            ("chloe", [ASHA, BEN, CHLOE, FARID]),
            ("gita", [GITA]),
            ("anon", []),
        ]
        for who, expected in cases:
            with self.subTest(who=who):
                rows = self.read(who, "select=user_id&order=user_id")
                self.assertEqual([r["user_id"] for r in rows], sorted(u[0] for u in expected))
        # A non-member asking for a member by id gets nothing.
        self.assertEqual(self.read("gita", f"select=*&user_id=eq.{ASHA[0]}"), [])

    def test_co_members_see_the_shared_columns_only(self):
        ben = self.read("asha", f"select=*&user_id=eq.{BEN[0]}")
        self.assertEqual(len(ben), 1)
        shown = {k for k, v in ben[0].items() if v is not None}
        self.assertEqual(shown, self.SHARED)
        self.assertEqual((ben[0]["name"], ben[0]["avatar_url"], ben[0]["watermark_url"]),
                         ("Ben Okafor", "avatars/ben.jpg", "watermarks/ben.png"))
        for column in ("phone", "email", "fcm_token", "selfie_face_id", "currency"):
            with self.subTest(column=column):
                self.assertEqual(self.read("asha", f"select={column}&user_id=eq.{BEN[0]}"),
                                 [{column: None}])
        # Filters see the same nulls: a hidden value cannot be probed for.
        self.assertEqual(self.read("asha", "select=user_id&phone=eq." + BEN[1].replace("+", "%2B")),
                         [])
        self.assertEqual(self.read("asha", "select=user_id&selfie_face_id=eq.face-ben"), [])
        # Nor through an embedding from a table that points at users.
        rows = self.read_members("asha", f"group_id=eq.{GOA}&user_id=eq.{BEN[0]}")
        self.assertEqual(rows, [{"users": {"name": "Ben Okafor", "phone": None}}])

    def read_members(self, who, filters):
        r = call("GET", "/rest/v1/members?select=users(name,phone)&" + filters, token=token(who))
        self.assertStatus(r, 200)
        return r.json()

    def test_own_row_stays_whole(self):
        me = self.read("ben", f"user_id=eq.{BEN[0]}")
        self.assertEqual(len(me), 1)
        self.assertEqual((me[0]["phone"], me[0]["fcm_token"], me[0]["selfie_face_id"],
                          me[0]["is_verified"], me[0]["currency"]),
                         (BEN[1], "ben-device", "face-ben", False, "USD"))
        self.assertEqual(self.read_members("ben", f"group_id=eq.{GOA}&user_id=eq.{BEN[0]}"),
                         [{"users": {"name": "Ben Okafor", "phone": BEN[1]}}])

    def test_the_watermark_prefetch_query(self):
        rows = self.read("asha", f"select=user_id,watermark_url&user_id=in.({BEN[0]},{GITA[0]},"
                                 f"{CHLOE[0]})&watermark_url=not.is.null")
        self.assertEqual(rows, [{"user_id": BEN[0], "watermark_url": "watermarks/ben.png"}])

    def test_joining_and_leaving_a_group_opens_and_closes_rows(self):
        self.assertStatus(call("POST", "/rest/v1/rpc/join_group", {"p_invite_code": "11112222"},
                               token=token("gita")), 200)
        rows = self.read("gita", "select=user_id,name&order=user_id")
        self.assertEqual([r["user_id"] for r in rows], sorted([ASHA[0], BEN[0], CHLOE[0],
                                                               GITA[0]]))
        self.assertEqual([r["user_id"] for r in self.read("chloe", f"user_id=eq.{GITA[0]}")],
                         [GITA[0]])
        sql(f"UPDATE public.members SET is_active = false WHERE user_id = '{GITA[0]}'")
        self.assertEqual(self.read("asha", f"user_id=eq.{GITA[0]}"), [])

    def test_writes_reach_the_own_row_only(self):
        prefer = {"Prefer": "return=representation"}
        r = call("PATCH", f"/rest/v1/users?user_id=eq.{BEN[0]}", {"name": "Mallory"},
                 token=token("asha"), headers=prefer)
        self.assertStatus(r, 200)
        self.assertEqual(r.json(), [])
        r = call("DELETE", f"/rest/v1/users?user_id=eq.{BEN[0]}", token=token("asha"),
                 headers=prefer)
        self.assertEqual(r.json(), [])
        r = call("POST", "/rest/v1/users", {"user_id": GITA[0], "name": "Twin"},
                 token=token("gita"))
        self.assertStatus(r, 403)
        self.assertEqual(sql(f"SELECT name FROM private.users WHERE user_id = '{BEN[0]}'"),
                         "Ben Okafor")
        r = call("PATCH", f"/rest/v1/users?user_id=eq.{ASHA[0]}", {"name": "Asha V"},
                 token=token("asha"), headers=prefer)
        self.assertEqual([(u["name"], u["phone"]) for u in r.json()], [("Asha V", ASHA[1])])
        r = call("PATCH", f"/rest/v1/users?user_id=eq.{ASHA[0]}", {"is_disabled": True},
                 token=token("asha"), headers=prefer)
        self.assertStatus(r, 403)


def token_user(who):
    return {"asha": ASHA, "ben": BEN, "chloe": CHLOE, "farid": FARID, "gita": GITA}[who][0]


class DirectWrites(DevserverTestCase):
    def patch(self, who, path, body):
        return call("PATCH", "/rest/v1/" + path, body, token=token(who),
                    headers={"Prefer": "return=representation"})

    def test_only_the_owner_switches_ads_and_nobody_changes_service_columns(self):
        cases = [
            ("asha", {"show_ads": True}, 200, 1),
            ("ben", {"show_ads": True}, 200, 0),  # full access: the row is not theirs to change
            ("chloe", {"show_ads": True}, 200, 0),
            ("anon", {"show_ads": True}, 200, 0),
            ("asha", {"invite_code": "12345678"}, 403, None),
            ("asha", {"photo_count": 999}, 403, None),
            ("asha", {"created_by": BEN[0]}, 403, None),
        ]
        for who, body, status, changed in cases:
            with self.subTest(who=who, body=body):
                self.setUp()
                r = self.patch(who, f"groups?group_id=eq.{GOA}", body)
                if who == "anon":
                    self.assertIn(r.status, (200, 401))
                else:
                    self.assertStatus(r, status)
                if changed is not None and r.status == 200:
                    self.assertEqual(len(r.json()), changed)
                show = sql(f"SELECT show_ads FROM public.groups WHERE group_id = '{GOA}'")
                self.assertEqual(show, "t" if (changed == 1) else "f")

    def test_notifications_are_marked_read_by_their_user_only(self):
        nid = sql("SELECT notification_id FROM public.notifications WHERE user_id = "
                  f"'{ASHA[0]}' AND notification_type = 'member_joined'")
        r = self.patch("ben", f"notifications?notification_id=eq.{nid}",
                       {"is_read": True, "read_at": "2026-12-15T10:00:00"})
        self.assertEqual(r.json(), [])
        r = self.patch("asha", f"notifications?notification_id=eq.{nid}",
                       {"is_read": True, "read_at": "2026-12-15T10:00:00"})
        self.assertStatus(r, 200)
        self.assertIs(r.json()[0]["is_read"], True)
        self.assertTrue(r.json()[0]["read_at"].startswith("2026-12-15T10:00:00"))
        r = self.patch("asha", f"notifications?notification_id=eq.{nid}", {"title": "x"})
        self.assertStatus(r, 403)
        # All at once: the user's unread rows only.
        r = self.patch("asha", f"notifications?user_id=eq.{ASHA[0]}&is_read=eq.false",
                       {"is_read": True, "read_at": "2026-12-15T10:00:00"})
        self.assertStatus(r, 200)
        self.assertEqual(len(r.json()), 4)
        self.assertEqual(sql(f"SELECT count(*) FROM public.notifications "
                             f"WHERE NOT is_read AND user_id = '{ASHA[0]}'"), "0")
        # Other users' unread rows stay as they were (Ben's one).
        self.assertEqual(sql(f"SELECT count(*) FROM public.notifications "
                             f"WHERE NOT is_read AND user_id = '{BEN[0]}'"), "1")

    def test_inserts_and_deletes_are_refused(self):
        r = call("POST", "/rest/v1/groups", {"name": "Sneaky", "invite_code": "99990000",
                                             "created_by": ASHA[0]}, token=token("asha"))
        self.assertStatus(r, 403)
        r = call("DELETE", f"/rest/v1/photos?photo_id=eq.{photo(1)}", token=token("asha"),
                 headers={"Prefer": "return=representation"})
        self.assertEqual(r.json(), [])
        self.assertEqual(sql(f"SELECT count(*) FROM public.photos WHERE photo_id = '{photo(1)}'"),
                         "1")


class Sections(DevserverTestCase):
    SECTIONS = ("get_my_photos_in_group", "get_my_favourites_in_group",
                "get_hidden_photos_in_group", "get_deleted_photos_in_group",
                "get_all_group_photos")

    def test_each_section_by_access_level(self):
        forbidden = "42501"
        expected = {
            # who: (my photos, favourites, hidden, deleted, all photos), newest first
            "asha": ([5], [5, 1], [3], [4], [5, 3, 2, 1]),
            "ben": ([], [], [3], [4], [5, 3, 2, 1]),
            "chloe": ([1], [1], forbidden, forbidden, [1]),
            "gita": ("P0001",) * 5,
            "anon": ("42501",) * 5,
        }
        for who, answers in expected.items():
            for name, want in zip(self.SECTIONS, answers):
                with self.subTest(who=who, procedure=name):
                    r = rpc(who, name, p_group_id=GOA, p_limit=40, p_offset=0)
                    if isinstance(want, str):
                        self.assertGreaterEqual(r.status, 400)
                        self.assertEqual(r.json()["code"], want, r)
                    else:
                        self.assertStatus(r, 200)
                        self.assertEqual(ids(r.json()), [photo(n) for n in want])
        r = rpc("gita", "get_my_photos_in_group", p_group_id=GOA, p_limit=6, p_offset=0)
        self.assertIn("Not a member", r.json()["message"])

    def test_photo_rows_carry_the_fields_the_client_reads(self):
        row = rpc("asha", "get_my_favourites_in_group", p_group_id=GOA, p_limit=1,
                  p_offset=0).json()[0]
        for key in ("photo_id", "group_id", "uploaded_by", "image_url", "thumb_url", "folder_id",
                    "face_ids", "width", "height", "file_size", "processing_status", "is_deleted",
                    "created_at", "taken_at", "uploaded_by_name", "media_type", "compressed_size",
                    "credit_cost_at_upload", "is_favourite", "is_hidden"):
            self.assertIn(key, row)
        self.assertEqual(row["face_ids"], ["face-asha"])
        self.assertEqual(row["uploaded_by_name"], "Asha Verma")
        self.assertIs(row["is_favourite"], True)
        self.assertEqual(row["folder_id"], BEACH)

    def test_no_selfie_no_matches(self):
        sql(f"UPDATE public.users SET selfie_face_id = NULL WHERE user_id = '{CHLOE[0]}'")
        r = rpc("chloe", "get_my_photos_in_group", p_group_id=GOA, p_limit=40, p_offset=0)
        self.assertEqual(r.json(), [])

    def test_paging_is_stable_and_complete(self):
        # 45 photos with equal timestamps: the id breaks the tie, pages neither skip nor repeat.
        sql(f"INSERT INTO public.photos (group_id, uploaded_by, image_url, file_hash, created_at) "
            f"SELECT '{GOA}', '{ASHA[0]}', 'x/' || i, 'h' || i, '2026-01-01' "
            f"FROM generate_series(1, 45) i")
        seen = []
        for offset in (0, 40, 80):
            page = rpc("asha", "get_all_group_photos", p_group_id=GOA, p_limit=40,
                       p_offset=offset).json()
            seen += ids(page)
        self.assertEqual(len(seen), 49)
        self.assertEqual(len(set(seen)), 49)
        again = rpc("asha", "get_all_group_photos", p_group_id=GOA, p_limit=49, p_offset=0).json()
        self.assertEqual(ids(again), seen)
        for bad in ({"p_limit": -1, "p_offset": 0}, {"p_limit": 40, "p_offset": -5}):
            with self.subTest(args=bad):
                r = rpc("asha", "get_all_group_photos", p_group_id=GOA, **bad)
                self.assertStatus(r, 400)

    def test_folders_and_folder_pages(self):
        r = rpc("asha", "get_folders_in_group", p_group_id=GOA)
        self.assertStatus(r, 200)
        self.assertEqual(r.json()[0]["folder_id"], BEACH)
        self.assertEqual(r.json()[0]["photo_count"], 1)
        self.assertEqual(r.json()[0]["cover_url"], "demo/thumbs/photo-5.jpg")
        self.assertEqual(rpc("chloe", "get_folders_in_group", p_group_id=GOA).status, 403)
        r = rpc("asha", "get_photos_in_folder", p_folder_id=BEACH, p_limit=40, p_offset=0)
        self.assertEqual(ids(r.json()), [photo(5)])
        # A view-only member sees a folder's photos only where matched to them.
        self.assertEqual(rpc("chloe", "get_photos_in_folder", p_folder_id=BEACH, p_limit=40,
                             p_offset=0).json(), [])
        r = rpc("farid", "get_photos_in_folder", p_folder_id=BEACH, p_limit=40, p_offset=0)
        self.assertStatus(r, 400)


class Toggles(DevserverTestCase):
    def test_who_may_switch_which_flag(self):
        cases = [
            # who, procedure, photo, answer key, expected value or error status
            ("chloe", "toggle_photo_favourite", 1, "is_favourite", False),
            ("chloe", "toggle_photo_favourite", 2, None, 400),  # not matched to her
            ("chloe", "toggle_photo_favourite", 3, None, 400),  # hidden from her
            ("chloe", "toggle_photo_hidden", 1, None, 403),
            ("chloe", "toggle_photo_deleted", 1, None, 403),
            ("ben", "toggle_photo_favourite", 2, "is_favourite", True),
            ("ben", "toggle_photo_hidden", 2, "is_hidden", True),
            ("ben", "toggle_photo_hidden", 3, "is_hidden", False),
            ("ben", "toggle_photo_deleted", 1, "is_deleted", True),
            ("ben", "toggle_photo_deleted", 4, "is_deleted", False),
            ("asha", "toggle_photo_hidden", 12, None, 400),  # view-only in the wedding
            ("farid", "toggle_photo_favourite", 1, None, 400),  # another group's photo
            ("gita", "toggle_photo_deleted", 1, None, 400),
        ]
        for who, name, n, key, want in cases:
            with self.subTest(who=who, procedure=name, photo=n):
                self.setUp()
                r = rpc(who, name, p_photo_id=photo(n))
                if key is None:
                    self.assertStatus(r, want)
                else:
                    self.assertStatus(r, 200)
                    self.assertIs(r.json()[key], want)

    def test_flags_show_in_the_sections(self):
        rpc("ben", "toggle_photo_hidden", p_photo_id=photo(1))
        self.assertEqual(rpc("chloe", "get_my_photos_in_group", p_group_id=GOA, p_limit=6,
                             p_offset=0).json(), [])
        self.assertEqual(ids(rpc("asha", "get_hidden_photos_in_group", p_group_id=GOA,
                                 p_limit=6, p_offset=0).json()), [photo(3), photo(1)])
        rpc("asha", "toggle_photo_deleted", p_photo_id=photo(5))
        self.assertEqual(sql(f"SELECT photo_count FROM public.groups WHERE group_id = '{GOA}'"),
                         "3")
        self.assertEqual(rpc("asha", "get_my_favourites_in_group", p_group_id=GOA, p_limit=6,
                             p_offset=0).json()[0]["photo_id"], photo(1))


class Members(DevserverTestCase):
    def member_id(self, group, user):
        return sql(f"SELECT member_id FROM public.members WHERE group_id = '{group}' "
                   f"AND user_id = '{user}'")

    def test_preview_and_full_list(self):
        r = rpc("chloe", "get_group_members_preview", p_group_id=GOA)
        self.assertStatus(r, 200)
        body = r.json()
        self.assertEqual(body["caller_access"], "view")
        self.assertEqual((body["total_count"], body["view_count"]), (3, 1))
        self.assertEqual([m["access_level"] for m in body["members"]], ["owner", "full", "view"])
        # Contact details go to the group's managers only.
        self.assertIsNone(body["members"][0]["user_phone"])
        owner = rpc("asha", "get_group_members_preview", p_group_id=GOA).json()
        self.assertEqual(owner["caller_access"], "owner")
        self.assertEqual(owner["members"][2]["user_phone"], CHLOE[1])
        self.assertEqual(rpc("gita", "get_group_members_preview", p_group_id=GOA).status, 400)

        page = rpc("asha", "get_group_members_all", p_group_id=GOA, p_search_query=None,
                   p_limit=2, p_offset=0).json()
        self.assertEqual(len(page["members"]), 2)
        self.assertIs(page["has_more"], True)
        rest = rpc("asha", "get_group_members_all", p_group_id=GOA, p_search_query=None,
                   p_limit=2, p_offset=2).json()
        self.assertIs(rest["has_more"], False)
        self.assertEqual(ids(page["members"] + rest["members"], "user_id"),
                         [ASHA[0], BEN[0], CHLOE[0]])
        for query, found in (("chlo", [CHLOE[0]]), ("%", []), ("_", []), ("OKAFOR", [BEN[0]])):
            with self.subTest(query=query):
                r = rpc("asha", "get_group_members_all", p_group_id=GOA, p_search_query=query,
                        p_limit=20, p_offset=0).json()
                self.assertEqual(ids(r["members"], "user_id"), found)
                self.assertEqual(r["total_count"], len(found))

    def test_access_level_changes(self):
        cases = [
            ("asha", CHLOE, "full", 200),
            ("asha", BEN, "view", 200),
            ("asha", ASHA, "view", 400),  # the owner stays owner
            ("asha", CHLOE, "owner", 400),
            ("asha", CHLOE, "admin", 400),
            ("ben", CHLOE, "full", 403),  # full access manages removals, not levels
            ("chloe", BEN, "view", 403),
            ("gita", CHLOE, "full", 400),
        ]
        for who, target, level, status in cases:
            with self.subTest(who=who, target=target[1], level=level):
                self.setUp()
                before = sql(f"SELECT access_level FROM public.members WHERE group_id = '{GOA}' "
                             f"AND user_id = '{target[0]}'")
                r = rpc(who, "change_member_access_level",
                        p_member_id=self.member_id(GOA, target[0]), p_access_level=level)
                self.assertStatus(r, status)
                after = sql(f"SELECT access_level FROM public.members WHERE group_id = '{GOA}' "
                            f"AND user_id = '{target[0]}'")
                self.assertEqual(after, level if status == 200 else before)

    def test_removals(self):
        cases = [
            ("asha", CHLOE, 200),
            ("asha", BEN, 200),
            ("asha", ASHA, 403),  # nobody removes the owner, nor themself
            ("ben", CHLOE, 200),  # full access removes view-only members
            ("ben", BEN, 403),
            ("ben", ASHA, 403),
            ("chloe", BEN, 403),
            ("gita", CHLOE, 400),
        ]
        for who, target, status in cases:
            with self.subTest(who=who, target=target[1]):
                self.setUp()
                r = rpc(who, "remove_group_member", p_member_id=self.member_id(GOA, target[0]))
                self.assertStatus(r, status)
                left = sql(f"SELECT count(*) FROM public.members WHERE group_id = '{GOA}'")
                self.assertEqual(left, "2" if status == 200 else "3")
                self.assertEqual(
                    sql(f"SELECT member_count FROM public.groups WHERE group_id = '{GOA}'"), left)


class CreateAndJoin(DevserverTestCase):
    def test_create_group_makes_the_caller_owner(self):
        r = rpc("gita", "create_group", p_name="  Road Trip  ", p_description="", p_show_ads=False)
        self.assertStatus(r, 200)
        group = r.json()
        self.assertEqual(group["name"], "Road Trip")
        self.assertRegex(group["invite_code"], r"^[0-9]{8}$")
        self.assertEqual(group["member_count"], 1)
        r = rpc("gita", "get_group_members_preview", p_group_id=group["group_id"])
        self.assertEqual(r.json()["caller_access"], "owner")
        for name in ("x", " ", "y" * 101, None):
            with self.subTest(name=name):
                self.assertStatus(rpc("gita", "create_group", p_name=name, p_description=None,
                                      p_show_ads=False), 400)
        self.assertEqual(rpc("anon", "create_group", p_name="Anon", p_description=None,
                             p_show_ads=False).status, 401)

    def test_join_markers(self):
        cases = [
            ("gita", "11112222", 200, None),
            ("gita", " 11112222 ", 200, None),
            ("chloe", "11112222", 400, "Already a member"),
            ("gita", "00000000", 400, "Invalid invite"),
            ("gita", "55556666", 400, "Group is inactive"),
            ("gita", "77778888", 400, "Group is full"),
            ("anon", "11112222", 401, None),
        ]
        for who, code, status, marker in cases:
            with self.subTest(who=who, code=code):
                self.setUp()
                r = rpc(who, "join_group", p_invite_code=code)
                self.assertStatus(r, status)
                if status == 200:
                    self.assertEqual(r.json(), {"group_id": GOA, "name": "Goa Trip 2026"})
                    self.assertEqual(rpc(who, "get_group_members_preview",
                                         p_group_id=GOA).json()["caller_access"], "view")
                elif marker:
                    self.assertIn(marker, r.json()["message"])
        # The owner hears about the newcomer.
        self.setUp()
        rpc("gita", "join_group", p_invite_code="11112222")
        self.assertEqual(sql("SELECT count(*) FROM public.notifications WHERE user_id = "
                             f"'{ASHA[0]}' AND message LIKE 'Gita Rao joined%'"), "1")

    def test_folder_creation_follows_upload_rights(self):
        cases = [
            ("asha", GOA, 200),  # owner
            ("ben", GOA, 403),  # full access, no upload flag
            ("asha", WEDDING, 200),  # view-only with the upload flag
            ("farid", WEDDING, 403),
            ("gita", GOA, 400),
        ]
        for who, group, status in cases:
            with self.subTest(who=who, group=group):
                r = rpc(who, "create_folder", p_group_id=group, p_name="Day 1")
                self.assertStatus(r, status)
                if status == 200:
                    self.assertEqual(r.json()["name"], "Day 1")
                    self.assertIn("folder_id", r.json())
        sql(f"UPDATE public.groups SET any_member_can_add_photo = true WHERE group_id = '{GOA}'")
        self.assertStatus(rpc("chloe", "create_folder", p_group_id=GOA, p_name="Mine"), 200)


class PlanSummary(DevserverTestCase):
    def test_own_summary_only(self):
        r = rpc("asha", "get_plan_summary", p_user_id=ASHA[0])
        self.assertStatus(r, 200)
        plan = r.json()
        self.assertEqual((plan["plan_name"], plan["credits_total"], plan["credits_remaining"]),
                         ("Starter", 500, 488))
        self.assertIs(plan["is_free_plan"], False)
        self.assertGreater(plan["days_until_expiry"], 300)
        free = rpc("gita", "get_plan_summary", p_user_id=GITA[0]).json()
        self.assertEqual((free["plan_name"], free["credits_remaining"]), ("Free Plan", 50))
        self.assertIs(free["is_free_plan"], True)
        self.assertStatus(rpc("asha", "get_plan_summary", p_user_id=BEN[0]), 403)
        self.assertStatus(rpc("anon", "get_plan_summary", p_user_id=None), 401)


if __name__ == "__main__":
    unittest.main()
