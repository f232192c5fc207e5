-- Columns that hold a secret (a password hash, a value protected with the business key) carry a
-- comment beginning with "protegido:". The reports' role never reads them: vantre-setup banco
-- grants it every other column by name, and shows the tables that hold such columns through views
-- without them (schema visao_relatorios). Mark every new secret column so.

-- The reports' views stand on columns of this schema and would block changing them: they go
-- here and vantre-setup banco makes them again once the schema is applied.
DROP SCHEMA IF EXISTS visao_relatorios CASCADE;

-- Program versions released into this database: the start-up compares the newest with its own.
CREATE TABLE IF NOT EXISTS log_versao (
    id               serial PRIMARY KEY,
    versao           varchar(30) NOT NULL,
    data_lancamento  timestamp   NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS log_versao_data_idx ON log_versao (data_lancamento DESC);
