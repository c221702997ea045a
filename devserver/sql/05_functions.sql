-- Remote procedures called through /rest/v1/rpc.

-- Makes sure the caller's profile row exists; answers it. A disabled or deleted account is
-- refused with the ACCOUNT_DISABLED marker the client looks for.
CREATE FUNCTION public.ensure_self_user() RETURNS public.users
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
  uid uuid := auth.uid();
  r public.users;
BEGIN
  IF uid IS NULL THEN
    RAISE EXCEPTION 'Not signed in' USING ERRCODE = '42501', HINT = 'Call with a user access token';
  END IF;
  INSERT INTO private.users (user_id, phone, auth_provider)
    SELECT u.id, CASE WHEN u.phone IS NULL THEN NULL ELSE '+' || u.phone END, 'phone'
    FROM auth.users u WHERE u.id = uid
    ON CONFLICT (user_id) DO NOTHING;
  SELECT * INTO r FROM private.users WHERE user_id = uid;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'User not found' USING ERRCODE = 'P0002';
  END IF;
  IF r.is_disabled OR r.is_deleted THEN
    RAISE EXCEPTION 'ACCOUNT_DISABLED'
      USING DETAIL = CASE WHEN r.is_deleted THEN 'The account was deleted' ELSE 'The account is disabled' END,
            HINT = 'Contact support';
  END IF;
  RETURN r;
END
$$;
REVOKE EXECUTE ON FUNCTION public.ensure_self_user() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.ensure_self_user() TO authenticated, service_role;
