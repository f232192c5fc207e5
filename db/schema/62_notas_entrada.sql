-- Incoming invoices (suppliers' NF-e, imported from their XML or typed): the header, its lines,
-- instalments and referenced documents; the links that remember which of the company's products
-- or ingredients a supplier's code in a unit stands for; the company options of the import and of
-- the posting; and the invoice a payable was posted from. A header is 0 while typed or imported
-- and 1 once posted to stock and payables. Amounts are rounded by the program before they are
-- written. Every statement is re-runnable.

ALTER TABLE empresas ADD COLUMN IF NOT EXISTS id_conta_padrao_cpagar_nfe integer;
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS inserir_custos_impostos_importacao_nfe boolean NOT NULL DEFAULT false;

CREATE SEQUENCE IF NOT EXISTS nota_entrada_id_nota_entrada_seq;

CREATE TABLE IF NOT EXISTS nota_entrada (
    id_nota_entrada            integer       NOT NULL DEFAULT nextval('nota_entrada_id_nota_entrada_seq'),
    id_empresa                 integer       NOT NULL REFERENCES empresas (emp_001),
    id_fornecedor              integer       NOT NULL,
    id_usuario                 integer       NOT NULL,
    id_situacao                integer       NOT NULL DEFAULT 0 CHECK (id_situacao IN (0, 1)),   -- 0 typing, 1 posted
    numero                     integer       NOT NULL,
    serie                      integer       DEFAULT 1,
    data_emissao               date          NOT NULL,
    data_entrada               timestamp,
    cfop                       varchar(4)    NOT NULL,
    valor_base_icms            numeric(15,2) NOT NULL DEFAULT 0,
    valor_icms                 numeric(15,2) NOT NULL DEFAULT 0,
    valor_base_icms_sub        numeric(15,2) NOT NULL DEFAULT 0,
    valor_icms_sub             numeric(15,2) NOT NULL DEFAULT 0,
    valor_icms_retido          numeric(15,2) NOT NULL DEFAULT 0,
    valor_produtos             numeric(15,2) NOT NULL DEFAULT 0,
    valor_frete                numeric(15,2) NOT NULL DEFAULT 0,
    valor_seguro               numeric(15,2) NOT NULL DEFAULT 0,
    valor_despesas             numeric(15,2) NOT NULL DEFAULT 0,
    valor_desconto             numeric(15,2) NOT NULL DEFAULT 0,
    valor_ipi                  numeric(15,2) NOT NULL DEFAULT 0,
    valor_pis                  numeric(15,2) NOT NULL DEFAULT 0,
    valor_cofins               numeric(15,2) NOT NULL DEFAULT 0,
    valor_total                numeric(15,2) NOT NULL DEFAULT 0,
    chave_autorizacao          varchar(100),
    info_complementar          text,
    numero_fatura              varchar(60),
    tipo_pagamento             integer       NOT NULL DEFAULT 0,
    id_transportador           integer,
    transp_modalidade          integer       NOT NULL DEFAULT 9,
    transp_quantidade_volumes  integer,
    transp_numero_volumes      varchar(60),
    transp_especie             varchar(60),
    transp_marca               varchar(60),
    transp_peso_liquido        numeric(15,3) NOT NULL DEFAULT 0,
    transp_peso_bruto          numeric(15,3) NOT NULL DEFAULT 0,
    transp_placa_numero        varchar(8),
    transp_placa_uf            varchar(2),
    transp_rntc                varchar(20),
    PRIMARY KEY (id_nota_entrada, id_empresa)
);
-- The model of an imported document (55 NF-e, 65 NFC-e; none for rows typed or imported before it
-- was kept, which the duplicate check takes for any model).
ALTER TABLE nota_entrada ADD COLUMN IF NOT EXISTS modelo integer;
-- The duplicate check of an import and the editor's number check.
CREATE INDEX IF NOT EXISTS nota_entrada_fornecedor_idx ON nota_entrada (id_empresa, id_fornecedor, numero);
-- The duplicate check by access key: the digits of the stored key, however it was typed.
CREATE INDEX IF NOT EXISTS nota_entrada_chave_idx
    ON nota_entrada (id_empresa, (regexp_replace(coalesce(chave_autorizacao, ''), '[^0-9]', '', 'g')));
CREATE INDEX IF NOT EXISTS nota_entrada_entrada_idx ON nota_entrada (id_empresa, data_entrada);
CREATE INDEX IF NOT EXISTS nota_entrada_emissao_idx ON nota_entrada (id_empresa, data_emissao);

CREATE TABLE IF NOT EXISTS nota_entrada_item (
    id_nota_entrada        integer       NOT NULL,
    id_empresa             integer       NOT NULL,
    item                   integer       NOT NULL,
    tipo_item              varchar(1)    NOT NULL DEFAULT 'M' CHECK (tipo_item IN ('M', 'C')),   -- product, ingredient
    id_material            integer,
    id_composicao          integer,
    codigo_fornecedor      varchar(60),
    descricao_fornecedor   varchar(200),
    codigo_ean             varchar(60),
    ncm                    varchar(10),
    cest                   varchar(7),
    cfop                   varchar(4),
    unidade                varchar(6)    NOT NULL,   -- the supplier's unit (uCom)
    quantidade             numeric(15,4) NOT NULL DEFAULT 1,   -- in the company's own unit
    valor_unitario         numeric(15,4) NOT NULL DEFAULT 0,
    valor_total            numeric(15,2) NOT NULL DEFAULT 0,
    valor_frete            numeric(15,2) NOT NULL DEFAULT 0,
    valor_seguro           numeric(15,2) NOT NULL DEFAULT 0,
    valor_despesas         numeric(15,2) NOT NULL DEFAULT 0,
    valor_desconto         numeric(15,2) NOT NULL DEFAULT 0,
    peso_unitario_liquido  numeric(15,3) NOT NULL DEFAULT 0,
    peso_unitario_bruto    numeric(15,3) NOT NULL DEFAULT 0,
    cst                    integer,
    csosn                  integer,
    icms_aliq              numeric(15,4) NOT NULL DEFAULT 0,
    icms_aliq_reducao      numeric(15,4) NOT NULL DEFAULT 0,
    mvast                  numeric(15,4) NOT NULL DEFAULT 0,
    valor_base_icms        numeric(15,2) NOT NULL DEFAULT 0,
    valor_icms             numeric(15,2) NOT NULL DEFAULT 0,
    icms_aliq_sub          numeric(15,4) NOT NULL DEFAULT 0,
    valor_base_icms_sub    numeric(15,2) NOT NULL DEFAULT 0,
    valor_icms_sub         numeric(15,2) NOT NULL DEFAULT 0,
    valor_icms_isento      numeric(15,2) NOT NULL DEFAULT 0,
    valor_icms_nao_trib    numeric(15,2) NOT NULL DEFAULT 0,
    tipo_ipi               integer       NOT NULL DEFAULT 0,
    ipi_aliq               numeric(15,4) NOT NULL DEFAULT 0,
    valor_base_ipi         numeric(15,2) NOT NULL DEFAULT 0,
    valor_ipi              numeric(15,2) NOT NULL DEFAULT 0,
    cst_pis                integer,
    cst_cofins             integer,
    pis_aliq               numeric(15,4) NOT NULL DEFAULT 0,
    cofins_aliq            numeric(15,4) NOT NULL DEFAULT 0,
    valor_base_pis_cofins  numeric(15,2) NOT NULL DEFAULT 0,
    valor_pis              numeric(15,2) NOT NULL DEFAULT 0,
    valor_cofins           numeric(15,2) NOT NULL DEFAULT 0,
    serial                 varchar(100),
    numeracao              varchar(100),
    complemento_descricao  varchar(500),
    margem                 numeric(15,4) NOT NULL DEFAULT 0,
    valor_venda            numeric(15,4) NOT NULL DEFAULT 0,
    valor_custo            numeric(15,4) NOT NULL DEFAULT 0,
    id_situacao            integer       NOT NULL DEFAULT 4,
    PRIMARY KEY (id_nota_entrada, id_empresa, item),
    FOREIGN KEY (id_nota_entrada, id_empresa) REFERENCES nota_entrada (id_nota_entrada, id_empresa)
);
-- The stock report of incoming invoices reads the lines of a product.
CREATE INDEX IF NOT EXISTS nota_entrada_item_material_idx ON nota_entrada_item (id_empresa, id_material)
    WHERE id_material IS NOT NULL;

CREATE TABLE IF NOT EXISTS nota_entrada_duplicata (
    id_nota_entrada   integer       NOT NULL,
    id_empresa        integer       NOT NULL,
    item              integer       NOT NULL,
    numero_duplicata  varchar(60)   NOT NULL,
    data_vencimento   date          NOT NULL,
    valor             numeric(15,2) NOT NULL DEFAULT 0,
    id_situacao       integer       NOT NULL DEFAULT 4,
    PRIMARY KEY (id_nota_entrada, id_empresa, item),
    FOREIGN KEY (id_nota_entrada, id_empresa) REFERENCES nota_entrada (id_nota_entrada, id_empresa)
);

CREATE TABLE IF NOT EXISTS nota_entrada_doc_referenciado (
    id_nota_entrada   integer       NOT NULL,
    id_empresa        integer       NOT NULL,
    item              integer       NOT NULL,
    tipo_doc          varchar(3)    NOT NULL,   -- NFE, ECF
    chave_nfe         varchar(100),
    numero_ecf        integer,
    numero_cupom_ecf  integer,
    id_situacao       integer       NOT NULL DEFAULT 4,
    PRIMARY KEY (id_nota_entrada, id_empresa, item),
    FOREIGN KEY (id_nota_entrada, id_empresa) REFERENCES nota_entrada (id_nota_entrada, id_empresa)
);

-- A supplier's code in one of its units stands for one product (or ingredient) of the company;
-- `fracao` is how many of the record's own units one supplier unit holds. Inserted by the import
-- when missing, never changed.
CREATE TABLE IF NOT EXISTS materiais_fornecedor (
    id_material        integer       NOT NULL,
    id_empresa         integer       NOT NULL,
    id_fornecedor      integer       NOT NULL,
    codigo_fornecedor  varchar(60)   NOT NULL,
    fracao             numeric(15,4) NOT NULL DEFAULT 1,
    unidade            varchar(6)    NOT NULL,
    PRIMARY KEY (id_empresa, id_fornecedor, codigo_fornecedor, unidade)
);
CREATE TABLE IF NOT EXISTS composicao_fornecedor (
    id_composicao      integer       NOT NULL,
    id_empresa         integer       NOT NULL,
    id_fornecedor      integer       NOT NULL,
    codigo_fornecedor  varchar(60)   NOT NULL,
    fracao             numeric(15,4) NOT NULL DEFAULT 1,
    unidade            varchar(6)    NOT NULL,
    PRIMARY KEY (id_empresa, id_fornecedor, codigo_fornecedor, unidade)
);

-- The look-ups of the import: an ingredient by its reference code, a unit by its abbreviation, a
-- city by its IBGE code.
CREATE INDEX IF NOT EXISTS composicao_codigo_ref_idx ON composicao (id_empresa, codigo_ref);
CREATE INDEX IF NOT EXISTS unidades_sigla_idx ON unidades (emp_001, upper(uni_003));
CREATE INDEX IF NOT EXISTS cidades_ibge_idx ON cidades (cid_003);

-- The payables a posting wrote carry their invoice, so that its reversal finds exactly those.
ALTER TABLE cpagar ADD COLUMN IF NOT EXISTS id_nota_entrada integer;
CREATE INDEX IF NOT EXISTS cpagar_nota_entrada_idx ON cpagar (id_empresa, id_nota_entrada)
    WHERE id_nota_entrada IS NOT NULL;
