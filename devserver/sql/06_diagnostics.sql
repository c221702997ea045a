-- Procedures of the local service only (not on the hosted service): they let client and contract
-- tests see every answer shape of /rest/v1/rpc without depending on the app's data model.

CREATE FUNCTION public.devserver_echo(p_value jsonb) RETURNS jsonb
LANGUAGE sql IMMUTABLE AS $$ SELECT p_value $$;

CREATE FUNCTION public.devserver_add(p_a integer, p_b integer DEFAULT 0) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$ SELECT p_a + p_b $$;

CREATE FUNCTION public.devserver_join(p_items text[], p_separator text DEFAULT ',') RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT array_to_string(p_items, p_separator) $$;

CREATE FUNCTION public.devserver_series(p_n integer) RETURNS SETOF integer
LANGUAGE sql IMMUTABLE AS $$ SELECT generate_series(1, p_n) $$;

CREATE FUNCTION public.devserver_platforms() RETURNS SETOF public.app_config
LANGUAGE sql STABLE AS $$ SELECT * FROM public.app_config ORDER BY platform $$;

-- Runs as the caller: row-level security decides which reports come back.
CREATE FUNCTION public.devserver_reports() RETURNS SETOF public.client_context_reports
LANGUAGE sql STABLE AS $$ SELECT * FROM public.client_context_reports ORDER BY id $$;

CREATE FUNCTION public.devserver_noop() RETURNS void
LANGUAGE sql VOLATILE AS $$ SELECT $$;

-- Raises the given business error text, as procedures of the app do.
CREATE FUNCTION public.devserver_fail(p_message text) RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  RAISE EXCEPTION '%', p_message USING DETAIL = 'raised on request', HINT = 'devserver_fail';
END
$$;

-- The role and user the request ran as, read back from the transaction settings.
CREATE FUNCTION public.devserver_whoami() RETURNS jsonb
LANGUAGE sql STABLE AS $$
  SELECT jsonb_build_object('role', current_user, 'uid', auth.uid(), 'claims_role', auth.role())
$$;

GRANT EXECUTE ON FUNCTION public.devserver_echo(jsonb), public.devserver_add(integer, integer),
  public.devserver_join(text[], text), public.devserver_series(integer),
  public.devserver_platforms(), public.devserver_reports(), public.devserver_noop(),
  public.devserver_fail(text), public.devserver_whoami() TO anon, authenticated, service_role;
