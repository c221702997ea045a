-- Tables the app reads and writes through /rest/v1.

-- Helpers for policies and procedures, and tables the API sees only through views; not
-- reachable through /rest/v1.
CREATE SCHEMA private;
GRANT USAGE ON SCHEMA private TO anon, authenticated, service_role;

-- One profile row per signed-in person, keyed by the auth user id. The API reads and writes it
-- through the view public.users (04_policies.sql), which shows co-members a few columns only.
CREATE TABLE private.users (
  user_id uuid PRIMARY KEY REFERENCES auth.users (id) ON DELETE CASCADE,
  email text,
  name text,
  phone text,
  avatar_url text,
  watermark_url text,
  selfie_face_id text,
  is_verified boolean NOT NULL DEFAULT false,
  created_at timestamptz NOT NULL DEFAULT now(),
  auth_provider text NOT NULL DEFAULT 'phone',
  updated_at timestamptz NOT NULL DEFAULT now(),
  fcm_token text,
  is_disabled boolean NOT NULL DEFAULT false,
  is_deleted boolean NOT NULL DEFAULT false,
  is_over_limit boolean NOT NULL DEFAULT false,
  over_limit_image_count integer NOT NULL DEFAULT 0,
  currency text,
  CONSTRAINT users_name_length CHECK (name IS NULL OR char_length(name) <= 100)
);

-- Update policy per platform; the desktop client reads the "windows" row.
CREATE TABLE public.app_config (
  platform text PRIMARY KEY,
  min_version text NOT NULL DEFAULT '0.0.0',
  latest_version text NOT NULL DEFAULT '0.0.0',
  force_update boolean NOT NULL DEFAULT false,
  store_url text NOT NULL DEFAULT '',
  update_message text NOT NULL DEFAULT 'A new version is available. Please update to continue.',
  updated_at timestamptz NOT NULL DEFAULT now()
);

-- Device and build reports sent by "client-context-write".
CREATE TABLE public.client_context_reports (
  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  user_id uuid REFERENCES private.users (user_id) ON DELETE SET NULL,
  phone text,
  platform text NOT NULL,
  device_model text,
  device_manufacturer text,
  os_name text,
  os_version text,
  app_version text,
  app_build text,
  sim_country text,
  locale text,
  timezone text,
  trigger_source text NOT NULL,
  client_time text,
  extra jsonb,
  created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX ON public.client_context_reports (user_id);

CREATE FUNCTION public.touch_updated_at() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  NEW.updated_at := now();
  RETURN NEW;
END
$$;
CREATE TRIGGER users_touch BEFORE UPDATE ON private.users
  FOR EACH ROW EXECUTE FUNCTION public.touch_updated_at();
CREATE TRIGGER app_config_touch BEFORE UPDATE ON public.app_config
  FOR EACH ROW EXECUTE FUNCTION public.touch_updated_at();
