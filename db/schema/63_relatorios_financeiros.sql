-- What the customer account entry, the sales, customer and financial reports, the charts and the
-- taxpayer lookup of the customer register need beyond the tables of their owners. Every statement
-- is re-runnable.

-- Accent-insensitive names: the taxpayer lookup matches the neighbourhood and the city it is given
-- with those of the registers whatever accents either was written with.
CREATE EXTENSION IF NOT EXISTS unaccent;

-- The sellers' commission, percent of the sale total (the commission reports).
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS comissao_vendedor numeric(7,4) NOT NULL DEFAULT 0;

-- Who created a neighbourhood and when (the taxpayer lookup creates the ones it does not find).
ALTER TABLE bairro ADD COLUMN IF NOT EXISTS usu_001_1 integer;
ALTER TABLE bairro ADD COLUMN IF NOT EXISTS dat_001_1 timestamp DEFAULT localtimestamp;

-- The reports read a period of the company's sales by their status and date, and each sale's cash
-- movements and lines.
CREATE INDEX IF NOT EXISTS venda_situacao_data_idx ON venda (emp_001, sit_001, ven_004);
-- The fiscal-document listings read the documents of a period by their issue time.
CREATE INDEX IF NOT EXISTS venda_emissao_fiscal_idx ON venda (emp_001, ven_037) WHERE ven_038 IS NOT NULL;
-- The cash listings read a period of the company's movements by their date.
CREATE INDEX IF NOT EXISTS caixaitem_data_idx ON caixaitem (id_empresa, data);
-- The financial analysis and the accumulated chart read the closings by their date.
CREATE INDEX IF NOT EXISTS encerravenda_data_idx ON encerravenda (emp_001, enc_002) WHERE sit_001 = 1;
