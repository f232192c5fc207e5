-- The text of a status code (sales, lines, registers, shifts, receivables).
CREATE OR REPLACE FUNCTION fn_situacoes(p_situacao integer)
RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE p_situacao
        WHEN 0 THEN 'EM DIGITAÇÃO'
        WHEN 1 THEN 'FECHADO'
        WHEN 2 THEN 'CANCELADO'
        WHEN 3 THEN 'EXCLUÍDO'
        WHEN 4 THEN 'ATIVO'
        WHEN 5 THEN 'BLOQUEADO'
        WHEN 6 THEN 'EM TRÂNSITO'
        WHEN 7 THEN 'PAGO'
        WHEN 8 THEN 'EM ABERTO'
        WHEN 15 THEN 'AGUARDANDO LIBERAÇÃO'
        WHEN 19 THEN 'AGENDADO'
        WHEN 21 THEN 'AGUARDANDO FECHAMENTO'
        ELSE 'INDEFINIDO'
    END
$$;
