-- A full inbox: Nadia has 45 notifications of mixed types over two months, 17 of them unread,
-- so that paging (20 at a time), the unread filter and every kind of time label show.
--
--   Hill Hikers (90901212)   owner Nadia; no photos. Her group notifications point at it.
CREATE FUNCTION devserver.seed_inbox() RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  nadia uuid := 'e0000000-0000-4000-8000-000000000001';
  hikers uuid := 'e0000000-0000-4000-8000-000000000002';
BEGIN
  INSERT INTO auth.users (id, phone, phone_confirmed_at, last_sign_in_at, raw_user_meta_data, created_at)
  VALUES (nadia, '15555550120', now() - interval '70 days', now() - interval '1 day',
          '{"display_name": "Nadia Haddad"}', now() - interval '70 days');
  INSERT INTO private.users (user_id, name, phone, email, is_verified, currency, created_at)
  VALUES (nadia, 'Nadia Haddad', '+15555550120', 'nadia@example.com', true, 'USD', now() - interval '70 days');
  INSERT INTO public.user_plans (user_id, plan_id, credits_total, credits_remaining)
  VALUES (nadia, private.free_plan_id(), 50, 50);

  INSERT INTO public.groups (group_id, name, description, invite_code, created_by, show_ads,
                             is_active, max_members, any_member_can_add_photo, created_at, updated_at)
  VALUES (hikers, 'Hill Hikers', 'Weekend walks', '90901212', nadia, false, true, 500, false,
          now() - interval '65 days', now() - interval '2 days');
  INSERT INTO public.members (group_id, user_id, access_level, can_add_photo, joined_at)
  VALUES (hikers, nadia, 'owner', true, now() - interval '65 days');

  -- Row i (0 newest) is i * 32 h 7 min old, except the first three (30 s, 20 min, 3 h); unread
  -- are the first three and every third after.
  INSERT INTO public.notifications (user_id, notification_type, title, message, related_entity_type,
                                    related_entity_id, is_read, read_at, created_at)
  SELECT nadia, k.kind, k.title || ' #' || (45 - i), format(k.message, 45 - i),
         CASE WHEN k.about_group THEN 'group' END, CASE WHEN k.about_group THEN hikers::text END,
         NOT (i < 3 OR i % 3 = 0),
         CASE WHEN NOT (i < 3 OR i % 3 = 0) THEN now() - a.age + interval '1 hour' END,
         now() - a.age
  FROM generate_series(0, 44) i
  CROSS JOIN LATERAL (SELECT CASE i WHEN 0 THEN interval '30 seconds'
                                    WHEN 1 THEN interval '20 minutes'
                                    WHEN 2 THEN interval '3 hours'
                                    ELSE i * interval '32 hours 7 minutes' END AS age) a
  JOIN (VALUES
    (0, 'member_joined', 'New member', 'Hiker %s joined "Hill Hikers".', true),
    (1, 'photo_uploaded', 'New photos', '%s new photos in "Hill Hikers".', true),
    (2, 'face_detected', 'You were spotted', 'We found you in photo %s of "Hill Hikers".', true),
    (3, 'plan_expiring', 'Plan expiring', 'Reminder %s: your plan ends soon.', false),
    (4, 'reward', 'Reward', 'Your group earned %s photos from ads.', true),
    (5, 'credits_added', 'Photos added', '%s photos were added to your plan.', false),
    (6, 'payment_failed', 'Payment failed', 'Payment %s did not go through.', false),
    (7, 'subscription_paused', 'Auto-pay off', 'Auto-pay change %s.', false),
    (8, 'general', 'Tip', 'Tip %s: invite friends with your group code.', false))
    AS k(slot, kind, title, message, about_group) ON k.slot = i % 9;
END
$$;
