-- The shell: states and cities, companies, users with their rights, and the cash register shift.
-- Every statement is re-runnable.

CREATE TABLE IF NOT EXISTS estados (
    est_001   integer      PRIMARY KEY,
    est_002   varchar(50)  NOT NULL,          -- name
    est_003   varchar(2)   NOT NULL,          -- UF
    pai_001   integer,                        -- country
    cod_ibge  varchar(2)
);

-- Cities are shared by all companies and carry no status.
CREATE TABLE IF NOT EXISTS cidades (
    cid_001  integer      PRIMARY KEY,
    cid_002  varchar(100) NOT NULL,           -- name
    cid_003  varchar(7),                      -- IBGE code
    est_001  integer      NOT NULL REFERENCES estados (est_001)
);
CREATE INDEX IF NOT EXISTS cidades_est_idx ON cidades (est_001);

CREATE TABLE IF NOT EXISTS empresas (
    emp_001                integer      PRIMARY KEY,
    emp_002                varchar(100) NOT NULL,   -- name (legal name)
    emp_003                varchar(100),            -- trade name
    emp_004                varchar(20),             -- CNPJ / CPF / other document
    emp_005                varchar(20),             -- state registration
    emp_006                varchar(20),             -- municipal registration
    emp_007                varchar(10),             -- number
    emp_008                varchar(10),             -- complement
    emp_011                bytea,                   -- picture
    emp_012                integer      NOT NULL DEFAULT 1,  -- document type: 1 CNPJ, 2 CPF, 3 other
    emp_013                varchar(15),             -- phone
    emp_014                varchar(80),             -- e-mail
    cep_002                varchar(9),              -- postcode
    cep_003                varchar(50),             -- district
    cep_004                varchar(125),            -- street
    cid_001                integer REFERENCES cidades (cid_001),
    tempo_espera_delivery  integer,
    celular                varchar(15),
    ultimonsu              varchar(15),
    servidorsmtp           varchar(100),
    usuariosmtp            varchar(100),
    senhasmtp              varchar(512),            -- protected with the business key
    portasmtp              varchar(10),
    tlssmtp                varchar(1),
    sslsmtp                varchar(1),
    ramo_atividade         integer,
    identificador          varchar(30),             -- the edition the database belongs to
    b_pdv_coletivo         boolean      NOT NULL DEFAULT true,
    b_pdv_nao_coletivo     boolean      NOT NULL DEFAULT false,
    sit_001                integer      NOT NULL DEFAULT 4
);
COMMENT ON COLUMN empresas.senhasmtp IS 'protegido: a senha do e-mail (SMTP), cifrada com a chave do negócio';

-- Users are shared by all companies. The password column holds a salted slow hash.
CREATE TABLE IF NOT EXISTS usuarios (
    usu_001    integer      PRIMARY KEY,
    usu_002    varchar(30)  NOT NULL,   -- name
    usu_003    varchar(30)  NOT NULL,   -- login
    usu_004    varchar(255) NOT NULL DEFAULT '',  -- password hash
    usu_005    bytea,
    sit_001    integer      NOT NULL DEFAULT 4,
    usu_001_1  integer,
    usu_001_2  integer,
    usu_001_3  integer,
    dat_001_1  timestamp    DEFAULT localtimestamp,
    dat_001_2  timestamp,
    dat_001_3  timestamp,   -- set: the user is deleted
    b_acesso_venda_balcao                  boolean NOT NULL DEFAULT false,
    b_acesso_venda_comanda                 boolean NOT NULL DEFAULT false,
    b_acesso_venda_delivery                boolean NOT NULL DEFAULT false,
    b_acesso_venda_mesa                    boolean NOT NULL DEFAULT false,
    b_acesso_venda_pdv                     boolean NOT NULL DEFAULT false,
    b_acesso_venda_touch                   boolean NOT NULL DEFAULT false,
    b_acesso_venda_cnoturna                boolean NOT NULL DEFAULT false,
    b_funcao_garcom                        boolean NOT NULL DEFAULT false,
    b_funcao_entregador                    boolean NOT NULL DEFAULT false,
    b_funcao_vendedor                      boolean NOT NULL DEFAULT false,
    b_acesso_caixa                         boolean NOT NULL DEFAULT false,
    b_alteracao_estoque                    boolean NOT NULL DEFAULT false,
    b_acesso_produtos                      boolean NOT NULL DEFAULT false,
    b_acesso_clientes                      boolean NOT NULL DEFAULT false,
    b_acesso_usuarios                      boolean NOT NULL DEFAULT false,
    b_acesso_configuracao                  boolean NOT NULL DEFAULT false,
    b_acesso_cpagar_creceber               boolean NOT NULL DEFAULT false,
    b_acesso_mov_caixa                     boolean NOT NULL DEFAULT false,
    b_acesso_abertura_caixa                boolean NOT NULL DEFAULT false,
    b_acesso_devolucao                     boolean NOT NULL DEFAULT false,
    b_acesso_promocao                      boolean NOT NULL DEFAULT false,
    b_acesso_nfe                           boolean NOT NULL DEFAULT false,
    b_permite_transferencia_estoque        boolean NOT NULL DEFAULT false,
    b_permite_visualizar_todos_caixas      boolean NOT NULL DEFAULT false,
    b_permite_acesso_gerador_relatorio     boolean NOT NULL DEFAULT false,
    b_permite_preco_custo                  boolean NOT NULL DEFAULT false,
    b_permite_relatorio                    boolean NOT NULL DEFAULT false,
    b_reabrir_mesa_comanda                 boolean NOT NULL DEFAULT false,
    b_transferencia_mesa                   boolean NOT NULL DEFAULT false,
    b_permite_transferencia_item           boolean NOT NULL DEFAULT false,
    b_permite_fechamento_mesa_comanda      boolean NOT NULL DEFAULT false,
    b_permite_prefechamento_mesa_comanda   boolean NOT NULL DEFAULT false,
    b_cancelamento_mesa                    boolean NOT NULL DEFAULT false,
    b_permite_juntar_mesa_comanda          boolean NOT NULL DEFAULT false,
    b_permite_pag_antecipado_mesa_comanda  boolean NOT NULL DEFAULT false,
    b_permite_quantidade_mesa_comanda      boolean NOT NULL DEFAULT false,
    b_permite_desconto_item_mesa_comanda   boolean NOT NULL DEFAULT false,
    b_permite_reimpressao_mesa_comanda     boolean NOT NULL DEFAULT false,
    b_cancelamento_delivery                boolean NOT NULL DEFAULT false,
    b_cancelamento_pdv                     boolean NOT NULL DEFAULT false,
    b_cancelamento_balcao                  boolean NOT NULL DEFAULT false,
    b_alteracao_precou_venda               boolean NOT NULL DEFAULT false,
    b_libera_venda_conta_atraso            boolean NOT NULL DEFAULT false,
    b_adm                                  boolean NOT NULL DEFAULT false
);
COMMENT ON COLUMN usuarios.usu_004 IS 'protegido: o hash da senha do usuário';
-- Logins are unique without regard to case; the login and the supervisor check look them up so.
CREATE UNIQUE INDEX IF NOT EXISTS usuarios_login_idx ON usuarios (upper(usu_003));

-- The cash register shift: one row per opening.
CREATE TABLE IF NOT EXISTS caixa (
    id_caixa                  integer      NOT NULL,
    id_empresa                integer      NOT NULL REFERENCES empresas (emp_001),
    data_abertura             timestamp    NOT NULL DEFAULT localtimestamp,
    hora_abertura             time         NOT NULL DEFAULT localtime,
    valor_inicial             numeric(15,2) NOT NULL DEFAULT 0,
    id_usuario                integer      NOT NULL REFERENCES usuarios (usu_001),
    id_situacao               integer      NOT NULL DEFAULT 4,   -- 4 open, 1 closed
    periodo_abertura          integer,
    terminal                  varchar(256),
    valor_total               numeric(15,2),
    data_fechamento           timestamp,
    hora_fechamento           time,
    valor_informado_dinheiro  numeric(15,2),
    valor_informado_cartao    numeric(15,2),
    valor_informado_cheque    numeric(15,2),
    valor_informado_outros    numeric(15,2),
    periodo_fechamento        integer,
    id_usuario_fechamento     integer REFERENCES usuarios (usu_001),
    observacao                text,
    PRIMARY KEY (id_empresa, id_caixa)
);
-- The shift lookup of every start and of the closing screens: the newest open shift.
CREATE INDEX IF NOT EXISTS caixa_aberto_idx ON caixa (id_empresa, data_abertura DESC, hora_abertura DESC)
    WHERE id_situacao = 4;

-- The company's fiscal data: tax regime (1 Simples Nacional, 2 Simples Nacional with excess
-- revenue, 3 normal), NFC-e series and last number used, NF-e series, and the default
-- approximate tax-burden rates (percent) for an NCM without its own.
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS crt_codigo integer;
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS serie_nfce integer NOT NULL DEFAULT 1;
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS numero_nfce integer NOT NULL DEFAULT 0;
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS serie_nfe integer NOT NULL DEFAULT 1;
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS aliqmunicipalpadrao numeric(15,4);
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS aliqestadualpadrao numeric(15,4);
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS aliqfednacionalpadrao numeric(15,4);
