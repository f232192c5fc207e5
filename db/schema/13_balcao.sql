-- The counter sale: the consumer of a sale may be identified by a CPF (11 digits) or a CNPJ (14
-- digits); the sale keeps the digits for its fiscal document.
ALTER TABLE venda ALTER COLUMN cpf_cliente TYPE varchar(14);
