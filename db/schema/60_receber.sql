-- Receivables: what the credit-sale closing, the receipts of customers' payments and the receivables
-- typed by hand write. A receivable's status: 4 open, 13 partly received, 7 received, 2 cancelled.
-- Each receipt of one or more receivables is a settlement (a value of creceber_acerto_id_seq) that
-- tags its partial payments and the cash, bank and customer-account movements it wrote. Every
-- statement is re-runnable.

-- How the company charges interest on overdue receivables: 1 simple, 2 compound, 3 and 4 (interest
-- with a late fee) compute none in the receivables screens; the monthly rate in percent (a
-- customer's own rate, when not 0, takes its place).
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS tipo_calculo_juros integer NOT NULL DEFAULT 1;
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS taxa_juros numeric(9,4) NOT NULL DEFAULT 0;

-- The kind of document (0 "Boleto" ... 9 "Dinheiro"), the instalment's number of a receivable typed
-- by hand, the accounting month and year, what the receipts added (discount, surcharge, interest,
-- all paid) and the user of the last receipt.
ALTER TABLE creceber ADD COLUMN IF NOT EXISTS especie integer;
ALTER TABLE creceber ADD COLUMN IF NOT EXISTS parcela_nota integer;
ALTER TABLE creceber ADD COLUMN IF NOT EXISTS mescompetencia integer;
ALTER TABLE creceber ADD COLUMN IF NOT EXISTS anocompetencia integer;
ALTER TABLE creceber ADD COLUMN IF NOT EXISTS valor_desconto numeric(15,2) NOT NULL DEFAULT 0;
ALTER TABLE creceber ADD COLUMN IF NOT EXISTS valor_acrescimo numeric(15,2) NOT NULL DEFAULT 0;
ALTER TABLE creceber ADD COLUMN IF NOT EXISTS valor_juros numeric(15,2) NOT NULL DEFAULT 0;
ALTER TABLE creceber ADD COLUMN IF NOT EXISTS valor_total numeric(15,2) NOT NULL DEFAULT 0;
ALTER TABLE creceber ADD COLUMN IF NOT EXISTS id_usuario_pagamento integer;
ALTER TABLE creceber DROP CONSTRAINT IF EXISTS creceber_mescompetencia_check;
ALTER TABLE creceber ADD CONSTRAINT creceber_mescompetencia_check CHECK (mescompetencia BETWEEN 1 AND 12);
-- The control list and the overdue tests read the company's receivables by due date.
CREATE INDEX IF NOT EXISTS creceber_vencimento_idx ON creceber (id_empresa, data_vencimento);

-- The groups of the chart of accounts, shown beside an account in the searches.
CREATE TABLE IF NOT EXISTS grupo_conta (
    id_grupo     integer      NOT NULL,
    id_empresa   integer      NOT NULL REFERENCES empresas (emp_001),
    descricao    varchar(100) NOT NULL,
    PRIMARY KEY (id_empresa, id_grupo)
);
ALTER TABLE conta ADD COLUMN IF NOT EXISTS id_grupo integer;

-- The partial payments: one row per receivable per settlement, numbered 1, 2 ... within the
-- receivable (`parcela`, the one counter); status 4 active, 2 reversed. Each names the channel its
-- money came in by: the shift and its movement, or the bank movement (no shift).
DO $$
BEGIN
    IF EXISTS (SELECT 1 FROM information_schema.columns
                WHERE table_schema = current_schema() AND table_name = 'creceber_parcela'
                  AND column_name = 'nro_parcela') THEN
        ALTER TABLE creceber_parcela RENAME COLUMN nro_parcela TO parcela;
    END IF;
END $$;
ALTER TABLE creceber_parcela DROP COLUMN IF EXISTS data_vencimento;
ALTER TABLE creceber_parcela DROP COLUMN IF EXISTS data_pagamento;
ALTER TABLE creceber_parcela ADD COLUMN IF NOT EXISTS data timestamp NOT NULL DEFAULT localtimestamp;
ALTER TABLE creceber_parcela ADD COLUMN IF NOT EXISTS id_usuario integer;
ALTER TABLE creceber_parcela ADD COLUMN IF NOT EXISTS id_caixa integer;
ALTER TABLE creceber_parcela ADD COLUMN IF NOT EXISTS itemcaixaitem integer;
ALTER TABLE creceber_parcela ADD COLUMN IF NOT EXISTS id_movimentocc bigint;
ALTER TABLE creceber_parcela ADD COLUMN IF NOT EXISTS valor_desconto numeric(15,2) NOT NULL DEFAULT 0;
ALTER TABLE creceber_parcela ADD COLUMN IF NOT EXISTS valor_acrescimo numeric(15,2) NOT NULL DEFAULT 0;
ALTER TABLE creceber_parcela ADD COLUMN IF NOT EXISTS valor_juros numeric(15,2) NOT NULL DEFAULT 0;
ALTER TABLE creceber_parcela ADD COLUMN IF NOT EXISTS id_creceber_acerto integer;
CREATE UNIQUE INDEX IF NOT EXISTS creceber_parcela_numero_idx ON creceber_parcela (id_creceber, parcela);
CREATE INDEX IF NOT EXISTS creceber_parcela_acerto_idx ON creceber_parcela (id_creceber_acerto)
    WHERE id_creceber_acerto IS NOT NULL;

-- The movements of a settlement, found by its id (the reversal, the audits).
CREATE INDEX IF NOT EXISTS caixaitem_acerto_idx ON caixaitem (id_empresa, id_creceber_acerto)
    WHERE id_creceber_acerto IS NOT NULL;
CREATE INDEX IF NOT EXISTS movimentocontacorrente_acerto_idx ON movimentocontacorrente (id_empresa, id_creceber_acerto)
    WHERE id_creceber_acerto IS NOT NULL;
CREATE INDEX IF NOT EXISTS movimentocontacliente_acerto_idx ON movimentocontacliente (id_empresa, id_creceber_acerto)
    WHERE id_creceber_acerto IS NOT NULL;
