-- Demo and test data. devserver.reset() empties every table of the app and auth schemas and
-- loads this seed again in one transaction; POST /dev/reset calls it.
CREATE SCHEMA devserver;
REVOKE ALL ON SCHEMA devserver FROM PUBLIC;

CREATE FUNCTION devserver.seed() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  -- Bulk rows without per-row triggers; the counters are set once at the end.
  SET LOCAL session_replication_role = replica;
  INSERT INTO auth.users (id, phone, phone_confirmed_at, last_sign_in_at, raw_user_meta_data, banned_until, created_at)
  VALUES
    ('11111111-1111-4111-8111-111111111111', '15555550101', now() - interval '30 days', now() - interval '1 day', '{"display_name": "Asha Verma"}', NULL, now() - interval '30 days'),
    ('22222222-2222-4222-8222-222222222222', '15555550102', NULL, NULL, '{}', NULL, now() - interval '1 hour'),
    ('33333333-3333-4333-8333-333333333333', '15555550103', now() - interval '20 days', now() - interval '5 days', '{}', NULL, now() - interval '20 days'),
    ('44444444-4444-4444-8444-444444444444', '15555550104', now() - interval '20 days', now() - interval '6 days', '{}', NULL, now() - interval '20 days'),
    ('55555555-5555-4555-8555-555555555555', '15555550105', now() - interval '10 days', now() - interval '3 days', '{}', 'infinity', now() - interval '10 days'),
    ('66666666-6666-4666-8666-666666666666', '15555550106', now() - interval '15 days', now() - interval '2 days', '{}', NULL, now() - interval '15 days');

  INSERT INTO private.users (user_id, name, phone, email, is_verified, is_disabled, is_deleted, currency, created_at)
  VALUES
    ('11111111-1111-4111-8111-111111111111', 'Asha Verma', '+15555550101', 'asha@example.com', true, false, false, 'USD', now() - interval '30 days'),
    ('33333333-3333-4333-8333-333333333333', 'Dana Disabled', '+15555550103', NULL, false, true, false, 'USD', now() - interval '20 days'),
    ('44444444-4444-4444-8444-444444444444', 'Dev Deleted', '+15555550104', NULL, false, false, true, 'USD', now() - interval '20 days'),
    ('55555555-5555-4555-8555-555555555555', 'Bo Banned', '+15555550105', NULL, false, false, false, 'USD', now() - interval '10 days'),
    ('66666666-6666-4666-8666-666666666666', 'Ben Okafor', '+15555550106', NULL, false, false, false, 'USD', now() - interval '15 days');

  INSERT INTO public.app_config (platform, min_version, latest_version, force_update, store_url, update_message)
  VALUES
    ('windows', '1.0.0', '1.0.19', false, 'https://lumivast.app/download/windows',
     'A new version is available. Please update to continue.'),
    ('android', '1.0.0', '1.0.19', false, 'https://play.google.com/store/apps/details?id=app.lumivast',
     'A new version is available. Please update to continue.'),
    ('ios', '1.0.0', '1.0.19', false, 'https://apps.apple.com/app/lumivast',
     'A new version is available. Please update to continue.');

  PERFORM devserver.seed_groups();
  PERFORM devserver.seed_demo();
  PERFORM devserver.seed_inbox();
  UPDATE public.groups g SET
    member_count = (SELECT count(*) FROM public.members m WHERE m.group_id = g.group_id AND m.is_active),
    photo_count = (SELECT count(*) FROM public.photos p WHERE p.group_id = g.group_id AND NOT p.is_deleted);
  SET LOCAL session_replication_role = origin;
END
$$;

CREATE FUNCTION devserver.reset() RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  tables text;
BEGIN
  SELECT string_agg(format('%I.%I', schemaname, tablename), ', ')
    INTO tables
    FROM pg_tables WHERE schemaname IN ('public', 'private', 'auth');
  IF tables IS NOT NULL THEN
    EXECUTE 'TRUNCATE ' || tables || ' RESTART IDENTITY CASCADE';
  END IF;
  PERFORM devserver.seed();
END
$$;

