-- The fiscal-printer coupons of the sales: one row per coupon a sale opened on a fiscal printer,
-- written as soon as the printer gave the coupon its number (COO) and again when it closed or was
-- cancelled, each in a statement of its own. A retried closing finds here the coupon an earlier,
-- cut-off run left, and the cancellation the printer and coupon it may cancel.
-- Situations: 'A' open on the printer, 'F' closed (the sale's coupon), 'C' cancelled.
-- Every statement is re-runnable.

CREATE TABLE IF NOT EXISTS venda_ecf (
    id_venda_ecf   serial PRIMARY KEY,
    emp_001        integer      NOT NULL,
    ven_001        integer      NOT NULL,
    numero_serie   varchar(40)  NOT NULL,
    coo            integer      NOT NULL CHECK (coo > 0),
    situacao       char(1)      NOT NULL DEFAULT 'A' CHECK (situacao IN ('A', 'F', 'C')),
    data_hora      timestamp    NOT NULL DEFAULT localtimestamp,
    FOREIGN KEY (emp_001, ven_001) REFERENCES venda (emp_001, ven_001) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS venda_ecf_venda_idx ON venda_ecf (emp_001, ven_001, id_venda_ecf);
-- The records a printer still has open, settled at the start of every coupon and reading on it, and
-- a printer's coupon by its number.
CREATE INDEX IF NOT EXISTS venda_ecf_abertos_idx ON venda_ecf (emp_001, numero_serie, coo) WHERE situacao = 'A';
CREATE INDEX IF NOT EXISTS venda_ecf_coo_idx ON venda_ecf (numero_serie, coo);
