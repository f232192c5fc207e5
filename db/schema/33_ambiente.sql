-- The dining areas of a house: up to four named environments per company, each table bound to one
-- of them by number (1 to 4). A reservation's name takes up to 100 characters. Re-runnable.
CREATE TABLE IF NOT EXISTS ambiente (
    id_empresa  integer      NOT NULL PRIMARY KEY,
    ambiente1   varchar(50),
    ambiente2   varchar(50),
    ambiente3   varchar(50),
    ambiente4   varchar(50)
);

ALTER TABLE mesa ADD COLUMN IF NOT EXISTS ambiente integer;
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'mesa_ambiente_check') THEN
        ALTER TABLE mesa ADD CONSTRAINT mesa_ambiente_check CHECK (ambiente BETWEEN 1 AND 4);
    END IF;
END $$;
ALTER TABLE mesa ALTER COLUMN nome_reserva TYPE varchar(100);
