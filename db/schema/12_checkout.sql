-- The checkout (PDV): the open tables and tabs it took over into its sales.
--
-- Each row is one account imported into one checkout sale, with the source's active lines, valid
-- advance payments and total as they were read when its lines were copied. The checkout sale's
-- closing deletes exactly its own sources, and only while they are as they were imported; a parked
-- sale keeps its rows, a cancelled one drops them and leaves the sources as they are. An account is
-- imported into one checkout sale at a time (the key), so it is never charged twice.
CREATE TABLE IF NOT EXISTS venda_importada (
    id_empresa       integer       NOT NULL,
    id_venda         integer       NOT NULL,   -- the checkout sale
    id_venda_origem  integer       NOT NULL,   -- the table's or tab's sale
    numero           integer       NOT NULL,   -- the table or tab number typed in the picker
    tipo             varchar(1)    NOT NULL CHECK (tipo IN ('C', 'M')),
    itens            text          NOT NULL DEFAULT '',   -- "line:total:quantity" of its active lines, by line
    antecipados      text          NOT NULL DEFAULT '',   -- "row:amount" of its valid advance payments
    ven_009          numeric(15,2) NOT NULL DEFAULT 0,
    data_hora        timestamp     NOT NULL DEFAULT localtimestamp,
    PRIMARY KEY (id_empresa, id_venda_origem),
    FOREIGN KEY (id_empresa, id_venda) REFERENCES venda (emp_001, ven_001) ON DELETE CASCADE,
    FOREIGN KEY (id_empresa, id_venda_origem) REFERENCES venda (emp_001, ven_001) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS venda_importada_venda_idx ON venda_importada (id_empresa, id_venda);

-- A checkout sale cancelled (or deleted) drops its imports in the statement that cancels it: the
-- accounts it had taken over are free to be imported or closed again.
CREATE OR REPLACE FUNCTION fn_venda_importada_cancelada() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM venda_importada WHERE id_empresa = NEW.emp_001 AND id_venda = NEW.ven_001;
    RETURN NULL;
END;
$$;
DROP TRIGGER IF EXISTS venda_importada_cancelada ON venda;
CREATE TRIGGER venda_importada_cancelada AFTER UPDATE OF sit_001 ON venda
    FOR EACH ROW WHEN (NEW.sit_001 IN (2, 3) AND OLD.sit_001 IS DISTINCT FROM NEW.sit_001 AND NEW.ven_024 = 'P')
    EXECUTE FUNCTION fn_venda_importada_cancelada();

