-- Production tickets. Every workstation asks every 4 seconds whether anything waits: the waiting
-- lines have their partial index (vendaitem_producao_idx); the pre-bills requested by mobile
-- clients get theirs, so the question costs two index probes however many sales the house keeps.
-- Its predicate is the whole question (flagged and in service), so no wider index of the sales in
-- service is preferred to it.
CREATE INDEX IF NOT EXISTS venda_prefechamento_mobile_idx ON venda (emp_001)
  WHERE imprimir_prefechamento_mobile AND sit_001 = 21;
