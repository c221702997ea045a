-- Grants and row-level security. Tables are granted the hosted way (everything to anon and
-- authenticated), so a read the policies do not allow answers an empty list, not an error. A
-- signed-in user sees and edits only their own rows; columns the service owns (is_disabled,
-- is_deleted, limits) are guarded by a trigger (08_groups_policies.sql).
GRANT USAGE ON SCHEMA public TO anon, authenticated, service_role;
REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA public FROM PUBLIC;
GRANT ALL ON ALL TABLES IN SCHEMA public TO anon, authenticated, service_role;
GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO service_role;

GRANT ALL ON private.users TO anon, authenticated, service_role;
ALTER TABLE private.users ENABLE ROW LEVEL SECURITY;
CREATE POLICY users_select_own ON private.users FOR SELECT TO authenticated
  USING (user_id = auth.uid());
CREATE POLICY users_update_own ON private.users FOR UPDATE TO authenticated
  USING (user_id = auth.uid()) WITH CHECK (user_id = auth.uid());

-- Whether the caller and a user are active members of one group. Written in PL/pgSQL because
-- members is created later (07_groups.sql).
CREATE FUNCTION private.shares_group(p_user uuid) RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
  RETURN EXISTS (
    SELECT 1 FROM public.members me JOIN public.members them ON them.group_id = me.group_id
    WHERE me.user_id = auth.uid() AND me.is_active AND them.user_id = p_user AND them.is_active);
END
$$;

-- Profiles as the API sees them. Row-level security is per row and column privileges per role,
-- so neither alone lets a user read their own whole row (select=*) and only the name, avatar and
-- watermark of the people they share a group with: this view does both. It reads the table as
-- its owner; for the API roles it keeps the caller's row whole, shows co-members' rows with every
-- other column null, and nobody else's. Other roles (service, procedures running as definer) see
-- everything. Writes go back to the table as the caller, so its policies and guard still apply.
CREATE VIEW public.users WITH (security_barrier) AS
SELECT u.user_id,
       CASE WHEN s.whole THEN u.email END AS email,
       u.name,
       CASE WHEN s.whole THEN u.phone END AS phone,
       u.avatar_url,
       u.watermark_url,
       CASE WHEN s.whole THEN u.selfie_face_id END AS selfie_face_id,
       CASE WHEN s.whole THEN u.is_verified END AS is_verified,
       CASE WHEN s.whole THEN u.created_at END AS created_at,
       CASE WHEN s.whole THEN u.auth_provider END AS auth_provider,
       CASE WHEN s.whole THEN u.updated_at END AS updated_at,
       CASE WHEN s.whole THEN u.fcm_token END AS fcm_token,
       CASE WHEN s.whole THEN u.is_disabled END AS is_disabled,
       CASE WHEN s.whole THEN u.is_deleted END AS is_deleted,
       CASE WHEN s.whole THEN u.is_over_limit END AS is_over_limit,
       CASE WHEN s.whole THEN u.over_limit_image_count END AS over_limit_image_count,
       CASE WHEN s.whole THEN u.currency END AS currency
FROM private.users u
CROSS JOIN LATERAL (
  SELECT current_user NOT IN ('anon', 'authenticated') OR u.user_id = auth.uid() AS whole) s
WHERE s.whole OR (current_user = 'authenticated' AND private.shares_group(u.user_id));
GRANT ALL ON public.users TO anon, authenticated, service_role;

-- Inserts through the view take the table's defaults.
DO $$
DECLARE
  c record;
BEGIN
  FOR c IN SELECT a.attname, pg_get_expr(d.adbin, d.adrelid) AS expr
           FROM pg_attrdef d
           JOIN pg_attribute a ON a.attrelid = d.adrelid AND a.attnum = d.adnum
           WHERE d.adrelid = 'private.users'::regclass LOOP
    EXECUTE format('ALTER VIEW public.users ALTER COLUMN %I SET DEFAULT %s', c.attname, c.expr);
  END LOOP;
END
$$;

-- Runs as the caller: the table's policies decide, a refused row counts as not written.
CREATE FUNCTION private.users_view_write() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    INSERT INTO private.users SELECT NEW.* RETURNING * INTO NEW;
    RETURN NEW;
  ELSIF TG_OP = 'UPDATE' THEN
    UPDATE private.users t SET (user_id, email, name, phone, avatar_url, watermark_url,
        selfie_face_id, is_verified, created_at, auth_provider, updated_at, fcm_token,
        is_disabled, is_deleted, is_over_limit, over_limit_image_count, currency) =
      (SELECT NEW.*)
    WHERE t.user_id = OLD.user_id
    RETURNING t.* INTO NEW;
    RETURN CASE WHEN FOUND THEN NEW END;
  END IF;
  DELETE FROM private.users WHERE user_id = OLD.user_id;
  RETURN CASE WHEN FOUND THEN OLD END;
END
$$;
CREATE TRIGGER users_write INSTEAD OF INSERT OR UPDATE OR DELETE ON public.users
  FOR EACH ROW EXECUTE FUNCTION private.users_view_write();

ALTER TABLE public.app_config ENABLE ROW LEVEL SECURITY;
CREATE POLICY app_config_read ON public.app_config FOR SELECT TO anon, authenticated USING (true);

ALTER TABLE public.client_context_reports ENABLE ROW LEVEL SECURITY;
CREATE POLICY reports_select_own ON public.client_context_reports FOR SELECT TO authenticated
  USING (user_id = auth.uid());
