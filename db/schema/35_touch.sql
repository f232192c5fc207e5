-- The touch table service: the tab numbers a company uses on the touch map, and the pictures of
-- products and categories on the touch order pad. Every statement is re-runnable.

ALTER TABLE empresas ADD COLUMN IF NOT EXISTS numero_comanda_inicio integer NOT NULL DEFAULT 1;
ALTER TABLE empresas ADD COLUMN IF NOT EXISTS numero_comanda_fim integer NOT NULL DEFAULT 9999;
ALTER TABLE materiais ADD COLUMN IF NOT EXISTS arquivo_img varchar(200);
ALTER TABLE categoria ADD COLUMN IF NOT EXISTS arquivo_img varchar(200);
ALTER TABLE categoria ADD COLUMN IF NOT EXISTS b_exibir_icone boolean NOT NULL DEFAULT false;
