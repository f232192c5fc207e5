-- What a sale's fiscal document carries, kept on the sale from the moment a closing commits the
-- rows its document is built from (the closing's step 15, with a document to issue) until the
-- closing ends: closed, or undone with no document left behind (DesfazEncerramentoVenda and
-- fn_venda_documento_fiscal), or the document cancelled. While an open sale carries it, no window
-- or workstation adds, changes or removes its lines or its advance payments: every writer meets
-- the triggers below, whatever program path it takes, and a closing retried after a crash finds
-- the sale as its document has it. The text is the closing's own ("itens=", "total=" and
-- "pagamentos=" lines), compared by the retry before it charges or issues anything.
-- Every statement is re-runnable.

ALTER TABLE venda ADD COLUMN IF NOT EXISTS conteudo_documento text;

-- The card approvals taken inside a fiscal-printer coupon name the coupon's record, so a retry
-- settles them by what became of that coupon (closed: confirmed; cancelled: undone).
ALTER TABLE venda_transacao_tef ADD COLUMN IF NOT EXISTS id_venda_ecf integer;
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'venda_transacao_tef_venda_ecf_fk') THEN
        ALTER TABLE venda_transacao_tef ADD CONSTRAINT venda_transacao_tef_venda_ecf_fk
            FOREIGN KEY (id_venda_ecf) REFERENCES venda_ecf (id_venda_ecf) ON DELETE SET NULL;
    END IF;
END $$;
CREATE INDEX IF NOT EXISTS venda_transacao_tef_venda_ecf_idx ON venda_transacao_tef (id_venda_ecf)
    WHERE id_venda_ecf IS NOT NULL;

-- The refusal of a write of lines or advance payments of an open sale whose fiscal document is
-- under way. Its SQLSTATE (VT001) tells the program's writers a refusal of this kind.
CREATE OR REPLACE FUNCTION fn_recusa_venda_com_documento(p_id_empresa integer, p_id_venda integer)
RETURNS void
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM venda v
                WHERE v.emp_001 = p_id_empresa AND v.ven_001 = p_id_venda
                  AND v.conteudo_documento IS NOT NULL AND v.sit_001 NOT IN (1, 2, 3)) THEN
        RAISE EXCEPTION USING ERRCODE = 'VT001',
            MESSAGE = 'Esta venda está sendo encerrada com documento fiscal: seus itens e pagamentos não podem ser '
                      'alterados até o encerramento ser concluído.';
    END IF;
END
$$;

CREATE OR REPLACE FUNCTION fn_venda_itens_com_documento()
RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF TG_TABLE_NAME = 'vendaitem' THEN
        IF TG_OP <> 'INSERT' THEN PERFORM fn_recusa_venda_com_documento(OLD.emp_001, OLD.ven_001); END IF;
        IF TG_OP <> 'DELETE' THEN PERFORM fn_recusa_venda_com_documento(NEW.emp_001, NEW.ven_001); END IF;
    ELSE
        IF TG_OP <> 'INSERT' THEN PERFORM fn_recusa_venda_com_documento(OLD.id_empresa, OLD.id_venda); END IF;
        IF TG_OP <> 'DELETE' THEN PERFORM fn_recusa_venda_com_documento(NEW.id_empresa, NEW.id_venda); END IF;
    END IF;
    RETURN NULL;
END
$$;

-- A line's content is what a document prints of it; its marks (printed, produced, delivered, the
-- tax columns the NFC-e writes back) change freely.
DROP TRIGGER IF EXISTS vendaitem_documento ON vendaitem;
CREATE TRIGGER vendaitem_documento AFTER INSERT OR DELETE ON vendaitem
    FOR EACH ROW EXECUTE FUNCTION fn_venda_itens_com_documento();
DROP TRIGGER IF EXISTS vendaitem_documento_alterado ON vendaitem;
CREATE TRIGGER vendaitem_documento_alterado AFTER UPDATE ON vendaitem
    FOR EACH ROW WHEN ((OLD.emp_001, OLD.ven_001, OLD.ite_001, OLD.mat_001, OLD.ite_002, OLD.ite_003, OLD.ite_005,
                        OLD.desconto, OLD.acrescimo, OLD.sit_001)
                       IS DISTINCT FROM
                       (NEW.emp_001, NEW.ven_001, NEW.ite_001, NEW.mat_001, NEW.ite_002, NEW.ite_003, NEW.ite_005,
                        NEW.desconto, NEW.acrescimo, NEW.sit_001))
    EXECUTE FUNCTION fn_venda_itens_com_documento();

DROP TRIGGER IF EXISTS venda_pag_antecipado_documento ON venda_pag_antecipado;
CREATE TRIGGER venda_pag_antecipado_documento AFTER INSERT OR DELETE ON venda_pag_antecipado
    FOR EACH ROW EXECUTE FUNCTION fn_venda_itens_com_documento();
DROP TRIGGER IF EXISTS venda_pag_antecipado_documento_alterado ON venda_pag_antecipado;
CREATE TRIGGER venda_pag_antecipado_documento_alterado AFTER UPDATE ON venda_pag_antecipado
    FOR EACH ROW WHEN ((OLD.id_empresa, OLD.id_venda, OLD.id_formapgto, OLD.valor, OLD.id_situacao)
                       IS DISTINCT FROM
                       (NEW.id_empresa, NEW.id_venda, NEW.id_formapgto, NEW.valor, NEW.id_situacao))
    EXECUTE FUNCTION fn_venda_itens_com_documento();
