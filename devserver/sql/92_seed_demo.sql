-- The living demo behind scripts/run: bigger groups whose photos point at the generated picture
-- pool ("demo/photo-<n>.jpg", n < 48, made by the server at start-up, src/demo_media.cpp).
--
--   City Marathon 2026 (24680135)  owner Ben, full Asha, view Chloe and Farid; 2,000 photos in
--                                  three folders, some hidden or deleted, faces of Asha, Chloe, Ben
--   Family Diwali (13572468)       owner Asha, full Farid, view Ben; 36 photos
--   Book Club (97531864)           owner Hana, 44 more members: "Reader 01" to "Reader 06" full,
--                                  "Reader 07" to "Reader 44" view; no photos

-- Picture sizes of the pool, in the generator's order of shapes.
CREATE FUNCTION devserver.demo_width(p_picture integer) RETURNS integer LANGUAGE sql IMMUTABLE AS
$$ SELECT (ARRAY[1600, 1200, 1400, 2400, 1080, 2000])[p_picture % 6 + 1] $$;
CREATE FUNCTION devserver.demo_height(p_picture integer) RETURNS integer LANGUAGE sql IMMUTABLE AS
$$ SELECT (ARRAY[1200, 1600, 1400, 1000, 1350, 1125])[p_picture % 6 + 1] $$;

-- A stable pseudo-random number per photo index and salt, so the demo spreads folders, faces
-- and flags the same way on every reset.
CREATE FUNCTION devserver.demo_mix(p_index integer, p_salt integer) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$ SELECT ((p_index::bigint * 2654435761 + p_salt * 40503) % 1000003)::integer $$;

-- n photos of a group from the pool, index i taken 7 minutes after i - 1. Folder, hidden and
-- deleted follow from the index: folder p_folders[k] when mix(i, 1) % p_spread = k - 1.
CREATE FUNCTION devserver.demo_photos(p_group uuid, p_uploader uuid, p_count integer,
                                      p_folders uuid[], p_spread integer)
RETURNS void LANGUAGE sql AS $$
  INSERT INTO public.photos (photo_id, group_id, uploaded_by, folder_id, image_url, thumb_url, width,
                             height, file_size, compressed_size, file_hash, media_quality,
                             credit_cost_at_upload, is_hidden, is_deleted, deleted_at, taken_at,
                             created_at)
  SELECT md5(p_group::text || i)::uuid, p_group, p_uploader,
         p_folders[devserver.demo_mix(i, 1) % p_spread + 1],
         'demo/photo-' || i % 48 || '.jpg', 'demo/thumbs/photo-' || i % 48 || '.jpg',
         devserver.demo_width(i % 48), devserver.demo_height(i % 48),
         300000 + (i * 7919) % 900000, 300000 + (i * 7919) % 900000,
         md5('demo' || p_group::text || i), CASE WHEN i % 5 = 0 THEN 'medium' ELSE 'low' END,
         CASE WHEN i % 5 = 0 THEN 2 ELSE 1 END,
         devserver.demo_mix(i, 2) % 100 = 0, devserver.demo_mix(i, 3) % 120 = 0,
         CASE WHEN devserver.demo_mix(i, 3) % 120 = 0 THEN now() - interval '2 days' END,
         now() - interval '12 days' + i * interval '7 minutes' - interval '1 hour',
         now() - interval '12 days' + i * interval '7 minutes'
  FROM generate_series(0, p_count - 1) i
$$;

-- Faces of one user in a group's demo photos: where mix(i, salt) % every = 0.
CREATE FUNCTION devserver.demo_faces(p_group uuid, p_count integer, p_user uuid, p_face text,
                                     p_salt integer, p_every integer)
RETURNS void LANGUAGE sql AS $$
  INSERT INTO public.face_matches (photo_id, user_id, face_id)
  SELECT md5(p_group::text || i)::uuid, p_user, p_face FROM generate_series(0, p_count - 1) i
  WHERE devserver.demo_mix(i, p_salt) % p_every = 0;
  INSERT INTO public.photo_user_flags (photo_id, user_id, is_favourite)
  SELECT md5(p_group::text || i)::uuid, p_user, true FROM generate_series(0, p_count - 1) i
  WHERE devserver.demo_mix(i, p_salt) % p_every = 0 AND devserver.demo_mix(i, 9) % 4 = 0;
$$;

CREATE FUNCTION devserver.seed_demo() RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  asha uuid := '11111111-1111-4111-8111-111111111111';
  ben uuid := '66666666-6666-4666-8666-666666666666';
  chloe uuid := '77777777-7777-4777-8777-777777777777';
  farid uuid := '88888888-8888-4888-8888-888888888888';
  marathon uuid := 'a0000000-0000-4000-8000-000000000010';
  diwali uuid := 'a0000000-0000-4000-8000-000000000011';
  hana uuid := '13131313-1313-4313-8313-131313131313';
  book_club uuid := 'a0000000-0000-4000-8000-000000000012';
BEGIN
  INSERT INTO public.groups (group_id, name, description, avatar_url, invite_code, created_by,
                             show_ads, any_member_can_add_photo, created_at, updated_at)
  VALUES (marathon, 'City Marathon 2026', 'Official photos from the start line to the medals',
          'demo/thumbs/photo-3.jpg', '24680135', ben, true, false,
          now() - interval '12 days', now() - interval '3 hours'),
         (diwali, 'Family Diwali', 'Lights, sweets and the whole family', 'demo/thumbs/photo-8.jpg',
          '13572468', asha, false, true, now() - interval '6 days', now() - interval '5 hours');
  UPDATE public.groups SET avatar_url = 'demo/thumbs/photo-1.jpg'
    WHERE group_id = 'a0000000-0000-4000-8000-000000000001';
  INSERT INTO public.members (group_id, user_id, access_level, can_add_photo, joined_at)
  VALUES (marathon, ben, 'owner', true, now() - interval '12 days'),
         (marathon, asha, 'full', false, now() - interval '11 days'),
         (marathon, chloe, 'view', false, now() - interval '10 days'),
         (marathon, farid, 'view', false, now() - interval '9 days'),
         (diwali, asha, 'owner', true, now() - interval '6 days'),
         (diwali, farid, 'full', false, now() - interval '5 days'),
         (diwali, ben, 'view', false, now() - interval '5 days');
  INSERT INTO public.group_folders (folder_id, group_id, name, created_by, created_at)
  VALUES ('c0000000-0000-4000-8000-000000000010', marathon, 'Start line', ben, now() - interval '12 days'),
         ('c0000000-0000-4000-8000-000000000011', marathon, 'Finish', ben, now() - interval '12 days'),
         ('c0000000-0000-4000-8000-000000000012', marathon, 'Medals', ben, now() - interval '11 days'),
         ('c0000000-0000-4000-8000-000000000013', diwali, 'Rangoli', asha, now() - interval '6 days');

  PERFORM devserver.demo_photos(marathon, ben, 2000,
    ARRAY['c0000000-0000-4000-8000-000000000010', 'c0000000-0000-4000-8000-000000000011',
          'c0000000-0000-4000-8000-000000000012']::uuid[], 12);
  PERFORM devserver.demo_photos(diwali, asha, 36, ARRAY['c0000000-0000-4000-8000-000000000013']::uuid[], 3);
  -- Faces: Asha in about one photo of fifty, Chloe in one of forty, Ben in a third at Diwali;
  -- a quarter of each person's matches are their favourites.
  PERFORM devserver.demo_faces(marathon, 2000, asha, 'face-asha', 4, 50);
  PERFORM devserver.demo_faces(marathon, 2000, chloe, 'face-chloe', 5, 40);
  PERFORM devserver.demo_faces(marathon, 2000, ben, 'face-ben', 6, 60);
  PERFORM devserver.demo_faces(diwali, 36, ben, 'face-ben', 7, 3);
  INSERT INTO public.group_ad_earnings (group_id, earned_credits, settled_credits, views)
  VALUES (marathon, 48, 120, 3600);

  -- Book Club: 45 members, more than a preview or one page shows. Hana and the readers are in
  -- no other group. Reader n has the id 'd0000000-0000-4000-8000-0000000000nn' and the phone
  -- +155555601nn.
  INSERT INTO auth.users (id, phone, phone_confirmed_at, last_sign_in_at, raw_user_meta_data, created_at)
  SELECT CASE WHEN i = 0 THEN hana ELSE ('d0000000-0000-4000-8000-0000000000' || lpad(i::text, 2, '0'))::uuid END,
         CASE WHEN i = 0 THEN '15555550110' ELSE '155555601' || lpad(i::text, 2, '0') END,
         now() - interval '30 days', now() - interval '2 days', '{}'::jsonb, now() - interval '30 days'
  FROM generate_series(0, 44) i;
  INSERT INTO private.users (user_id, name, phone, email, is_verified, currency, created_at)
  SELECT CASE WHEN i = 0 THEN hana ELSE ('d0000000-0000-4000-8000-0000000000' || lpad(i::text, 2, '0'))::uuid END,
         CASE WHEN i = 0 THEN 'Hana Ito' ELSE 'Reader ' || lpad(i::text, 2, '0') END,
         CASE WHEN i = 0 THEN '+15555550110' ELSE '+155555601' || lpad(i::text, 2, '0') END,
         CASE WHEN i % 3 = 1 THEN 'reader' || i || '@example.com' END,
         true, 'USD', now() - interval '30 days'
  FROM generate_series(0, 44) i;
  INSERT INTO public.user_plans (user_id, plan_id, credits_total, credits_remaining)
  SELECT u.user_id, private.free_plan_id(), 50, 50 FROM private.users u
  ON CONFLICT (user_id) DO NOTHING;
  INSERT INTO public.groups (group_id, name, description, invite_code, created_by, show_ads,
                             any_member_can_add_photo, created_at, updated_at)
  VALUES (book_club, 'Book Club', 'Monthly meet-ups and the books we argued about', '97531864',
          hana, false, false, now() - interval '30 days', now() - interval '4 days');
  INSERT INTO public.members (group_id, user_id, access_level, can_add_photo, joined_at)
  SELECT book_club,
         CASE WHEN i = 0 THEN hana ELSE ('d0000000-0000-4000-8000-0000000000' || lpad(i::text, 2, '0'))::uuid END,
         CASE WHEN i = 0 THEN 'owner' WHEN i <= 6 THEN 'full' ELSE 'view' END,
         i = 0, now() - interval '30 days' + i * interval '1 hour'
  FROM generate_series(0, 44) i;
END
$$;
