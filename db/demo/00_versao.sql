-- The program's version as released into the demo database (psql variable "versao").
INSERT INTO log_versao (versao)
SELECT :'versao'
WHERE NOT EXISTS (SELECT 1 FROM log_versao WHERE versao = :'versao');
