-- Products as far as the sale, the stock writer and the price rules read them; their recipes,
-- combos, options, promotions and size names; categories and units; ingredients, stock sectors,
-- the balance of each item in each sector and the stock movements. Every statement is re-runnable.

-- The company flags the stock writer reads.
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS b_atualiza_custo_material_composicao boolean NOT NULL DEFAULT false;
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS b_considera_rendimento_entrada_composicao boolean NOT NULL DEFAULT false;

CREATE TABLE IF NOT EXISTS categoria (
    cat_001  integer      NOT NULL,
    emp_001  integer      NOT NULL REFERENCES empresas (emp_001),
    cat_002  varchar(100) NOT NULL,          -- name
    sit_001  integer      NOT NULL DEFAULT 4,
    PRIMARY KEY (emp_001, cat_001)
);

CREATE TABLE IF NOT EXISTS unidades (
    uni_001  integer      NOT NULL,
    emp_001  integer      NOT NULL REFERENCES empresas (emp_001),
    uni_002  varchar(50)  NOT NULL,          -- name
    uni_003  varchar(6)   NOT NULL,          -- abbreviation
    sit_001  integer      NOT NULL DEFAULT 4,
    PRIMARY KEY (emp_001, uni_001)
);

CREATE TABLE IF NOT EXISTS setor_estoque (
    id_setor     integer      NOT NULL,
    id_empresa   integer      NOT NULL REFERENCES empresas (emp_001),
    descricao    varchar(100) NOT NULL,
    id_situacao  integer      NOT NULL DEFAULT 4,
    PRIMARY KEY (id_empresa, id_setor)
);

CREATE TABLE IF NOT EXISTS materiais (
    mat_001           integer       NOT NULL,           -- product id
    emp_001           integer       NOT NULL REFERENCES empresas (emp_001),
    mat_002           varchar(60),                      -- code / bar code
    mat_003           varchar(120)  NOT NULL,           -- description
    mat_006           numeric(15,4) NOT NULL DEFAULT 0, -- cost of the recipe
    mat_008           numeric(15,2) NOT NULL DEFAULT 0, -- sale price
    mat_012           numeric(15,4) NOT NULL DEFAULT 0, -- cost
    mat_014           numeric(15,4) NOT NULL DEFAULT 0, -- minimum stock
    mat_018           numeric(15,4) NOT NULL DEFAULT 0, -- profit margin, percent
    cat_001           integer,
    uni_001           integer,
    id_setor          integer,                          -- the product's own stock sector
    utiliza_combo     boolean       NOT NULL DEFAULT false,
    b_venda_tamanho   boolean       NOT NULL DEFAULT false,
    valor_tam_p       numeric(15,2),
    valor_tam_m       numeric(15,2),
    valor_tam_g       numeric(15,2),
    valor_tam_gg      numeric(15,2),
    valor_tam_extra   numeric(15,2),
    hh_ativar         boolean       NOT NULL DEFAULT false,
    hh_valor          numeric(15,2) NOT NULL DEFAULT 0,
    hh_inicial        time,
    hh_final          time,
    hh_dia_seg        boolean       NOT NULL DEFAULT false,
    hh_dia_ter        boolean       NOT NULL DEFAULT false,
    hh_dia_qua        boolean       NOT NULL DEFAULT false,
    hh_dia_qui        boolean       NOT NULL DEFAULT false,
    hh_dia_sex        boolean       NOT NULL DEFAULT false,
    hh_dia_sab        boolean       NOT NULL DEFAULT false,
    hh_dia_dom        boolean       NOT NULL DEFAULT false,
    hh_tipo_mesa      boolean       NOT NULL DEFAULT false,
    hh_tipo_comanda   boolean       NOT NULL DEFAULT false,
    hh_tipo_delivery  boolean       NOT NULL DEFAULT false,
    hh_tipo_balcao    boolean       NOT NULL DEFAULT false,
    hh_tipo_pdv       boolean       NOT NULL DEFAULT false,
    sit_001           integer       NOT NULL DEFAULT 4,
    dat_001_1         timestamp     DEFAULT localtimestamp,
    usu_001_1         integer,
    dat_001_2         timestamp,
    usu_001_2         integer,
    PRIMARY KEY (emp_001, mat_001)
);

-- A recipe ingredient; every ingredient lives in its own stock sector.
CREATE TABLE IF NOT EXISTS composicao (
    id_composicao   integer       NOT NULL,
    id_empresa      integer       NOT NULL REFERENCES empresas (emp_001),
    descricao       varchar(120)  NOT NULL,
    valor_custo     numeric(15,4) NOT NULL DEFAULT 0,
    rendimento      numeric(7,2),                    -- yield, percent
    estoque_minimo  numeric(15,4) NOT NULL DEFAULT 0,
    id_unidade      integer,
    id_setor        integer,
    id_situacao     integer       NOT NULL DEFAULT 4,
    PRIMARY KEY (id_empresa, id_composicao)
);

-- A product's recipe: ingredients per unit of product.
CREATE TABLE IF NOT EXISTS materiais_composicao (
    id_material    integer       NOT NULL,
    id_composicao  integer       NOT NULL,
    id_empresa     integer       NOT NULL,
    quantidade     numeric(15,4) NOT NULL,
    PRIMARY KEY (id_empresa, id_material, id_composicao),
    FOREIGN KEY (id_empresa, id_material) REFERENCES materiais (emp_001, mat_001) ON DELETE CASCADE,
    FOREIGN KEY (id_empresa, id_composicao) REFERENCES composicao (id_empresa, id_composicao)
);
CREATE INDEX IF NOT EXISTS materiais_composicao_ingrediente_idx ON materiais_composicao (id_empresa, id_composicao);

-- A combo's parts: other products per combo.
CREATE TABLE IF NOT EXISTS materiais_combo (
    id_material       integer       NOT NULL,    -- the combo
    id_produto_combo  integer       NOT NULL,    -- a part
    id_empresa        integer       NOT NULL,
    quantidade        numeric(15,4) NOT NULL,
    PRIMARY KEY (id_empresa, id_material, id_produto_combo),
    FOREIGN KEY (id_empresa, id_material) REFERENCES materiais (emp_001, mat_001) ON DELETE CASCADE,
    FOREIGN KEY (id_empresa, id_produto_combo) REFERENCES materiais (emp_001, mat_001)
);

-- Add-on options; tipo 1 "Massas", 2 "Recheios", 3 "Complementos", 4 "Molhos", 5 "Coberturas", 0 "Geral".
CREATE TABLE IF NOT EXISTS opcional (
    id_opcional  integer       NOT NULL,
    id_empresa   integer       NOT NULL REFERENCES empresas (emp_001),
    descricao    varchar(100)  NOT NULL,
    valor        numeric(15,2) NOT NULL DEFAULT 0,
    tipo         integer       NOT NULL DEFAULT 0,
    id_situacao  integer       NOT NULL DEFAULT 4,
    PRIMARY KEY (id_empresa, id_opcional)
);

CREATE TABLE IF NOT EXISTS materiais_opcional (
    id_material  integer NOT NULL,
    id_opcional  integer NOT NULL,
    id_empresa   integer NOT NULL,
    PRIMARY KEY (id_empresa, id_material, id_opcional),
    FOREIGN KEY (id_empresa, id_material) REFERENCES materiais (emp_001, mat_001) ON DELETE CASCADE,
    FOREIGN KEY (id_empresa, id_opcional) REFERENCES opcional (id_empresa, id_opcional)
);

-- The weekday promotion of a product: one row per product and company.
CREATE TABLE IF NOT EXISTS promocao (
    id_promocao    integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    id_material    integer NOT NULL,
    id_empresa     integer NOT NULL,
    tipo_desconto  integer NOT NULL DEFAULT 0,   -- 0 percent, 1 amount per unit
    dia_seg boolean NOT NULL DEFAULT false, dia_ter boolean NOT NULL DEFAULT false,
    dia_qua boolean NOT NULL DEFAULT false, dia_qui boolean NOT NULL DEFAULT false,
    dia_sex boolean NOT NULL DEFAULT false, dia_sab boolean NOT NULL DEFAULT false,
    dia_dom boolean NOT NULL DEFAULT false,
    tipo_mesa boolean NOT NULL DEFAULT false, tipo_comanda boolean NOT NULL DEFAULT false,
    tipo_delivery boolean NOT NULL DEFAULT false, tipo_balcao boolean NOT NULL DEFAULT false,
    tipo_pdv boolean NOT NULL DEFAULT false,
    desconto_seg_padrao numeric(15,4) NOT NULL DEFAULT 0, desconto_seg_tam_p numeric(15,4) NOT NULL DEFAULT 0,
    desconto_seg_tam_m numeric(15,4) NOT NULL DEFAULT 0, desconto_seg_tam_g numeric(15,4) NOT NULL DEFAULT 0,
    desconto_seg_tam_gg numeric(15,4) NOT NULL DEFAULT 0, desconto_seg_tam_extra numeric(15,4) NOT NULL DEFAULT 0,
    desconto_ter_padrao numeric(15,4) NOT NULL DEFAULT 0, desconto_ter_tam_p numeric(15,4) NOT NULL DEFAULT 0,
    desconto_ter_tam_m numeric(15,4) NOT NULL DEFAULT 0, desconto_ter_tam_g numeric(15,4) NOT NULL DEFAULT 0,
    desconto_ter_tam_gg numeric(15,4) NOT NULL DEFAULT 0, desconto_ter_tam_extra numeric(15,4) NOT NULL DEFAULT 0,
    desconto_qua_padrao numeric(15,4) NOT NULL DEFAULT 0, desconto_qua_tam_p numeric(15,4) NOT NULL DEFAULT 0,
    desconto_qua_tam_m numeric(15,4) NOT NULL DEFAULT 0, desconto_qua_tam_g numeric(15,4) NOT NULL DEFAULT 0,
    desconto_qua_tam_gg numeric(15,4) NOT NULL DEFAULT 0, desconto_qua_tam_extra numeric(15,4) NOT NULL DEFAULT 0,
    desconto_qui_padrao numeric(15,4) NOT NULL DEFAULT 0, desconto_qui_tam_p numeric(15,4) NOT NULL DEFAULT 0,
    desconto_qui_tam_m numeric(15,4) NOT NULL DEFAULT 0, desconto_qui_tam_g numeric(15,4) NOT NULL DEFAULT 0,
    desconto_qui_tam_gg numeric(15,4) NOT NULL DEFAULT 0, desconto_qui_tam_extra numeric(15,4) NOT NULL DEFAULT 0,
    desconto_sex_padrao numeric(15,4) NOT NULL DEFAULT 0, desconto_sex_tam_p numeric(15,4) NOT NULL DEFAULT 0,
    desconto_sex_tam_m numeric(15,4) NOT NULL DEFAULT 0, desconto_sex_tam_g numeric(15,4) NOT NULL DEFAULT 0,
    desconto_sex_tam_gg numeric(15,4) NOT NULL DEFAULT 0, desconto_sex_tam_extra numeric(15,4) NOT NULL DEFAULT 0,
    desconto_sab_padrao numeric(15,4) NOT NULL DEFAULT 0, desconto_sab_tam_p numeric(15,4) NOT NULL DEFAULT 0,
    desconto_sab_tam_m numeric(15,4) NOT NULL DEFAULT 0, desconto_sab_tam_g numeric(15,4) NOT NULL DEFAULT 0,
    desconto_sab_tam_gg numeric(15,4) NOT NULL DEFAULT 0, desconto_sab_tam_extra numeric(15,4) NOT NULL DEFAULT 0,
    desconto_dom_padrao numeric(15,4) NOT NULL DEFAULT 0, desconto_dom_tam_p numeric(15,4) NOT NULL DEFAULT 0,
    desconto_dom_tam_m numeric(15,4) NOT NULL DEFAULT 0, desconto_dom_tam_g numeric(15,4) NOT NULL DEFAULT 0,
    desconto_dom_tam_gg numeric(15,4) NOT NULL DEFAULT 0, desconto_dom_tam_extra numeric(15,4) NOT NULL DEFAULT 0,
    UNIQUE (id_empresa, id_material),
    FOREIGN KEY (id_empresa, id_material) REFERENCES materiais (emp_001, mat_001) ON DELETE CASCADE
);

-- The company's names of the sizes.
CREATE TABLE IF NOT EXISTS desc_tamanho_material (
    id_empresa      integer     PRIMARY KEY REFERENCES empresas (emp_001),
    tamanho_padrao  varchar(30),
    tamanho_p       varchar(30),
    tamanho_m       varchar(30),
    tamanho_g       varchar(30),
    tamanho_gg      varchar(30),
    tamanho_extra   varchar(30)
);

-- The balance of one item in one sector (sector 0: movements without a sector).
CREATE TABLE IF NOT EXISTS setor_estoque_material (
    id_material  integer       NOT NULL,
    id_setor     integer       NOT NULL,
    id_empresa   integer       NOT NULL,
    quantidade   numeric(15,4),
    PRIMARY KEY (id_empresa, id_material, id_setor)
);
CREATE TABLE IF NOT EXISTS setor_estoque_composicao (
    id_composicao  integer       NOT NULL,
    id_setor       integer       NOT NULL,
    id_empresa     integer       NOT NULL,
    quantidade     numeric(15,4),
    PRIMARY KEY (id_empresa, id_composicao, id_setor)
);
CREATE INDEX IF NOT EXISTS setor_estoque_material_setor_idx ON setor_estoque_material (id_empresa, id_setor);
CREATE INDEX IF NOT EXISTS setor_estoque_composicao_setor_idx ON setor_estoque_composicao (id_empresa, id_setor);

-- One row per item moved; the quantity is positive, tipo_movimento "E" entry, any other letter an exit.
CREATE TABLE IF NOT EXISTS movimentoestoque (
    id_movimentoestoque  bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    id_empresa        integer       NOT NULL,
    id_material       integer       NOT NULL,
    quantidade        numeric(15,4) NOT NULL,
    id_usuario        integer,
    observacao        text,
    tipo_movimento    varchar(1)    NOT NULL,
    data              timestamp     NOT NULL,
    id_fornecedor     integer,
    valor_venda       numeric(15,4),
    valor_custo       numeric(15,4),
    id_venda          integer,
    id_vendaitem      integer,
    id_setor          integer,
    id_setor_destino  integer
);
CREATE INDEX IF NOT EXISTS movimentoestoque_venda_idx ON movimentoestoque (id_empresa, id_venda) WHERE id_venda IS NOT NULL;
CREATE INDEX IF NOT EXISTS movimentoestoque_material_idx ON movimentoestoque (id_empresa, id_material, data);

CREATE TABLE IF NOT EXISTS movimento_estoque_composicao (
    id_movimento_estoque_composicao  bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    id_empresa        integer       NOT NULL,
    id_composicao     integer       NOT NULL,
    quantidade        numeric(15,4) NOT NULL,
    id_usuario        integer,
    observacao        text,
    tipo_movimento    varchar(1)    NOT NULL,
    data              timestamp     NOT NULL,
    id_fornecedor     integer,
    valor_venda       numeric(15,4),
    valor_custo       numeric(15,4),
    id_venda          integer,
    id_vendaitem      integer,
    id_setor          integer,
    id_setor_destino  integer
);
CREATE INDEX IF NOT EXISTS movimento_estoque_composicao_venda_idx ON movimento_estoque_composicao (id_empresa, id_venda) WHERE id_venda IS NOT NULL;
CREATE INDEX IF NOT EXISTS movimento_estoque_composicao_item_idx ON movimento_estoque_composicao (id_empresa, id_composicao, data);
