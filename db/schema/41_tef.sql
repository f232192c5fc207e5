-- A card transaction's identity at the manager that ran it, so that the manager's own leftovers
-- (a pending approval, a pending undo) are matched to their row after a crash: the workstation and
-- manager kind, the network, NSU and finalisation, the manager's date and time, the linked document.
-- cnf_enviado: the manager has the approval confirmed (CNF sent, or confirmed by the manager itself).
-- Situations: "A" approved and not yet kept by a closing, "C" kept by the sale's closing, "U" an undo
-- asked of the manager and not yet known done, "D" undone (or cancelled) at the manager.
ALTER TABLE venda_transacao_tef ADD COLUMN IF NOT EXISTS estacao             varchar(256);
ALTER TABLE venda_transacao_tef ADD COLUMN IF NOT EXISTS tipo_gp             integer;
ALTER TABLE venda_transacao_tef ADD COLUMN IF NOT EXISTS rede                varchar(60);
ALTER TABLE venda_transacao_tef ADD COLUMN IF NOT EXISTS nsu                 varchar(60);
ALTER TABLE venda_transacao_tef ADD COLUMN IF NOT EXISTS finalizacao         varchar(120);
ALTER TABLE venda_transacao_tef ADD COLUMN IF NOT EXISTS data_hora_transacao timestamp;
ALTER TABLE venda_transacao_tef ADD COLUMN IF NOT EXISTS documento           varchar(60);
ALTER TABLE venda_transacao_tef ADD COLUMN IF NOT EXISTS cnf_enviado         boolean NOT NULL DEFAULT false;

DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'venda_transacao_tef_situacao_chk') THEN
        ALTER TABLE venda_transacao_tef ADD CONSTRAINT venda_transacao_tef_situacao_chk
            CHECK (situacao IN ('A', 'C', 'U', 'D'));
    END IF;
END $$;

-- The recovery's lookup (a manager's leftover by its NSU) and the management screen's (a cancelled NSU).
CREATE INDEX IF NOT EXISTS venda_transacao_tef_nsu_idx ON venda_transacao_tef (nsu);
