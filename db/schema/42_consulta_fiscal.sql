-- The fiscal documents console and the monthly export read a company's fiscal sales of a period by
-- their issue time. Every statement is re-runnable.

CREATE INDEX IF NOT EXISTS venda_emissao_fiscal_idx ON venda (emp_001, ven_037) WHERE ven_038 IS NOT NULL;
