-- Takes the session-level advisory lock of one 64-bit key exclusively, waiting at most p_espera_ms
-- milliseconds for the session that holds it: true when taken, false when the wait ran out. The
-- lock stays with the session (released by pg_advisory_unlock or when the session ends); the
-- session's lock_timeout is the same afterwards.
CREATE OR REPLACE FUNCTION fn_bloqueio_sessao(p_chave bigint, p_espera_ms integer)
RETURNS boolean
LANGUAGE plpgsql AS $$
DECLARE
    v_antes text := current_setting('lock_timeout');
BEGIN
    IF pg_try_advisory_lock(p_chave) THEN
        RETURN true;
    END IF;
    PERFORM set_config('lock_timeout', greatest(p_espera_ms, 1)::text, true);
    PERFORM pg_advisory_lock(p_chave);
    PERFORM set_config('lock_timeout', v_antes, true);
    RETURN true;
EXCEPTION WHEN lock_not_available THEN
    RETURN false;  -- the block's setting is undone with it
END
$$;
