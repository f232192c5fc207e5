-- The reprint and cancellation list finds the closings of a date range by company and closing time.
CREATE INDEX IF NOT EXISTS encerravenda_emissao_idx ON encerravenda (emp_001, enc_002);
