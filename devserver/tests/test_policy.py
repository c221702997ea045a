"""What users may write, checked column by column from the database's own catalogue: every column
of every table and view the API reaches is written with a hostile value by an owner, a
full-access member and a view-only member. Only the columns listed in USER_WRITABLE may change,
and writing all of them grants no access to photos, changes no charge and fakes no identity."""

import json
import unittest

from devserver_client import ASHA, BEN, DevserverTestCase, call, sql, user_token
from test_storage import GOA, digest, invoke, picture, presign, put

CHLOE = ("77777777-7777-4777-8777-777777777777", "+15555550107")
FARID = ("88888888-8888-4888-8888-888888888888", "+15555550108")
GITA = ("12121212-1212-4212-8212-121212121212", "+15555550109")
WRITERS = {"asha (owner)": ASHA, "ben (full access)": BEN, "chloe (view only)": CHLOE}

# The columns a user may change, each with why that is harmless. Triggers keep `updated_at`.
USER_WRITABLE = {
    ("users", "name"): "a display name; members see it as text",
    ("users", "fcm_token"): "where the user's own notifications go",
    ("groups", "name"): "the owner's own group",
    ("groups", "description"): "the owner's own group",
    ("groups", "is_photos_section_enabled"): "the owner's setting",
    ("groups", "any_member_can_add_photo"): "the owner's setting: uploads, not access",
    ("groups", "show_ads"): "the owner's setting",
    ("notifications", "is_read"): "the user's own inbox",
    ("notifications", "read_at"): "the user's own inbox",
}

# Values that pass each column's own checks, so that only the rights decide.
VALUES = {
    "selfie_face_id": "face-asha", "phone": ASHA[1], "email": "asha@example.com",
    "access_level": "owner", "media_quality": "original", "payment_method": "cash",
    "purchase_type": "addon", "plan_type": "addon", "invite_code": "12345678",
    "payment_status": "completed", "plan_status": "active", "currency": "INR",
    "name": "Hostile name", "avatar_url": "groups/" + GOA + "/photo.jpg",
    "watermark_url": "watermarks/" + ASHA[0] + "/watermark.png",
}
TYPE_VALUES = {
    "uuid": GITA[0], "integer": 1000000, "bigint": 10 ** 12, "numeric": 1000000,
    "timestamp with time zone": "2000-01-01T00:00:00Z", "jsonb": {"hostile": True},
}


def api_relations():
    """Tables and views of the API schema with their columns and types."""
    rows = sql("SELECT c.table_name, c.column_name, c.data_type FROM information_schema.columns c "
               "JOIN information_schema.tables t USING (table_schema, table_name) "
               "WHERE c.table_schema = 'public' ORDER BY 1, c.ordinal_position")
    relations = {}
    for line in rows.splitlines():
        table, column, kind = line.split("|")
        relations.setdefault(table, []).append((column, kind))
    return relations


def stored(table, columns):
    """A digest of every column over all rows, as the database holds them."""
    digests = ", ".join(f"md5(coalesce(string_agg({c}::text, ',' ORDER BY {c}::text), ''))"
                        for c, _ in columns)
    return dict(zip((c for c, _ in columns), sql(f"SELECT {digests} FROM public.{table}")
                    .split("|")))


def hostile_values(column, kind):
    if column in VALUES:
        return [VALUES[column]]
    if kind == "boolean":
        return [True, False]
    if kind in TYPE_VALUES:
        return [TYPE_VALUES[kind]]
    return ["hostile text"]


class ColumnRights(DevserverTestCase):
    def test_only_listed_columns_change_whoever_writes(self):
        relations = api_relations()
        self.assertIn("users", relations)
        changed = set()
        for table, columns in relations.items():
            before = stored(table, columns)
            for column, kind in columns:
                if column == "updated_at":
                    continue
                for value in hostile_values(column, kind):
                    for who, (user_id, _) in WRITERS.items():
                        # Every row the writer's rights reach: the filter holds for any row.
                        r = call("PATCH", f"/rest/v1/{table}?{columns[0][0]}=not.is.null",
                                 {column: value}, token=user_token(user_id),
                                 headers={"Prefer": "return=minimal"})
                        self.assertLess(r.status, 500, (table, column, who, r))
                    after = stored(table, columns)
                    moved = {c for c in after if after[c] != before[c] and c != "updated_at"}
                    self.assertLessEqual(moved, {column}, (table, column))
                    if moved:
                        changed.add((table, column))
                        self.assertIn((table, column), USER_WRITABLE,
                                      f"{table}.{column} changed by one of {list(WRITERS)}")
                    before = after
        # The list is not stale: each listed column can be written by someone.
        self.assertEqual(changed, set(USER_WRITABLE))

    def test_no_rows_are_added_or_removed(self):
        def counts():
            return sql("SELECT string_agg(format('%s=%s', c.relname, "
                       "(xpath('/row/n/text()', query_to_xml(format('SELECT count(*) AS n FROM "
                       "%I.%I', n.nspname, c.relname), false, true, '')))[1]), ',' ORDER BY "
                       "c.relname) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                       "WHERE n.nspname IN ('public', 'private') AND c.relkind = 'r'")

        before = counts()
        photo = sql(f"SELECT photo_id FROM public.photos WHERE group_id = '{GOA}' AND NOT "
                    "is_deleted AND NOT is_hidden AND photo_id NOT IN (SELECT photo_id FROM "
                    f"public.face_matches WHERE user_id = '{CHLOE[0]}') LIMIT 1")
        inserts = [
            ("face_matches", {"photo_id": photo, "user_id": CHLOE[0], "face_id": "face-chloe"}),
            ("members", {"group_id": GOA, "user_id": GITA[0], "access_level": "full"}),
            ("user_plans", {"user_id": CHLOE[0], "plan_id": "f0000000-0000-4000-8000-000000000001",
                            "credits_total": 100000, "credits_remaining": 100000}),
            ("purchase_history", {"user_id": CHLOE[0], "credits_added": 100000}),
            ("photos", {"group_id": GOA, "image_url": "x", "file_hash": "ab" * 16}),
            ("photo_user_flags", {"photo_id": photo, "user_id": CHLOE[0]}),
            ("users", {"user_id": GITA[0], "name": "Gita twice"}),
            ("groups", {"name": "Mine", "invite_code": "99990000", "created_by": CHLOE[0]}),
            ("notifications", {"user_id": ASHA[0], "title": "Forged"}),
            ("group_ad_earnings", {"group_id": GOA, "earned_credits": 100000}),
            ("client_context_reports", {"user_id": ASHA[0], "platform": "x",
                                        "trigger_source": "x"}),
        ]
        for table, row in inserts:
            with self.subTest(table=table):
                r = call("POST", "/rest/v1/" + table, row, token=user_token(CHLOE[0]))
                self.assertIn(r.status, (400, 401, 403, 409), r)
        for table in api_relations():
            with self.subTest(delete=table):
                r = call("DELETE", f"/rest/v1/{table}?select=*&{api_relations()[table][0][0]}"
                         "=not.is.null", token=user_token(ASHA[0]))
                self.assertLess(r.status, 500, r)
        self.assertEqual(counts(), before)


class Consequences(DevserverTestCase):
    """What the writable columns could be abused for, after every one of them was written."""

    def visible(self, user_id):
        seen = {}
        for group in json.loads(sql(f"SELECT coalesce(json_agg(group_id), '[]') FROM "
                                    f"public.members WHERE user_id = '{user_id}'")):
            for section in ("get_all_group_photos", "get_my_photos_in_group"):
                r = call("POST", "/rest/v1/rpc/" + section,
                         {"p_group_id": group, "p_limit": 500, "p_offset": 0},
                         token=user_token(user_id))
                self.assertStatus(r, 200)
                seen[(group, section)] = sorted((p["photo_id"], tuple(p["face_ids"]))
                                                for p in r.json())
        return seen

    def money(self):
        return sql("SELECT string_agg(t::text, ';' ORDER BY t::text) FROM (SELECT * FROM "
                   "public.user_plans UNION ALL SELECT user_id, plan_id, credits_added, "
                   "credits_added, storage_added_bytes, payment_status, created_at, expires_at "
                   "FROM public.purchase_history) t")

    def identities(self):
        return sql("SELECT string_agg(format('%s %s %s %s %s %s', user_id, phone, email, "
                   "currency, selfie_face_id, watermark_url), ';' ORDER BY user_id) FROM "
                   "private.users")

    def write_everything_writable(self):
        for who in (CHLOE, FARID, BEN, ASHA):
            token = user_token(who[0])
            call("PATCH", f"/rest/v1/users?user_id=eq.{who[0]}",
                 {"name": "Asha Verma", "fcm_token": "asha-device"}, token=token)
            call("PATCH", "/rest/v1/groups?group_id=not.is.null",
                 {"name": "Renamed", "description": "x", "is_photos_section_enabled": False,
                  "any_member_can_add_photo": True, "show_ads": True}, token=token)
            call("PATCH", "/rest/v1/notifications?notification_id=not.is.null",
                 {"is_read": True, "read_at": "2000-01-01T00:00:00Z"}, token=token)

    def test_writable_columns_grant_no_access_charge_or_identity(self):
        people = (ASHA, BEN, CHLOE, FARID)
        seen = {who: self.visible(who[0]) for who in people}
        money, identities = self.money(), self.identities()
        self.write_everything_writable()
        for who in people:
            with self.subTest(who=who[1]):
                self.assertEqual(self.visible(who[0]), seen[who])
        self.assertEqual(self.money(), money)
        self.assertEqual(self.identities(), identities)
        # A photo still costs its tier, and managers see members' real phones.
        data = picture("after the writes")
        pair = presign(data)["pair"]
        put(pair["thumb_put_url"], picture("thumb"))
        put(pair["original_put_url"], data)
        r = invoke("photo-create", {"groupId": GOA, "image_key": pair["original_key"],
                                    "thumb_key": pair["thumb_key"], "file_hash": digest(data),
                                    "media_quality": "medium"})
        self.assertEqual(r.json()["data"]["photo"]["credit_cost_at_upload"], 2, r)
        r = call("POST", "/rest/v1/rpc/get_group_members_all",
                 {"p_group_id": GOA, "p_limit": 50, "p_offset": 0}, token=user_token(ASHA[0]))
        phones = {m["user_id"]: m["user_phone"] for m in r.json()["members"]}
        self.assertEqual(phones[CHLOE[0]], CHLOE[1])

    def test_phone_is_only_the_callers_own_verified_number(self):
        token = user_token(CHLOE[0])

        def patch(value):
            return call("PATCH", f"/rest/v1/users?user_id=eq.{CHLOE[0]}", {"phone": value},
                        token=token, headers={"Prefer": "return=representation"})

        for value in (ASHA[1], "+15555550177", None, "", "not a phone"):
            with self.subTest(value=value):
                self.assertStatus(patch(value), 403)
        # As the client writes it at sign-in, also spaced: stored in one form.
        for value in (CHLOE[1], "+1 555 555 0107", "15555550107"):
            with self.subTest(value=value):
                r = patch(value)
                self.assertStatus(r, 200)
                self.assertEqual(r.json()[0]["phone"], CHLOE[1])
        sql(f"UPDATE auth.users SET phone_confirmed_at = NULL WHERE id = '{CHLOE[0]}'")
        sql(f"UPDATE private.users SET phone = NULL WHERE user_id = '{CHLOE[0]}'")
        self.assertStatus(patch(CHLOE[1]), 403)


if __name__ == "__main__":
    unittest.main(verbosity=2)
