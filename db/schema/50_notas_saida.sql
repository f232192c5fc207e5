-- Outgoing invoices (NF-e, model 55): the header, its lines, instalments, payments and referenced
-- documents, the interstate ICMS rates by state, and the company's NF-e counter. A number is
-- taken under the company row's lock in the transaction that inserts the invoice (fn_numero_nfe),
-- and a company never holds two invoices with the same series and number. Amounts are rounded to
-- the cent by the program before they are written. Every statement is re-runnable.

ALTER TABLE empresas ADD COLUMN IF NOT EXISTS numero_nfe integer;

CREATE SEQUENCE IF NOT EXISTS nota_saida_id_nota_saida_seq;

CREATE TABLE IF NOT EXISTS nota_saida (
    id_nota_saida              integer       NOT NULL DEFAULT nextval('nota_saida_id_nota_saida_seq'),
    id_empresa                 integer       NOT NULL REFERENCES empresas (emp_001),
    id_cliente                 integer       NOT NULL,
    id_usuario                 integer,
    id_situacao                integer       NOT NULL DEFAULT 0,   -- 0 typing, 2 cancelled, 11 authorised, 12 sent, 13 voided, 14 denied
    numero                     integer       NOT NULL,
    serie                      integer       NOT NULL DEFAULT 1,
    modelo_especie             integer       NOT NULL DEFAULT 6,
    cnumero                    integer       NOT NULL DEFAULT 0,   -- the key's numeric code, kept once stored
    data_emissao               timestamp,
    data_saida                 timestamp,
    data_cancelamento          timestamp,
    cfop                       varchar(4)    NOT NULL,
    finalidade                 integer       NOT NULL DEFAULT 0,
    indpres                    integer,
    tipo_consumidor            varchar(1),
    tipo_pagamento             integer       NOT NULL DEFAULT 0,
    numero_fatura              varchar(50),
    valor_produtos             numeric(15,2) NOT NULL DEFAULT 0,
    valor_desconto             numeric(15,2) NOT NULL DEFAULT 0,
    valor_frete                numeric(15,2) NOT NULL DEFAULT 0,
    valor_seguro               numeric(15,2) NOT NULL DEFAULT 0,
    valor_despesas             numeric(15,2) NOT NULL DEFAULT 0,
    valor_base_icms            numeric(15,2) NOT NULL DEFAULT 0,
    valor_icms                 numeric(15,2) NOT NULL DEFAULT 0,
    valor_base_icms_sub        numeric(15,2) NOT NULL DEFAULT 0,
    valor_icms_sub             numeric(15,2) NOT NULL DEFAULT 0,
    valor_icms_retido          numeric(15,2) NOT NULL DEFAULT 0,
    valor_ipi                  numeric(15,2) NOT NULL DEFAULT 0,
    valor_pis                  numeric(15,2) NOT NULL DEFAULT 0,
    valor_cofins               numeric(15,2) NOT NULL DEFAULT 0,
    valor_total                numeric(15,2) NOT NULL DEFAULT 0,
    chave_autorizacao          varchar(100),
    chave_cancelamento         varchar(100),
    chave_nf_devolvida         varchar(100),
    info_complementar          text,
    carta_correcao             text,
    carta_correcao_sequencial  integer,
    id_transportador           integer,
    transp_modalidade          integer       NOT NULL DEFAULT 1,
    transp_quantidade_volumes  integer       DEFAULT 1,
    transp_numero_volumes      varchar(50),
    transp_especie             varchar(50),
    transp_marca               varchar(50),
    transp_peso_liquido        numeric(15,4) NOT NULL DEFAULT 0,
    transp_peso_bruto          numeric(15,4) NOT NULL DEFAULT 0,
    transp_placa_numero        varchar(8),
    transp_placa_uf            varchar(2),
    transp_rntc                text,
    id_orcamento               integer,
    id_venda                   integer,
    baixou_estoque             boolean       NOT NULL DEFAULT false,
    xml                        text,
    xml_evento                 text,
    cstat                      integer,
    motivo                     text,
    PRIMARY KEY (id_nota_saida, id_empresa),
    CONSTRAINT nota_saida_numero_uk UNIQUE (id_empresa, serie, numero)
);
-- A sale has at most one invoice.
CREATE UNIQUE INDEX IF NOT EXISTS nota_saida_venda_idx ON nota_saida (id_empresa, id_venda)
    WHERE id_venda IS NOT NULL AND id_venda <> 0;
CREATE INDEX IF NOT EXISTS nota_saida_emissao_idx ON nota_saida (id_empresa, data_emissao);
CREATE INDEX IF NOT EXISTS nota_saida_cliente_idx ON nota_saida (id_empresa, id_cliente);

CREATE TABLE IF NOT EXISTS nota_saida_item (
    id_nota_saida          integer       NOT NULL,
    id_empresa             integer       NOT NULL,
    item                   integer       NOT NULL,
    id_material            integer,
    id_situacao            integer       NOT NULL DEFAULT 4,
    cfop                   varchar(4),
    cst                    integer,
    csosn                  integer,
    ncm                    varchar(10),
    cest                   varchar(7),
    unidade                varchar(3),
    quantidade             numeric(15,4) NOT NULL DEFAULT 1,
    valor_unitario         numeric(15,4) NOT NULL DEFAULT 0,
    valor_total            numeric(15,2) NOT NULL DEFAULT 0,
    valor_desconto         numeric(15,2) NOT NULL DEFAULT 0,
    valor_despesas         numeric(15,2) NOT NULL DEFAULT 0,
    valor_frete            numeric(15,2) NOT NULL DEFAULT 0,
    valor_seguro           numeric(15,2) NOT NULL DEFAULT 0,
    b_icms_retido          boolean       NOT NULL DEFAULT false,
    icms_aliq              numeric(15,4) NOT NULL DEFAULT 0,
    icms_aliq_reducao      numeric(15,4) NOT NULL DEFAULT 0,
    valor_base_icms        numeric(15,2) NOT NULL DEFAULT 0,
    valor_icms             numeric(15,2) NOT NULL DEFAULT 0,
    mvast                  numeric(15,4) NOT NULL DEFAULT 0,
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
    valor_base_pis_cofins  numeric(15,2) NOT NULL DEFAULT 0,
    pis_aliq               numeric(15,4) NOT NULL DEFAULT 0,
    cofins_aliq            numeric(15,4) NOT NULL DEFAULT 0,
    valor_pis              numeric(15,2) NOT NULL DEFAULT 0,
    valor_cofins           numeric(15,2) NOT NULL DEFAULT 0,
    peso_unitario_liquido  numeric(15,4) NOT NULL DEFAULT 0,
    peso_unitario_bruto    numeric(15,4) NOT NULL DEFAULT 0,
    serial                 varchar(100),
    numeracao              varchar(100),
    complemento_descricao  varchar(200),
    codigo_anp             text,
    efetuar_calculos       boolean       NOT NULL DEFAULT true,
    PRIMARY KEY (id_nota_saida, id_empresa, item),
    FOREIGN KEY (id_nota_saida, id_empresa) REFERENCES nota_saida (id_nota_saida, id_empresa)
);

CREATE TABLE IF NOT EXISTS nota_saida_duplicata (
    id_nota_saida     integer       NOT NULL,
    id_empresa        integer       NOT NULL,
    item              integer       NOT NULL,
    numero_duplicata  varchar(50),
    data_vencimento   date,
    valor             numeric(15,2) NOT NULL DEFAULT 0,
    id_situacao       integer       NOT NULL DEFAULT 4,
    b_entrada         boolean       NOT NULL DEFAULT false,
    tipo_pagamento    varchar(2),
    PRIMARY KEY (id_nota_saida, id_empresa, item),
    FOREIGN KEY (id_nota_saida, id_empresa) REFERENCES nota_saida (id_nota_saida, id_empresa)
);

CREATE TABLE IF NOT EXISTS nota_saida_pagamentos (
    id_nota_saida  integer       NOT NULL,
    id_empresa     integer       NOT NULL,
    item           integer       NOT NULL,
    id_forma       integer,
    valor          numeric(15,2) NOT NULL DEFAULT 0,
    autorizacao    text,
    PRIMARY KEY (id_nota_saida, id_empresa, item),
    FOREIGN KEY (id_nota_saida, id_empresa) REFERENCES nota_saida (id_nota_saida, id_empresa)
);

CREATE TABLE IF NOT EXISTS nota_saida_doc_referenciado (
    id_nota_saida     integer       NOT NULL,
    id_empresa        integer       NOT NULL,
    item              integer       NOT NULL,
    tipo_doc          varchar(3),
    chave_nfe         varchar(100),
    numero_ecf        integer,
    numero_cupom_ecf  integer,
    id_situacao       integer       NOT NULL DEFAULT 4,
    PRIMARY KEY (id_nota_saida, id_empresa, item),
    FOREIGN KEY (id_nota_saida, id_empresa) REFERENCES nota_saida (id_nota_saida, id_empresa)
);

-- Interstate ICMS rates: one row per origin state, one rate column (percent) per destination state.
-- Interstate ICMS rates: one row per state ("UF"), one rate column (percent) c_<state> per state:
-- in the row of a state, its own column is its internal rate and the others the interstate rates
-- from it.
CREATE TABLE IF NOT EXISTS aliquotas (
    "UF" varchar(2) PRIMARY KEY,
    c_ac numeric(7,4), c_al numeric(7,4), c_am numeric(7,4), c_ap numeric(7,4), c_ba numeric(7,4),
    c_ce numeric(7,4), c_df numeric(7,4), c_es numeric(7,4), c_go numeric(7,4), c_ma numeric(7,4),
    c_mg numeric(7,4), c_ms numeric(7,4), c_mt numeric(7,4), c_pa numeric(7,4), c_pb numeric(7,4),
    c_pe numeric(7,4), c_pi numeric(7,4), c_pr numeric(7,4), c_rj numeric(7,4), c_rn numeric(7,4),
    c_ro numeric(7,4), c_rr numeric(7,4), c_rs numeric(7,4), c_sc numeric(7,4), c_se numeric(7,4),
    c_sp numeric(7,4), c_to numeric(7,4)
);
