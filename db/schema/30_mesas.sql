-- Table and tab service: the tab numbers a house may use, one number per table and per tab of a
-- company, and never two live sales on one table or one tab. Every statement is re-runnable.

-- The tab numbers: 4 usable, 5 blocked (a lost card). Rows are deleted physically.
CREATE TABLE IF NOT EXISTS comanda (
    com_001    integer      NOT NULL,   -- id: the company's highest plus one
    emp_001    integer      NOT NULL,
    com_002    varchar(40)  NOT NULL,   -- description
    com_003    integer      NOT NULL,   -- the tab number
    sit_001    integer      NOT NULL DEFAULT 4,
    usu_001_1  integer,
    dat_001_1  timestamp    DEFAULT localtimestamp,
    PRIMARY KEY (emp_001, com_001)
);

-- A number names one table and one tab of a company, whatever its status: a reserved table or a
-- blocked tab keeps its number.
CREATE UNIQUE INDEX IF NOT EXISTS mesa_numero_idx ON mesa (emp_001, mes_003);
CREATE UNIQUE INDEX IF NOT EXISTS comanda_numero_idx ON comanda (emp_001, com_003);

-- One live sale (open or awaiting closing) per table id and per tab number of a company: the
-- lookups of the map and the order screens become the rule that two workstations opening the same
-- table at once cannot break.
DO $$
BEGIN
    IF EXISTS (SELECT 1 FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid
                WHERE c.relname = 'venda_mesa_aberta_idx' AND NOT i.indisunique) THEN
        DROP INDEX venda_mesa_aberta_idx;
    END IF;
    IF EXISTS (SELECT 1 FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid
                WHERE c.relname = 'venda_comanda_aberta_idx' AND NOT i.indisunique) THEN
        DROP INDEX venda_comanda_aberta_idx;
    END IF;
END $$;
CREATE UNIQUE INDEX IF NOT EXISTS venda_mesa_aberta_idx ON venda (emp_001, ven_025)
    WHERE sit_001 IN (8, 21) AND ven_024 = 'M';
CREATE UNIQUE INDEX IF NOT EXISTS venda_comanda_aberta_idx ON venda (emp_001, ven_026)
    WHERE sit_001 IN (8, 21) AND ven_024 = 'C';
-- The map's sales: live ones and closed ones whose table or tab waits to be released.
CREATE INDEX IF NOT EXISTS venda_mapa_idx ON venda (emp_001, ven_024)
    WHERE sit_001 IN (8, 21) OR (sit_001 = 1 AND ven_015 = 1);

-- Products that cost 70 % of their price when less than 0.7 of one is sold.
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS b_exige_70pc_valor_unit boolean NOT NULL DEFAULT false;
