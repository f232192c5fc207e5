-- The fiscal code tables a product is classified by and the invoices, the NFC-e and the CF-e read:
-- the tax-burden table by NCM (shared by all companies, filled by its import), the operation codes
-- (CFOP), the tax-substitution codes (CEST) by NCM, the goods' origins, the ICMS situations (CST
-- and CSOSN), and the PIS and COFINS situations of each company. The national lists come with the
-- schema; every statement is re-runnable.

CREATE TABLE IF NOT EXISTS ibpt (
    ibpt_001          integer       PRIMARY KEY,
    ncm               varchar(10)   NOT NULL,
    descricao         varchar(500),
    ex                varchar(10),
    tabela            integer       NOT NULL DEFAULT 0,
    aliqfednacional   numeric(15,4) NOT NULL DEFAULT 0,
    aliqfedimportado  numeric(15,4) NOT NULL DEFAULT 0,
    aliqestadual      numeric(15,4) NOT NULL DEFAULT 0,
    aliqmunicipal     numeric(15,4) NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS ibpt_ncm_idx ON ibpt (ncm);

CREATE TABLE IF NOT EXISTS cfop (
    cfop_codigo        varchar(4)    PRIMARY KEY,
    cfop_descricao     varchar(500)  NOT NULL,
    cfop_descritivonf  varchar(100)                 -- the nature of the operation an invoice prints
);

CREATE TABLE IF NOT EXISTS cest (
    cest_codigo      varchar(7)    NOT NULL,
    ncm_codigo       varchar(10)   NOT NULL,
    cest_descricao   varchar(1000),
    cest_anexoxxvii  boolean       NOT NULL DEFAULT false,   -- goods of the annex XXVII (scale not relevant)
    PRIMARY KEY (cest_codigo, ncm_codigo)
);
CREATE INDEX IF NOT EXISTS cest_ncm_idx ON cest (ncm_codigo);

CREATE TABLE IF NOT EXISTS origem_mercadoria (
    orm_codigo     integer       PRIMARY KEY,
    orm_descricao  varchar(200)  NOT NULL
);

CREATE TABLE IF NOT EXISTS cst_icms (
    icm_codigo     integer       PRIMARY KEY,
    icm_descricao  varchar(200)  NOT NULL
);

CREATE TABLE IF NOT EXISTS csosn_icms (
    cso_codigo     integer       PRIMARY KEY,
    cso_descricao  varchar(200)  NOT NULL
);

-- Per company; a new company receives the national list (below).
CREATE TABLE IF NOT EXISTS cst_pis (
    emp_001        integer       NOT NULL,
    pis_codigo     integer       NOT NULL,
    pis_descricao  varchar(200)  NOT NULL,
    PRIMARY KEY (emp_001, pis_codigo)
);
CREATE TABLE IF NOT EXISTS cst_cofins (
    emp_001        integer       NOT NULL,
    cof_codigo     integer       NOT NULL,
    cof_descricao  varchar(200)  NOT NULL,
    PRIMARY KEY (emp_001, cof_codigo)
);

INSERT INTO origem_mercadoria (orm_codigo, orm_descricao) VALUES
    (0, 'Nacional, exceto as indicadas nos códigos 3, 4, 5 e 8'),
    (1, 'Estrangeira - Importação direta, exceto a indicada no código 6'),
    (2, 'Estrangeira - Adquirida no mercado interno, exceto a indicada no código 7'),
    (3, 'Nacional, mercadoria ou bem com Conteúdo de Importação superior a 40% e inferior ou igual a 70%'),
    (4, 'Nacional, cuja produção tenha sido feita em conformidade com os processos produtivos básicos'),
    (5, 'Nacional, mercadoria ou bem com Conteúdo de Importação inferior ou igual a 40%'),
    (6, 'Estrangeira - Importação direta, sem similar nacional, constante em lista da CAMEX e gás natural'),
    (7, 'Estrangeira - Adquirida no mercado interno, sem similar nacional, constante em lista da CAMEX e gás natural'),
    (8, 'Nacional, mercadoria ou bem com Conteúdo de Importação superior a 70%')
ON CONFLICT DO NOTHING;

INSERT INTO cst_icms (icm_codigo, icm_descricao) VALUES
    (0, 'Tributada integralmente'),
    (10, 'Tributada e com cobrança do ICMS por substituição tributária'),
    (20, 'Com redução de base de cálculo'),
    (30, 'Isenta ou não tributada e com cobrança do ICMS por substituição tributária'),
    (40, 'Isenta'),
    (41, 'Não tributada'),
    (50, 'Suspensão'),
    (51, 'Diferimento'),
    (60, 'ICMS cobrado anteriormente por substituição tributária'),
    (70, 'Com redução de base de cálculo e cobrança do ICMS por substituição tributária'),
    (90, 'Outras')
ON CONFLICT DO NOTHING;

INSERT INTO csosn_icms (cso_codigo, cso_descricao) VALUES
    (101, 'Tributada pelo Simples Nacional com permissão de crédito'),
    (102, 'Tributada pelo Simples Nacional sem permissão de crédito'),
    (103, 'Isenção do ICMS no Simples Nacional para faixa de receita bruta'),
    (201, 'Tributada pelo Simples Nacional com permissão de crédito e com cobrança do ICMS por substituição tributária'),
    (202, 'Tributada pelo Simples Nacional sem permissão de crédito e com cobrança do ICMS por substituição tributária'),
    (203, 'Isenção do ICMS no Simples Nacional para faixa de receita bruta e com cobrança do ICMS por substituição tributária'),
    (300, 'Imune'),
    (400, 'Não tributada pelo Simples Nacional'),
    (500, 'ICMS cobrado anteriormente por substituição tributária (substituído) ou por antecipação'),
    (900, 'Outros')
ON CONFLICT DO NOTHING;

-- The PIS and COFINS situations (the same list for both).
CREATE OR REPLACE FUNCTION fn_lista_cst_pis_cofins()
RETURNS TABLE (codigo integer, descricao varchar(200))
LANGUAGE sql IMMUTABLE AS $$
    VALUES
        (1, 'Operação Tributável com Alíquota Básica'::varchar(200)),
        (2, 'Operação Tributável com Alíquota Diferenciada'),
        (3, 'Operação Tributável com Alíquota por Unidade de Medida de Produto'),
        (4, 'Operação Tributável Monofásica - Revenda a Alíquota Zero'),
        (5, 'Operação Tributável por Substituição Tributária'),
        (6, 'Operação Tributável a Alíquota Zero'),
        (7, 'Operação Isenta da Contribuição'),
        (8, 'Operação sem Incidência da Contribuição'),
        (9, 'Operação com Suspensão da Contribuição'),
        (49, 'Outras Operações de Saída'),
        (50, 'Operação com Direito a Crédito - Vinculada Exclusivamente a Receita Tributada no Mercado Interno'),
        (51, 'Operação com Direito a Crédito - Vinculada Exclusivamente a Receita Não Tributada no Mercado Interno'),
        (52, 'Operação com Direito a Crédito - Vinculada Exclusivamente a Receita de Exportação'),
        (53, 'Operação com Direito a Crédito - Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno'),
        (54, 'Operação com Direito a Crédito - Vinculada a Receitas Tributadas no Mercado Interno e de Exportação'),
        (55, 'Operação com Direito a Crédito - Vinculada a Receitas Não-Tributadas no Mercado Interno e de Exportação'),
        (56, 'Operação com Direito a Crédito - Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno e de Exportação'),
        (60, 'Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita Tributada no Mercado Interno'),
        (61, 'Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita Não-Tributada no Mercado Interno'),
        (62, 'Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita de Exportação'),
        (63, 'Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno'),
        (64, 'Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas no Mercado Interno e de Exportação'),
        (65, 'Crédito Presumido - Operação de Aquisição Vinculada a Receitas Não-Tributadas no Mercado Interno e de Exportação'),
        (66, 'Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno e de Exportação'),
        (67, 'Crédito Presumido - Outras Operações'),
        (70, 'Operação de Aquisição sem Direito a Crédito'),
        (71, 'Operação de Aquisição com Isenção'),
        (72, 'Operação de Aquisição com Suspensão'),
        (73, 'Operação de Aquisição a Alíquota Zero'),
        (74, 'Operação de Aquisição sem Incidência da Contribuição'),
        (75, 'Operação de Aquisição por Substituição Tributária'),
        (98, 'Outras Operações de Entrada'),
        (99, 'Outras Operações')
$$;

-- Gives a company the national PIS and COFINS lists (its own rows stay as they are).
CREATE OR REPLACE FUNCTION fn_semeia_cst_pis_cofins(p_empresa integer)
RETURNS void LANGUAGE sql AS $$
    INSERT INTO cst_pis (emp_001, pis_codigo, pis_descricao)
    SELECT p_empresa, codigo, descricao FROM fn_lista_cst_pis_cofins() ON CONFLICT DO NOTHING;
    INSERT INTO cst_cofins (emp_001, cof_codigo, cof_descricao)
    SELECT p_empresa, codigo, descricao FROM fn_lista_cst_pis_cofins() ON CONFLICT DO NOTHING;
$$;

CREATE OR REPLACE FUNCTION fn_empresa_cst_pis_cofins()
RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    PERFORM fn_semeia_cst_pis_cofins(NEW.emp_001);
    RETURN NEW;
END $$;

DROP TRIGGER IF EXISTS empresas_cst_pis_cofins ON empresas;
CREATE TRIGGER empresas_cst_pis_cofins AFTER INSERT ON empresas
    FOR EACH ROW EXECUTE FUNCTION fn_empresa_cst_pis_cofins();

SELECT fn_semeia_cst_pis_cofins(emp_001) FROM empresas;

-- The operation codes a restaurant, bar or shop uses.
INSERT INTO cfop (cfop_codigo, cfop_descricao, cfop_descritivonf) VALUES
    ('1102', 'Compra para comercialização', 'COMPRA'),
    ('1202', 'Devolução de venda de mercadoria adquirida ou recebida de terceiros', 'DEVOLUÇÃO DE VENDA'),
    ('1403', 'Compra para comercialização em operação com mercadoria sujeita ao regime de substituição tributária', 'COMPRA'),
    ('1411', 'Devolução de venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de substituição tributária', 'DEVOLUÇÃO DE VENDA'),
    ('1556', 'Compra de material para uso ou consumo', 'COMPRA PARA USO OU CONSUMO'),
    ('1949', 'Outra entrada de mercadoria ou prestação de serviço não especificada', 'OUTRAS ENTRADAS'),
    ('2102', 'Compra para comercialização', 'COMPRA'),
    ('2202', 'Devolução de venda de mercadoria adquirida ou recebida de terceiros', 'DEVOLUÇÃO DE VENDA'),
    ('2403', 'Compra para comercialização em operação com mercadoria sujeita ao regime de substituição tributária', 'COMPRA'),
    ('2411', 'Devolução de venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de substituição tributária', 'DEVOLUÇÃO DE VENDA'),
    ('2949', 'Outra entrada de mercadoria ou prestação de serviço não especificada', 'OUTRAS ENTRADAS'),
    ('5101', 'Venda de produção do estabelecimento', 'VENDA'),
    ('5102', 'Venda de mercadoria adquirida ou recebida de terceiros', 'VENDA'),
    ('5202', 'Devolução de compra para comercialização', 'DEVOLUÇÃO DE COMPRA'),
    ('5401', 'Venda de produção do estabelecimento em operação com produto sujeito ao regime de substituição tributária, na condição de contribuinte substituto', 'VENDA'),
    ('5403', 'Venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de substituição tributária, na condição de contribuinte substituto', 'VENDA'),
    ('5405', 'Venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de substituição tributária, na condição de contribuinte substituído', 'VENDA'),
    ('5411', 'Devolução de compra para comercialização em operação com mercadoria sujeita ao regime de substituição tributária', 'DEVOLUÇÃO DE COMPRA'),
    ('5910', 'Remessa em bonificação, doação ou brinde', 'BONIFICAÇÃO, DOAÇÃO OU BRINDE'),
    ('5915', 'Remessa de mercadoria ou bem para conserto ou reparo', 'REMESSA PARA CONSERTO'),
    ('5916', 'Retorno de mercadoria ou bem recebido para conserto ou reparo', 'RETORNO DE CONSERTO'),
    ('5927', 'Lançamento efetuado a título de baixa de estoque decorrente de perda, roubo ou deterioração', 'BAIXA DE ESTOQUE'),
    ('5929', 'Lançamento efetuado em decorrência de emissão de documento fiscal relativo a operação ou prestação também registrada em equipamento Emissor de Cupom Fiscal - ECF', 'VENDA'),
    ('5949', 'Outra saída de mercadoria ou prestação de serviço não especificado', 'OUTRAS SAÍDAS'),
    ('6101', 'Venda de produção do estabelecimento', 'VENDA'),
    ('6102', 'Venda de mercadoria adquirida ou recebida de terceiros', 'VENDA'),
    ('6108', 'Venda de mercadoria adquirida ou recebida de terceiros, destinada a não contribuinte', 'VENDA'),
    ('6202', 'Devolução de compra para comercialização', 'DEVOLUÇÃO DE COMPRA'),
    ('6403', 'Venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de substituição tributária, na condição de contribuinte substituto', 'VENDA'),
    ('6404', 'Venda de mercadoria sujeita ao regime de substituição tributária, cujo imposto já tenha sido retido anteriormente', 'VENDA'),
    ('6411', 'Devolução de compra para comercialização em operação com mercadoria sujeita ao regime de substituição tributária', 'DEVOLUÇÃO DE COMPRA'),
    ('6910', 'Remessa em bonificação, doação ou brinde', 'BONIFICAÇÃO, DOAÇÃO OU BRINDE'),
    ('6915', 'Remessa de mercadoria ou bem para conserto ou reparo', 'REMESSA PARA CONSERTO'),
    ('6916', 'Retorno de mercadoria ou bem recebido para conserto ou reparo', 'RETORNO DE CONSERTO'),
    ('6949', 'Outra saída de mercadoria ou prestação de serviço não especificado', 'OUTRAS SAÍDAS')
ON CONFLICT DO NOTHING;
