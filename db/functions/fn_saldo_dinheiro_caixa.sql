-- The cash in the drawer of a cash register shift: its opening float (the movement without a
-- payment form) and the entries ("E") less the exits ("S") of its cash payment forms (sfi_codigo 1).
CREATE OR REPLACE FUNCTION fn_saldo_dinheiro_caixa(p_id_caixa integer, p_id_empresa integer)
RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT coalesce(sum(CASE WHEN ci.tipo_movimento = 'E' THEN ci.valor ELSE -ci.valor END), 0)::numeric(15,2)
      FROM caixaitem ci
      LEFT JOIN formapgto f ON f.for_001 = ci.id_formapgto AND f.emp_001 = ci.id_empresa
     WHERE ci.id_empresa = p_id_empresa AND ci.id_caixa = p_id_caixa
       AND (ci.id_formapgto IS NULL OR f.sfi_codigo = 1)
$$;
