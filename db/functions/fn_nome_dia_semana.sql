-- The Portuguese name of a day's weekday ("Domingo" ... "Sábado"); NULL for NULL.
CREATE OR REPLACE FUNCTION fn_nome_dia_semana(p_data date)
RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE extract(dow FROM p_data)::integer
        WHEN 0 THEN 'Domingo'
        WHEN 1 THEN 'Segunda-feira'
        WHEN 2 THEN 'Terça-feira'
        WHEN 3 THEN 'Quarta-feira'
        WHEN 4 THEN 'Quinta-feira'
        WHEN 5 THEN 'Sexta-feira'
        WHEN 6 THEN 'Sábado'
    END
$$;
