-- The label scales: the tares a scale subtracts, and what the scale exports read of products and
-- categories. Every statement is re-runnable.

CREATE TABLE IF NOT EXISTS tara (
    tar_001    integer       NOT NULL,           -- code, as the scale knows it
    emp_001    integer       NOT NULL REFERENCES empresas (emp_001),
    descricao  varchar(20)   NOT NULL,
    peso       numeric(15,3) NOT NULL DEFAULT 0, -- kilograms
    sit_001    integer       NOT NULL DEFAULT 4,
    PRIMARY KEY (emp_001, tar_001)
);

ALTER TABLE materiais ADD COLUMN IF NOT EXISTS mat_004 integer;                    -- the product's code
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS b_exporta_peso_balanca boolean NOT NULL DEFAULT false;
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS dias_validade integer NOT NULL DEFAULT 0;
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS tara_balanca numeric(15,3);
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS tar_001 integer;
ALTER TABLE categoria ADD COLUMN IF NOT EXISTS codigo_departamento_balanca integer NOT NULL DEFAULT 0;

CREATE INDEX IF NOT EXISTS materiais_balanca_idx ON materiais (emp_001) WHERE b_exporta_peso_balanca;
