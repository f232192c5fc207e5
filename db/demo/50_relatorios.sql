-- The demo's user-designed report: the day's sales by payment form, for a date asked when it runs.
-- It reads through the reports' SELECT-only role like every user report; written once, when missing.
INSERT INTO relatorios (nome, hierarquia, fastreport)
SELECT 'Vendas do dia por forma de pagamento', 'Vendas', $fr3$<?xml version="1.0" encoding="UTF-8"?>
<vantre-report version="1" name="VendasDoDia" title="Vendas do dia por forma de pagamento">
  <page width="794" height="1123" left="38" top="38" right="38" bottom="38"/>
  <font name="Arial" size="10"/>
  <parameter name="data" caption="Data das vendas (dd/mm/aaaa)" type="date" value="" ask="1"/>
  <dataset name="qryFormas" params="data">
    <sql>select f.for_002 as forma, count(distinct e.ven_001) as vendas, sum(i.ite_003) as total
from encerravenda e
join venda v on v.emp_001 = e.emp_001 and v.ven_001 = e.ven_001
join encerravendaitem i on i.emp_001 = e.emp_001 and i.enc_001 = e.enc_001
join formapgto f on f.emp_001 = i.emp_001 and f.for_001 = i.id_formapgto
where v.sit_001 = 1 and e.enc_002 &gt;= $1::date and e.enc_002 &lt; $1::date + 1
group by f.for_002
order by f.for_002</sql>
  </dataset>
  <band kind="title" name="Titulo" height="52">
    <text name="TituloRelatorio" left="0" top="0" width="718" height="22" halign="center" bold="1" font-size="14">Vendas do dia por forma de pagamento</text>
    <text name="Data" left="0" top="26" width="718" height="16" halign="center">Data: [data]</text>
    <line name="LinhaTitulo" left="0" top="48" width="718" height="1"/>
  </band>
  <band kind="column-header" name="Colunas" height="22">
    <text name="TituloForma" left="0" top="2" width="400" height="16" bold="1">Forma de pagamento</text>
    <text name="TituloVendas" left="400" top="2" width="118" height="16" bold="1" halign="right">Vendas</text>
    <text name="TituloTotal" left="518" top="2" width="200" height="16" bold="1" halign="right">Total (R$)</text>
    <line name="LinhaColunas" left="0" top="20" width="718" height="1"/>
  </band>
  <band kind="detail" name="Formas" height="18" dataset="qryFormas">
    <text name="Forma" left="0" top="1" width="400" height="16" field="forma"/>
    <text name="Vendas" left="400" top="1" width="118" height="16" halign="right" field="vendas"/>
    <text name="Total" left="518" top="1" width="200" height="16" halign="right">[total:#,##0.00]</text>
  </band>
  <band kind="summary" name="Resumo" height="30">
    <line name="LinhaResumo" left="0" top="2" width="718" height="1"/>
    <text name="TituloTotalDia" left="0" top="8" width="400" height="16" bold="1">Total do dia</text>
    <text name="TotalDia" left="518" top="8" width="200" height="16" bold="1" halign="right">[Sum(total):#,##0.00]</text>
  </band>
</vantre-report>
$fr3$
WHERE NOT EXISTS (SELECT 1 FROM relatorios WHERE nome = 'Vendas do dia por forma de pagamento');
