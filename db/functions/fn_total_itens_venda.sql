-- The total of a sale's active lines (status 4), as column VLR; 0 for a sale without any.
CREATE OR REPLACE FUNCTION fn_total_itens_venda(p_id_venda integer, p_id_empresa integer)
RETURNS TABLE (vlr numeric)
LANGUAGE sql STABLE AS $$
    SELECT coalesce(sum(i.ite_005), 0)::numeric(15,2)
      FROM vendaitem i
     WHERE i.emp_001 = p_id_empresa AND i.ven_001 = p_id_venda AND i.sit_001 = 4
$$;
