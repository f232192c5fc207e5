-- Demo registers: the cash box and the bank account written as their register keeps them, the
-- chart of accounts with the credit sales' account, payment conditions with their plans, a
-- supplier, neighbourhoods with their delivery fees, and the postal codes of the demo street.
UPDATE contacorrente SET agencia = '000000', conta = 'CAIXA LOCAL', banco = 'CAIXA DA LOJA'
WHERE id_empresa = 1 AND id_contacorrente = 1 AND agencia IS NULL;
UPDATE contacorrente SET agencia = '1234-5', conta = '98765-4', banco = 'BANCO DO BRASIL', titular = 'RESTAURANTE DEMO LTDA'
WHERE id_empresa = 1 AND id_contacorrente = 2 AND agencia IS NULL;

INSERT INTO conta (id_conta, id_empresa, descricao, b_pagar, b_receber) VALUES
    (1, 1, 'VENDAS A PRAZO', false, true), (2, 1, 'FORNECEDORES', true, false), (3, 1, 'DESPESAS GERAIS', true, true)
ON CONFLICT DO NOTHING;
UPDATE formapgto SET id_conta = 1 WHERE emp_001 = 1 AND b_fiado AND id_conta IS NULL;

INSERT INTO condicaopagamento (id_condicaopagamento, id_empresa, descricao, numero_parcelas, periodicidade,
                               possui_entrada) VALUES
    (1, 1, 'À VISTA', 1, 0, true), (2, 1, '30/60/90', 3, 30, false), (3, 1, 'ENTRADA + 30/60', 3, 30, true)
ON CONFLICT DO NOTHING;
INSERT INTO condicaopagamentoparcela (id_condicaopagamento, id_empresa, nro_parcela, dias_prazo) VALUES
    (1, 1, 1, 0), (2, 1, 1, 30), (2, 1, 2, 60), (2, 1, 3, 90), (3, 1, 1, 0), (3, 1, 2, 30), (3, 1, 3, 60)
ON CONFLICT DO NOTHING;

INSERT INTO fornecedor (id_fornecedor, id_empresa, nome_fantasia, razao_social, tipo_pessoa, cnpj, endereco_cep,
                        endereco_logradouro, endereco_numero, endereco_bairro, id_cidade, endereco_cidade, endereco_uf,
                        telefone1, nome_contato1, id_usuario_cadastro) VALUES
    (1, 1, 'DISTRIBUIDORA CENTRAL', 'DISTRIBUIDORA CENTRAL DE ALIMENTOS LTDA', 'J', '11444777000161', '01001-000',
     'PRAÇA DA SÉ', '200', 'SÉ', 1, 'São Paulo', 'SP', '(11)3222-1111', 'CARLOS', 1)
ON CONFLICT DO NOTHING;

INSERT INTO paises (pai_001, pai_002) VALUES (1, 'Brasil') ON CONFLICT DO NOTHING;
INSERT INTO ceps (cep_002, cep_003, cep_004, cid_001)
SELECT v.cep, v.bairro, v.rua, v.cidade
FROM (VALUES ('01001-000', 'SÉ', 'PRAÇA DA SÉ', 1), ('01310-100', 'BELA VISTA', 'AVENIDA PAULISTA', 1),
             ('13010-001', 'CENTRO', 'RUA BARÃO DE JAGUARA', 2)) AS v(cep, bairro, rua, cidade)
WHERE NOT EXISTS (SELECT 1 FROM ceps c WHERE c.cep_002 = v.cep);

INSERT INTO bairro (bai_001, emp_001, bai_002, bai_003) VALUES
    (1, 1, 'SÉ', 5.00), (2, 1, 'BELA VISTA', 7.50), (3, 1, 'LIBERDADE', 6.00)
ON CONFLICT DO NOTHING;
UPDATE clientes SET tipo_pessoa = 'F', cep_002 = '01310-100', cep_004 = 'AVENIDA PAULISTA', cli_008 = '1000',
                    bai_001 = 2, cep_003 = 'BELA VISTA', cid_001 = 1, cidade_desc = 'São Paulo', uf = 'SP',
                    cli_012 = '(11)3333-5555'
WHERE emp_001 = 1 AND cli_001 = 2 AND cep_002 IS NULL;
