-- Who sees and changes what in groups, photos, money and notifications. Table privileges are
-- granted the hosted way (every table to anon and authenticated); the policies decide.

-- The caller's access level in a group ('owner', 'full', 'view'), null for non-members.
CREATE FUNCTION private.access_level(p_group uuid) RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
  SELECT m.access_level FROM public.members m
  WHERE m.group_id = p_group AND m.user_id = auth.uid() AND m.is_active
$$;

-- Whether a view-only member sees a photo: matched to them or uploaded by them, and neither
-- hidden nor deleted. Owners and full-access members see every photo of their group.
CREATE FUNCTION private.sees_photo(p_level text, p_photo public.photos, p_user uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
  SELECT CASE
    WHEN p_level IN ('owner', 'full') THEN true
    WHEN p_level = 'view' THEN NOT p_photo.is_deleted AND NOT p_photo.is_hidden
      AND (p_photo.uploaded_by = p_user OR EXISTS (
        SELECT 1 FROM public.face_matches fm
        WHERE fm.user_id = p_user AND fm.photo_id = p_photo.photo_id))
    ELSE false
  END
$$;

-- Whether a user may add photos and folders: the owner always, others when the group lets any
-- member add or their membership carries the flag.
CREATE FUNCTION private.can_upload(p_group uuid, p_user uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
  SELECT EXISTS (
    SELECT 1 FROM public.members m JOIN public.groups g ON g.group_id = m.group_id
    WHERE m.group_id = p_group AND m.user_id = p_user AND m.is_active AND g.is_active
      AND (m.access_level = 'owner' OR g.any_member_can_add_photo OR m.can_add_photo))
$$;

GRANT ALL ON public.plans, public.user_plans, public.purchase_history, public.groups,
  public.members, public.group_folders, public.photos, public.face_matches,
  public.photo_user_flags, public.group_ad_earnings, public.notifications
  TO anon, authenticated, service_role;

-- What only the service changes in a profile. The selfie's face id decides whose photos the
-- matcher finds a user in; the watermark and avatar are images members see as this user's, so
-- they come only through the functions that store them; email has no hosted flow here.
CREATE TRIGGER users_guard BEFORE UPDATE ON private.users FOR EACH ROW
  EXECUTE FUNCTION private.guard_columns('user_id', 'is_verified', 'created_at', 'auth_provider',
    'is_disabled', 'is_deleted', 'is_over_limit', 'over_limit_image_count', 'currency',
    'selfie_face_id', 'email', 'avatar_url', 'watermark_url');

-- Whether a phone number (any "+", spaces) is the caller's own, verified at sign-in.
CREATE FUNCTION private.is_own_verified_phone(p_phone text) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
  SELECT EXISTS (
    SELECT 1 FROM auth.users a
    WHERE a.id = auth.uid() AND a.phone_confirmed_at IS NOT NULL
      AND a.phone = regexp_replace(p_phone, '^\+|\s', '', 'g'))
$$;

-- The profile's phone is the one the caller signed in with (the currency follows it, managers
-- see it), written as "+" and digits; the client writes it at every sign-in.
CREATE FUNCTION private.guard_phone() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF current_user IN ('anon', 'authenticated') AND NEW.phone IS DISTINCT FROM OLD.phone THEN
    IF NEW.phone IS NULL OR NOT private.is_own_verified_phone(NEW.phone) THEN
      RAISE EXCEPTION 'permission denied: phone must be your own verified number'
        USING ERRCODE = '42501';
    END IF;
    NEW.phone := '+' || regexp_replace(NEW.phone, '^\+|\s', '', 'g');
  END IF;
  RETURN NEW;
END
$$;
CREATE TRIGGER users_guard_phone BEFORE UPDATE ON private.users FOR EACH ROW
  EXECUTE FUNCTION private.guard_phone();

ALTER TABLE public.plans ENABLE ROW LEVEL SECURITY;
CREATE POLICY plans_read ON public.plans FOR SELECT TO anon, authenticated USING (true);

ALTER TABLE public.user_plans ENABLE ROW LEVEL SECURITY;
CREATE POLICY user_plans_own ON public.user_plans FOR SELECT TO authenticated
  USING (user_id = auth.uid());

ALTER TABLE public.purchase_history ENABLE ROW LEVEL SECURITY;
CREATE POLICY purchases_own ON public.purchase_history FOR SELECT TO authenticated
  USING (user_id = auth.uid());

ALTER TABLE public.groups ENABLE ROW LEVEL SECURITY;
CREATE POLICY groups_members_read ON public.groups FOR SELECT TO authenticated
  USING (private.access_level(group_id) IS NOT NULL);
-- Owners switch ads and settings directly; renames and avatars go through "group-update".
CREATE POLICY groups_owner_update ON public.groups FOR UPDATE TO authenticated
  USING (private.access_level(group_id) = 'owner')
  WITH CHECK (private.access_level(group_id) = 'owner');

ALTER TABLE public.members ENABLE ROW LEVEL SECURITY;
CREATE POLICY members_co_members_read ON public.members FOR SELECT TO authenticated
  USING (private.access_level(group_id) IS NOT NULL);

ALTER TABLE public.group_folders ENABLE ROW LEVEL SECURITY;
CREATE POLICY folders_managers_read ON public.group_folders FOR SELECT TO authenticated
  USING (private.access_level(group_id) IN ('owner', 'full'));

ALTER TABLE public.photos ENABLE ROW LEVEL SECURITY;
CREATE POLICY photos_visible ON public.photos FOR SELECT TO authenticated
  USING (private.sees_photo(private.access_level(group_id), photos, auth.uid()));

ALTER TABLE public.face_matches ENABLE ROW LEVEL SECURITY;
CREATE POLICY face_matches_own ON public.face_matches FOR SELECT TO authenticated
  USING (user_id = auth.uid());

ALTER TABLE public.photo_user_flags ENABLE ROW LEVEL SECURITY;
CREATE POLICY flags_own ON public.photo_user_flags FOR SELECT TO authenticated
  USING (user_id = auth.uid());

ALTER TABLE public.group_ad_earnings ENABLE ROW LEVEL SECURITY;
CREATE POLICY earnings_owner_read ON public.group_ad_earnings FOR SELECT TO authenticated
  USING (private.access_level(group_id) = 'owner');

ALTER TABLE public.notifications ENABLE ROW LEVEL SECURITY;
CREATE POLICY notifications_own_read ON public.notifications FOR SELECT TO authenticated
  USING (user_id = auth.uid());
-- Marking read; the guard trigger keeps everything else as the service wrote it.
CREATE POLICY notifications_own_update ON public.notifications FOR UPDATE TO authenticated
  USING (user_id = auth.uid()) WITH CHECK (user_id = auth.uid());
