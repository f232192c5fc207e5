-- One line launched on a table's or tab's open sale, in one statement: with p_chave (the sale's
-- hold key) the statement is the whole write: it takes the sale's hold shared without waiting
-- (refused while a closing holds it); without it the caller's transaction already holds it. Then
-- the sale's row locked while it is open (8), the line p_nro_agrupar grown by the quantity and the
-- total when it is still an active line of the same product, unit price and size, without discount
-- and not a fractional part, else a new line numbered after the sale's highest (of the fraction
-- group p_fracionado when given); the sale's total recomputed. Each statement here reads a fresh
-- snapshot, so the highest line number is read after the row's lock is held. Returns the line
-- written and whether it grew; nro -1 when the sale is not open, -2 when a closing holds it.
DROP FUNCTION IF EXISTS fn_lanca_item_mesa(integer, integer, integer, integer, numeric, numeric, numeric, numeric,
    numeric, varchar, integer, integer, varchar, boolean, boolean, varchar, integer);
CREATE OR REPLACE FUNCTION fn_lanca_item_mesa(
    p_emp integer, p_venda integer, p_nro_agrupar integer, p_material integer, p_quantidade numeric,
    p_valor_unit numeric, p_total_preparado numeric, p_total numeric, p_desconto numeric, p_observacao varchar,
    p_garcom integer, p_impressora integer, p_tamanho varchar, p_venda_tamanho boolean, p_70pc boolean,
    p_marca varchar, p_fracionado integer, p_chave bigint,
    OUT nro integer, OUT agrupado boolean)
LANGUAGE plpgsql AS $$
BEGIN
    agrupado := false;
    IF p_chave IS NOT NULL AND NOT pg_try_advisory_xact_lock_shared(p_chave) THEN
        nro := -2;
        RETURN;
    END IF;
    PERFORM 1 FROM venda WHERE emp_001 = p_emp AND ven_001 = p_venda AND sit_001 = 8 FOR UPDATE;
    IF NOT FOUND THEN
        nro := -1;
        RETURN;
    END IF;
    IF p_nro_agrupar > 0 THEN
        UPDATE vendaitem SET ite_002 = ite_002 + p_quantidade,
               quantidade_impressao = quantidade_impressao + p_quantidade, ite_011 = p_marca, ite_008 = 'N',
               ite_005 = ite_005 + p_total_preparado
         WHERE emp_001 = p_emp AND ven_001 = p_venda AND ite_001 = p_nro_agrupar AND mat_001 = p_material
           AND ite_003 = round(p_valor_unit, 4) AND ite_003 > 0.01 AND desconto = 0
           AND coalesce(tamanho, '') = coalesce(p_tamanho, '') AND sit_001 = 4 AND coalesce(item_fracionado, 0) = 0
        RETURNING ite_001 INTO nro;
        agrupado := nro IS NOT NULL;
    END IF;
    IF nro IS NULL THEN
        INSERT INTO vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, ite_006, gar_001,
                               ite_013, ite_012, sit_001, ite_011, ite_008, tamanho, b_venda_tamanho,
                               item_fracionado, quantidade_impressao, desconto, b_70pc_valor_unit)
        SELECT p_emp, p_venda, coalesce(max(i.ite_001), 0) + 1, p_material, p_quantidade, p_valor_unit, p_total,
               nullif(p_observacao, ''), p_garcom, p_impressora, 'N', 4, p_marca, 'N', nullif(p_tamanho, ''),
               p_venda_tamanho, nullif(p_fracionado, 0), p_quantidade, p_desconto, p_70pc
          FROM vendaitem i WHERE i.emp_001 = p_emp AND i.ven_001 = p_venda
        RETURNING ite_001 INTO nro;
    END IF;
    PERFORM fn_calcula_total_venda(p_venda, p_emp);
END
$$;
