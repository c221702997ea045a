-- Grants and row-level security. A signed-in user sees and edits only their own rows; flags that
-- the service owns (is_disabled, is_deleted, limits) are not writable by users at all.
GRANT USAGE ON SCHEMA public TO anon, authenticated, service_role;
REVOKE ALL ON ALL TABLES IN SCHEMA public FROM PUBLIC, anon, authenticated;
REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA public FROM PUBLIC;
GRANT ALL ON ALL TABLES IN SCHEMA public TO service_role;
GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO service_role;

ALTER TABLE public.users ENABLE ROW LEVEL SECURITY;
GRANT SELECT ON public.users TO authenticated;
GRANT UPDATE (name, phone, email, avatar_url, watermark_url, selfie_face_id, fcm_token)
  ON public.users TO authenticated;
CREATE POLICY users_select_own ON public.users FOR SELECT TO authenticated
  USING (user_id = auth.uid());
CREATE POLICY users_update_own ON public.users FOR UPDATE TO authenticated
  USING (user_id = auth.uid()) WITH CHECK (user_id = auth.uid());

ALTER TABLE public.app_config ENABLE ROW LEVEL SECURITY;
GRANT SELECT ON public.app_config TO anon, authenticated;
CREATE POLICY app_config_read ON public.app_config FOR SELECT TO anon, authenticated USING (true);

ALTER TABLE public.client_context_reports ENABLE ROW LEVEL SECURITY;
GRANT SELECT ON public.client_context_reports TO authenticated;
CREATE POLICY reports_select_own ON public.client_context_reports FOR SELECT TO authenticated
  USING (user_id = auth.uid());
