-- The closing of a sale: the document of each receivable of a credit sale, and the fiscal state a
-- closing reads to tell a sale whose document is already authorised (ven_038) and not cancelled
-- (ven_034) from one still to be issued.
ALTER TABLE creceber ADD COLUMN IF NOT EXISTS documento varchar(30);
ALTER TABLE venda ADD COLUMN IF NOT EXISTS ven_034 varchar(60);
