-- The balance of a cash register shift: its money in ("E", the opening float included) less its
-- money out ("S").
CREATE OR REPLACE FUNCTION fn_saldo_caixa(p_id_caixa integer, p_id_empresa integer)
RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT coalesce(sum(CASE WHEN ci.tipo_movimento = 'E' THEN ci.valor ELSE -ci.valor END), 0)::numeric(15,2)
      FROM caixaitem ci
     WHERE ci.id_empresa = p_id_empresa AND ci.id_caixa = p_id_caixa
$$;
