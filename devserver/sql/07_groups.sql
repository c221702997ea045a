-- Groups, their members, folders and photos; plans, credits and purchases; notifications.
-- Counters the client reads as columns (member_count, photo_count) are kept by triggers.

-- Everything is cached in memory: index lookups cost about what sequential reads do.
DO $$ BEGIN
  EXECUTE format('ALTER DATABASE %I SET random_page_cost = 1.1', current_database());
END $$;

CREATE TABLE public.plans (
  plan_id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  name text NOT NULL,
  plan_type text NOT NULL DEFAULT 'standard' CHECK (plan_type IN ('free', 'standard', 'addon')),
  credits integer NOT NULL CHECK (credits >= 0),
  storage_bytes bigint NOT NULL DEFAULT 0,
  duration_days integer,
  price_inr numeric(12, 2) NOT NULL DEFAULT 0,
  price_usd numeric(12, 2) NOT NULL DEFAULT 0,
  created_at timestamptz NOT NULL DEFAULT now()
);

-- The free plan every new profile starts on.
CREATE FUNCTION private.free_plan_id() RETURNS uuid LANGUAGE sql IMMUTABLE AS
$$ SELECT 'f0000000-0000-4000-8000-000000000001'::uuid $$;

-- A user's current plan and photo credit balance.
CREATE TABLE public.user_plans (
  user_id uuid PRIMARY KEY REFERENCES private.users (user_id) ON DELETE CASCADE,
  plan_id uuid NOT NULL REFERENCES public.plans (plan_id),
  credits_total integer NOT NULL CHECK (credits_total >= 0),
  credits_remaining integer NOT NULL CHECK (credits_remaining >= 0),
  storage_used_bytes bigint NOT NULL DEFAULT 0,
  plan_status text NOT NULL DEFAULT 'active',
  plan_starts_at timestamptz NOT NULL DEFAULT now(),
  plan_expires_at timestamptz
);

CREATE TABLE public.purchase_history (
  purchase_id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL REFERENCES private.users (user_id) ON DELETE CASCADE,
  plan_id uuid REFERENCES public.plans (plan_id),
  purchase_type text NOT NULL DEFAULT 'standard' CHECK (purchase_type IN ('standard', 'addon')),
  credits_added integer NOT NULL DEFAULT 0,
  storage_added_bytes bigint NOT NULL DEFAULT 0,
  storage_added_display text,
  amount_paid_inr numeric(12, 2) NOT NULL DEFAULT 0,
  amount_paid_usd numeric(12, 2) NOT NULL DEFAULT 0,
  currency text NOT NULL DEFAULT 'INR',
  payment_method text NOT NULL DEFAULT 'razorpay' CHECK (payment_method IN ('razorpay', 'apple', 'cash')),
  payment_reference text,
  payment_status text NOT NULL DEFAULT 'completed',
  razorpay_subscription_id text,
  is_active boolean NOT NULL DEFAULT false,
  starts_at timestamptz,
  expires_at timestamptz,
  cancelled_at timestamptz,
  created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX ON public.purchase_history (user_id, created_at DESC);

CREATE TABLE public.groups (
  group_id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  name text NOT NULL CHECK (char_length(btrim(name)) BETWEEN 2 AND 100),
  description text,
  avatar_url text,
  invite_code text NOT NULL UNIQUE CHECK (invite_code ~ '^[0-9]{8}$'),
  created_by uuid NOT NULL REFERENCES private.users (user_id) ON DELETE CASCADE,
  is_photos_section_enabled boolean NOT NULL DEFAULT true,
  any_member_can_add_photo boolean NOT NULL DEFAULT false,
  show_ads boolean NOT NULL DEFAULT false,
  is_active boolean NOT NULL DEFAULT true,
  max_members integer NOT NULL DEFAULT 500 CHECK (max_members > 0),
  member_count integer NOT NULL DEFAULT 0,
  photo_count integer NOT NULL DEFAULT 0,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX ON public.groups (updated_at DESC NULLS LAST);

CREATE TABLE public.members (
  member_id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  group_id uuid NOT NULL REFERENCES public.groups (group_id) ON DELETE CASCADE,
  user_id uuid NOT NULL REFERENCES private.users (user_id) ON DELETE CASCADE,
  access_level text NOT NULL DEFAULT 'view' CHECK (access_level IN ('owner', 'full', 'view')),
  can_add_photo boolean NOT NULL DEFAULT false,
  has_completed_selfie boolean NOT NULL DEFAULT false,
  selfie_count integer NOT NULL DEFAULT 0,
  is_active boolean NOT NULL DEFAULT true,
  joined_at timestamptz NOT NULL DEFAULT now(),
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  UNIQUE (group_id, user_id)
);
CREATE INDEX ON public.members (user_id);
-- One owner per group.
CREATE UNIQUE INDEX members_one_owner ON public.members (group_id) WHERE access_level = 'owner';

CREATE TABLE public.group_folders (
  folder_id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  group_id uuid NOT NULL REFERENCES public.groups (group_id) ON DELETE CASCADE,
  name text NOT NULL CHECK (char_length(btrim(name)) BETWEEN 1 AND 100),
  created_by uuid REFERENCES private.users (user_id) ON DELETE SET NULL,
  created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX ON public.group_folders (group_id, created_at);

CREATE TABLE public.photos (
  photo_id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  group_id uuid NOT NULL REFERENCES public.groups (group_id) ON DELETE CASCADE,
  uploaded_by uuid REFERENCES private.users (user_id) ON DELETE SET NULL,
  folder_id uuid REFERENCES public.group_folders (folder_id) ON DELETE SET NULL,
  image_url text NOT NULL,
  thumb_url text,
  width integer,
  height integer,
  file_size bigint,
  compressed_size bigint,
  file_hash text NOT NULL,
  media_type text NOT NULL DEFAULT 'image',
  media_quality text NOT NULL DEFAULT 'low' CHECK (media_quality IN ('low', 'medium', 'original')),
  processing_status text NOT NULL DEFAULT 'done',
  credit_cost_at_upload integer NOT NULL DEFAULT 1,
  -- Hidden by an owner or full-access member: out of sight of view-only members.
  is_hidden boolean NOT NULL DEFAULT false,
  is_deleted boolean NOT NULL DEFAULT false,
  deleted_at timestamptz,
  taken_at timestamptz,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  -- A group holds a content hash once; racing uploads of the same file meet here.
  UNIQUE (group_id, file_hash)
);
-- Section and paging order: newest first, id as the tie-break. One index per section, so that a
-- deep page skips its offset inside the index (index-only once vacuumed).
CREATE INDEX photos_group_order ON public.photos (group_id, created_at DESC, photo_id DESC)
  WHERE NOT is_deleted;
CREATE INDEX photos_hidden_order ON public.photos (group_id, created_at DESC, photo_id DESC)
  WHERE is_hidden AND NOT is_deleted;
CREATE INDEX photos_deleted_order ON public.photos (group_id, created_at DESC, photo_id DESC)
  WHERE is_deleted;
CREATE INDEX photos_folder_order ON public.photos (folder_id, created_at DESC, photo_id DESC)
  WHERE folder_id IS NOT NULL AND NOT is_deleted;
CREATE INDEX photos_uploader ON public.photos (uploaded_by, group_id);

-- Faces the matcher found in a photo, each matched to the user whose selfie it is.
CREATE TABLE public.face_matches (
  photo_id uuid NOT NULL REFERENCES public.photos (photo_id) ON DELETE CASCADE,
  user_id uuid NOT NULL REFERENCES private.users (user_id) ON DELETE CASCADE,
  face_id text NOT NULL,
  PRIMARY KEY (user_id, photo_id)
);
CREATE INDEX ON public.face_matches (photo_id);

-- Per-user flags on a photo (favourites).
CREATE TABLE public.photo_user_flags (
  photo_id uuid NOT NULL REFERENCES public.photos (photo_id) ON DELETE CASCADE,
  user_id uuid NOT NULL REFERENCES private.users (user_id) ON DELETE CASCADE,
  is_favourite boolean NOT NULL DEFAULT false,
  updated_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (user_id, photo_id)
);
CREATE INDEX ON public.photo_user_flags (photo_id);

CREATE TABLE public.group_ad_earnings (
  group_id uuid PRIMARY KEY REFERENCES public.groups (group_id) ON DELETE CASCADE,
  earned_credits integer NOT NULL DEFAULT 0,
  settled_credits integer NOT NULL DEFAULT 0,
  views integer NOT NULL DEFAULT 0,
  updated_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE public.notifications (
  notification_id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL REFERENCES private.users (user_id) ON DELETE CASCADE,
  title text NOT NULL,
  message text NOT NULL DEFAULT '',
  notification_type text NOT NULL DEFAULT 'general',
  related_entity_type text,
  related_entity_id text,
  is_read boolean NOT NULL DEFAULT false,
  read_at timestamptz,
  created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX ON public.notifications (user_id, created_at DESC);

-- Counters --------------------------------------------------------------------------------------

CREATE FUNCTION private.count_members() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP IN ('INSERT', 'UPDATE') AND NEW.is_active THEN
    UPDATE public.groups SET member_count = member_count + 1 WHERE group_id = NEW.group_id;
  END IF;
  IF TG_OP IN ('DELETE', 'UPDATE') AND OLD.is_active THEN
    UPDATE public.groups SET member_count = member_count - 1 WHERE group_id = OLD.group_id;
  END IF;
  RETURN NULL;
END
$$;
CREATE TRIGGER members_count AFTER INSERT OR DELETE OR UPDATE OF is_active ON public.members
  FOR EACH ROW EXECUTE FUNCTION private.count_members();

CREATE FUNCTION private.count_photos() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP IN ('INSERT', 'UPDATE') AND NOT NEW.is_deleted THEN
    UPDATE public.groups SET photo_count = photo_count + 1 WHERE group_id = NEW.group_id;
  END IF;
  IF TG_OP IN ('DELETE', 'UPDATE') AND NOT OLD.is_deleted THEN
    UPDATE public.groups SET photo_count = photo_count - 1 WHERE group_id = OLD.group_id;
  END IF;
  RETURN NULL;
END
$$;
CREATE TRIGGER photos_count AFTER INSERT OR DELETE OR UPDATE OF is_deleted ON public.photos
  FOR EACH ROW EXECUTE FUNCTION private.count_photos();

CREATE TRIGGER groups_touch BEFORE UPDATE ON public.groups
  FOR EACH ROW EXECUTE FUNCTION public.touch_updated_at();
CREATE TRIGGER members_touch BEFORE UPDATE ON public.members
  FOR EACH ROW EXECUTE FUNCTION public.touch_updated_at();
CREATE TRIGGER photos_touch BEFORE UPDATE ON public.photos
  FOR EACH ROW EXECUTE FUNCTION public.touch_updated_at();

-- Every profile starts on the free plan.
CREATE FUNCTION private.start_free_plan() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO public.user_plans (user_id, plan_id, credits_total, credits_remaining)
    SELECT NEW.user_id, p.plan_id, p.credits, p.credits FROM public.plans p
    WHERE p.plan_id = private.free_plan_id()
    ON CONFLICT (user_id) DO NOTHING;
  RETURN NULL;
END
$$;
CREATE TRIGGER users_free_plan AFTER INSERT ON private.users
  FOR EACH ROW EXECUTE FUNCTION private.start_free_plan();

-- Columns only the service changes; API roles that try are refused. Table privileges are
-- granted the hosted way (whole tables), so this guard and the policies do the refusing.
CREATE FUNCTION private.guard_columns() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
  col text;
BEGIN
  IF current_user NOT IN ('anon', 'authenticated') THEN
    RETURN NEW;
  END IF;
  FOREACH col IN ARRAY TG_ARGV LOOP
    IF to_jsonb(NEW) -> col IS DISTINCT FROM to_jsonb(OLD) -> col THEN
      RAISE EXCEPTION 'permission denied for column % of table %', col, TG_TABLE_NAME
        USING ERRCODE = '42501';
    END IF;
  END LOOP;
  RETURN NEW;
END
$$;
-- The avatar is a stored image: "group-update" stores it and sets the column.
CREATE TRIGGER groups_guard BEFORE UPDATE ON public.groups FOR EACH ROW
  EXECUTE FUNCTION private.guard_columns('group_id', 'invite_code', 'created_by', 'is_active',
    'max_members', 'member_count', 'photo_count', 'created_at', 'avatar_url');
CREATE TRIGGER notifications_guard BEFORE UPDATE ON public.notifications FOR EACH ROW
  EXECUTE FUNCTION private.guard_columns('notification_id', 'user_id', 'title', 'message',
    'notification_type', 'related_entity_type', 'related_entity_id', 'created_at');
