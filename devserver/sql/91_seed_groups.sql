-- Groups, photos, plans, purchases and notifications of the seed. Ids are fixed so that tests
-- and the README can name them; devserver/README.md lists who sees what.
--
--   Goa Trip 2026 (11112222)   owner Asha, full Ben, view Chloe; folder "Beach"
--   Ben's Wedding (33334444)   owner Ben, view Asha (may add photos), view Farid; ads on
--   Closed Club (55556666)     owner Ben, inactive
--   Full House (77778888)      owner Ben, full Farid; at its member limit (2)
--   Gita has a profile and no groups.
CREATE FUNCTION devserver.seed_groups() RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  asha uuid := '11111111-1111-4111-8111-111111111111';
  ben uuid := '66666666-6666-4666-8666-666666666666';
  chloe uuid := '77777777-7777-4777-8777-777777777777';
  farid uuid := '88888888-8888-4888-8888-888888888888';
  gita uuid := '12121212-1212-4212-8212-121212121212';
  goa uuid := 'a0000000-0000-4000-8000-000000000001';
  wedding uuid := 'a0000000-0000-4000-8000-000000000002';
  closed uuid := 'a0000000-0000-4000-8000-000000000003';
  full_house uuid := 'a0000000-0000-4000-8000-000000000004';
  beach uuid := 'c0000000-0000-4000-8000-000000000001';
  starter uuid := 'f0000000-0000-4000-8000-000000000002';
  pack uuid := 'f0000000-0000-4000-8000-000000000003';
BEGIN
  INSERT INTO public.plans (plan_id, name, plan_type, credits, storage_bytes, duration_days, price_inr, price_usd)
  VALUES (private.free_plan_id(), 'Free Plan', 'free', 50, 1073741824, NULL, 0, 0),
         (starter, 'Starter', 'standard', 500, 10737418240, 365, 499, 5.99),
         (pack, 'Photo Pack 100', 'addon', 100, 1610612736, NULL, 99, 1.49);

  INSERT INTO auth.users (id, phone, phone_confirmed_at, last_sign_in_at, raw_user_meta_data, created_at)
  VALUES (chloe, '15555550107', now() - interval '12 days', now() - interval '1 day', '{}', now() - interval '12 days'),
         (farid, '15555550108', now() - interval '11 days', now() - interval '1 day', '{}', now() - interval '11 days'),
         (gita, '15555550109', now() - interval '10 days', now() - interval '1 day', '{}', now() - interval '10 days');
  INSERT INTO private.users (user_id, name, phone, email, is_verified, currency, created_at)
  VALUES (chloe, 'Chloe Ng', '+15555550107', 'chloe@example.com', true, 'USD', now() - interval '12 days'),
         (farid, 'Farid Khan', '+15555550108', NULL, true, 'USD', now() - interval '11 days'),
         (gita, 'Gita Rao', '+15555550109', NULL, true, 'USD', now() - interval '10 days');
  -- The matcher's idea of each person's face, from their profile selfie.
  UPDATE private.users SET selfie_face_id = 'face-' || lower(split_part(name, ' ', 1))
    WHERE user_id IN (asha, ben, chloe);

  -- Profiles made before the plans existed start on the free plan too.
  INSERT INTO public.user_plans (user_id, plan_id, credits_total, credits_remaining)
    SELECT u.user_id, private.free_plan_id(), 50, 50 FROM private.users u
    ON CONFLICT (user_id) DO NOTHING;
  UPDATE public.user_plans SET plan_id = starter, credits_total = 500, credits_remaining = 488,
    plan_starts_at = now() - interval '40 days', plan_expires_at = now() + interval '325 days'
    WHERE user_id = asha;
  -- Ben is close to his limit.
  UPDATE public.user_plans SET credits_remaining = 3 WHERE user_id = ben;

  INSERT INTO public.groups (group_id, name, description, invite_code, created_by, show_ads,
                             is_active, max_members, any_member_can_add_photo, created_at, updated_at)
  VALUES (goa, 'Goa Trip 2026', 'Beach week with the college gang', '11112222', asha, false, true, 500, false,
          now() - interval '20 days', now() - interval '1 day'),
         (wedding, 'Ben''s Wedding', NULL, '33334444', ben, true, true, 500, false,
          now() - interval '15 days', now() - interval '2 days'),
         (closed, 'Closed Club', NULL, '55556666', ben, false, false, 500, false,
          now() - interval '90 days', now() - interval '60 days'),
         (full_house, 'Full House', NULL, '77778888', ben, false, true, 2, false,
          now() - interval '5 days', now() - interval '5 days');
  INSERT INTO public.members (group_id, user_id, access_level, can_add_photo, joined_at)
  VALUES (goa, asha, 'owner', true, now() - interval '20 days'),
         (goa, ben, 'full', false, now() - interval '19 days'),
         (goa, chloe, 'view', false, now() - interval '18 days'),
         (wedding, ben, 'owner', true, now() - interval '15 days'),
         (wedding, asha, 'view', true, now() - interval '14 days'),
         (wedding, farid, 'view', false, now() - interval '13 days'),
         (closed, ben, 'owner', true, now() - interval '90 days'),
         (full_house, ben, 'owner', true, now() - interval '5 days'),
         (full_house, farid, 'full', false, now() - interval '4 days');
  INSERT INTO public.group_folders (folder_id, group_id, name, created_by, created_at)
  VALUES (beach, goa, 'Beach', asha, now() - interval '10 days');

  -- Goa: b…01 matched to Chloe; b…02 unmatched; b…03 hidden and b…04 deleted, both matched to
  -- Chloe; b…05 in "Beach", matched to Asha. Wedding: b…11 matched to Asha; b…12 unmatched.
  INSERT INTO public.photos (photo_id, group_id, uploaded_by, folder_id, image_url, thumb_url, width,
                             height, file_size, compressed_size, file_hash, media_quality,
                             credit_cost_at_upload, is_hidden, is_deleted, deleted_at, taken_at, created_at)
  SELECT p.id, p.gid, p.uploader, p.folder,
         'demo/photo-' || p.pic || '.jpg', 'demo/thumbs/photo-' || p.pic || '.jpg',
         devserver.demo_width(p.pic), devserver.demo_height(p.pic), 400000, 400000,
         md5(p.id::text), 'low', 1, p.hidden, p.deleted,
         CASE WHEN p.deleted THEN now() - interval '1 day' END,
         now() - p.age - interval '1 hour', now() - p.age
  FROM (VALUES
    ('b0000000-0000-4000-8000-000000000001'::uuid, goa, asha, NULL::uuid, false, false, interval '9 days', 1),
    ('b0000000-0000-4000-8000-000000000002', goa, asha, NULL, false, false, interval '8 days', 2),
    ('b0000000-0000-4000-8000-000000000003', goa, ben, NULL, true, false, interval '7 days', 3),
    ('b0000000-0000-4000-8000-000000000004', goa, asha, NULL, false, true, interval '6 days', 4),
    ('b0000000-0000-4000-8000-000000000005', goa, asha, beach, false, false, interval '5 days', 5),
    ('b0000000-0000-4000-8000-000000000011', wedding, ben, NULL, false, false, interval '4 days', 11),
    ('b0000000-0000-4000-8000-000000000012', wedding, ben, NULL, false, false, interval '3 days', 12))
    AS p(id, gid, uploader, folder, hidden, deleted, age, pic);
  INSERT INTO public.face_matches (photo_id, user_id, face_id)
  VALUES ('b0000000-0000-4000-8000-000000000001', chloe, 'face-chloe'),
         ('b0000000-0000-4000-8000-000000000003', chloe, 'face-chloe'),
         ('b0000000-0000-4000-8000-000000000004', chloe, 'face-chloe'),
         ('b0000000-0000-4000-8000-000000000005', asha, 'face-asha'),
         ('b0000000-0000-4000-8000-000000000011', asha, 'face-asha');
  INSERT INTO public.photo_user_flags (photo_id, user_id, is_favourite)
  VALUES ('b0000000-0000-4000-8000-000000000001', asha, true),
         ('b0000000-0000-4000-8000-000000000005', asha, true),
         ('b0000000-0000-4000-8000-000000000001', chloe, true);

  INSERT INTO public.group_ad_earnings (group_id, earned_credits, settled_credits, views)
  VALUES (wedding, 12, 30, 420);

  -- Every status and method the purchase pages show.
  INSERT INTO public.purchase_history (purchase_id, user_id, plan_id, purchase_type, credits_added,
    storage_added_bytes, amount_paid_inr, amount_paid_usd, currency, payment_method, payment_reference,
    payment_status, razorpay_subscription_id, is_active, starts_at, expires_at, cancelled_at, created_at)
  VALUES
    ('d0000000-0000-4000-8000-000000000001', asha, starter, 'standard', 500, 10737418240, 499, 5.99, 'INR',
     'razorpay', 'pay_demo_001', 'completed', 'sub_demo_001', true, now() - interval '40 days',
     now() + interval '325 days', NULL, now() - interval '40 days'),
    ('d0000000-0000-4000-8000-000000000002', asha, pack, 'addon', 100, 1610612736, 99, 1.49, 'INR',
     'razorpay', 'pay_demo_002', 'completed', NULL, false, NULL, NULL, NULL, now() - interval '30 days'),
    ('d0000000-0000-4000-8000-000000000003', asha, pack, 'addon', 100, 1610612736, 0, 1.49, 'USD',
     'apple', 'apple_demo_003', 'completed', NULL, false, NULL, NULL, NULL, now() - interval '25 days'),
    ('d0000000-0000-4000-8000-000000000004', asha, pack, 'addon', 100, 1610612736, 99, 0, 'INR',
     'cash', 'cash_demo_004', 'completed', NULL, false, NULL, NULL, NULL, now() - interval '20 days'),
    ('d0000000-0000-4000-8000-000000000005', asha, pack, 'addon', 100, 1610612736, 99, 0, 'INR',
     'razorpay', 'pay_demo_005', 'failed', NULL, false, NULL, NULL, NULL, now() - interval '15 days'),
    ('d0000000-0000-4000-8000-000000000006', asha, pack, 'addon', 100, 1610612736, 99, 0, 'INR',
     'razorpay', 'pay_demo_006', 'created', NULL, false, NULL, NULL, NULL, now() - interval '10 days'),
    ('d0000000-0000-4000-8000-000000000007', asha, pack, 'addon', 100, 1610612736, 99, 0, 'INR',
     'razorpay', 'pay_demo_007', 'cancelled', NULL, false, NULL, NULL, now() - interval '8 days',
     now() - interval '9 days'),
    ('d0000000-0000-4000-8000-000000000008', ben, starter, 'standard', 500, 10737418240, 499, 0, 'INR',
     'razorpay', 'pay_demo_008', 'paused', 'sub_demo_008', true, now() - interval '300 days',
     now() + interval '12 days', now() - interval '3 days', now() - interval '300 days');

  -- One notification of every type the inbox knows, newest first for Asha.
  INSERT INTO public.notifications (user_id, notification_type, title, message, related_entity_type,
                                    related_entity_id, is_read, read_at, created_at)
  SELECT asha, n.kind, n.title, n.message, n.entity_type, n.entity_id,
         n.read, CASE WHEN n.read THEN now() - n.age + interval '1 minute' END, now() - n.age
  FROM (VALUES
    ('member_joined', 'New member', 'Chloe Ng joined "Goa Trip 2026".', 'group', goa::text, false, interval '5 minutes'),
    ('photo_uploaded', 'New photos', 'Ben Okafor added 3 photos to "Goa Trip 2026".', 'group', goa::text, false, interval '2 hours'),
    ('group_created', 'Group created', 'Your group "Goa Trip 2026" is ready.', 'group', goa::text, true, interval '20 days'),
    ('face_detected', 'You were spotted', 'We found you in 1 photo of "Ben''s Wedding".', 'group', wedding::text, false, interval '3 days'),
    ('plan_activated', 'Plan active', 'Starter is active: 500 photos.', NULL, NULL, true, interval '40 days'),
    ('plan_expiring', 'Plan expiring', 'Your plan ends in 12 days.', NULL, NULL, false, interval '1 day'),
    ('reward', 'Reward', 'Your group earned 12 photos from ads.', 'group', wedding::text, true, interval '6 days'),
    ('credits_added', 'Photos added', '100 photos were added to your plan.', NULL, NULL, true, interval '30 days'),
    ('subscription_renewed', 'Subscription renewed', 'Starter renewed for a year.', NULL, NULL, true, interval '39 days'),
    ('plan_expired', 'Plan expired', 'An older plan has expired.', NULL, NULL, true, interval '60 days'),
    ('payment_failed', 'Payment failed', 'A payment of ₹99 failed.', NULL, NULL, false, interval '15 days'),
    ('subscription_paused', 'Auto-pay off', 'Auto-pay is off for Starter.', NULL, NULL, true, interval '16 days'),
    ('subscription_resumed', 'Auto-pay on', 'Auto-pay is on again for Starter.', NULL, NULL, true, interval '14 days'),
    ('subscription_cancelled', 'Purchase cancelled', 'A photo pack purchase was cancelled.', NULL, NULL, true, interval '8 days'),
    ('payment_refunded', 'Refund', '₹99 was refunded.', NULL, NULL, true, interval '7 days'),
    ('subscription_revoked', 'Subscription revoked', 'An App Store subscription was revoked.', NULL, NULL, true, interval '50 days'),
    ('general', 'Welcome to Lumivast', 'Create a group and invite your friends.', NULL, NULL, true, interval '30 days'))
    AS n(kind, title, message, entity_type, entity_id, read, age);
  INSERT INTO public.notifications (user_id, notification_type, title, message, related_entity_type, related_entity_id)
  VALUES (ben, 'member_joined', 'New member', 'Farid Khan joined "Full House".', 'group', full_house::text);
END
$$;
