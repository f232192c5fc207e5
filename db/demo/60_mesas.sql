-- Demo table service: twenty tables, tab numbers 1 to 50 (tab 13 blocked), a reserved table, two
-- open tables with a few lines (one of them pre-billed), an open tab, and the size names the
-- order screens show.
INSERT INTO mesa (mes_001, emp_001, mes_002, mes_003, sit_001, usu_001_1)
SELECT n, 1, 'MESA ' || n, n, 4, 1 FROM generate_series(1, 20) n
ON CONFLICT DO NOTHING;
UPDATE mesa SET sit_001 = 19, nome_reserva = 'FAMÍLIA SOUZA', telefone_reserva = '(11) 98888-7777',
       data_reserva = current_date, hora_reserva = '20:30'
 WHERE emp_001 = 1 AND mes_001 = 7
   AND NOT EXISTS (SELECT 1 FROM venda WHERE emp_001 = 1 AND ven_024 = 'M' AND ven_025 = 7);

INSERT INTO comanda (com_001, emp_001, com_002, com_003, sit_001, usu_001_1)
SELECT n, 1, 'COMANDA ' || n, n, CASE WHEN n = 13 THEN 5 ELSE 4 END, 1 FROM generate_series(1, 50) n
ON CONFLICT DO NOTHING;

-- The open accounts, only on a fresh demo database (no table or tab sale yet).
DO $$
DECLARE
    v_base integer;
BEGIN
    IF EXISTS (SELECT 1 FROM venda WHERE emp_001 = 1 AND ven_024 IN ('M', 'C')) THEN
        RETURN;
    END IF;
    SELECT coalesce(max(ven_001), 0) INTO v_base FROM venda WHERE emp_001 = 1;
    INSERT INTO venda (ven_001, emp_001, ven_029, ven_024, sit_001, ven_025, ven_026, ven_027, cli_001, usu_001_1,
                       dat_001_1, ven_004, ven_023, terminal_abertura, nro_pessoas)
    VALUES (v_base + 1, 1, v_base + 1, 'M', 8, 3, NULL, NULL, 1, 1, localtimestamp, localtimestamp, 'N', 'DEMO', 2),
           (v_base + 2, 1, v_base + 2, 'M', 21, 5, NULL, 'ANIVERSÁRIO', 1, 1, localtimestamp, localtimestamp, 'N',
            'DEMO', 4),
           (v_base + 3, 1, v_base + 3, 'C', 8, NULL, 21, NULL, 1, 1, localtimestamp, localtimestamp, 'N', 'DEMO', 1);
    INSERT INTO vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001, ite_013, ite_011,
                           ite_008, ite_012, quantidade_impressao, gar_001)
    SELECT 1, v.ven, v.item, m.mat_001, v.qtd, m.mat_008, round(v.qtd * m.mat_008, 2), 4, coalesce(m.mat_021, 0),
           'N', 'S', 'N', 0, 2
      FROM (VALUES (v_base + 1, 1, 1, 2.0), (v_base + 1, 2, 2, 2.0), (v_base + 2, 1, 1, 4.0),
                   (v_base + 2, 2, 2, 4.0), (v_base + 3, 1, 2, 1.0)) AS v(ven, item, mat, qtd)
      JOIN materiais m ON m.emp_001 = 1 AND m.mat_001 = v.mat;
    PERFORM fn_calcula_total_venda(v_base + n, 1) FROM generate_series(1, 3) n;
END $$;
