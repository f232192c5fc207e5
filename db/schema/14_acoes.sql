-- The restaurant's tables: the item actions print a table's name on the cancellation ticket.
-- A table's sale points to it by venda.ven_025 = mes_001.
CREATE TABLE IF NOT EXISTS mesa (
    mes_001           integer      NOT NULL,   -- table id: the company's highest plus one
    emp_001           integer      NOT NULL,
    mes_002           varchar(40),             -- name
    mes_003           integer,                 -- number typed and shown by the operators
    sit_001           integer      NOT NULL DEFAULT 4,  -- 4 active, 19 reserved
    usu_001_1         integer,
    dat_001_1         timestamp    DEFAULT localtimestamp,
    nome_reserva      varchar(60),
    telefone_reserva  varchar(20),
    data_reserva      date,
    hora_reserva      time,
    PRIMARY KEY (emp_001, mes_001)
);
