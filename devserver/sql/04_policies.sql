-- Grants and row-level security. Tables are granted the hosted way (everything to anon and
-- authenticated), so a read the policies do not allow answers an empty list, not an error. A
-- signed-in user sees and edits only their own rows; columns the service owns (is_disabled,
-- is_deleted, limits) are guarded by a trigger (08_groups_policies.sql).
GRANT USAGE ON SCHEMA public TO anon, authenticated, service_role;
REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA public FROM PUBLIC;
GRANT ALL ON ALL TABLES IN SCHEMA public TO anon, authenticated, service_role;
GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO service_role;

ALTER TABLE public.users ENABLE ROW LEVEL SECURITY;
CREATE POLICY users_select_own ON public.users FOR SELECT TO authenticated
  USING (user_id = auth.uid());
CREATE POLICY users_update_own ON public.users FOR UPDATE TO authenticated
  USING (user_id = auth.uid()) WITH CHECK (user_id = auth.uid());

ALTER TABLE public.app_config ENABLE ROW LEVEL SECURITY;
CREATE POLICY app_config_read ON public.app_config FOR SELECT TO anon, authenticated USING (true);

ALTER TABLE public.client_context_reports ENABLE ROW LEVEL SECURITY;
CREATE POLICY reports_select_own ON public.client_context_reports FOR SELECT TO authenticated
  USING (user_id = auth.uid());
