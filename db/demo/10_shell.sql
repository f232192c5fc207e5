-- The demo business: one company, a few states and cities, an administrator, a waiter and a
-- courier.
-- The passwords come as hashes in the psql variables "hash_admin" and "hash_garcom".
INSERT INTO estados (est_001, est_002, est_003, pai_001, cod_ibge) VALUES
    (26, 'São Paulo', 'SP', 1, '35'),
    (19, 'Rio de Janeiro', 'RJ', 1, '33'),
    (13, 'Minas Gerais', 'MG', 1, '31'),
    (18, 'Paraná', 'PR', 1, '41')
ON CONFLICT (est_001) DO NOTHING;

INSERT INTO cidades (cid_001, cid_002, cid_003, est_001) VALUES
    (1, 'São Paulo', '3550308', 26),
    (2, 'Campinas', '3509502', 26),
    (3, 'Santos', '3548500', 26),
    (4, 'Rio de Janeiro', '3304557', 19),
    (5, 'Belo Horizonte', '3106200', 13),
    (6, 'Curitiba', '4106902', 18)
ON CONFLICT (cid_001) DO NOTHING;

-- With its tax regime (Simples Nacional, as its products' CSOSN) and its state registration, the
-- fiscal documents need only the certificate and the CSC of the user.
INSERT INTO empresas (emp_001, emp_002, emp_003, emp_004, emp_005, emp_012, cep_002, cep_003, cep_004, emp_007,
                      cid_001, emp_013, identificador, crt_codigo)
VALUES (1, 'RESTAURANTE DEMO LTDA', 'Restaurante Demo', '11.222.333/0001-81', '110042490114', 1, '01001-000', 'Sé',
        'Praça da Sé', '100', 1, '(11)3333-4444', 'VANTRE', 1)
ON CONFLICT (emp_001) DO NOTHING;
UPDATE empresas SET crt_codigo = 1 WHERE emp_001 = 1 AND crt_codigo IS NULL;
-- A demo choice: the shift closes while the demo's own open tables and tab (60_mesas.sql) stay open,
-- so that a new user's first day can end with its closing.
UPDATE empresas SET b_permite_fechamento_caixa_venda_aberta = true WHERE emp_001 = 1;
UPDATE empresas SET emp_005 = '110042490114' WHERE emp_001 = 1 AND coalesce(emp_005, '') = '';

INSERT INTO usuarios (usu_001, usu_002, usu_003, usu_004, b_adm,
    b_acesso_venda_balcao, b_acesso_venda_comanda, b_acesso_venda_delivery, b_acesso_venda_mesa,
    b_acesso_venda_pdv, b_acesso_venda_touch, b_acesso_venda_cnoturna, b_funcao_garcom, b_funcao_vendedor,
    b_acesso_caixa, b_alteracao_estoque, b_acesso_produtos, b_acesso_clientes, b_acesso_usuarios,
    b_acesso_configuracao, b_acesso_cpagar_creceber, b_acesso_mov_caixa, b_acesso_abertura_caixa,
    b_acesso_devolucao, b_acesso_promocao, b_acesso_nfe, b_permite_transferencia_estoque,
    b_permite_visualizar_todos_caixas, b_permite_acesso_gerador_relatorio, b_permite_preco_custo,
    b_permite_relatorio, b_reabrir_mesa_comanda, b_transferencia_mesa, b_permite_transferencia_item,
    b_permite_fechamento_mesa_comanda, b_permite_prefechamento_mesa_comanda, b_cancelamento_mesa,
    b_permite_juntar_mesa_comanda, b_permite_pag_antecipado_mesa_comanda, b_permite_quantidade_mesa_comanda,
    b_permite_desconto_item_mesa_comanda, b_permite_reimpressao_mesa_comanda, b_cancelamento_delivery,
    b_cancelamento_pdv, b_cancelamento_balcao, b_alteracao_precou_venda, b_libera_venda_conta_atraso)
VALUES (1, 'ADMINISTRADOR', 'ADMIN', :'hash_admin', true,
    true, true, true, true, true, true, true, false, true,
    true, true, true, true, true, true, true, true, true, true, true, true, true, true, true, true,
    true, true, true, true, true, true, true, true, true, true, true, true, true, true, true, true, true)
ON CONFLICT (usu_001) DO NOTHING;

INSERT INTO usuarios (usu_001, usu_002, usu_003, usu_004, b_funcao_garcom,
                      b_acesso_venda_mesa, b_acesso_venda_comanda, b_acesso_venda_touch)
VALUES (2, 'GARÇOM DEMO', 'GARCOM', :'hash_garcom', true, true, true, true)
ON CONFLICT (usu_001) DO NOTHING;

-- The courier of the delivery orders: a user with the courier function, who does not log in (no
-- password).
INSERT INTO usuarios (usu_001, usu_002, usu_003, b_funcao_entregador)
VALUES (3, 'ENTREGADOR DEMO', 'ENTREGADOR', true)
ON CONFLICT (usu_001) DO NOTHING;
