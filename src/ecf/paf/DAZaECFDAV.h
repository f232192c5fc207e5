#pragma once
// The text of a sale auxiliary document (DAV: an order, budget or service order handed to the
// customer before the fiscal coupon) printed as a management report: the heading, one block per
// item, and the totals with the legal trailer. The component prints them (TDAZaECF::DAV_Abrir,
// DAV_RegistrarItem, DAV_Fechar); lines carry the management reports' formatting tags.

#include <string>
#include <vector>

#include "base/DateTime.h"

namespace vantre {

struct TDAZaECFDAVCabecalho {
    TDateTime Emissao;
    std::string DescrDocumento, Numero, Situacao, Vendedor, Observacao;
    std::string CNPJCPF, NomeCliente, Endereco;
    std::string NumFabricacao;                          // the object of a repair
    std::string Marca, Modelo, Ano, Placa, Renavam;     // the vehicle
};

std::vector<std::string> LinhasDAVAbertura(const TDAZaECFDAVCabecalho& Dav);
// Item number `Item` (from 1) whose total is `Total` (unit price x quantity + surcharge - discount).
std::vector<std::string> LinhasDAVItem(int Item, const std::string& Codigo, const std::string& Descricao,
                                       const std::string& Unid, double Quantidade, double VlrUnitario,
                                       double VlrDesconto, double VlrAcrescimo, bool Cancelado, double Total);
// `Itens` items registered, `Total` the sum of the items not cancelled; the document's own
// discount and surcharge are printed, not applied.
std::vector<std::string> LinhasDAVFechamento(int Itens, double Total, const std::string& Observacao,
                                             double VlrDesconto, double VlrAcrescimo);
// The lines as one text, each followed by CR LF.
std::string TextoDAV(const std::vector<std::string>& Linhas);

}  // namespace vantre
