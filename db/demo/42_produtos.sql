-- Demo products as their register keeps them: a few NCM codes of the tax-burden table with their
-- CEST codes (the IBPT import fills the table in a real business), the products' fiscal
-- classification, the combo's line prices and a weekday promotion.
INSERT INTO ibpt (ibpt_001, ncm, descricao, tabela, aliqfednacional, aliqfedimportado, aliqestadual, aliqmunicipal) VALUES
    (1, '21069090', 'Outras preparações alimentícias', 0, 13.45, 16.65, 18.00, 0),
    (2, '22021000', 'Águas, incluídas as águas minerais e as gaseificadas, adicionadas de açúcar ou de outros edulcorantes', 0, 22.46, 24.34, 18.00, 0),
    (3, '22011000', 'Águas minerais e águas gaseificadas', 0, 13.45, 15.45, 18.00, 0),
    (4, '22030000', 'Cervejas de malte', 0, 21.41, 23.11, 25.00, 0),
    (5, '19059090', 'Outros produtos de padaria, pastelaria ou da indústria de bolachas e biscoitos', 0, 7.85, 10.05, 18.00, 0),
    (6, '04069010', 'Queijos de massa semidura', 0, 7.85, 9.95, 18.00, 0),
    (7, '20052000', 'Batatas preparadas ou conservadas', 0, 13.45, 15.85, 18.00, 0),
    (8, '09012100', 'Café torrado, não descafeinado', 0, 7.85, 9.25, 12.00, 0)
ON CONFLICT DO NOTHING;

INSERT INTO cest (cest_codigo, ncm_codigo, cest_descricao, cest_anexoxxvii) VALUES
    ('0300700', '22021000', 'Refrigerantes em garrafa com capacidade igual ou superior a 600 ml', false),
    ('0300100', '22011000', 'Água mineral, gasosa ou não, ou potável, naturais, em garrafa de vidro, retornável ou não, com capacidade de até 500 ml', false),
    ('0302100', '22030000', 'Cerveja', false),
    ('1706200', '19059090', 'Bolo pronto, recheado ou não', true),
    ('1709600', '20052000', 'Batata frita, inclusive batata palha, e amendoim salgado', true)
ON CONFLICT DO NOTHING;

UPDATE materiais SET ncm = '21069090', orm_codigo = 0, cfop_consumidor = '5102', cst_consumidor = 0, cso_codigo = 102,
       pis_codigo_saida = 49, cof_codigo_saida = 49
WHERE emp_001 = 1 AND mat_001 IN (1, 4, 5, 6) AND ncm IS NULL;
UPDATE materiais SET ncm = '22021000', cest = '0300700', orm_codigo = 0, cfop_consumidor = '5405', cst_consumidor = 60,
       cso_codigo = 500, pis_codigo_saida = 49, cof_codigo_saida = 49
WHERE emp_001 = 1 AND mat_001 = 2 AND ncm IS NULL;
UPDATE materiais SET ncm = '20052000', cest = '1709600', orm_codigo = 0, cfop_consumidor = '5405', cst_consumidor = 60,
       cso_codigo = 500, pis_codigo_saida = 49, cof_codigo_saida = 49
WHERE emp_001 = 1 AND mat_001 = 3 AND ncm IS NULL;
UPDATE materiais SET ncm = '04069010', orm_codigo = 0, cfop_consumidor = '5102', cst_consumidor = 0, cso_codigo = 102,
       pis_codigo_saida = 49, cof_codigo_saida = 49
WHERE emp_001 = 1 AND mat_001 = 7 AND ncm IS NULL;

-- The combo's lines priced as the register writes them: each part's cost and cash price times its quantity.
UPDATE materiais_combo mc SET preco_custo = m.mat_012 * mc.quantidade, preco_venda = m.mat_008 * mc.quantidade
FROM materiais m
WHERE mc.id_empresa = 1 AND mc.id_material = 4 AND m.emp_001 = mc.id_empresa AND m.mat_001 = mc.id_produto_combo
  AND mc.preco_venda = 0;

-- Fries 10 % off on Mondays at the counter.
INSERT INTO promocao (id_material, id_empresa, dia_seg, tipo_balcao, tipo_desconto, desconto_seg_padrao)
SELECT 3, 1, true, true, 0, 10
WHERE EXISTS (SELECT 1 FROM materiais WHERE emp_001 = 1 AND mat_001 = 3)
ON CONFLICT DO NOTHING;
