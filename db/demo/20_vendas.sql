-- Demo sales set-up: categories and units, a kitchen stock sector, cash, card and PIX payment
-- forms, the final consumer, a bank account for the cash register, a few products, one with a
-- recipe and one combo.
INSERT INTO categoria (cat_001, emp_001, cat_002) VALUES
    (1, 1, 'LANCHES'), (2, 1, 'BEBIDAS'), (3, 1, 'COMBOS')
ON CONFLICT DO NOTHING;

INSERT INTO unidades (uni_001, emp_001, uni_002, uni_003) VALUES
    (1, 1, 'UNIDADE', 'UN'), (2, 1, 'QUILOGRAMA', 'KG')
ON CONFLICT DO NOTHING;

INSERT INTO setor_estoque (id_setor, id_empresa, descricao) VALUES
    (1, 1, 'ESTOQUE GERAL'), (2, 1, 'COZINHA')
ON CONFLICT DO NOTHING;

INSERT INTO contacorrente (id_contacorrente, id_empresa, descricao, banco, saldo) VALUES
    (1, 1, 'CAIXA DA LOJA', NULL, 0), (2, 1, 'BANCO DO BRASIL', '001', 0)
ON CONFLICT DO NOTHING;
DO $$ BEGIN
    PERFORM setval(pg_get_serial_sequence('contacorrente', 'id_contacorrente'),
                   greatest((SELECT max(id_contacorrente) FROM contacorrente), 1));
END $$;
UPDATE empresas SET id_contacorrente_caixa = 1 WHERE emp_001 = 1 AND id_contacorrente_caixa IS NULL;

-- Each form its kind of the register (1 cash, 3 credit card, 4 debit card, 5 store credit, 12 static
-- PIX) and its own code on the fiscal printer, so a coupon names how it was paid.
INSERT INTO formapgto (for_001, emp_001, for_002, sfi_codigo, codigo_ecf, b_tef, b_fiado, utiliza_controle_cartao,
                       id_contacorrente, taxa_cartao, prazo_cartao) VALUES
    (1, 1, 'DINHEIRO', 1, '01', 'F', false, false, NULL, NULL, NULL),
    (2, 1, 'CARTÃO DE CRÉDITO', 3, '02', 'T', false, true, 2, 3.00, 30),
    (3, 1, 'CARTÃO DE DÉBITO', 4, '03', 'T', false, true, 2, 1.50, 1),
    (4, 1, 'PIX', 12, '04', 'F', false, false, 2, NULL, NULL),
    (5, 1, 'FIADO', 5, '05', 'F', true, false, NULL, NULL, NULL)
ON CONFLICT DO NOTHING;

INSERT INTO clientes (cli_001, emp_001, cli_002, limite_credito, saldo_atual, em_haver, b_limite_fiado) VALUES
    (1, 1, 'CONSUMIDOR FINAL', 0, 0, 0, false),
    (2, 1, 'MARIA DA SILVA', 300, 0, 0, true)
ON CONFLICT DO NOTHING;

INSERT INTO composicao (id_composicao, id_empresa, descricao, valor_custo, rendimento, id_unidade, id_setor) VALUES
    (1, 1, 'PÃO DE HAMBÚRGUER', 0.80, 100, 1, 2),
    (2, 1, 'CARNE MOÍDA', 32.00, 90, 2, 2),
    (3, 1, 'QUEIJO MUÇARELA', 45.00, 100, 2, 2)
ON CONFLICT DO NOTHING;

-- The burger and the fries are made in the kitchen: their orders print on its ticket (role 2).
INSERT INTO materiais (mat_001, emp_001, mat_002, mat_003, mat_008, mat_012, mat_014, cat_001, uni_001,
                       id_setor, utiliza_combo, mat_021) VALUES
    (1, 1, '1', 'X-BURGUER', 22.00, 0, 0, 1, 1, 2, false, 2),
    (2, 1, '2', 'REFRIGERANTE LATA', 6.00, 3.20, 12, 2, 1, 1, false, NULL),
    (3, 1, '3', 'BATATA FRITA', 14.00, 4.50, 0, 1, 1, 2, false, 2),
    (4, 1, '4', 'COMBO X-BURGUER', 36.00, 0, 0, 3, 1, 1, true, NULL)
ON CONFLICT DO NOTHING;

INSERT INTO materiais_composicao (id_material, id_composicao, id_empresa, quantidade) VALUES
    (1, 1, 1, 1), (1, 2, 1, 0.15), (1, 3, 1, 0.03)
ON CONFLICT DO NOTHING;

INSERT INTO materiais_combo (id_material, id_produto_combo, id_empresa, quantidade) VALUES
    (4, 1, 1, 1), (4, 2, 1, 1), (4, 3, 1, 1)
ON CONFLICT DO NOTHING;

INSERT INTO setor_estoque_material (id_material, id_setor, id_empresa, quantidade) VALUES
    (2, 1, 1, 48), (3, 2, 1, 20)
ON CONFLICT DO NOTHING;
INSERT INTO setor_estoque_composicao (id_composicao, id_setor, id_empresa, quantidade) VALUES
    (1, 2, 1, 60), (2, 2, 1, 10), (3, 2, 1, 4)
ON CONFLICT DO NOTHING;
