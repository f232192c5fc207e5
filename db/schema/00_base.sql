-- Program versions released into this database: the start-up compares the newest with its own.
CREATE TABLE IF NOT EXISTS log_versao (
    id               serial PRIMARY KEY,
    versao           varchar(30) NOT NULL,
    data_lancamento  timestamp   NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS log_versao_data_idx ON log_versao (data_lancamento DESC);
