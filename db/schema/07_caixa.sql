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
-- The lines' discounts of a sale, added up on the sale (desconto_itens) as its lines are written, so
-- that the summary takes them with the sale's row instead of reading every line of the shift. Only
-- a line with a discount, or one whose discount changes, touches the sale: a line launched without
-- one costs nothing more. A line moved to another sale takes its discount along, from the one sale
-- to the other in one statement.
DROP INDEX IF EXISTS vendaitem_desconto_idx;
CREATE OR REPLACE FUNCTION fn_desconto_itens_venda() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        UPDATE venda SET desconto_itens = desconto_itens + NEW.desconto
         WHERE emp_001 = NEW.emp_001 AND ven_001 = NEW.ven_001;
    ELSIF TG_OP = 'DELETE' THEN
        UPDATE venda SET desconto_itens = desconto_itens - OLD.desconto
         WHERE emp_001 = OLD.emp_001 AND ven_001 = OLD.ven_001;
    ELSE
        UPDATE venda SET desconto_itens = desconto_itens
                   + CASE WHEN emp_001 = NEW.emp_001 AND ven_001 = NEW.ven_001 THEN NEW.desconto ELSE 0 END
                   - CASE WHEN emp_001 = OLD.emp_001 AND ven_001 = OLD.ven_001 THEN OLD.desconto ELSE 0 END
         WHERE (emp_001 = NEW.emp_001 AND ven_001 = NEW.ven_001) OR (emp_001 = OLD.emp_001 AND ven_001 = OLD.ven_001);
    END IF;
    RETURN NULL;
END;
$$;
-- The column, its triggers and, on a database that had sales before it, the sums of their lines, in
-- one transaction: the lines are locked from before the column is added until the sums are taken, so
-- no line written meanwhile is missed or counted twice.
DO $$
DECLARE
    nova boolean := NOT EXISTS (SELECT 1 FROM pg_attribute
                                 WHERE attrelid = 'venda'::regclass AND attname = 'desconto_itens' AND NOT attisdropped);
BEGIN
    IF nova THEN
        LOCK TABLE vendaitem IN SHARE ROW EXCLUSIVE MODE;
        ALTER TABLE venda ADD COLUMN desconto_itens numeric(15,2) NOT NULL DEFAULT 0;
    END IF;
    CREATE OR REPLACE TRIGGER vendaitem_desconto_inclui AFTER INSERT ON vendaitem
        FOR EACH ROW WHEN (NEW.desconto <> 0) EXECUTE FUNCTION fn_desconto_itens_venda();
    CREATE OR REPLACE TRIGGER vendaitem_desconto_altera AFTER UPDATE OF desconto, emp_001, ven_001 ON vendaitem
        FOR EACH ROW WHEN (OLD.desconto <> NEW.desconto
                           OR (NEW.desconto <> 0 AND (OLD.emp_001 <> NEW.emp_001 OR OLD.ven_001 <> NEW.ven_001)))
        EXECUTE FUNCTION fn_desconto_itens_venda();
    CREATE OR REPLACE TRIGGER vendaitem_desconto_exclui AFTER DELETE ON vendaitem
        FOR EACH ROW WHEN (OLD.desconto <> 0) EXECUTE FUNCTION fn_desconto_itens_venda();
    IF nova THEN
        UPDATE venda v SET desconto_itens = d.total
          FROM (SELECT emp_001, ven_001, sum(desconto) AS total FROM vendaitem
                 GROUP BY emp_001, ven_001 HAVING sum(desconto) <> 0) d
         WHERE v.emp_001 = d.emp_001 AND v.ven_001 = d.ven_001;
    END IF;
END
$$;
-- The valid closings of the range (their payment lines come from encerravendaitem's key).
CREATE INDEX IF NOT EXISTS encerravenda_valida_idx ON encerravenda (emp_001, enc_001) WHERE sit_001 = 1;
