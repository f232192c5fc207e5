-- The closing screen: the consumer's tax number on the sale holds a CNPJ (14 digits) as well as a CPF.
ALTER TABLE venda ALTER COLUMN cpf_cliente TYPE varchar(14);
