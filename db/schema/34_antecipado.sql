-- Advance payments of a table or tab: the observation typed on the payment screen takes up to
-- 1000 characters; each payment made at the cash register links its own movement of the shift, so
-- one movement never stands for two payments (delivery orders store theirs without a movement).
ALTER TABLE venda_pag_antecipado ALTER COLUMN observacao TYPE varchar(1000);
CREATE UNIQUE INDEX IF NOT EXISTS venda_pag_antecipado_caixaitem_idx
    ON venda_pag_antecipado (id_empresa, id_caixa, id_caixaitem) WHERE id_caixaitem IS NOT NULL;
-- A card payment of an advance keeps its row of venda_transacao_tef at slot 0 (no closing line).
