-- Demo counter sale: the products' counter codes, the size names, a pizza sold by size and cheese
-- sold by weight, and the card forms' acquirer data.
UPDATE materiais SET mat_004 = mat_001 WHERE emp_001 = 1 AND mat_004 IS NULL;

INSERT INTO desc_tamanho_material (id_empresa, tamanho_padrao, tamanho_p, tamanho_m, tamanho_g, tamanho_gg, tamanho_extra)
SELECT 1, 'M', 'PEQUENA', 'MÉDIA', 'GRANDE', 'GIGANTE', 'EXTRA'
WHERE NOT EXISTS (SELECT 1 FROM desc_tamanho_material WHERE id_empresa = 1);

INSERT INTO categoria (cat_001, emp_001, cat_002) VALUES (4, 1, 'PIZZAS'), (5, 1, 'FRIOS')
ON CONFLICT DO NOTHING;

INSERT INTO materiais (mat_001, emp_001, mat_002, mat_003, mat_004, mat_008, cat_001, uni_001, id_setor,
                       b_venda_tamanho, tamanho_padrao, valor_tam_p, valor_tam_m, valor_tam_g, valor_tam_gg,
                       valor_tam_extra, b_peso_balanca, tara_balanca, mat_021) VALUES
    (5, 1, '5', 'PIZZA CALABRESA', 5, 45.00, 4, 1, 2, true, 'M', 35.00, 45.00, 55.00, 65.00, 75.00, false, NULL, 2),
    (6, 1, '6', 'PIZZA MUÇARELA', 6, 42.00, 4, 1, 2, true, 'M', 32.00, 42.00, 52.00, 62.00, 72.00, false, NULL, 2),
    (7, 1, '7', 'QUEIJO PRATO (KG)', 7, 49.90, 5, 2, 1, false, NULL, NULL, NULL, NULL, NULL, NULL, true, 0.010, 0)
ON CONFLICT DO NOTHING;

UPDATE formapgto SET tipo_integracao = 1, cnpjcred = '11222333000181'
WHERE emp_001 = 1 AND sfi_codigo IN (3, 4) AND cnpjcred IS NULL;

-- A card machine beside the counter: integrated, no card-payment manager, the cashier types the
-- authorisation.
INSERT INTO formapgto (for_001, emp_001, for_002, sfi_codigo, codigo_ecf, b_tef, b_fiado, b_pos, tipo_integracao,
                       cnpjcred, utiliza_controle_cartao, id_contacorrente, taxa_cartao, prazo_cartao) VALUES
    (6, 1, 'CARTÃO (MAQUININHA)', 3, '06', 'F', false, true, 1, '11222333000181', true, 2, 3.00, 30)
ON CONFLICT DO NOTHING;
