"""Contract of /rest/v1: reads, filters, embedding, writes, procedures, errors, policies, and
hostile input that must be refused without changing anything."""

import json
import time
import unittest

from devserver_client import (ANON, ASHA, BEN, DELETED, DISABLED, GITA, NEWBIE, SERVICE,
                              DevserverTestCase, call, mint, q, user_token)

SINGLE = {"Accept": "application/vnd.pgrst.object+json"}
REPR = {"Prefer": "return=representation"}


def as_service(method, path, body=None, headers=None):
    return call(method, path, body, apikey=SERVICE, token=SERVICE, headers=headers)


def report(token, trigger="app_start", **extra):
    body = {"platform": "windows", "trigger_source": trigger, "locale": "en_US",
            "timezone": "UTC (UTC+00:00)", "client_time": "2026-01-01T00:00:00.000Z"}
    body.update(extra)
    r = call("POST", "/functions/v1/client-context-write", body, token=token)
    assert r.status == 200, r
    return r.json()["id"]


class Reads(DevserverTestCase):
    def test_app_config_row_for_the_splash(self):
        r = call("GET", "/rest/v1/app_config?select=*&platform=eq.windows", token=ANON,
                 headers={"Accept-Profile": "public"})
        self.assertStatus(r, 200)
        self.assertEqual(r.headers["content-type"], "application/json; charset=utf-8")
        self.assertEqual(r.headers["content-range"], "0-0/*")
        rows = r.json()
        self.assertEqual(len(rows), 1)
        self.assertEqual(set(rows[0]), {"platform", "min_version", "latest_version",
                                        "force_update", "store_url", "update_message",
                                        "updated_at"})
        self.assertEqual(rows[0]["platform"], "windows")
        self.assertIs(rows[0]["force_update"], False)

    def test_columns_aliases_order_and_paging(self):
        r = call("GET", "/rest/v1/app_config?select=p:platform,latest_version&order=platform.desc")
        self.assertStatus(r, 200)
        self.assertEqual([row["p"] for row in r.json()], ["windows", "ios", "android"])
        self.assertEqual(set(r.json()[0]), {"p", "latest_version"})
        r = call("GET", "/rest/v1/app_config?select=platform&order=platform.asc&limit=1&offset=1")
        self.assertEqual(r.json(), [{"platform": "ios"}])
        self.assertEqual(r.headers["content-range"], "1-1/*")
        r = call("GET", "/rest/v1/app_config?select=platform&order=platform", 
                 headers={"Range": "1-5", "Range-Unit": "items"})
        self.assertEqual([x["platform"] for x in r.json()], ["ios", "windows"])
        self.assertEqual(r.headers["content-range"], "1-2/*")
        r = call("GET", "/rest/v1/app_config?select=platform&limit=0")
        self.assertEqual(r.json(), [])
        self.assertEqual(r.headers["content-range"], "*/*")

    def test_counts_partial_content_and_unsatisfiable_ranges(self):
        r = call("GET", "/rest/v1/app_config?select=platform&limit=2",
                 headers={"Prefer": "count=exact"})
        self.assertStatus(r, 206)
        self.assertEqual(r.headers["content-range"], "0-1/3")
        self.assertEqual(r.headers["preference-applied"], "count=exact")
        r = call("GET", "/rest/v1/app_config?select=platform", headers={"Prefer": "count=exact"})
        self.assertStatus(r, 200)
        self.assertEqual(r.headers["content-range"], "0-2/3")
        r = call("GET", "/rest/v1/app_config?offset=10", headers={"Prefer": "count=exact"})
        self.assertPgrstError(r, 416, "PGRST103")
        r = call("GET", "/rest/v1/app_config", headers={"Range": "5-2"})
        self.assertPgrstError(r, 416, "PGRST103")

    def test_head_has_headers_only(self):
        r = call("HEAD", "/rest/v1/app_config", headers={"Prefer": "count=exact"})
        self.assertStatus(r, 200)
        self.assertEqual(r.body, b"")
        self.assertEqual(r.headers["content-range"], "0-2/3")

    def test_filters(self):
        token = user_token(ASHA[0])
        cases = [
            ("platform=eq.windows", ["windows"]),
            ("platform=neq.windows", ["android", "ios"]),
            ("platform=in.(ios,windows)", ["ios", "windows"]),
            ("platform=in.(%22ios%22,%22mac%22)", ["ios"]),
            ("platform=in.()", []),
            ("platform=not.in.(ios,windows)", ["android"]),
            ("platform=ilike.*NDO*", ["windows"]),
            ("platform=ilike." + q("%ND%"), ["android", "windows"]),
            ("platform=like.w*", ["windows"]),
            ("force_update=is.false", ["android", "ios", "windows"]),
            ("force_update=is.true", []),
            ("store_url=is.null", []),
            ("store_url=not.is.null", ["android", "ios", "windows"]),
            ("platform=gt.ios", ["windows"]),
            ("platform=eq.windows&force_update=is.false", ["windows"]),
            ("or=" + q("(platform.eq.ios,platform.eq.android)"), ["android", "ios"]),
            ("or=" + q("(platform.eq.ios,and(platform.like.w*,force_update.is.false))"),
             ["ios", "windows"]),
            ("not.or=" + q("(platform.eq.ios,platform.eq.android)"), ["windows"]),
            ("and=" + q("(platform.in.(ios,windows),not.or(platform.eq.ios))"), ["windows"]),
            ("or=" + q('(platform.eq."a,b)",platform.not.neq.ios)'), ["ios"]),
        ]
        for query, expected in cases:
            with self.subTest(query=query):
                r = call("GET", "/rest/v1/app_config?select=platform&order=platform&" + query,
                         token=token)
                self.assertStatus(r, 200)
                self.assertEqual([row["platform"] for row in r.json()], expected)

    def test_plus_in_a_query_means_space(self):
        token = user_token(ASHA[0])
        r = call("GET", "/rest/v1/users?select=name&phone=eq.+15555550101", token=token)
        self.assertEqual(r.json(), [])
        r = call("GET", "/rest/v1/users?select=name&phone=eq." + q(ASHA[1]), token=token)
        self.assertEqual(r.json(), [{"name": "Asha Verma"}])

    def test_null_ordering(self):
        as_service("PATCH", "/rest/v1/users?user_id=eq." + BEN[0], {"email": None})
        r = as_service("GET", "/rest/v1/users?select=name&email=is.null&order=email.desc.nullslast,name.asc")
        names = [row["name"] for row in r.json()]
        self.assertEqual(names, sorted(names))
        r = as_service("GET", "/rest/v1/users?select=email&order=email.asc.nullsfirst&limit=1")
        self.assertEqual(r.json(), [{"email": None}])
        r = as_service("GET", "/rest/v1/users?select=email&order=email.asc.nullslast&limit=1")
        self.assertEqual(r.json(), [{"email": "asha@example.com"}])

    def test_singular_accept(self):
        token = user_token(ASHA[0])
        r = call("GET", "/rest/v1/users?select=*&user_id=eq." + ASHA[0], token=token,
                 headers=SINGLE)
        self.assertStatus(r, 200)
        self.assertEqual(r.headers["content-type"],
                         "application/vnd.pgrst.object+json; charset=utf-8")
        self.assertEqual(r.json()["name"], "Asha Verma")
        r = call("GET", "/rest/v1/users?user_id=eq." + GITA[0], token=token, headers=SINGLE)
        body = self.assertPgrstError(r, 406, "PGRST116")
        self.assertEqual(body["details"], "The result contains 0 rows")
        self.assertEqual(body["message"], "Cannot coerce the result to a single JSON object")
        r = call("GET", "/rest/v1/app_config", headers=SINGLE)
        self.assertEqual(self.assertPgrstError(r, 406, "PGRST116")["details"],
                         "The result contains 3 rows")
        r = call("GET", "/rest/v1/app_config", headers={"Accept": "text/csv"})
        self.assertPgrstError(r, 406, "PGRST107")

    def test_embedding_through_foreign_keys(self):
        token = user_token(ASHA[0])
        report(token, "app_start", user_id=ASHA[0])
        report(token, "otp_verified", user_id=ASHA[0], phone=ASHA[1])
        report(user_token(BEN[0]), "app_start", user_id=BEN[0])
        # To-many: an array, filtered, ordered and limited per embed.
        r = as_service("GET", "/rest/v1/users?select=name,client_context_reports(trigger_source)"
                              "&client_context_reports.order=id.desc&order=name")
        self.assertStatus(r, 200)
        by_name = {row["name"]: row["client_context_reports"] for row in r.json()}
        self.assertEqual(by_name["Asha Verma"], [{"trigger_source": "otp_verified"},
                                                 {"trigger_source": "app_start"}])
        self.assertEqual(by_name["Dana Disabled"], [])
        r = as_service("GET", "/rest/v1/users?select=name,r:client_context_reports(id)"
                              "&r.limit=1&user_id=eq." + ASHA[0])
        self.assertEqual(len(r.json()[0]["r"]), 1)
        r = as_service("GET", "/rest/v1/users?select=name,client_context_reports(trigger_source)"
                              "&client_context_reports.trigger_source=eq.otp_verified&order=name")
        everyone = as_service("GET", "/rest/v1/users?select=user_id").json()
        self.assertEqual(len(r.json()), len(everyone))  # embed filters never drop parents
        r = as_service("GET", "/rest/v1/users?select=name,client_context_reports!inner(id)"
                              "&client_context_reports.trigger_source=eq.otp_verified")
        self.assertEqual([row["name"] for row in r.json()], ["Asha Verma"])
        r = as_service("GET", "/rest/v1/users?select=name,client_context_reports(id)"
                              "&client_context_reports=not.is.null&order=name")
        self.assertEqual([row["name"] for row in r.json()], ["Asha Verma", "Ben Okafor"])
        r = as_service("GET", "/rest/v1/users?select=name,client_context_reports(id)"
                              "&client_context_reports=is.null")
        self.assertEqual(len(r.json()), len(everyone) - 2)
        # To-one: an object, or null.
        r = call("GET", "/rest/v1/client_context_reports?select=trigger_source,users(name,phone)"
                        "&order=id", token=token)
        self.assertEqual(r.json(), [
            {"trigger_source": "app_start", "users": {"name": "Asha Verma", "phone": ASHA[1]}},
            {"trigger_source": "otp_verified", "users": {"name": "Asha Verma", "phone": ASHA[1]}},
        ])
        r = as_service("GET", "/rest/v1/client_context_reports?select=id,owner:users!client_context_reports_user_id_fkey(name)&limit=1")
        self.assertStatus(r, 200)
        self.assertIn("owner", r.json()[0])
        # Unknown relationships.
        r = call("GET", "/rest/v1/app_config?select=*,users(*)")
        self.assertPgrstError(r, 400, "PGRST200")
        r = call("GET", "/rest/v1/users?select=*,client_context_reports!nosuchkey(*)", token=token)
        self.assertPgrstError(r, 400, "PGRST200")
        r = call("GET", "/rest/v1/users?select=name&client_context_reports.id=eq.1", token=token)
        self.assertPgrstError(r, 400, "PGRST108")
        r = call("GET", "/rest/v1/users?select=name,client_context_reports(id)"
                        "&client_context_reports=eq.1", token=token)
        self.assertPgrstError(r, 400, "PGRST120")


class Policies(DevserverTestCase):
    def test_a_user_in_no_group_reads_only_their_own_row(self):
        # Co-members' rows are covered with the groups (test_groups.py).
        r = call("GET", "/rest/v1/users?select=user_id", token=user_token(GITA[0]))
        self.assertEqual(r.json(), [{"user_id": GITA[0]}])
        r = call("GET", "/rest/v1/users?select=user_id&user_id=eq." + ASHA[0],
                 token=user_token(GITA[0]))
        self.assertEqual(r.json(), [])
        # Disabled and deleted users still read their own row (the client checks the flags).
        for who in (DISABLED, DELETED):
            r = call("GET", "/rest/v1/users?user_id=eq." + who[0], token=user_token(who[0]),
                     headers=SINGLE)
            self.assertStatus(r, 200)
        self.assertTrue(call("GET", "/rest/v1/users?select=is_deleted", token=user_token(
            DELETED[0])).json()[0]["is_deleted"])

    def test_anonymous_callers_read_no_profiles(self):
        # As hosted: the table is granted and the policies leave nothing to read.
        r = call("GET", "/rest/v1/users")
        self.assertStatus(r, 200)
        self.assertEqual(r.json(), [])
        r = call("GET", "/rest/v1/client_context_reports?select=id")
        self.assertEqual(r.json(), [])

    def test_a_user_cannot_change_another_users_row(self):
        token = user_token(ASHA[0])
        r = call("PATCH", "/rest/v1/users?user_id=eq." + BEN[0], {"name": "Hacked"}, token=token,
                 headers=REPR)
        self.assertStatus(r, 200)
        self.assertEqual(r.json(), [])
        r = call("PATCH", "/rest/v1/users?user_id=eq." + BEN[0], {"name": "Hacked"}, token=token,
                 headers=SINGLE | REPR)
        self.assertPgrstError(r, 406, "PGRST116")
        r = as_service("GET", "/rest/v1/users?select=name&user_id=eq." + BEN[0])
        self.assertEqual(r.json(), [{"name": "Ben Okafor"}])
        # Moving one's own row to someone else's id is refused too.
        r = call("PATCH", "/rest/v1/users?user_id=eq." + ASHA[0], {"user_id": BEN[0]},
                 token=token)
        self.assertPgrstError(r, 403, "42501")

    def test_a_user_updates_their_name_but_not_service_flags(self):
        token = user_token(ASHA[0])
        r = call("PATCH", "/rest/v1/users?user_id=eq." + ASHA[0], {"name": "Asha V."},
                 token=token)
        self.assertStatus(r, 204)
        self.assertEqual(r.body, b"")
        r = call("PATCH", "/rest/v1/users?user_id=eq." + ASHA[0] + "&select=name,updated_at",
                 {"name": "Asha"}, token=token, headers=SINGLE | REPR)
        self.assertStatus(r, 200)
        self.assertEqual(r.json()["name"], "Asha")
        for flag in ({"is_disabled": False}, {"is_deleted": True}, {"is_verified": True},
                     {"over_limit_image_count": 5}, {"currency": "INR"}):
            with self.subTest(flag=flag):
                r = call("PATCH", "/rest/v1/users?user_id=eq." + DISABLED[0], flag,
                         token=user_token(DISABLED[0]))
                self.assertPgrstError(r, 403, "42501")
        r = as_service("GET", "/rest/v1/users?select=is_disabled&user_id=eq." + DISABLED[0])
        self.assertEqual(r.json(), [{"is_disabled": True}])

    def test_app_config_is_read_only_except_for_the_service_role(self):
        # No write policy: updates match no row, inserts are refused.
        for token in (None, user_token(ASHA[0])):
            r = call("PATCH", "/rest/v1/app_config?platform=eq.windows", {"force_update": True},
                     token=token, headers=REPR)
            self.assertStatus(r, 200)
            self.assertEqual(r.json(), [])
        r = call("POST", "/rest/v1/app_config", {"platform": "linux"}, token=user_token(ASHA[0]))
        self.assertPgrstError(r, 403, "42501")
        self.assertIs(call("GET", "/rest/v1/app_config?platform=eq.windows",
                           headers=SINGLE).json()["force_update"], False)
        r = as_service("PATCH", "/rest/v1/app_config?platform=eq.windows",
                       {"min_version": "1.2.1", "force_update": True}, headers=SINGLE | REPR)
        self.assertStatus(r, 200)
        self.assertEqual((r.json()["min_version"], r.json()["force_update"]), ("1.2.1", True))
        r = call("GET", "/rest/v1/app_config?platform=eq.windows", headers=SINGLE)
        self.assertEqual(r.json()["min_version"], "1.2.1")

    def test_reports_are_visible_to_their_owner_only(self):
        report(user_token(ASHA[0]), user_id=ASHA[0])
        report(user_token(BEN[0]), user_id=BEN[0])
        r = call("GET", "/rest/v1/client_context_reports?select=user_id",
                 token=user_token(ASHA[0]))
        self.assertEqual(r.json(), [{"user_id": ASHA[0]}])
        r = call("POST", "/rest/v1/client_context_reports",
                 {"platform": "windows", "trigger_source": "forged"}, token=user_token(ASHA[0]))
        self.assertPgrstError(r, 403, "42501")


class Writes(DevserverTestCase):
    def test_insert_statuses_and_bodies(self):
        row = {"platform": "linux", "min_version": "1.0.0", "latest_version": "1.1.0"}
        r = as_service("POST", "/rest/v1/app_config", row)
        self.assertStatus(r, 201)
        self.assertEqual(r.body, b"")
        r = as_service("POST", "/rest/v1/app_config?select=platform,force_update",
                       [{"platform": "mac", "force_update": False},
                        {"platform": "web", "force_update": True}],
                       headers=REPR)
        self.assertStatus(r, 201)
        self.assertEqual(r.json(), [{"platform": "mac", "force_update": False},
                                    {"platform": "web", "force_update": True}])
        r = as_service("POST", "/rest/v1/app_config", {"platform": "web"})
        body = self.assertPgrstError(r, 409, "23505")
        self.assertIn("duplicate key value violates unique constraint", body["message"])
        self.assertIn("already exists", body["details"])
        r = as_service("POST", "/rest/v1/app_config", {"platform": None})
        self.assertIn("violates not-null constraint",
                      self.assertPgrstError(r, 400, "23502")["message"])
        r = as_service("POST", "/rest/v1/client_context_reports",
                       {"platform": "windows", "trigger_source": "x",
                        "user_id": "99999999-9999-4999-8999-999999999999"})
        self.assertIn("violates foreign key constraint",
                      self.assertPgrstError(r, 409, "23503")["message"])
        r = as_service("PATCH", "/rest/v1/users?user_id=eq." + ASHA[0], {"name": "x" * 101})
        self.assertIn("violates check constraint",
                      self.assertPgrstError(r, 400, "23514")["message"])

    def test_upsert(self):
        r = as_service("POST", "/rest/v1/app_config?on_conflict=platform&select=platform,latest_version",
                       {"platform": "windows", "latest_version": "2.0.0"},
                       headers={"Prefer": "resolution=merge-duplicates,return=representation"})
        self.assertStatus(r, 201)
        self.assertEqual(r.json(), [{"platform": "windows", "latest_version": "2.0.0"}])
        r = as_service("POST", "/rest/v1/app_config",
                       {"platform": "windows", "latest_version": "3.0.0"},
                       headers={"Prefer": "resolution=ignore-duplicates,return=representation"})
        self.assertEqual(r.json(), [])
        r = call("GET", "/rest/v1/app_config?select=latest_version&platform=eq.windows")
        self.assertEqual(r.json(), [{"latest_version": "2.0.0"}])

    def test_patch_and_delete_need_a_filter(self):
        for method in ("PATCH", "DELETE"):
            with self.subTest(method=method):
                r = as_service(method, "/rest/v1/app_config", {"force_update": True})
                body = self.assertPgrstError(r, 400, "21000")
                self.assertIn("requires a WHERE clause", body["message"])
        r = call("GET", "/rest/v1/app_config?force_update=is.true")
        self.assertEqual(r.json(), [])

    def test_delete(self):
        r = as_service("DELETE", "/rest/v1/app_config?platform=eq.ios&select=platform",
                       headers=REPR)
        self.assertStatus(r, 200)
        self.assertEqual(r.json(), [{"platform": "ios"}])
        r = as_service("DELETE", "/rest/v1/app_config?platform=eq.ios")
        self.assertStatus(r, 204)
        self.assertEqual(len(call("GET", "/rest/v1/app_config").json()), 2)

    def test_singular_write_that_matches_many_rows_is_rolled_back(self):
        r = as_service("PATCH", "/rest/v1/app_config?platform=neq.none",
                       {"update_message": "changed"}, headers=SINGLE | REPR)
        self.assertEqual(self.assertPgrstError(r, 406, "PGRST116")["details"],
                         "The result contains 3 rows")
        r = call("GET", "/rest/v1/app_config?update_message=eq.changed")
        self.assertEqual(r.json(), [])

    def test_transaction_rollback_preference(self):
        r = as_service("PATCH", "/rest/v1/app_config?platform=eq.ios", {"store_url": "x"},
                       headers={"Prefer": "tx=rollback,return=representation"})
        self.assertEqual(r.json()[0]["store_url"], "x")
        r = call("GET", "/rest/v1/app_config?platform=eq.ios&select=store_url", headers=SINGLE)
        self.assertNotEqual(r.json()["store_url"], "x")

    def test_bad_bodies_change_nothing(self):
        path = "/rest/v1/users?user_id=eq." + ASHA[0]
        token = user_token(ASHA[0])
        cases = [
            (b"{", 400, "PGRST102"),
            (b"", 400, "PGRST102"),
            (b"[1,2]", 400, "PGRST102"),
            (b"\"name\"", 400, "PGRST102"),
            (json.dumps({"nickname": "x"}).encode(), 400, "PGRST204"),
            (json.dumps({"name": "ok", "nickname": "x"}).encode(), 400, "PGRST204"),
            (json.dumps({"name": ["a"]}).encode(), 400, None),
            (json.dumps({"name": {"a": 1}}).encode(), 400, None),
            (json.dumps({"over_limit_image_count": "many"}).encode(), 400, "22P02"),
        ]
        for raw, status, code in cases:
            with self.subTest(raw=raw):
                r = call("PATCH", path, raw=raw, token=token)
                if code == "22P02":  # the column is not the user's to write
                    r = call("PATCH", path, raw=raw, apikey=SERVICE, token=SERVICE)
                self.assertPgrstError(r, status, code)
        r = as_service("POST", "/rest/v1/app_config", {"platform": "x", "force_update": "maybe"})
        self.assertPgrstError(r, 400, "22P02")
        r = as_service("GET", "/rest/v1/users?select=name,over_limit_image_count&user_id=eq." + ASHA[0])
        self.assertEqual(r.json(), [{"name": "Asha Verma", "over_limit_image_count": 0}])
        self.assertEqual(len(call("GET", "/rest/v1/app_config").json()), 3)

    def test_oversized_body(self):
        r = as_service("PATCH", "/rest/v1/app_config?platform=eq.ios",
                       {"update_message": "x" * (1024 * 1024 + 10)})
        self.assertStatus(r, 413)
        r = call("GET", "/rest/v1/app_config?platform=eq.ios&select=update_message",
                 headers=SINGLE)
        self.assertNotEqual(len(r.json()["update_message"]), 1024 * 1024 + 10)


class Procedures(DevserverTestCase):
    def test_answer_shapes(self):
        cases = [
            ("devserver_add", {"p_a": 2, "p_b": 3}, 5),
            ("devserver_add", {"p_a": 2}, 2),
            ("devserver_echo", {"p_value": {"a": [1, None, "x"]}}, {"a": [1, None, "x"]}),
            ("devserver_echo", {"p_value": [1, 2]}, [1, 2]),
            ("devserver_echo", {"p_value": "text"}, "text"),
            ("devserver_echo", {"p_value": None}, None),
            ("devserver_join", {"p_items": ["a", "b,c", "d\"e"], "p_separator": "|"},
             "a|b,c|d\"e"),
            ("devserver_series", {"p_n": 3}, [1, 2, 3]),
            ("devserver_series", {"p_n": 0}, []),
        ]
        for fn, args, expected in cases:
            with self.subTest(fn=fn, args=args):
                r = call("POST", "/rest/v1/rpc/" + fn, args)
                self.assertStatus(r, 200)
                self.assertEqual(r.json(), expected)

    def test_void_is_204_without_body(self):
        r = call("POST", "/rest/v1/rpc/devserver_noop", {})
        self.assertStatus(r, 204)
        self.assertEqual(r.body, b"")

    def test_table_valued_procedure_takes_filters(self):
        r = call("POST", "/rest/v1/rpc/devserver_platforms?select=platform&platform=neq.ios"
                         "&order=platform.desc", {})
        self.assertStatus(r, 200)
        self.assertEqual(r.json(), [{"platform": "windows"}, {"platform": "android"}])
        r = call("GET", "/rest/v1/rpc/devserver_platforms?platform=eq.ios", headers=SINGLE)
        self.assertEqual(r.json()["platform"], "ios")

    def test_rows_of_a_table_type_embed_like_the_table(self):
        token = user_token(ASHA[0])
        report(token, "app_start", user_id=ASHA[0])
        report(user_token(BEN[0]), "app_start", user_id=BEN[0])
        r = call("POST", "/rest/v1/rpc/devserver_reports?select=trigger_source,users(name)", {},
                 token=token)
        self.assertStatus(r, 200)
        self.assertEqual(r.json(), [{"trigger_source": "app_start",
                                     "users": {"name": "Asha Verma"}}])

    def test_get_calls_run_read_only(self):
        r = call("GET", "/rest/v1/rpc/devserver_add?p_a=4&p_b=5")
        self.assertEqual(r.json(), 9)
        r = call("GET", "/rest/v1/rpc/devserver_join?p_items=" + q("{x,y}"))
        self.assertEqual(r.json(), "x,y")
        r = call("GET", "/rest/v1/rpc/ensure_self_user", token=user_token(NEWBIE[0]))
        self.assertPgrstError(r, 405, "25006")

    def test_business_errors_carry_their_marker(self):
        r = call("POST", "/rest/v1/rpc/devserver_fail", {"p_message": "Group is full"})
        body = self.assertPgrstError(r, 400, "P0001")
        self.assertEqual(body["message"], "Group is full")
        self.assertEqual(body["details"], "raised on request")
        self.assertEqual(body["hint"], "devserver_fail")

    def test_ensure_self_user(self):
        token = user_token(NEWBIE[0])
        self.assertEqual(as_service("GET", "/rest/v1/users?user_id=eq." + NEWBIE[0]).json(), [])
        r = call("POST", "/rest/v1/rpc/ensure_self_user", {}, token=token)
        self.assertStatus(r, 200)
        row = r.json()
        self.assertEqual(row["user_id"], NEWBIE[0])
        self.assertEqual(row["phone"], NEWBIE[1])
        self.assertIsNone(row["name"])
        self.assertEqual(row["auth_provider"], "phone")
        again = call("POST", "/rest/v1/rpc/ensure_self_user", {}, token=token)
        self.assertEqual(again.json()["created_at"], row["created_at"])
        for who in (DISABLED, DELETED):
            with self.subTest(who=who):
                r = call("POST", "/rest/v1/rpc/ensure_self_user", {}, token=user_token(who[0]))
                self.assertEqual(self.assertPgrstError(r, 400, "P0001")["message"],
                                 "ACCOUNT_DISABLED")
        r = call("POST", "/rest/v1/rpc/ensure_self_user", {})
        self.assertPgrstError(r, 401, "42501")

    def test_unknown_procedures_and_arguments(self):
        cases = [
            ("nope", {}, 404, "PGRST202"),
            ("devserver_add", {"p_a": 1, "p_c": 2}, 404, "PGRST202"),
            ("devserver_add", {"p_b": 2}, 404, "PGRST202"),
            ("touch_updated_at", {}, 404, "PGRST202"),
            ("devserver_add", {"p_a": "two"}, 400, "22P02"),
            ("devserver_add", {"p_a": 2147483647, "p_b": 1}, 400, "22003"),
        ]
        for fn, args, status, code in cases:
            with self.subTest(fn=fn, args=args):
                r = call("POST", "/rest/v1/rpc/" + fn, args)
                self.assertPgrstError(r, status, code)
        r = call("POST", "/rest/v1/rpc/devserver_add", raw=b"[1]")
        self.assertPgrstError(r, 400, "PGRST102")


class Errors(DevserverTestCase):
    def test_request_errors(self):
        token = user_token(ASHA[0])
        cases = [
            ("/rest/v1/nope", 404, "PGRST205"),
            ("/rest/v1/users?select=nope", 400, "42703"),
            ("/rest/v1/users?nope=eq.1", 400, "42703"),
            ("/rest/v1/users?name=foo.bar", 400, "PGRST100"),
            ("/rest/v1/users?name=eq", 400, "PGRST100"),
            ("/rest/v1/users?name=is.maybe", 400, "PGRST100"),
            ("/rest/v1/users?name=in.a,b", 400, "PGRST100"),
            ("/rest/v1/users?name=in.(%22a)", 400, "PGRST100"),
            ("/rest/v1/users?order=name.sideways", 400, "PGRST100"),
            ("/rest/v1/users?order=nope.asc", 400, "42703"),
            ("/rest/v1/users?limit=-1", 400, "PGRST100"),
            ("/rest/v1/users?limit=ten", 400, "PGRST100"),
            ("/rest/v1/users?offset=1.5", 400, "PGRST100"),
            ("/rest/v1/users?select=name,", 400, "PGRST100"),
            ("/rest/v1/users?select=name::text", 400, "PGRST100"),
            ("/rest/v1/users?select=client_context_reports(", 400, "PGRST100"),
            ("/rest/v1/users?user_id=eq.not-a-uuid", 400, "22P02"),
            ("/rest/v1/users?is_deleted=eq.perhaps", 400, "22P02"),
            ("/rest/v1/users?or=" + q("name.eq.a"), 400, "PGRST100"),
            ("/rest/v1/users?or=" + q("(name.eq.a,(name.eq.b)"), 400, "PGRST100"),
            ("/rest/v1/users?or=" + q('(name.eq."a)'), 400, "PGRST100"),
            ("/rest/v1/users?or=" + q("(name)"), 400, "PGRST100"),
            ("/rest/v1/users?or=" + q("(nope.eq.1)"), 400, "42703"),
            ("/rest/v1/users?select=" + q("client_context_reports(" * 17 + "id" + ")" * 17),
             400, "PGRST100"),
            ("/rest/v1/", 404, "PGRST125"),
            ("/rest/v1/%FF", 404, "PGRST205"),
            ("/rest/v1/users?select=%FF", 400, "PGRST100"),
            ("/rest/v1/users?%FF=eq.1", 400, "42703"),
            ("/rest/v1/users?name=eq.%FF", 400, "22021"),
        ]
        for path, status, code in cases:
            with self.subTest(path=path):
                self.assertPgrstError(call("GET", path, token=token), status, code)
        r = call("GET", "/rest/v1/app_config", headers={"Accept-Profile": "private"})
        self.assertPgrstError(r, 406, "PGRST106")

    def test_bad_tokens(self):
        now = int(time.time())
        cases = [
            (user_token(ASHA[0], ttl=-60), "JWT expired"),
            (mint({"sub": ASHA[0], "role": "authenticated", "exp": now + 60}, secret="z" * 44),
             None),
            ("a.b", None),
            ("not-a-jwt", None),
            (mint({"role": "authenticated", "exp": now + 60}, alg="none"), None),
        ]
        for token, message in cases:
            with self.subTest(token=token):
                r = call("GET", "/rest/v1/app_config", token=token)
                body = self.assertPgrstError(r, 401, "PGRST301")
                self.assertIn("invalid_token", r.headers["www-authenticate"])
                if message:
                    self.assertEqual(body["message"], message)
        r = call("GET", "/rest/v1/app_config", token=mint({"role": "postgres", "exp": now + 60}))
        self.assertStatus(r, 401)
        # A token without a role claim runs as anon.
        r = call("POST", "/rest/v1/rpc/devserver_whoami", {}, token=mint({"exp": now + 60}))
        self.assertEqual(r.json()["role"], "anon")
        r = call("POST", "/rest/v1/rpc/devserver_whoami", {}, token=SERVICE, apikey=SERVICE)
        self.assertEqual(r.json()["role"], "service_role")


class Injection(DevserverTestCase):
    """Hostile text in values and names: bound as data or refused; the data stays as seeded."""

    def snapshot(self):
        users = as_service("GET", "/rest/v1/users?order=user_id").json()
        config = as_service("GET", "/rest/v1/app_config?order=platform").json()
        return users, config

    def test_hostile_filter_values_are_plain_data(self):
        before = self.snapshot()
        # A caller in no group: a wildcard matches their own row only.
        token = user_token(GITA[0])
        values = [
            "x' OR '1'='1",
            "x\" OR \"1\"=\"1",
            "a,b(c)",
            "'); DROP TABLE public.users; --",
            "%",
            "%%",
            "\\",
            "1; DELETE FROM app_config",
            "$1",
            "\u0000",
        ]
        for value in values:
            # Values are data: compared literally (PostgreSQL refuses NUL characters in text,
            # and a LIKE pattern ending in its escape character).
            nul = "\u0000" in value
            for op in ("eq", "neq", "ilike", "like", "gt"):
                with self.subTest(value=value, op=op):
                    r = call("GET", f"/rest/v1/users?select=name&name={op}." + q(value),
                             token=token)
                    if nul or (op in ("like", "ilike") and value == "\\"):
                        self.assertPgrstError(r, 400)
                        continue
                    self.assertStatus(r, 200)
                    if op in ("eq", "ilike", "like"):
                        wildcard = op != "eq" and value in ("%", "%%")
                        self.assertEqual(r.json(), [{"name": "Gita Rao"}] if wildcard else [])
            with self.subTest(value=value, op="in"):
                quoted = '"' + value.replace("\\", "\\\\").replace('"', '\\"') + '"'
                r = call("GET", "/rest/v1/users?select=name&name=in.(" + q(quoted) + ")",
                         token=token)
                if nul:
                    self.assertPgrstError(r, 400)
                else:
                    self.assertStatus(r, 200)
                    self.assertEqual(r.json(), [])
        for tree in ("(name.eq.x' OR '1'='1,name.eq.y)", '(name.eq."x) OR (1=1",name.is.null)',
                     "(name.like.%,name.eq.1; DELETE FROM users)"):
            with self.subTest(tree=tree):
                r = call("GET", "/rest/v1/users?select=name&or=" + q(tree), token=token)
                self.assertStatus(r, 200)
                self.assertEqual(r.json(), [{"name": "Gita Rao"}] if "like" in tree else [])
        self.assertEqual(self.snapshot(), before)

    def test_quotes_open_a_list_value_only_at_its_start(self):
        as_service("PATCH", "/rest/v1/users?user_id=eq." + BEN[0], {"name": 'd"e'})
        r = as_service("GET", "/rest/v1/users?select=user_id&name=in.(" +
                       q('a,"b,c",d"e') + ")")
        self.assertStatus(r, 200)
        self.assertEqual(r.json(), [{"user_id": BEN[0]}])
        as_service("PATCH", "/rest/v1/users?user_id=eq." + BEN[0], {"name": "b,c"})
        self.assertEqual(r.json(), as_service(
            "GET", "/rest/v1/users?select=user_id&name=in.(" + q('a,"b,c",d"e') + ")").json())

    def test_list_syntax_inside_values_is_matched_literally(self):
        as_service("PATCH", "/rest/v1/users?user_id=eq." + BEN[0], {"name": "a,b(c)\"d"})
        r = as_service("GET", "/rest/v1/users?select=user_id&name=in.(" +
                       q('"a,b(c)\\"d",x') + ")")
        self.assertEqual(r.json(), [{"user_id": BEN[0]}])
        r = as_service("GET", "/rest/v1/users?select=user_id&name=eq." + q("a,b(c)\"d"))
        self.assertEqual(r.json(), [{"user_id": BEN[0]}])

    def test_hostile_names_are_refused(self):
        before = self.snapshot()
        token = user_token(GITA[0])
        paths = [
            "/rest/v1/" + q("users;DROP TABLE users"),
            "/rest/v1/" + q('users"'),
            "/rest/v1/" + q("public.users"),
            "/rest/v1/" + q("pg_catalog.pg_roles"),
            "/rest/v1/users?select=" + q("name,(SELECT 1)"),
            "/rest/v1/users?select=" + q('"name""; DROP TABLE users; --"'),
            "/rest/v1/users?select=" + q("name:\"x\"\"y\""),
            "/rest/v1/users?" + q("name);DROP TABLE users;--") + "=eq.1",
            "/rest/v1/users?" + q('"name"') + "=eq.1",
            "/rest/v1/users?order=" + q("name;DROP TABLE users"),
            "/rest/v1/users?order=" + q("(SELECT 1)"),
            "/rest/v1/users?limit=" + q("1;DROP TABLE users"),
            "/rest/v1/users?select=*," + q("pg_roles(*)"),
            "/rest/v1/users?or=" + q("(name.eq.a,name.eq.b);DROP TABLE users"),
            "/rest/v1/users?or=" + q("(name.eq.a) OR (1=1)"),
            "/rest/v1/users?or=" + q("(name.eq.a,true)"),
        ]
        for path in paths:
            with self.subTest(path=path):
                r = call("GET", path, token=token)
                self.assertIn(r.status, (400, 404), r)
                self.assertEqual(set(r.json()), {"code", "details", "hint", "message"})
        # A select alias is output text only, never SQL.
        r = call("GET", "/rest/v1/users?select=" + q('"x\\"; DROP TABLE users; --":name'),
                 token=token)
        self.assertStatus(r, 200)
        self.assertEqual(r.json(), [{'x"; DROP TABLE users; --': "Gita Rao"}])
        writes = [
            ("PATCH", "/rest/v1/users?user_id=eq." + ASHA[0],
             {"name\" = 'x'; UPDATE users SET is_disabled = false; --": "x"}),
            ("POST", "/rest/v1/app_config?on_conflict=" + q("platform) DO NOTHING; --"),
             {"platform": "windows"}),
            ("POST", "/rest/v1/app_config?columns=" + q("platform,\"x\"\""), {"platform": "q"}),
            ("POST", "/rest/v1/rpc/" + q("devserver_noop(); DROP TABLE users; --"), {}),
            ("POST", "/rest/v1/rpc/devserver_add", {"p_a := 1); DROP TABLE users; --": 1}),
        ]
        for method, path, body in writes:
            with self.subTest(method=method, path=path):
                r = call(method, path, body, apikey=SERVICE, token=SERVICE,
                         headers={"Prefer": "resolution=merge-duplicates"})
                self.assertIn(r.status, (400, 404), r)
        self.assertEqual(self.snapshot(), before)


if __name__ == "__main__":
    unittest.main(verbosity=2)
