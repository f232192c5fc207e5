-- Goods brought back from closed sales: one row per returned sale line per return. The quantity
-- already returned of a line is the sum of its rows; the shift's report of returned products reads
-- them by the shift of the login record at the return.
CREATE TABLE IF NOT EXISTS devolucaoitem (
    id_venda      integer          NOT NULL,
    id_empresa    integer          NOT NULL,
    id_vendaitem  integer          NOT NULL,   -- ite_001 of the sale line
    data          timestamp        NOT NULL DEFAULT localtimestamp,
    quantidade    double precision NOT NULL,
    id_usuario    integer,                     -- the user who authorised the return
    id_caixa      integer                      -- the cash register shift at the return
);
CREATE INDEX IF NOT EXISTS devolucaoitem_venda_idx ON devolucaoitem (id_empresa, id_venda, id_vendaitem);
CREATE INDEX IF NOT EXISTS devolucaoitem_caixa_idx ON devolucaoitem (id_empresa, id_caixa);

-- The returns search finds a sale by its number or its receipt over a year of sales (the reprint
-- screen and the fiscal console look receipts up by the same column).
CREATE INDEX IF NOT EXISTS venda_numero_idx ON venda (emp_001, ven_029);
CREATE INDEX IF NOT EXISTS venda_cupom_idx ON venda (emp_001, numero_cupom);
