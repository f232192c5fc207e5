-- Stores the total of a sale's active lines as the sale's total (ven_009) and returns it.
CREATE OR REPLACE FUNCTION fn_calcula_total_venda(p_id_venda integer, p_id_empresa integer)
RETURNS numeric
LANGUAGE plpgsql AS $$
DECLARE
    v_total numeric(15,2);
BEGIN
    SELECT coalesce(sum(i.ite_005), 0) INTO v_total
      FROM vendaitem i
     WHERE i.emp_001 = p_id_empresa AND i.ven_001 = p_id_venda AND i.sit_001 = 4;
    UPDATE venda SET ven_009 = v_total
     WHERE emp_001 = p_id_empresa AND ven_001 = p_id_venda AND ven_009 IS DISTINCT FROM v_total;
    RETURN v_total;
END
$$;
