-- Remote procedures of groups, photos, members and plans. They run as their owner and check the
-- caller's membership themselves; failures carry the business markers the client looks for.

CREATE FUNCTION private.require_user() RETURNS uuid
LANGUAGE plpgsql STABLE AS $$
BEGIN
  IF auth.uid() IS NULL THEN
    RAISE EXCEPTION 'Not authenticated' USING ERRCODE = '42501';
  END IF;
  RETURN auth.uid();
END
$$;

-- The caller's access level in the group; refuses non-members.
CREATE FUNCTION private.require_member(p_group uuid) RETURNS text
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
  level text;
BEGIN
  PERFORM private.require_user();
  level := private.access_level(p_group);
  IF level IS NULL THEN
    RAISE EXCEPTION 'Not a member of this group' USING HINT = 'Join the group with its invite code';
  END IF;
  RETURN level;
END
$$;

CREATE FUNCTION private.require_manager(p_group uuid) RETURNS text
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
  level text := private.require_member(p_group);
BEGIN
  IF level NOT IN ('owner', 'full') THEN
    RAISE EXCEPTION 'permission denied: full access required' USING ERRCODE = '42501';
  END IF;
  RETURN level;
END
$$;

CREATE FUNCTION private.page_bounds(p_limit integer, p_offset integer, OUT lim integer, OUT off integer)
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF p_limit IS NULL OR p_limit < 0 OR p_offset IS NULL OR p_offset < 0 THEN
    RAISE EXCEPTION 'p_limit and p_offset must be non-negative' USING ERRCODE = '22023';
  END IF;
  lim := least(p_limit, 500);
  off := p_offset;
END
$$;

-- Photos as the client reads them, with the viewer's own favourite flag, in the ids' order.
-- Face ids are the viewer's own only: another member's face id would let a profile pose as them.
CREATE FUNCTION private.page_json(p_ids uuid[], p_viewer uuid) RETURNS jsonb
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
  SELECT coalesce(jsonb_agg(jsonb_build_object(
    'photo_id', p.photo_id, 'group_id', p.group_id, 'uploaded_by', p.uploaded_by,
    'image_url', p.image_url, 'thumb_url', p.thumb_url, 'folder_id', p.folder_id,
    'face_ids', coalesce(faces.ids, '[]'),
    'width', p.width, 'height', p.height, 'file_size', p.file_size,
    'processing_status', p.processing_status, 'is_deleted', p.is_deleted,
    'created_at', p.created_at, 'taken_at', p.taken_at, 'uploaded_by_name', u.name,
    'media_type', p.media_type, 'compressed_size', p.compressed_size,
    'credit_cost_at_upload', p.credit_cost_at_upload,
    'is_favourite', coalesce(f.is_favourite, false), 'is_hidden', p.is_hidden) ORDER BY t.n), '[]')
  FROM unnest(p_ids) WITH ORDINALITY AS t(id, n)
  JOIN public.photos p ON p.photo_id = t.id
  LEFT JOIN private.users u ON u.user_id = p.uploaded_by
  LEFT JOIN public.photo_user_flags f ON f.user_id = p_viewer AND f.photo_id = p.photo_id
  LEFT JOIN LATERAL (SELECT jsonb_agg(fm.face_id ORDER BY fm.face_id) AS ids
                     FROM public.face_matches fm
                     WHERE fm.photo_id = p.photo_id AND fm.user_id = p_viewer) faces ON true
$$;

-- Sections and folders: pages of p_limit photos from p_offset, newest first -------------------
-- Each picks the page's ids first (index order, cheap to skip) and builds rows for those only.
-- Plans are made per call: a generic plan cannot know how selective the caller's rows are.

CREATE FUNCTION public.get_my_photos_in_group(p_group_id uuid, p_limit integer DEFAULT 40,
                                              p_offset integer DEFAULT 0) RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp
SET plan_cache_mode = force_custom_plan AS $$
DECLARE
  uid uuid := private.require_user();
  level text := private.require_member(p_group_id);
  b record := private.page_bounds(p_limit, p_offset);
BEGIN
  -- Matches come from the profile selfie; without one there are none.
  IF (SELECT selfie_face_id FROM private.users WHERE user_id = uid) IS NULL THEN
    RETURN '[]'::jsonb;
  END IF;
  RETURN private.page_json(ARRAY(
    SELECT p.photo_id FROM public.face_matches fm JOIN public.photos p ON p.photo_id = fm.photo_id
    WHERE fm.user_id = uid AND p.group_id = p_group_id AND NOT p.is_deleted
      AND (level IN ('owner', 'full') OR NOT p.is_hidden)
    ORDER BY p.created_at DESC, p.photo_id DESC LIMIT b.lim OFFSET b.off), uid);
END
$$;

CREATE FUNCTION public.get_my_favourites_in_group(p_group_id uuid, p_limit integer DEFAULT 40,
                                                  p_offset integer DEFAULT 0) RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp
SET plan_cache_mode = force_custom_plan AS $$
DECLARE
  uid uuid := private.require_user();
  level text := private.require_member(p_group_id);
  managers boolean := level IN ('owner', 'full');
  b record := private.page_bounds(p_limit, p_offset);
BEGIN
  RETURN private.page_json(ARRAY(
    SELECT p.photo_id FROM public.photo_user_flags f JOIN public.photos p ON p.photo_id = f.photo_id
    WHERE f.user_id = uid AND f.is_favourite AND p.group_id = p_group_id AND NOT p.is_deleted
      AND (managers OR (NOT p.is_hidden AND (p.uploaded_by = uid OR EXISTS (
        SELECT 1 FROM public.face_matches fm WHERE fm.user_id = uid AND fm.photo_id = p.photo_id))))
    ORDER BY p.created_at DESC, p.photo_id DESC LIMIT b.lim OFFSET b.off), uid);
END
$$;

CREATE FUNCTION public.get_hidden_photos_in_group(p_group_id uuid, p_limit integer DEFAULT 40,
                                                  p_offset integer DEFAULT 0) RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp
SET plan_cache_mode = force_custom_plan AS $$
DECLARE
  uid uuid := private.require_user();
  level text := private.require_manager(p_group_id);
  b record := private.page_bounds(p_limit, p_offset);
BEGIN
  RETURN private.page_json(ARRAY(
    SELECT p.photo_id FROM public.photos p
    WHERE p.group_id = p_group_id AND p.is_hidden AND NOT p.is_deleted
    ORDER BY p.created_at DESC, p.photo_id DESC LIMIT b.lim OFFSET b.off), uid);
END
$$;

CREATE FUNCTION public.get_deleted_photos_in_group(p_group_id uuid, p_limit integer DEFAULT 40,
                                                   p_offset integer DEFAULT 0) RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp
SET plan_cache_mode = force_custom_plan AS $$
DECLARE
  uid uuid := private.require_user();
  level text := private.require_manager(p_group_id);
  b record := private.page_bounds(p_limit, p_offset);
BEGIN
  RETURN private.page_json(ARRAY(
    SELECT p.photo_id FROM public.photos p
    WHERE p.group_id = p_group_id AND p.is_deleted
    ORDER BY p.created_at DESC, p.photo_id DESC LIMIT b.lim OFFSET b.off), uid);
END
$$;

-- The ids a view-only member sees in a group: matched or own uploads, neither hidden nor deleted.
-- Plain SQL so that the planner inlines it into the callers (which run as the owner).
CREATE FUNCTION private.viewer_photo_ids(p_group uuid, p_user uuid) RETURNS SETOF uuid
LANGUAGE sql STABLE AS $$
  SELECT fm.photo_id FROM public.face_matches fm WHERE fm.user_id = p_user
  UNION
  SELECT o.photo_id FROM public.photos o WHERE o.uploaded_by = p_user AND o.group_id = p_group
$$;

-- The reserved "All Photos" folder: every photo of the group the caller sees, not deleted.
CREATE FUNCTION public.get_all_group_photos(p_group_id uuid, p_limit integer DEFAULT 40,
                                            p_offset integer DEFAULT 0) RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp
SET plan_cache_mode = force_custom_plan AS $$
DECLARE
  uid uuid := private.require_user();
  level text := private.require_member(p_group_id);
  b record := private.page_bounds(p_limit, p_offset);
BEGIN
  IF level IN ('owner', 'full') THEN
    RETURN private.page_json(ARRAY(
      SELECT p.photo_id FROM public.photos p WHERE p.group_id = p_group_id AND NOT p.is_deleted
      ORDER BY p.created_at DESC, p.photo_id DESC LIMIT b.lim OFFSET b.off), uid);
  END IF;
  RETURN private.page_json(ARRAY(
    SELECT p.photo_id FROM private.viewer_photo_ids(p_group_id, uid) v
    JOIN public.photos p ON p.photo_id = v
    WHERE p.group_id = p_group_id AND NOT p.is_deleted AND NOT p.is_hidden
    ORDER BY p.created_at DESC, p.photo_id DESC LIMIT b.lim OFFSET b.off), uid);
END
$$;

CREATE FUNCTION public.get_photos_in_folder(p_folder_id uuid, p_limit integer DEFAULT 40,
                                            p_offset integer DEFAULT 0) RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp
SET plan_cache_mode = force_custom_plan AS $$
DECLARE
  uid uuid := private.require_user();
  gid uuid := (SELECT group_id FROM public.group_folders WHERE folder_id = p_folder_id);
  level text;
  b record := private.page_bounds(p_limit, p_offset);
BEGIN
  IF gid IS NULL THEN
    RAISE EXCEPTION 'Folder not found';
  END IF;
  level := private.require_member(gid);
  IF level IN ('owner', 'full') THEN
    RETURN private.page_json(ARRAY(
      SELECT p.photo_id FROM public.photos p WHERE p.folder_id = p_folder_id AND NOT p.is_deleted
      ORDER BY p.created_at DESC, p.photo_id DESC LIMIT b.lim OFFSET b.off), uid);
  END IF;
  RETURN private.page_json(ARRAY(
    SELECT p.photo_id FROM private.viewer_photo_ids(gid, uid) v
    JOIN public.photos p ON p.photo_id = v
    WHERE p.folder_id = p_folder_id AND NOT p.is_deleted AND NOT p.is_hidden
    ORDER BY p.created_at DESC, p.photo_id DESC LIMIT b.lim OFFSET b.off), uid);
END
$$;

CREATE FUNCTION public.get_folders_in_group(p_group_id uuid) RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
  PERFORM private.require_manager(p_group_id);
  RETURN (
    SELECT coalesce(jsonb_agg(jsonb_build_object(
      'folder_id', f.folder_id, 'name', f.name, 'created_at', f.created_at,
      'photo_count', (SELECT count(*) FROM public.photos p
                      WHERE p.folder_id = f.folder_id AND NOT p.is_deleted),
      'cover_url', (SELECT coalesce(p.thumb_url, p.image_url) FROM public.photos p
                    WHERE p.folder_id = f.folder_id AND NOT p.is_deleted
                    ORDER BY p.created_at DESC, p.photo_id DESC LIMIT 1))
      ORDER BY f.created_at, f.folder_id), '[]')
    FROM public.group_folders f WHERE f.group_id = p_group_id);
END
$$;

-- Photo flags ----------------------------------------------------------------------------------

-- The photo locked for a change by the caller, who must see it; its group's access level.
CREATE FUNCTION private.photo_for_change(p_photo uuid, OUT photo public.photos, OUT level text)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
  SELECT * INTO photo FROM public.photos WHERE photo_id = p_photo FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Photo not found';
  END IF;
  level := private.require_member(photo.group_id);
  IF NOT private.sees_photo(level, photo, auth.uid()) THEN
    RAISE EXCEPTION 'Photo not found';
  END IF;
END
$$;

CREATE FUNCTION public.toggle_photo_favourite(p_photo_id uuid) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
  uid uuid := private.require_user();
  c record := private.photo_for_change(p_photo_id);
  now_favourite boolean;
BEGIN
  INSERT INTO public.photo_user_flags AS f (photo_id, user_id, is_favourite)
    VALUES (p_photo_id, uid, true)
    ON CONFLICT (user_id, photo_id) DO UPDATE SET is_favourite = NOT f.is_favourite, updated_at = now()
    RETURNING f.is_favourite INTO now_favourite;
  RETURN jsonb_build_object('photo_id', p_photo_id, 'is_favourite', now_favourite);
END
$$;

CREATE FUNCTION public.toggle_photo_hidden(p_photo_id uuid) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
  c record := private.photo_for_change(p_photo_id);
  now_hidden boolean;
BEGIN
  PERFORM private.require_manager((c.photo).group_id);
  UPDATE public.photos SET is_hidden = NOT is_hidden WHERE photo_id = p_photo_id
    RETURNING is_hidden INTO now_hidden;
  RETURN jsonb_build_object('photo_id', p_photo_id, 'is_hidden', now_hidden);
END
$$;

CREATE FUNCTION public.toggle_photo_deleted(p_photo_id uuid) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
  c record := private.photo_for_change(p_photo_id);
  now_deleted boolean;
BEGIN
  PERFORM private.require_manager((c.photo).group_id);
  UPDATE public.photos SET is_deleted = NOT is_deleted,
                           deleted_at = CASE WHEN is_deleted THEN NULL ELSE now() END
    WHERE photo_id = p_photo_id RETURNING is_deleted INTO now_deleted;
  RETURN jsonb_build_object('photo_id', p_photo_id, 'is_deleted', now_deleted);
END
$$;

-- Folders and groups ---------------------------------------------------------------------------

CREATE FUNCTION public.create_folder(p_group_id uuid, p_name text) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
  uid uuid := private.require_user();
  f public.group_folders;
BEGIN
  PERFORM private.require_member(p_group_id);
  IF NOT private.can_upload(p_group_id, uid) THEN
    RAISE EXCEPTION 'permission denied: only the owner adds photos to this group'
      USING ERRCODE = '42501';
  END IF;
  IF p_name IS NULL OR char_length(btrim(p_name)) NOT BETWEEN 1 AND 100 THEN
    RAISE EXCEPTION 'Folder name must be 1 to 100 characters' USING ERRCODE = '22023';
  END IF;
  INSERT INTO public.group_folders (group_id, name, created_by)
    VALUES (p_group_id, btrim(p_name), uid) RETURNING * INTO f;
  RETURN jsonb_build_object('folder_id', f.folder_id, 'group_id', f.group_id, 'name', f.name,
                            'created_at', f.created_at, 'photo_count', 0, 'cover_url', NULL);
END
$$;

CREATE FUNCTION private.new_invite_code() RETURNS text
LANGUAGE plpgsql AS $$
DECLARE
  code text;
BEGIN
  LOOP
    code := lpad((floor(random() * 100000000))::bigint::text, 8, '0');
    EXIT WHEN NOT EXISTS (SELECT 1 FROM public.groups WHERE invite_code = code);
  END LOOP;
  RETURN code;
END
$$;

CREATE FUNCTION private.notify(p_user uuid, p_type text, p_title text, p_message text,
                               p_entity_type text DEFAULT NULL, p_entity_id text DEFAULT NULL)
RETURNS void LANGUAGE sql AS $$
  INSERT INTO public.notifications (user_id, notification_type, title, message,
                                    related_entity_type, related_entity_id)
  VALUES (p_user, p_type, p_title, p_message, p_entity_type, p_entity_id)
$$;

CREATE FUNCTION public.create_group(p_name text, p_description text DEFAULT NULL,
                                    p_show_ads boolean DEFAULT false) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
  uid uuid := private.require_user();
  g public.groups;
BEGIN
  IF p_name IS NULL OR char_length(btrim(p_name)) NOT BETWEEN 2 AND 100 THEN
    RAISE EXCEPTION 'Group name must be 2 to 100 characters' USING ERRCODE = '22023';
  END IF;
  PERFORM public.ensure_self_user();
  INSERT INTO public.groups (name, description, invite_code, created_by, show_ads)
    VALUES (btrim(p_name), nullif(btrim(coalesce(p_description, '')), ''),
            private.new_invite_code(), uid, coalesce(p_show_ads, false))
    RETURNING * INTO g;
  INSERT INTO public.members (group_id, user_id, access_level, can_add_photo)
    VALUES (g.group_id, uid, 'owner', true);
  PERFORM private.notify(uid, 'group_created', 'Group created',
                         'Your group "' || g.name || '" is ready. Invite people with its code.',
                         'group', g.group_id::text);
  SELECT * INTO g FROM public.groups WHERE group_id = g.group_id;
  RETURN to_jsonb(g);
END
$$;

CREATE FUNCTION public.join_group(p_invite_code text) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
  uid uuid := private.require_user();
  g public.groups;
  joiner text;
BEGIN
  -- Locked so that two joins cannot both take the last place.
  SELECT * INTO g FROM public.groups WHERE invite_code = btrim(coalesce(p_invite_code, ''))
    FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Invalid invite code' USING HINT = 'Check the eight digits and try again';
  END IF;
  IF NOT g.is_active THEN
    RAISE EXCEPTION 'Group is inactive';
  END IF;
  IF EXISTS (SELECT 1 FROM public.members WHERE group_id = g.group_id AND user_id = uid) THEN
    RAISE EXCEPTION 'Already a member of this group';
  END IF;
  IF g.member_count >= g.max_members THEN
    RAISE EXCEPTION 'Group is full';
  END IF;
  joiner := (public.ensure_self_user()).name;
  INSERT INTO public.members (group_id, user_id, access_level) VALUES (g.group_id, uid, 'view');
  PERFORM private.notify(g.created_by, 'member_joined', 'New member',
                         coalesce(joiner, 'Someone') || ' joined "' || g.name || '".',
                         'group', g.group_id::text);
  RETURN jsonb_build_object('group_id', g.group_id, 'name', g.name);
END
$$;

-- Members --------------------------------------------------------------------------------------

-- A member as the client reads it. Phone and email only go to the group's managers.
CREATE FUNCTION private.member_json(m public.members, p_with_contact boolean) RETURNS jsonb
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
  SELECT jsonb_build_object(
    'member_id', m.member_id, 'group_id', m.group_id, 'user_id', m.user_id,
    'access_level', m.access_level, 'permissions', jsonb_build_object('can_add_photo', m.can_add_photo),
    'can_add_photo', m.can_add_photo, 'has_completed_selfie', m.has_completed_selfie,
    'selfie_count', m.selfie_count, 'is_active', m.is_active, 'joined_at', m.joined_at,
    'created_at', m.created_at, 'updated_at', m.updated_at,
    'user_name', u.name, 'user_avatar_url', u.avatar_url,
    'user_email', CASE WHEN p_with_contact THEN u.email END,
    'user_phone', CASE WHEN p_with_contact THEN u.phone END)
  FROM private.users u WHERE u.user_id = m.user_id
$$;

CREATE FUNCTION private.member_order(m public.members) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE m.access_level WHEN 'owner' THEN 0 WHEN 'full' THEN 1 ELSE 2 END
$$;

CREATE FUNCTION public.get_group_members_preview(p_group_id uuid) RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
  level text := private.require_member(p_group_id);
  managers boolean := level IN ('owner', 'full');
BEGIN
  RETURN jsonb_build_object(
    'members', (SELECT coalesce(jsonb_agg(private.member_json(s.r, managers) ORDER BY s.n), '[]')
                FROM (SELECT m AS r, row_number() OVER (
                        ORDER BY private.member_order(m), m.joined_at, m.member_id) AS n
                      FROM public.members m WHERE m.group_id = p_group_id AND m.is_active
                      ORDER BY n LIMIT 5) s),
    'view_count', (SELECT count(*) FROM public.members
                   WHERE group_id = p_group_id AND is_active AND access_level = 'view'),
    'full_access_count', (SELECT count(*) FROM public.members
                          WHERE group_id = p_group_id AND is_active AND access_level = 'full'),
    'total_count', (SELECT count(*) FROM public.members WHERE group_id = p_group_id AND is_active),
    'caller_access', level);
END
$$;

CREATE FUNCTION public.get_group_members_all(p_group_id uuid, p_search_query text DEFAULT NULL,
                                             p_limit integer DEFAULT 20, p_offset integer DEFAULT 0)
RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
  level text := private.require_member(p_group_id);
  managers boolean := level IN ('owner', 'full');
  b record := private.page_bounds(p_limit, p_offset);
  pattern text := '%' || replace(replace(replace(btrim(coalesce(p_search_query, '')), '\', '\\'),
                                         '%', '\%'), '_', '\_') || '%';
  matched integer;
  page jsonb;
BEGIN
  WITH found AS (
    SELECT m AS r FROM public.members m JOIN private.users u ON u.user_id = m.user_id
    WHERE m.group_id = p_group_id AND m.is_active
      AND (pattern = '%%' OR u.name ILIKE pattern OR (managers AND (u.phone ILIKE pattern OR u.email ILIKE pattern)))),
  paged AS (
    SELECT r, row_number() OVER (ORDER BY private.member_order(r), (r).joined_at, (r).member_id) AS n
    FROM found ORDER BY n LIMIT b.lim OFFSET b.off)
  SELECT (SELECT count(*) FROM found),
         (SELECT coalesce(jsonb_agg(private.member_json(r, managers) ORDER BY n), '[]') FROM paged)
    INTO matched, page;
  RETURN jsonb_build_object(
    'members', page,
    'total_count', matched,
    'view_count', (SELECT count(*) FROM public.members
                   WHERE group_id = p_group_id AND is_active AND access_level = 'view'),
    'has_more', b.off + jsonb_array_length(page) < matched);
END
$$;

CREATE FUNCTION private.member_for_change(p_member uuid) RETURNS public.members
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
  m public.members;
BEGIN
  PERFORM private.require_user();
  SELECT * INTO m FROM public.members WHERE member_id = p_member FOR UPDATE;
  IF NOT FOUND OR private.access_level(m.group_id) IS NULL THEN
    RAISE EXCEPTION 'Member not found';
  END IF;
  RETURN m;
END
$$;

CREATE FUNCTION public.change_member_access_level(p_member_id uuid, p_access_level text)
RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
  m public.members := private.member_for_change(p_member_id);
BEGIN
  IF private.access_level(m.group_id) <> 'owner' THEN
    RAISE EXCEPTION 'permission denied: only the owner changes access levels' USING ERRCODE = '42501';
  END IF;
  IF m.access_level = 'owner' THEN
    RAISE EXCEPTION 'The owner''s access cannot be changed';
  END IF;
  IF p_access_level IS NULL OR p_access_level NOT IN ('full', 'view') THEN
    RAISE EXCEPTION 'Invalid access level' USING ERRCODE = '22023', HINT = 'Use full or view';
  END IF;
  UPDATE public.members SET access_level = p_access_level WHERE member_id = p_member_id;
  RETURN jsonb_build_object('member_id', p_member_id, 'access_level', p_access_level);
END
$$;

CREATE FUNCTION public.remove_group_member(p_member_id uuid) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
  m public.members := private.member_for_change(p_member_id);
  level text := private.access_level(m.group_id);
BEGIN
  IF m.access_level = 'owner' THEN
    RAISE EXCEPTION 'permission denied: the owner cannot be removed' USING ERRCODE = '42501';
  END IF;
  IF m.user_id = auth.uid() THEN
    RAISE EXCEPTION 'permission denied: you cannot remove yourself' USING ERRCODE = '42501';
  END IF;
  IF NOT (level = 'owner' OR (level = 'full' AND m.access_level = 'view')) THEN
    RAISE EXCEPTION 'permission denied: you cannot remove this member' USING ERRCODE = '42501';
  END IF;
  DELETE FROM public.members WHERE member_id = p_member_id;
  RETURN jsonb_build_object('member_id', p_member_id, 'removed', true);
END
$$;

-- Plans ----------------------------------------------------------------------------------------

CREATE FUNCTION public.get_plan_summary(p_user_id uuid) RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
  uid uuid := private.require_user();
  up public.user_plans;
  pl public.plans;
BEGIN
  IF p_user_id IS DISTINCT FROM uid THEN
    RAISE EXCEPTION 'permission denied: a plan summary is only for its own user' USING ERRCODE = '42501';
  END IF;
  SELECT * INTO up FROM public.user_plans WHERE user_id = uid;
  IF NOT FOUND THEN
    SELECT * INTO pl FROM public.plans WHERE plan_id = private.free_plan_id();
    up := ROW(uid, pl.plan_id, coalesce(pl.credits, 0), coalesce(pl.credits, 0), 0, 'active', now(), NULL);
  ELSE
    SELECT * INTO pl FROM public.plans WHERE plan_id = up.plan_id;
  END IF;
  RETURN jsonb_build_object(
    'plan_id', up.plan_id, 'plan_name', coalesce(pl.name, 'Free Plan'),
    'plan_type', coalesce(pl.plan_type, 'free'), 'is_free_plan', coalesce(pl.plan_type, 'free') = 'free',
    'credits_total', up.credits_total, 'credits_remaining', up.credits_remaining,
    'plan_starts_at', up.plan_starts_at, 'plan_expires_at', up.plan_expires_at,
    'days_until_expiry', CASE WHEN up.plan_expires_at IS NOT NULL
                              THEN trunc(extract(epoch FROM up.plan_expires_at - now()) / 86400)::integer END,
    'storage_limit_bytes', coalesce(pl.storage_bytes, 0), 'storage_used_bytes', up.storage_used_bytes,
    'plan_status', up.plan_status,
    'plans', CASE WHEN pl.plan_id IS NOT NULL THEN to_jsonb(pl) END);
END
$$;

-- Stands in for face recognition, which this service does not have: a selfie's face is found in
-- an upload when the first byte of md5("<file hash>:<face id>") is a multiple of 3, so about a
-- third of the members with a selfie appear in each new photo, always the same ones for the
-- same file.
CREATE FUNCTION private.face_in_upload(p_file_hash text, p_face_id text) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
  SELECT get_byte(decode(md5(p_file_hash || ':' || p_face_id), 'hex'), 0) % 3 = 0
$$;

-- Registers an uploaded photo, charges its tier's credits and records the faces found in it, in
-- one transaction. A hash the group already holds answers the existing photo, uncharged; racing
-- uploads of one hash meet at the unique key, so exactly one row and one charge come out of
-- them. Called by "photo-create".
CREATE FUNCTION private.create_photo(p_user uuid, p_group uuid, p_image_key text, p_thumb_key text,
                                     p_file_size bigint, p_file_hash text, p_width integer,
                                     p_height integer, p_quality text, p_folder uuid,
                                     p_taken_at timestamptz) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
  cost integer := CASE p_quality WHEN 'low' THEN 1 WHEN 'medium' THEN 2 WHEN 'original' THEN 3 END;
  new_id uuid;
  existing uuid;
BEGIN
  IF cost IS NULL THEN
    RAISE EXCEPTION 'media_quality must be low, medium or original' USING ERRCODE = '22023';
  END IF;
  IF NOT private.can_upload(p_group, p_user) THEN
    RAISE EXCEPTION 'permission denied: you cannot add photos to this group' USING ERRCODE = '42501';
  END IF;
  IF p_folder IS NOT NULL
     AND NOT EXISTS (SELECT 1 FROM public.group_folders WHERE folder_id = p_folder AND group_id = p_group) THEN
    RAISE EXCEPTION 'Folder not found';
  END IF;
  INSERT INTO public.photos (group_id, uploaded_by, folder_id, image_url, thumb_url, width, height,
                             file_size, compressed_size, file_hash, media_quality,
                             credit_cost_at_upload, taken_at)
    VALUES (p_group, p_user, p_folder, p_image_key, p_thumb_key, p_width, p_height, p_file_size,
            p_file_size, p_file_hash, p_quality, cost, p_taken_at)
    ON CONFLICT (group_id, file_hash) DO NOTHING
    RETURNING photo_id INTO new_id;
  IF new_id IS NULL THEN
    SELECT photo_id INTO existing FROM public.photos WHERE group_id = p_group AND file_hash = p_file_hash;
    RETURN jsonb_build_object('duplicate', true, 'photo', jsonb_build_object('photo_id', existing));
  END IF;
  UPDATE public.user_plans SET credits_remaining = credits_remaining - cost,
                               storage_used_bytes = storage_used_bytes + coalesce(p_file_size, 0)
    WHERE user_id = p_user AND credits_remaining >= cost;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Insufficient credits' USING ERRCODE = 'P0001';
  END IF;
  INSERT INTO public.face_matches (photo_id, user_id, face_id)
    SELECT new_id, u.user_id, u.selfie_face_id
    FROM public.members m JOIN private.users u ON u.user_id = m.user_id
    WHERE m.group_id = p_group AND m.is_active AND u.selfie_face_id IS NOT NULL
      AND private.face_in_upload(p_file_hash, u.selfie_face_id);
  RETURN jsonb_build_object('duplicate', false,
                            'photo', private.page_json(ARRAY[new_id], p_user) -> 0);
END
$$;

REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA public FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.get_my_photos_in_group, public.get_my_favourites_in_group,
  public.get_hidden_photos_in_group, public.get_deleted_photos_in_group,
  public.get_all_group_photos, public.get_photos_in_folder, public.get_folders_in_group,
  public.toggle_photo_favourite, public.toggle_photo_hidden, public.toggle_photo_deleted,
  public.create_folder, public.create_group, public.join_group, public.get_group_members_preview,
  public.get_group_members_all, public.change_member_access_level, public.remove_group_member,
  public.get_plan_summary
  TO anon, authenticated, service_role;
REVOKE EXECUTE ON FUNCTION private.create_photo FROM PUBLIC;
