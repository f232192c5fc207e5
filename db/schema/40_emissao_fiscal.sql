-- Fiscal emission of sales: the ledger of the NFC-e numbers. Every number a company's counter hands
-- out gets its row in the same transaction, so a number is never given twice, whatever workstation
-- or copy of a reservation file asks; the row follows the number to its end: reserved by a
-- workstation, "sending" with the key and signed XML written before each send, then the answer.
-- A sale has at most one live row (its document), so two workstations issue one document for it.
-- Every statement is re-runnable.

CREATE TABLE IF NOT EXISTS nfce_numeracao (
    id_empresa   integer      NOT NULL,
    serie        integer      NOT NULL,
    numero       integer      NOT NULL,
    cnumero      integer      NOT NULL,           -- the 8-digit numeric code of the key
    id_venda     integer,                         -- the sale the number went to
    estacao      varchar(400) NOT NULL,           -- the workstation that holds it (host:program folder)
    chave        varchar(44),
    xml          text,                            -- the last signed XML (with its protocol once answered)
    cstat        integer,                         -- the last answer
    motivo       varchar(500),
    -- reservado: handed out, nothing sent; enviando: key and XML written, the send under way or cut;
    -- autorizado, semretorno (103-105), contingencia (107), naoautorizado (217), cancelado: the sale's
    -- document; denegado: used by a denied document; inutilizado: voided or used elsewhere (539, 613).
    situacao     varchar(15)  NOT NULL DEFAULT 'reservado',
    atualizado   timestamp    NOT NULL DEFAULT localtimestamp,
    PRIMARY KEY (id_empresa, serie, numero),
    CONSTRAINT nfce_numeracao_situacao_chk CHECK (situacao IN ('reservado', 'enviando', 'autorizado', 'semretorno',
        'contingencia', 'naoautorizado', 'cancelado', 'denegado', 'inutilizado'))
);
-- One live document per sale.
CREATE UNIQUE INDEX IF NOT EXISTS nfce_numeracao_venda_idx ON nfce_numeracao (id_empresa, id_venda)
    WHERE id_venda IS NOT NULL AND situacao NOT IN ('denegado', 'inutilizado');
-- The rows a workstation still holds, and the rows whose send was cut.
CREATE INDEX IF NOT EXISTS nfce_numeracao_estacao_idx ON nfce_numeracao (estacao, situacao);
CREATE INDEX IF NOT EXISTS nfce_numeracao_enviando_idx ON nfce_numeracao (id_empresa) WHERE situacao = 'enviando';
