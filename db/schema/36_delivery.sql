-- The delivery desk: the neighbourhoods' audit columns, the monitor's list of live orders and the
-- phone search of the caller's customer. Every statement is re-runnable.

-- Who created, changed and deleted a neighbourhood, and when.
ALTER TABLE bairro ADD COLUMN IF NOT EXISTS usu_001_1 integer;
ALTER TABLE bairro ADD COLUMN IF NOT EXISTS dat_001_1 timestamp DEFAULT localtimestamp;
ALTER TABLE bairro ADD COLUMN IF NOT EXISTS usu_001_2 integer;
ALTER TABLE bairro ADD COLUMN IF NOT EXISTS dat_001_2 timestamp;
ALTER TABLE bairro ADD COLUMN IF NOT EXISTS usu_001_3 integer;
ALTER TABLE bairro ADD COLUMN IF NOT EXISTS dat_001_3 timestamp;

-- The monitor reads, every 30 seconds on every desk, the company's delivery orders that are being
-- prepared, out with a courier or scheduled, however many finished ones lie beside them.
CREATE INDEX IF NOT EXISTS venda_delivery_ativa_idx ON venda (emp_001, sit_001)
    WHERE ven_024 = 'D' AND sit_001 IN (6, 8, 19);

-- A caller's number is searched in any of the customer's five phones, whatever punctuation they
-- were typed with: one text of the five without "-", " ", "(" and ")", searched by trigrams.
CREATE OR REPLACE FUNCTION fn_telefones_cliente(a text, b text, c text, d text, e text) RETURNS text
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT upper(translate(coalesce(a, '') || '|' || coalesce(b, '') || '|' || coalesce(c, '') || '|' ||
                          coalesce(d, '') || '|' || coalesce(e, ''), '-() ', '')) $$;
CREATE INDEX IF NOT EXISTS clientes_telefones_trgm_idx ON clientes
    USING gin (fn_telefones_cliente(cli_012, cli_013, cli_014, celular1, celular2) gin_trgm_ops);
