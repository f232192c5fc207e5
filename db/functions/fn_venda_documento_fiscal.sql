-- The sale has a fiscal document, or may have one the program has not heard the end of: a document
-- on the sale that is not cancelled (ven_038 without ven_034), an NFC-e number of the sale sent,
-- answered or issued in contingency, or a fiscal-printer coupon of the sale open or closed on its
-- record. A closing undone while this holds keeps what the sale's document carries
-- (conteudo_documento): its lines stay as the document has them.
CREATE OR REPLACE FUNCTION fn_venda_documento_fiscal(p_id_empresa integer, p_id_venda integer)
RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT EXISTS (SELECT 1 FROM venda v
                    WHERE v.emp_001 = p_id_empresa AND v.ven_001 = p_id_venda
                      AND v.ven_038 IS NOT NULL AND v.ven_034 IS NULL)
        OR EXISTS (SELECT 1 FROM nfce_numeracao n
                    WHERE n.id_empresa = p_id_empresa AND n.id_venda = p_id_venda
                      AND n.situacao IN ('enviando', 'autorizado', 'semretorno', 'contingencia'))
        OR EXISTS (SELECT 1 FROM venda_ecf e
                    WHERE e.emp_001 = p_id_empresa AND e.ven_001 = p_id_venda AND e.situacao IN ('A', 'F'))
$$;
