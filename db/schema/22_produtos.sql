-- The product register: every column of a product its record screen reads and writes (prices and
-- margins, sizes, scale data, fiscal classification, picture), the combo lines' prices, the
-- company's size names, and the indexes of the product list's searches. Every statement is
-- re-runnable.

-- The product's code is text ("Código", typed in capitals; bar codes of up to 13 digits and codes
-- with letters). A database of the first programs kept it as an integer: it converts once.
DO $$
BEGIN
    IF (SELECT data_type FROM information_schema.columns
        WHERE table_schema = current_schema() AND table_name = 'materiais' AND column_name = 'mat_004')
       IS DISTINCT FROM 'character varying' THEN
        ALTER TABLE materiais ALTER COLUMN mat_004 TYPE varchar(50) USING mat_004::text;
    END IF;
END $$;

-- One code per product of a company: two workstations saving one code make one product, not two.
-- A database that already holds a code twice keeps the plain index until the codes are told apart.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() AND indexname = 'materiais_codigo_uk') THEN
        IF EXISTS (SELECT 1 FROM materiais WHERE mat_004 IS NOT NULL GROUP BY emp_001, mat_004 HAVING count(*) > 1) THEN
            RAISE WARNING 'materiais: códigos repetidos na mesma empresa; o índice único de mat_004 não foi criado';
        ELSE
            CREATE UNIQUE INDEX materiais_codigo_uk ON materiais (emp_001, mat_004);
        END IF;
    END IF;
    IF EXISTS (SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() AND indexname = 'materiais_codigo_uk') THEN
        DROP INDEX IF EXISTS materiais_codigo_idx;
    END IF;
END $$;

ALTER TABLE materiais ADD COLUMN IF NOT EXISTS tempo_producao integer;                 -- preparation time
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS tipo_producao varchar(1) NOT NULL DEFAULT 'P';  -- P own, T third party
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS id_fornecedor integer;
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS mtp_001 integer NOT NULL DEFAULT 1;     -- 2 uses the service charge
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS b_exige_70pc_valor_unit boolean NOT NULL DEFAULT false;
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS margem_tabela2 numeric(15,4) NOT NULL DEFAULT 0;
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS margem_atacado numeric(15,4) NOT NULL DEFAULT 0;
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS mat_015 numeric(15,4) NOT NULL DEFAULT 0;  -- maximum stock
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS fracao numeric(15,4);
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS arquivo_img varchar(200);              -- the picture's full path
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS mat_005 varchar(8);
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS mat_007 text;
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS mat_009 integer NOT NULL DEFAULT 0;
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS mat_010 bytea;
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS mat_011 text;
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS mat_013 timestamp;
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS mat_017 numeric(15,4) NOT NULL DEFAULT 0;
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS mat_019 varchar(30);
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS mat_020 numeric(15,4) NOT NULL DEFAULT 0;
ALTER TABLE materiais ALTER COLUMN hh_inicial SET DEFAULT '00:00';
ALTER TABLE materiais ALTER COLUMN hh_final SET DEFAULT '00:00';

-- The fiscal classification the NFC-e, CF-e and NF-e items are built from.
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS ncm varchar(10);
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS cest varchar(7);
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS nao_relevante boolean NOT NULL DEFAULT false;  -- scale not relevant
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS cnpj_fabricante varchar(14);
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS orm_codigo integer;                     -- origin
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS cst_consumidor integer;                 -- ICMS CST
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS cso_codigo integer;                     -- CSOSN
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS pis_codigo_saida integer;
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS cof_codigo_saida integer;
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS icms numeric(15,4);
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS redbasecalcicms numeric(15,4);
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS pis numeric(15,4);
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS cofins numeric(15,4);
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS cfop_consumidor varchar(4);
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS cfop_venda_outra_uf varchar(4);
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS cfop_devolucao varchar(4);
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS cfop_devolucao_outra_uf varchar(4);
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS cfop_garantia varchar(4);
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS cfop_garantia_outra_uf varchar(4);
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS codigo_anp varchar(20);
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS peso_partida_anp numeric(15,3);
-- Kept as they are read (the invoice screens write them).
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS cfop_revendedor varchar(4);
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS cst_revendedor integer;
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS iva numeric(15,4);
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS redbasecalcst numeric(15,4);
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS ipi numeric(15,4);
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS pis_codigo integer;
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS pis_codigo_entrada integer;
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS cof_codigo_entrada integer;
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS mat_aliqmunicipal numeric(15,4);
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS mat_aliqestadual numeric(15,4);
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS mat_aliqfederal numeric(15,4);

-- A combo line's totals: the part's unit sale price and cost times its quantity.
ALTER TABLE materiais_combo ADD COLUMN IF NOT EXISTS preco_venda numeric(15,4) NOT NULL DEFAULT 0;
ALTER TABLE materiais_combo ADD COLUMN IF NOT EXISTS preco_custo numeric(15,4) NOT NULL DEFAULT 0;

-- The company's size names as the register and the sale screens show them.
ALTER TABLE desc_tamanho_material ALTER COLUMN tamanho_p TYPE varchar(100);
ALTER TABLE desc_tamanho_material ALTER COLUMN tamanho_m TYPE varchar(100);
ALTER TABLE desc_tamanho_material ALTER COLUMN tamanho_g TYPE varchar(100);
ALTER TABLE desc_tamanho_material ALTER COLUMN tamanho_gg TYPE varchar(100);
ALTER TABLE desc_tamanho_material ALTER COLUMN tamanho_extra TYPE varchar(100);

-- The product list, searched keystroke by keystroke: by the start of the description or code
-- (pattern index) or any part of them (trigrams), listed in description order.
CREATE INDEX IF NOT EXISTS materiais_descricao_idx ON materiais (emp_001, mat_003);
CREATE INDEX IF NOT EXISTS materiais_descricao_prefixo_idx ON materiais (emp_001, upper(mat_003) text_pattern_ops);
CREATE INDEX IF NOT EXISTS materiais_descricao_trgm_idx ON materiais USING gin (upper(mat_003) gin_trgm_ops)
    WITH (fastupdate = off);
CREATE INDEX IF NOT EXISTS materiais_codigo_prefixo_idx ON materiais (emp_001, upper(mat_004) text_pattern_ops);
CREATE INDEX IF NOT EXISTS materiais_codigo_trgm_idx ON materiais USING gin (upper(mat_004) gin_trgm_ops)
    WITH (fastupdate = off);
