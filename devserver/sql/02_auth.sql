-- Auth state (users, one-time codes, sessions, refresh tokens) lives beside the data so that a
-- reset covers both. Only the server's admin connection touches these tables.
CREATE SCHEMA auth;
CREATE EXTENSION IF NOT EXISTS pgcrypto;

CREATE TABLE auth.users (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  phone text UNIQUE,  -- E.164 digits without the leading "+", as the auth service stores it
  phone_confirmed_at timestamptz,
  confirmation_sent_at timestamptz,
  last_sign_in_at timestamptz,
  raw_app_meta_data jsonb NOT NULL DEFAULT '{"provider": "phone", "providers": ["phone"]}',
  raw_user_meta_data jsonb NOT NULL DEFAULT '{}',
  banned_until timestamptz,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE auth.one_time_codes (
  phone text PRIMARY KEY,
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  code text NOT NULL,
  sent_at timestamptz NOT NULL DEFAULT now(),
  expires_at timestamptz NOT NULL,
  used_at timestamptz,
  -- Wrong codes tried against this one; at the limit it is void (answered like an expired code).
  failed_attempts integer NOT NULL DEFAULT 0
);

CREATE TABLE auth.sessions (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  created_at timestamptz NOT NULL DEFAULT now(),
  refreshed_at timestamptz
);

CREATE TABLE auth.refresh_tokens (
  id bigserial PRIMARY KEY,
  token text NOT NULL UNIQUE,
  session_id uuid NOT NULL REFERENCES auth.sessions (id) ON DELETE CASCADE,
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  parent text,
  revoked boolean NOT NULL DEFAULT false,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX ON auth.refresh_tokens (session_id);

-- The helpers policies and procedures use; same definitions as the hosted service.
CREATE FUNCTION auth.jwt() RETURNS jsonb LANGUAGE sql STABLE AS $$
  SELECT coalesce(nullif(current_setting('request.jwt.claim', true), ''),
                  nullif(current_setting('request.jwt.claims', true), ''))::jsonb
$$;
CREATE FUNCTION auth.uid() RETURNS uuid LANGUAGE sql STABLE AS $$
  SELECT coalesce(nullif(current_setting('request.jwt.claim.sub', true), ''),
                  (nullif(current_setting('request.jwt.claims', true), '')::jsonb ->> 'sub'))::uuid
$$;
CREATE FUNCTION auth.role() RETURNS text LANGUAGE sql STABLE AS $$
  SELECT coalesce(nullif(current_setting('request.jwt.claim.role', true), ''),
                  (nullif(current_setting('request.jwt.claims', true), '')::jsonb ->> 'role'))::text
$$;

CREATE FUNCTION auth.iso(t timestamptz) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT to_char(t AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"')
$$;

-- The user object the auth endpoints answer with.
CREATE FUNCTION auth.user_json(uid uuid) RETURNS jsonb LANGUAGE sql STABLE AS $$
  SELECT jsonb_strip_nulls(jsonb_build_object(
           'id', u.id,
           'aud', 'authenticated',
           'role', 'authenticated',
           'email', '',
           'phone', coalesce(u.phone, ''),
           'phone_confirmed_at', auth.iso(u.phone_confirmed_at),
           'confirmation_sent_at', auth.iso(u.confirmation_sent_at),
           'confirmed_at', auth.iso(u.phone_confirmed_at),
           'last_sign_in_at', auth.iso(u.last_sign_in_at),
           'banned_until', auth.iso(u.banned_until),
           'created_at', auth.iso(u.created_at),
           'updated_at', auth.iso(u.updated_at)))
         || jsonb_build_object(
           'app_metadata', u.raw_app_meta_data,
           'user_metadata', u.raw_user_meta_data,
           'identities', jsonb_build_array(jsonb_build_object(
             'identity_id', u.id,
             'id', u.id,
             'user_id', u.id,
             'identity_data', jsonb_build_object('sub', u.id, 'phone', u.phone,
                                                 'phone_verified', u.phone_confirmed_at IS NOT NULL,
                                                 'email_verified', false),
             'provider', 'phone',
             'last_sign_in_at', auth.iso(u.last_sign_in_at),
             'created_at', auth.iso(u.created_at),
             'updated_at', auth.iso(u.updated_at))),
           'is_anonymous', false)
  FROM auth.users u
  WHERE u.id = uid
$$;

GRANT USAGE ON SCHEMA auth TO anon, authenticated, service_role;
REVOKE ALL ON ALL TABLES IN SCHEMA auth FROM anon, authenticated, service_role;
GRANT EXECUTE ON FUNCTION auth.jwt(), auth.uid(), auth.role() TO anon, authenticated, service_role;
REVOKE EXECUTE ON FUNCTION auth.user_json(uuid) FROM PUBLIC;
