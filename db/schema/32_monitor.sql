-- The preparation monitor: the product's preparation time (minutes) and the lookups of its
-- 10-second refresh on every kitchen screen: the sales still in service and the lines in production.
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS tempo_producao integer;

CREATE INDEX IF NOT EXISTS venda_em_servico_idx ON venda (emp_001, ven_001) WHERE sit_001 NOT IN (0, 1, 2);
CREATE INDEX IF NOT EXISTS vendaitem_em_producao_idx ON vendaitem (emp_001, ven_001, ite_001) WHERE b_producao;
