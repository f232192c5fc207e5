-- The settings screen: the company row's columns it edits that no other screen added, and the
-- tax regimes it offers.

ALTER TABLE empresas ADD COLUMN IF NOT EXISTS usu_001_1 integer;        -- created by
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS usu_001_2 integer;        -- last edited by
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS dat_001_1 timestamp DEFAULT localtimestamp;
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS dat_001_2 timestamp;
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS b_utiliza_controle_ambiente boolean NOT NULL DEFAULT false;
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS margem_preco_prazo numeric(15,2) NOT NULL DEFAULT 0;
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS juros_mora_valor numeric(15,2) NOT NULL DEFAULT 0;
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS juros_mora_percent numeric(15,4) NOT NULL DEFAULT 0;
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS usuario_dropbox varchar(100);
-- Protected with the business key ("ENC:v1:" and Base64), hence wider than the password itself.
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS senha_dropbox varchar(512);
COMMENT ON COLUMN empresas.senha_dropbox IS 'protegido: a senha do Dropbox, cifrada com a chave do negócio';
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS campo_doc_cliente_cnoturna varchar(1);

CREATE TABLE IF NOT EXISTS regime_tributario (
    crt_codigo     integer      PRIMARY KEY,
    crt_descricao  varchar(100) NOT NULL
);
INSERT INTO regime_tributario (crt_codigo, crt_descricao) VALUES
    (1, 'SIMPLES NACIONAL'),
    (2, 'SIMPLES NACIONAL - EXCESSO DE SUBLIMITE DE RECEITA BRUTA'),
    (3, 'REGIME NORMAL')
ON CONFLICT (crt_codigo) DO NOTHING;
