-- The sale: its lines and their options, its closing with the payment lines, the advance payments
-- of open tables, tabs and delivery orders, the change handed to waiters, and the cash movements of
-- the shift. Every statement is re-runnable.

CREATE TABLE IF NOT EXISTS venda (
    ven_001                         integer       NOT NULL,   -- sale id: highest of the company plus one
    emp_001                         integer       NOT NULL REFERENCES empresas (emp_001),
    ven_029                         integer,                  -- sale number shown
    ven_002                         integer       NOT NULL DEFAULT 0,  -- 0 sale, 1 quote
    ven_004                         timestamp     NOT NULL DEFAULT localtimestamp,
    ven_024                         varchar(1)    NOT NULL,   -- kind: B, P, M, C, D
    sit_001                         integer       NOT NULL DEFAULT 0,
    ven_025                         integer,                  -- table id
    ven_026                         integer,                  -- tab number
    ven_027                         varchar(200),             -- observation, name, cancellation justification
    cli_001                         integer,
    nome_cliente                    varchar(100),
    cpf_cliente                     varchar(11),
    ven_007                         numeric(15,2) NOT NULL DEFAULT 0,  -- discount
    ven_008                         numeric(15,2) NOT NULL DEFAULT 0,  -- surcharges
    ven_009                         numeric(15,2) NOT NULL DEFAULT 0,  -- total
    ven_015                         integer       NOT NULL DEFAULT 0,
    ven_023                         varchar(1)    NOT NULL DEFAULT 'N',
    numero_cupom                    integer,
    dat_001_1                       timestamp     DEFAULT localtimestamp,
    usu_001_1                       integer,
    dat_001_2                       timestamp,
    usu_001_2                       integer,
    dat_001_3                       timestamp,
    usu_001_3                       integer,
    id_caixa_abertura               integer,
    terminal_abertura               varchar(100),
    id_vendedor                     integer,
    id_garcom_abertura              integer,
    nro_pessoas                     integer,
    nro_couvert_m                   integer,
    nro_couvert_f                   integer,
    valor_couvert_m                 numeric(15,2),
    valor_couvert_f                 numeric(15,2),
    tx_servico                      boolean       NOT NULL DEFAULT true,
    imprimir_prefechamento_mobile   boolean       NOT NULL DEFAULT false,
    b_taxa_entrega                  boolean       NOT NULL DEFAULT false,
    caixinha_entregador             numeric(15,2),
    id_entregador                   integer,
    data_saida                      timestamp,
    data_entrega                    timestamp,
    data_agendamento                date,
    hora_agendamento                time,
    vendas_pelo_ifood               boolean       NOT NULL DEFAULT false,
    correlation_id_ifood            varchar(100),
    id_orcamento                    integer,
    PRIMARY KEY (emp_001, ven_001)
);
-- The table map and the order screens look up the open sale of a table or a tab.
CREATE INDEX IF NOT EXISTS venda_mesa_aberta_idx ON venda (emp_001, ven_025) WHERE sit_001 IN (8, 21) AND ven_024 = 'M';
CREATE INDEX IF NOT EXISTS venda_comanda_aberta_idx ON venda (emp_001, ven_026) WHERE sit_001 IN (8, 21) AND ven_024 = 'C';
CREATE INDEX IF NOT EXISTS venda_data_idx ON venda (emp_001, ven_004);

CREATE TABLE IF NOT EXISTS vendaitem (
    emp_001                     integer       NOT NULL,
    ven_001                     integer       NOT NULL,
    ite_001                     integer       NOT NULL,   -- line number within the sale
    mat_001                     integer       NOT NULL,
    ite_002                     numeric(15,4) NOT NULL DEFAULT 1,  -- quantity
    ite_003                     numeric(15,4) NOT NULL DEFAULT 0,  -- unit price
    ite_005                     numeric(15,2) NOT NULL DEFAULT 0,  -- line total
    desconto                    numeric(15,2) NOT NULL DEFAULT 0,
    acrescimo                   numeric(15,2) NOT NULL DEFAULT 0,
    ite_006                     varchar(200),
    sit_001                     integer       NOT NULL DEFAULT 4,  -- 4 active, 2 cancelled
    id_usuario_cancelamento     integer,
    justificativa_cancelamento  varchar(200),
    ite_013                     integer       NOT NULL DEFAULT 0,
    ite_011                     varchar(1)    NOT NULL DEFAULT 'N',
    ite_008                     varchar(1)    NOT NULL DEFAULT 'N',
    quantidade_impressao        numeric(15,4) NOT NULL DEFAULT 0,
    ite_012                     varchar(1)    NOT NULL DEFAULT 'N',
    tamanho                     varchar(2),
    b_venda_tamanho             boolean       NOT NULL DEFAULT false,
    item_fracionado             integer,
    b_70pc_valor_unit           boolean       NOT NULL DEFAULT false,
    gar_001                     integer,
    numero_pedido               integer,
    b_producao                  boolean       NOT NULL DEFAULT false,
    b_entregue                  boolean       NOT NULL DEFAULT false,
    data_hora_lancamento        timestamp     DEFAULT localtimestamp,
    PRIMARY KEY (emp_001, ven_001, ite_001),
    FOREIGN KEY (emp_001, ven_001) REFERENCES venda (emp_001, ven_001) ON DELETE CASCADE
);
-- The production timer looks for lines waiting for their ticket.
CREATE INDEX IF NOT EXISTS vendaitem_producao_idx ON vendaitem (emp_001) WHERE ite_011 = 'S';

CREATE TABLE IF NOT EXISTS vendaitemopcional (
    id_venda      integer       NOT NULL,
    id_empresa    integer       NOT NULL,
    id_vendaitem  integer       NOT NULL,
    id_opcional   integer       NOT NULL,
    qtde          numeric(15,4) NOT NULL DEFAULT 1,
    FOREIGN KEY (id_empresa, id_venda, id_vendaitem) REFERENCES vendaitem (emp_001, ven_001, ite_001) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS vendaitemopcional_item_idx ON vendaitemopcional (id_empresa, id_venda, id_vendaitem);

CREATE TABLE IF NOT EXISTS encerravenda (
    enc_001         integer       NOT NULL,   -- closing id: highest of the company plus one
    emp_001         integer       NOT NULL,
    ven_001         integer       NOT NULL,
    cli_001         integer       DEFAULT 0,
    enc_002         timestamp     NOT NULL DEFAULT localtimestamp,
    enc_003         numeric(15,2) NOT NULL DEFAULT 0,
    for_001         integer,
    sit_001         integer       NOT NULL DEFAULT 1,
    enc_006         numeric(15,2) NOT NULL DEFAULT 0,
    enc_007         numeric(15,2) NOT NULL DEFAULT 0,
    ven_cpfconsum   varchar(14),
    ven_satstatus   varchar(10),
    PRIMARY KEY (emp_001, enc_001),
    FOREIGN KEY (emp_001, ven_001) REFERENCES venda (emp_001, ven_001)
);
CREATE INDEX IF NOT EXISTS encerravenda_venda_idx ON encerravenda (emp_001, ven_001);

-- A payment line; compensado 1 = not yet settled into the bank account, 0 = settled.
CREATE TABLE IF NOT EXISTS encerravendaitem (
    emp_001          integer       NOT NULL,
    enc_001          integer       NOT NULL,
    ite_001          integer       NOT NULL,
    ite_004          integer,
    ite_002          timestamp     DEFAULT localtimestamp,
    ite_003          numeric(15,2) NOT NULL DEFAULT 0,
    ite_005          numeric(15,2) NOT NULL DEFAULT 0,
    id_formapgto     integer       NOT NULL,
    troco_dinheiro   numeric(15,2) NOT NULL DEFAULT 0,
    autorizacao      varchar(60),
    codbandeira      varchar(10),
    descbandeira     varchar(60),
    compensado       integer       NOT NULL DEFAULT 1,
    tef_transacao    varchar(60),
    tef_confirmacao  varchar(60),
    tef_rede         varchar(60),
    tef_campo_11     varchar(60),
    sfi_codigo       integer,
    PRIMARY KEY (emp_001, enc_001, ite_001),
    FOREIGN KEY (emp_001, enc_001) REFERENCES encerravenda (emp_001, enc_001) ON DELETE CASCADE
);

CREATE TABLE IF NOT EXISTS venda_pag_antecipado (
    id_venda_pag_antecipado  integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    id_venda                 integer       NOT NULL,
    id_empresa               integer       NOT NULL,
    id_formapgto             integer       NOT NULL,
    valor                    numeric(15,2) NOT NULL,
    autorizacao              varchar(60),
    codbandeira              varchar(10),
    descbandeira             varchar(60),
    observacao               varchar(200),
    data_hora                timestamp     NOT NULL DEFAULT localtimestamp,
    id_usuario               integer,
    id_caixa                 integer,
    id_caixaitem             integer,
    id_situacao              integer       NOT NULL DEFAULT 4,   -- 4 valid, 2 reversed
    FOREIGN KEY (id_empresa, id_venda) REFERENCES venda (emp_001, ven_001)
);
CREATE INDEX IF NOT EXISTS venda_pag_antecipado_venda_idx ON venda_pag_antecipado (id_empresa, id_venda);

CREATE TABLE IF NOT EXISTS trocogarcom (
    id_trocogarcom  integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    id_caixa        integer       NOT NULL,
    id_empresa      integer       NOT NULL,
    id_usuario      integer       NOT NULL,
    id_venda        integer,
    valor           numeric(15,2) NOT NULL
);
CREATE INDEX IF NOT EXISTS trocogarcom_caixa_idx ON trocogarcom (id_empresa, id_caixa);

-- One cash movement of a shift. classificacao: "V" sale or advance payment, "S" supply, "C" other
-- credit, "R" withdrawal, "D" other debit, "E" reversal of a sale payment (none: the opening float).
CREATE TABLE IF NOT EXISTS caixaitem (
    id_caixa            integer       NOT NULL,
    id_empresa          integer       NOT NULL,
    item                integer       NOT NULL,
    tipo_movimento      varchar(1)    NOT NULL,   -- "E" in, "S" out
    valor               numeric(15,2) NOT NULL,
    data                timestamp     NOT NULL DEFAULT localtimestamp,
    hora                time          NOT NULL DEFAULT localtime,
    observacao          text,
    id_formapgto        integer,
    id_venda            integer,
    id_encerravenda     integer,
    item_encerravenda   integer,
    antecipado          boolean       NOT NULL DEFAULT false,
    id_cpagar           integer,
    id_creceber         integer,
    id_creceber_acerto  integer,
    classificacao       varchar(1),
    id_usuario          integer,
    PRIMARY KEY (id_empresa, id_caixa, item),
    FOREIGN KEY (id_empresa, id_caixa) REFERENCES caixa (id_empresa, id_caixa)
);
CREATE INDEX IF NOT EXISTS caixaitem_venda_idx ON caixaitem (id_empresa, id_venda) WHERE id_venda IS NOT NULL;
CREATE INDEX IF NOT EXISTS caixaitem_encerravenda_idx ON caixaitem (id_empresa, id_encerravenda) WHERE id_encerravenda IS NOT NULL;

-- The NFC-e of a sale: series, issue time, key (ven_038), number, numeric code, last answer code
-- and reason, the document (and its cancellation event) as authorised or issued, the workstation
-- and the company's tax regime at the issue.
ALTER TABLE venda ADD COLUMN IF NOT EXISTS ven_036 integer;        -- NFC-e series
ALTER TABLE venda ADD COLUMN IF NOT EXISTS ven_037 timestamp;      -- issue or reception time
ALTER TABLE venda ADD COLUMN IF NOT EXISTS ven_039 integer;        -- NFC-e number
ALTER TABLE venda ADD COLUMN IF NOT EXISTS ven_040 integer;        -- numeric code of the key
ALTER TABLE venda ADD COLUMN IF NOT EXISTS ven_041 integer;        -- last answer code (null: none yet)
ALTER TABLE venda ADD COLUMN IF NOT EXISTS ven_042 varchar(255);   -- its reason
ALTER TABLE venda ADD COLUMN IF NOT EXISTS xml text;
ALTER TABLE venda ADD COLUMN IF NOT EXISTS xml_evento text;
ALTER TABLE venda ADD COLUMN IF NOT EXISTS pdv_codigo integer;
ALTER TABLE venda ADD COLUMN IF NOT EXISTS crt_codigo integer;     -- 0 Simples, 1 Simples with excess, 2 normal, 3 MEI

-- The taxes of a line as its fiscal document carried them.
ALTER TABLE vendaitem ADD COLUMN IF NOT EXISTS orm_codigo integer;
ALTER TABLE vendaitem ADD COLUMN IF NOT EXISTS cst_consumidor integer;
ALTER TABLE vendaitem ADD COLUMN IF NOT EXISTS cso_codigo integer;
ALTER TABLE vendaitem ADD COLUMN IF NOT EXISTS icms_perc numeric(15,4);
ALTER TABLE vendaitem ADD COLUMN IF NOT EXISTS icms_valor numeric(15,2);
ALTER TABLE vendaitem ADD COLUMN IF NOT EXISTS pis_codigo_saida integer;
ALTER TABLE vendaitem ADD COLUMN IF NOT EXISTS pis_perc numeric(15,4);
ALTER TABLE vendaitem ADD COLUMN IF NOT EXISTS pis_valor numeric(15,2);
ALTER TABLE vendaitem ADD COLUMN IF NOT EXISTS cof_codigo_saida integer;
ALTER TABLE vendaitem ADD COLUMN IF NOT EXISTS cofins_perc numeric(15,4);
ALTER TABLE vendaitem ADD COLUMN IF NOT EXISTS cofins_valor numeric(15,2);
ALTER TABLE vendaitem ADD COLUMN IF NOT EXISTS mod_codigo integer;
ALTER TABLE vendaitem ADD COLUMN IF NOT EXISTS cfop_consumidor varchar(4);
ALTER TABLE vendaitem ADD COLUMN IF NOT EXISTS redbasecalcicms numeric(15,4);
ALTER TABLE vendaitem ADD COLUMN IF NOT EXISTS redbasecalcst numeric(15,4);

-- The SAT session of a sale's CF-e, stored before the sale reaches the device (then the
-- session of its cancellation).
ALTER TABLE venda ADD COLUMN IF NOT EXISTS ven_033 integer;
