-- The payment form of returns paid out of the drawer (the credit of a return), so that goods can be
-- taken back in the demo business.
INSERT INTO formapgto (for_001, emp_001, for_002, sfi_codigo, b_tef, b_fiado, b_devolucao, emite_fiscal)
SELECT coalesce(max(for_001), 0) + 1, 1, 'CRÉDITO DEVOLUÇÃO', 13, 'F', false, true, false
  FROM formapgto WHERE emp_001 = 1
HAVING NOT EXISTS (SELECT 1 FROM formapgto WHERE emp_001 = 1 AND b_devolucao);
