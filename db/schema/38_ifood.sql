-- The online-order platform (iFood): the company's switch and credentials, and the delivery sales
-- its orders become. Every statement is re-runnable.

-- The client secret and the merchant's password are kept protected with the business key (an
-- "ENC:v1:" value, wider than the platform's own texts).
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS utiliza_ifood        boolean      NOT NULL DEFAULT false;
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS cliente_id_ifood     varchar(50);
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS cliente_secret_ifood varchar(512);
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS username_ifood       varchar(50);
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS password_ifood       varchar(512);
COMMENT ON COLUMN empresas.cliente_secret_ifood IS 'protegido: o segredo do cliente na plataforma, cifrado com a chave do negócio';
COMMENT ON COLUMN empresas.password_ifood IS 'protegido: a senha do lojista na plataforma, cifrada com a chave do negócio';

ALTER TABLE venda ADD COLUMN IF NOT EXISTS vendas_pelo_ifood    boolean      NOT NULL DEFAULT false;
ALTER TABLE venda ADD COLUMN IF NOT EXISTS correlation_id_ifood varchar(100);

-- One sale per platform order of a company: a second import of an order (another workstation, a
-- retry) meets this index and writes nothing. A database that already holds an order twice keeps
-- working without it until the copies are told apart.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() AND indexname = 'venda_pedido_ifood_uk') THEN
        IF EXISTS (SELECT 1 FROM venda WHERE correlation_id_ifood IS NOT NULL
                   GROUP BY emp_001, correlation_id_ifood HAVING count(*) > 1) THEN
            RAISE WARNING 'venda: pedidos do IFood importados mais de uma vez; o índice único não foi criado';
        ELSE
            CREATE UNIQUE INDEX venda_pedido_ifood_uk ON venda (emp_001, correlation_id_ifood)
                WHERE correlation_id_ifood IS NOT NULL;
        END IF;
    END IF;
END $$;
