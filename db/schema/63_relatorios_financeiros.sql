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

-- The cash listings read a period of the company's movements by their date.
CREATE INDEX IF NOT EXISTS caixaitem_data_idx ON caixaitem (id_empresa, data);
-- The financial analysis and the accumulated chart read the closings by their date.
CREATE INDEX IF NOT EXISTS encerravenda_data_idx ON encerravenda (emp_001, enc_002) WHERE sit_001 = 1;
