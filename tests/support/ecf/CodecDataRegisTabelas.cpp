// The simulated DataRegis printer's clock, counters, totals, tables and cheques, answered from
// the peer's fiscal memory in the layouts of each firmware.
#include <cctype>

#include "base/Format.h"
#include "base/Text.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/componente/DAZaECF.h"
#include "support/ecf/CodecDataRegis.h"
#include "support/ecf/ECFPeer.h"

namespace vantre::test {

namespace {

std::string Zeros(size_t n) { return std::string(n, '0'); }
std::string Centavos(double v, int digitos) { return CampoResposta(v, 2, digitos); }
std::string Contador(const std::string& v, int digitos) { return CampoNumerico(StrToIntDef(Trim(v), 0), digitos); }

// A rate as the rate tables carry it: the type letter and 4 digits of hundredths of a percent.
char LetraAliquota(const TDAZaECFAliquota& a) {
    const char c = a.Indice.empty() ? 'T' : a.Indice[0];
    return c == 'F' || c == 'I' || c == 'N' ? c : a.Tipo();
}

const std::string& Campo(const ECFPeerPedido& p) {
    static const std::string vazio;
    return p.Campos.empty() ? vazio : p.Campos[0];
}

}  // namespace

std::vector<TDAZaECFAliquota*> CodecDataRegis::AliquotasDataRegis(TDAZaECF& ecf) {
    std::vector<TDAZaECFAliquota*> tributadas, outras;
    TDAZaECFAliquotas& lista = ecf.Aliquotas();
    for (int i = 0; i < lista.Count(); ++i) {
        TDAZaECFAliquota& a = lista[i];
        if (!a.Indice.empty() && std::isdigit(static_cast<unsigned char>(a.Indice[0]))) tributadas.push_back(&a);
        else if (a.Indice == "F1" || a.Indice == "I1" || a.Indice == "N1") outras.push_back(&a);
    }
    tributadas.insert(tributadas.end(), outras.begin(), outras.end());
    return tributadas;
}

std::vector<TDAZaECFFormaPagamento*> CodecDataRegis::FormasDataRegis(TDAZaECF& ecf) {
    std::vector<TDAZaECFFormaPagamento*> formas;
    TDAZaECFFormasPagamento& lista = ecf.FormasPagamento();
    for (int i = 0; i < lista.Count(); ++i)
        if (lista[i].Indice != "00") formas.push_back(&lista[i]);
    return formas;
}

bool CodecDataRegis::Familia0304() const {
    const std::string f = versao_.size() >= 2 ? versao_.substr(versao_.size() - 2) : "";
    return f == "03" || f == "04";
}

void CodecDataRegis::TabelasEContadores() {
    auto& c = tabela_.Comandos;
    // "d": the clock "dd/mm/yy hh:nn"; summer time and the coupon number after it, where each
    // firmware keeps them, and the grand total on the 05/06 firmware.
    c.push_back({"d", [this](ECFPeer& peer, const ECFPeerPedido&) {
                     TDAZaECF& e = peer.ECF();
                     const TDateTime agora = e.DataHora();
                     const std::string verao = e.HorarioVerao() ? "V" : " ";
                     const std::string data = FormatDateTime("dd/mm/yy", agora);
                     const std::string hora = FormatDateTime("hh:nn", agora);
                     if (Familia0304()) return data + " " + hora + verao + Contador(e.NumCupom(), 6);
                     return data + verao + hora + Contador(e.NumCupom(), 6) + Centavos(e.GrandeTotal(), 16);
                 }});
    // "o": CRO (1..3), CRZ (4..7), CCF (8..13), the first COO of the day (38..43).
    c.push_back({"o", [](ECFPeer& peer, const ECFPeerPedido&) {
                     TDAZaECF& e = peer.ECF();
                     return Contador(e.NumCRO(), 3) + Contador(e.NumCRZ(), 4) + Contador(e.NumCCF(), 6) + Zeros(24) +
                            Contador(e.NumCOOInicial(), 6);
                 }});
    // "V": the day's totals from byte 33: gross sales, then cancellations, surcharges and
    // discounts of ICMS, then the same of ISSQN.
    c.push_back({"V", [](ECFPeer& peer, const ECFPeerPedido&) {
                     TDAZaECF& e = peer.ECF();
                     return Zeros(32) + Centavos(e.VendaBruta(), 16) + Centavos(e.TotalCancelamentos(), 14) +
                            Centavos(e.TotalAcrescimos(), 14) + Centavos(e.TotalDescontos(), 14) +
                            Centavos(e.TotalCancelamentosISSQN(), 14) + Centavos(e.TotalAcrescimosISSQN(), 14) +
                            Centavos(e.TotalDescontosISSQN(), 14);
                 }});
    // "gSN" (03/04 firmwares): CRZ (88..93), first COO (94..99), grand total (118..133), gross
    // sales (150..163), cancellations, surcharges, discounts (164.., 178.., 192..205).
    c.push_back({"g", [](ECFPeer& peer, const ECFPeerPedido& p) {
                     if (Campo(p) != "SN") throw EDAZaECFErro("inválido");
                     TDAZaECF& e = peer.ECF();
                     return Zeros(87) + Contador(e.NumCRZ(), 6) + Contador(e.NumCOOInicial(), 6) + Zeros(18) +
                            Centavos(e.GrandeTotal(), 16) + Zeros(16) + Centavos(e.VendaBruta(), 14) +
                            Centavos(e.TotalCancelamentos(), 14) + Centavos(e.TotalAcrescimos(), 14) +
                            Centavos(e.TotalDescontos(), 14);
                 }});
    // "GSN" (03/04 firmwares): after 229 bytes, one record of 33 bytes per rate, its total at
    // 6..19.
    c.push_back({"G", [](ECFPeer& peer, const ECFPeerPedido& p) {
                     if (Campo(p) != "SN") {  // "G", "GNS": the X reading, printed
                         peer.ECF().LeituraX();
                         return std::string();
                     }
                     std::string d = Zeros(229);
                     for (const TDAZaECFAliquota* a : AliquotasDataRegis(peer.ECF()))
                         d += std::string(1, LetraAliquota(*a)) + CampoResposta(a->Aliquota, 2, 4) +
                              Centavos(a->Total, 14) + Zeros(14);
                     return d;
                 }});
    // "Q" (03/04 firmwares): the number of rates (2 digits), then each rate's letter and digits.
    c.push_back({"Q", [](ECFPeer& peer, const ECFPeerPedido&) {
                     const auto aliquotas = AliquotasDataRegis(peer.ECF());
                     std::string d = CampoNumerico(int64_t(aliquotas.size()), 2);
                     for (const TDAZaECFAliquota* a : aliquotas)
                         d += std::string(1, LetraAliquota(*a)) + CampoResposta(a->Aliquota, 2, 4);
                     return d;
                 }});
    // "p": each rate's letter, digits and total (14), then 14 bytes the host ignores.
    c.push_back({"p", [](ECFPeer& peer, const ECFPeerPedido&) {
                     std::string d;
                     for (const TDAZaECFAliquota* a : AliquotasDataRegis(peer.ECF()))
                         d += std::string(1, LetraAliquota(*a)) + CampoResposta(a->Aliquota, 2, 4) + Centavos(a->Total, 14);
                     return d + Zeros(14);
                 }});
    // "Z01" + type + 4 digits: programs a rate.
    c.push_back({"Z", [](ECFPeer& peer, const ECFPeerPedido& p) {
                     const std::string& d = Campo(p);
                     int valor = 0;
                     if (d.size() != 7 || d.compare(0, 2, "01") != 0 || !TryStrToInt(d.substr(3), valor))
                         throw EDAZaECFErro("inválido");
                     peer.ECF().ProgramaAliquota(valor / 100.0, d[2]);
                     return std::string();
                 }});
    // "f" (03/04 firmwares): 32 records of 30 bytes (index 2, description 14, a blank, total
    // 13), a line feed after each.
    c.push_back({"f", [](ECFPeer& peer, const ECFPeerPedido&) {
                     const auto formas = FormasDataRegis(peer.ECF());
                     std::string d;
                     for (size_t i = 0; i < 32; ++i)
                         d += (i < formas.size() ? CampoNumerico(int64_t(i), 2) + CampoTexto(formas[i]->Descricao, 14) +
                                                       " " + Centavos(formas[i]->Total, 13)
                                                 : std::string(30, ' ')) +
                              "\n";
                     return d;
                 }});
    // "L": records of 29 bytes: description 14, "T" when a linked voucher may follow, total 14.
    c.push_back({"L", [](ECFPeer& peer, const ECFPeerPedido&) {
                     std::string d;
                     for (const TDAZaECFFormaPagamento* f : FormasDataRegis(peer.ECF()))
                         d += CampoTexto(f->Descricao, 14) + (f->PermiteVinculado ? "T" : "N") + Centavos(f->Total, 14);
                     return d;
                 }});
    // "t01" + description + "/" (03/04 firmwares) or "t01" + "T"/"N" + description + "01".
    c.push_back({"t", [this](ECFPeer& peer, const ECFPeerPedido& p) {
                     const std::string& d = Campo(p);
                     const bool ok = Familia0304() ? d.size() == 17 && d.back() == '/'
                                                   : d.size() == 19 && (d[2] == 'T' || d[2] == 'N') &&
                                                         d.compare(17, 2, "01") == 0;
                     if (!ok || d.compare(0, 2, "01") != 0) throw EDAZaECFErro("inválido");
                     std::string descricao = Trim(d.substr(Familia0304() ? 2 : 3, 14));
                     peer.ECF().ProgramaFormaPagamento(descricao, Familia0304() || d[2] == 'T');
                     return std::string();
                 }});
    // "q": records of 24 bytes, the description in the first 20; "W": records of 30 bytes,
    // description 12 and total 14. Both list the memory's non-fiscal vouchers.
    c.push_back({"q", [](ECFPeer& peer, const ECFPeerPedido&) {
                     std::string d;
                     TDAZaECFComprovantesNaoFiscais& l = peer.ECF().ComprovantesNaoFiscais();
                     for (int i = 0; i < l.Count(); ++i) d += CampoTexto(l[i].Descricao, 20) + Zeros(4);
                     return d;
                 }});
    c.push_back({"W", [](ECFPeer& peer, const ECFPeerPedido&) {
                     std::string d;
                     TDAZaECFComprovantesNaoFiscais& l = peer.ECF().ComprovantesNaoFiscais();
                     for (int i = 0; i < l.Count(); ++i)
                         d += CampoTexto(l[i].Descricao, 12) + Centavos(l[i].Total, 14) + Zeros(4);
                     return d;
                 }});
    // "e01" + description (20) + "01": programs a non-fiscal voucher.
    c.push_back({"e", [](ECFPeer& peer, const ECFPeerPedido& p) {
                     const std::string& d = Campo(p);
                     if (d.size() != 24 || d.compare(0, 2, "01") != 0 || d.compare(22, 2, "01") != 0)
                         throw EDAZaECFErro("inválido");
                     std::string descricao = Trim(d.substr(2, 20));
                     peer.ECF().ProgramaComprovanteNaoFiscal(descricao);
                     return std::string();
                 }});
    // "m" (05/06 firmwares): records of 4 bytes, index and unit; "s01" + unit programs one.
    c.push_back({"m", [this](ECFPeer&, const ECFPeerPedido&) {
                     if (Familia0304()) throw EDAZaECFErro("inválido");
                     std::string d;
                     for (const std::string& u : unidades_) d += u;
                     return d;
                 }});
    c.push_back({"s", [this](ECFPeer&, const ECFPeerPedido& p) {
                     const std::string& d = Campo(p);
                     if (Familia0304() || d.size() != 4 || d.compare(0, 2, "01") != 0) throw EDAZaECFErro("inválido");
                     unidades_.push_back(CampoNumerico(int64_t(unidades_.size() + 1), 2) + d.substr(2));
                     return std::string();
                 }});
    // "UA" + layout (20) + amount (14) + payee (50) + city (20) + "ddmmyy": a cheque.
    c.push_back({"U", [this](ECFPeer&, const ECFPeerPedido& p) {
                     const std::string& d = Campo(p);
                     if (d.size() != 111 || d[0] != 'A') throw EDAZaECFErro("inválido");
                     cheques_.push_back(d.substr(1));
                     return std::string();
                 }});
}

}  // namespace vantre::test
