-- Delivery orders: what the order screen, its closing and its finishing read and write.
-- The company's standard delivery fee, charged when the customer's neighbourhood has none.
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS taxadeliverypadrao numeric(15,2) NOT NULL DEFAULT 0;

-- The order row (most columns come with the sale model).
ALTER TABLE venda ADD COLUMN IF NOT EXISTS b_taxa_entrega boolean NOT NULL DEFAULT false;
ALTER TABLE venda ADD COLUMN IF NOT EXISTS caixinha_entregador numeric(15,2);
ALTER TABLE venda ADD COLUMN IF NOT EXISTS id_entregador integer;
ALTER TABLE venda ADD COLUMN IF NOT EXISTS data_saida timestamp;
ALTER TABLE venda ADD COLUMN IF NOT EXISTS data_entrega timestamp;
ALTER TABLE venda ADD COLUMN IF NOT EXISTS data_agendamento date;
ALTER TABLE venda ADD COLUMN IF NOT EXISTS hora_agendamento time;

-- The customer's delivery address (the register keeps the rest).
ALTER TABLE clientes ADD COLUMN IF NOT EXISTS bai_001 integer;
CREATE INDEX IF NOT EXISTS clientes_bairro_idx ON clientes (emp_001, bai_001) WHERE bai_001 IS NOT NULL;

-- Order numbers per cash register shift, and a customer's earlier orders.
CREATE INDEX IF NOT EXISTS venda_delivery_caixa_idx ON venda (emp_001, id_caixa_abertura, ven_029) WHERE ven_024 = 'D';
CREATE INDEX IF NOT EXISTS venda_delivery_cliente_idx ON venda (emp_001, cli_001, dat_001_1) WHERE ven_024 = 'D';
