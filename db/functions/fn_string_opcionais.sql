-- The options of one sale line as one text: their descriptions joined by ", " in the order of the
-- descriptions; with p_quantidade each one preceded by its quantity and " - " ("2 - BACON").
-- Empty for a line without options.
CREATE OR REPLACE FUNCTION fn_string_opcionais(p_id_venda integer, p_id_vendaitem integer, p_id_empresa integer,
                                               p_quantidade boolean)
RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT coalesce(string_agg(CASE WHEN p_quantidade
                                    THEN trim_scale(vo.qtde)::text || ' - ' || o.descricao
                                    ELSE o.descricao END,
                               ', ' ORDER BY o.descricao, o.id_opcional), '')
      FROM vendaitemopcional vo
      JOIN opcional o ON o.id_empresa = vo.id_empresa AND o.id_opcional = vo.id_opcional
     WHERE vo.id_empresa = p_id_empresa AND vo.id_venda = p_id_venda AND vo.id_vendaitem = p_id_vendaitem
$$;
