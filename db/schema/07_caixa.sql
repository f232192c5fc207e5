-- The cash register shift: the company's closing rules, the fiscal state of a sale that the closing
-- reads, and the link of each bank movement written by an opening or closing to its shift, so that
-- a reopening takes exactly the closing's movements back out and a retried closing writes none twice.
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS b_permite_fechamento_caixa_venda_aberta boolean NOT NULL DEFAULT false;
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS b_permite_fechamento_caixa_outro_usuario boolean NOT NULL DEFAULT false;
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS b_permite_fechamento_caixa_venda_pag_antecipado boolean NOT NULL DEFAULT false;
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS b_buscar_valores_fechamento_caixa boolean NOT NULL DEFAULT true;

ALTER TABLE venda ADD COLUMN IF NOT EXISTS tipofiscal varchar(10);
ALTER TABLE venda ADD COLUMN IF NOT EXISTS ven_038 varchar(60);
ALTER TABLE venda ADD COLUMN IF NOT EXISTS nfce_contingencia boolean NOT NULL DEFAULT false;
ALTER TABLE venda ADD COLUMN IF NOT EXISTS nfce_contingencia_enviada boolean NOT NULL DEFAULT false;

-- "A" opening float, "F" closing cash, "D" closing difference, "X" a reopening's reversal of them.
ALTER TABLE movimentocontacorrente ADD COLUMN IF NOT EXISTS id_caixa integer;
ALTER TABLE movimentocontacorrente ADD COLUMN IF NOT EXISTS evento_caixa varchar(1);
ALTER TABLE movimentocontacorrente ADD COLUMN IF NOT EXISTS estornado boolean NOT NULL DEFAULT false;
CREATE INDEX IF NOT EXISTS movimentocontacorrente_caixa_idx ON movimentocontacorrente (id_empresa, id_caixa)
    WHERE id_caixa IS NOT NULL;

-- The cash register status screen's shift summary (its list of shifts, a shift's tickets and
-- report) reads narrow index entries. The shift's movements in the order of their
-- type, classification and payment form, the order the summary groups them in, with what it sums.
DROP INDEX IF EXISTS caixaitem_caixa_venda_idx;
CREATE INDEX IF NOT EXISTS caixaitem_caixa_resumo_idx ON caixaitem
    (id_empresa, id_caixa, tipo_movimento, classificacao, antecipado, id_formapgto)
    INCLUDE (valor, id_venda, id_encerravenda, item_encerravenda);
-- The lines' discounts of the sales of the shift's range of numbers (the sales themselves are read
-- by their key).
CREATE INDEX IF NOT EXISTS vendaitem_desconto_idx ON vendaitem (emp_001, ven_001) INCLUDE (desconto);
-- The valid closings of the range (their payment lines come from encerravendaitem's key).
CREATE INDEX IF NOT EXISTS encerravenda_valida_idx ON encerravenda (emp_001, enc_001) WHERE sit_001 = 1;
