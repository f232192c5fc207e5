// The DataRegis coupon's commands on the simulated printer's fiscal memory. The printer has no
// command to open or close a coupon: its first item opens it, the payment that covers it closes
// it (with the message programmed by "S"). An item command is the letter ("A" sale, "v"
// surcharge; "a"/"w" the same with a price in thousandths, marked by a trailing "A") + the item
// record + the unit's index: description field (36 or 76: code, item number, description), tax
// index, quantity (6, thousandths), price (9), discount or surcharge (4, hundredths of a percent),
// unit (2). A tax index 90..99 is a non-fiscal totalizer: the item is a non-fiscal receipt's.
#include <algorithm>
#include <utility>

#include "base/Format.h"
#include "base/Text.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/emulacao/DAZaECFVirtualClass.h"
#include "ecf/emulacao/DAZaECFVirtualCupom.h"
#include "support/ecf/CodecDataRegis.h"
#include "support/ecf/ECFPeer.h"

namespace vantre::test {

namespace {

constexpr int kColunasDataRegis = 40;

std::string RestoDataRegis(const ECFPeerPedido& p) { return p.Campos.empty() ? std::string() : p.Campos[0]; }

double NumeroDataRegis(const std::string& s, int casas) {
    int64_t v = 0;
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw EDAZaECFErro("DADOS inválidos");
    v = std::stoll(s);
    double r = double(v);
    for (int i = 0; i < casas; ++i) r /= 10;
    return r;
}

struct ItemDataRegis {
    std::string Registro;  // as the cancel command carries it
    std::string Descricao, Aliquota;
    double Qtd = 0, Preco = 0, Percentual = 0;
};

// `comUnidade`: firmwares 05/06 end the command with the unit's index.
ItemDataRegis LeItemDataRegis(char letra, std::string corpo, bool comUnidade) {
    if (corpo.size() < (comUnidade ? 2u : 0u) + 19 + 36) throw EDAZaECFErro("DADOS inválidos");
    const std::string unidade = comUnidade ? corpo.substr(corpo.size() - 2) : std::string();
    corpo.resize(corpo.size() - unidade.size());
    const bool milesimos = letra == 'a' || letra == 'w';
    if (milesimos) {
        if (corpo.back() != 'A') throw EDAZaECFErro("DADOS inválidos");
        corpo.pop_back();
    }
    ItemDataRegis it;
    it.Registro = corpo + unidade;
    const size_t n = corpo.size();
    it.Percentual = NumeroDataRegis(corpo.substr(n - 4), 2);
    it.Preco = NumeroDataRegis(corpo.substr(n - 13, 9), milesimos ? 3 : 2);
    it.Qtd = NumeroDataRegis(corpo.substr(n - 19, 6), 3);
    const std::string cabeca = corpo.substr(0, n - 19);
    const size_t largura = cabeca.size() >= 78 ? 76 : 36;
    it.Descricao = cabeca.substr(0, largura);
    it.Aliquota = cabeca.substr(largura);
    return it;
}

}  // namespace

bool CodecDataRegis::ConsultaCupom(const ECFPeerPedido& p) {
    const std::string resto = RestoDataRegis(p);
    return p.Comando == "C" || (p.Comando == "G" && resto == "SN") ||  // "GSN": the X reading as data
           (p.Comando == "I" && resto.rfind('S', 0) == 0);                // "IS": the fiscal memory's
}

void CodecDataRegis::ComandosCupom() {
    auto item = [this](ECFPeer& peer, const ECFPeerPedido& p) {
        const ItemDataRegis it = LeItemDataRegis(p.Comando[0], RestoDataRegis(p), !Familia0304());
        TDAZaECF& e = peer.ECF();
        const int cnf = StrToIntDef(it.Aliquota, -1);
        if (cnf >= 90 && cnf <= 99) {
            TDAZaECFComprovantesNaoFiscais& cnfs = e.ComprovantesNaoFiscais();
            if (cnf - 90 >= cnfs.Count()) throw EDAZaECFErro("Indice do totalizador inválido");
            if (e.Estado() != estNaoFiscal) e.AbreNaoFiscal();
            std::string obs = Trim(it.Descricao);
            if (obs.find_first_not_of('_') == std::string::npos) obs.clear();
            e.RegistraItemNaoFiscal(cnfs[cnf - 90].Indice, it.Qtd * it.Preco, obs);
            return std::string();
        }
        // The description field: code, item number, description.
        const size_t espaco = it.Descricao.find(' ');
        const std::string codigo = it.Descricao.substr(0, espaco);
        const std::string descricao = espaco == std::string::npos ? std::string() : Trim(it.Descricao.substr(espaco + 4));
        const int indice = StrToIntDef(it.Aliquota, -1);
        const auto aliquotas = AliquotasDataRegis(e);
        if (indice < 0 || size_t(indice) >= aliquotas.size()) throw EDAZaECFErro("Aliquota inválida: " + it.Aliquota);
        // The memory takes a taxed rate by its index after a "T" (a number alone would be a percent).
        std::string aliquota = aliquotas[size_t(indice)]->Indice;
        if (!aliquota.empty() && aliquota[0] >= '0' && aliquota[0] <= '9') aliquota.insert(0, "T");
        if (e.Estado() != estVenda) {  // the first item opens the coupon
            registros_.clear();
            e.AbreCupom();
        }
        const bool acrescimo = p.Comando == "v" || p.Comando == "w";
        e.VendeItem(codigo, descricao, aliquota, it.Qtd, it.Preco, it.Percentual, "UN", "%", acrescimo ? "A" : "D");
        registros_.push_back(it.Registro);
        return std::string();
    };
    auto pagamento = [this](ECFPeer& peer, const ECFPeerPedido& p) {
        std::string r = RestoDataRegis(p);
        const bool comAjuste = p.Comando == "c";
        if (Familia0304() && r.size() >= 20) r.erase(2, 18);  // the observation (18) after the form
        if (r.size() != (comAjuste ? 31u : 16u)) throw EDAZaECFErro("DADOS inválidos");
        const int indiceForma = StrToIntDef(r.substr(0, 2), -1);
        const auto formas = FormasDataRegis(peer.ECF());
        if (indiceForma < 0 || size_t(indiceForma) >= formas.size()) throw EDAZaECFErro("Número de Finalizadora");
        const std::string forma = formas[size_t(indiceForma)]->Indice;
        const double valor = NumeroDataRegis(r.substr(2, 14), 2);
        TDAZaECF& e = peer.ECF();
        if (peer.Virtual().Cupom().CNF().Count() > 0) {  // a non-fiscal receipt's
            if (e.Estado() == estNaoFiscal) e.SubtotalizaNaoFiscal(0);
            e.EfetuaPagamentoNaoFiscal(forma, valor);
            if (peer.TotalPago() >= peer.Subtotal() - 0.001) e.FechaNaoFiscal(std::exchange(mensagem_, std::string()));
            return std::string();
        }
        if (e.Estado() == estVenda) {
            double ajuste = 0;
            if (comAjuste) {
                if (r[30] != 'A' && r[30] != 'D') throw EDAZaECFErro("DADOS inválidos");
                ajuste = NumeroDataRegis(r.substr(16, 14), 2) * (r[30] == 'D' ? -1 : 1);
            }
            e.SubtotalizaCupom(ajuste);
        } else if (comAjuste) {
            throw EDAZaECFErro("ESTADO inválido");
        }
        e.EfetuaPagamento(forma, valor);
        if (peer.TotalPago() >= peer.Subtotal() - 0.001) {
            e.FechaCupom(std::exchange(mensagem_, std::string()));
            registros_.clear();
        }
        return std::string();
    };
    auto nada = [](ECFPeer&, const ECFPeerPedido&) { return std::string(); };
    std::vector<ECFPeerComando> cupom = {
        {"A", item},
        {"a", item},
        {"v", item},
        {"w", item},
        {"D", pagamento},
        {"c", pagamento},
        {"C", [](ECFPeer& peer, const ECFPeerPedido&) {
             const TDAZaECFEstado e = peer.ECF().Estado();
             double falta = 0;
             if (e == estVenda) falta = peer.Subtotal();
             if (e == estPagamento) falta = peer.Subtotal() - peer.TotalPago();
             return std::string(falta < 0 ? "T" : "S") + CampoResposta(falta < 0 ? -falta : falta, 2, 14);
         }},
        {"b", [this](ECFPeer& peer, const ECFPeerPedido& p) {
             const auto it = std::find(registros_.begin(), registros_.end(), RestoDataRegis(p));
             if (it == registros_.end()) throw EDAZaECFErro("Item de Cancelamento não encontrado");
             peer.ECF().CancelaItemVendido(int(it - registros_.begin()) + 1);
             return std::string();
         }},
        {"F", [this](ECFPeer& peer, const ECFPeerPedido&) {
             peer.ECF().CancelaCupom();
             registros_.clear();
             mensagem_.clear();
             return std::string();
         }},
        {"S", [this](ECFPeer&, const ECFPeerPedido& p) {
             const std::string r = RestoDataRegis(p);
             if (r.size() != 6u * (kColunasDataRegis + 1)) throw EDAZaECFErro("DADOS inválidos");
             std::string mensagem;
             for (size_t i = 0; i < 6; ++i) {
                 const std::string bloco = r.substr(i * (kColunasDataRegis + 1), kColunasDataRegis + 1);
                 if (bloco[0] == 'S') mensagem += (mensagem.empty() ? "" : "\n") + TrimRight(bloco.substr(1));
             }
             mensagem_ = mensagem;
             return std::string();
         }},
        {"H", [](ECFPeer& peer, const ECFPeerPedido&) {
             peer.ECF().ReducaoZ();
             return std::string();
         }},
        {"j", [this](ECFPeer& peer, const ECFPeerPedido& p) {
             std::string r = RestoDataRegis(p);
             if (!Familia0304()) {  // "j00": the report's number
                 if (r.rfind("00", 0) != 0) throw EDAZaECFErro("DADOS inválidos");
                 r.erase(0, 2);
             }
             TDAZaECF& e = peer.ECF();
             if (e.Estado() != estRelatorio)
                 e.AbreRelatorioGerencial();
             else
                 e.LinhaRelatorioGerencial(TrimRight(r));
             return std::string();
         }},
        {"k", [](ECFPeer& peer, const ECFPeerPedido&) {
             peer.ECF().FechaRelatorio();
             return std::string();
         }},
        // What the memory does not keep: linked vouchers' lines, the clock's summer time, the
        // operator, the fiscal-memory readings (printed, or "IS" as data).
        {"J", nada},
        {"T", [](ECFPeer&, const ECFPeerPedido& p) {
             if (RestoDataRegis(p) != "A" && RestoDataRegis(p) != "D") throw EDAZaECFErro("DADOS inválidos");
             return std::string();
         }},
        {"O", nada},
        {"i", nada},
        {"I", [](ECFPeer&, const ECFPeerPedido& p) {
             const std::string r = RestoDataRegis(p);
             if (r.size() != 13 || (r[0] != 'N' && r[0] != 'S')) throw EDAZaECFErro("DADOS inválidos");
             return r[0] == 'S' ? "LEITURA DA MEMORIA FISCAL\r\n" + r.substr(1) + "\r\n" : std::string();
         }},
    };
    tabela_.Comandos.insert(tabela_.Comandos.end(), cupom.begin(), cupom.end());
    // The memory's refusals that have a letter of their own, ahead of the general ones.
    const std::vector<ECFPeerErro> erros = {
        {"Cancelamento não encontrado", "b"},
        {"já foi cancelado", "b"},
        {"Redução Z já emitida", "Z"},
        {"Z de hoje já emitida", "Z"},
        {"Número de Finalizadora", "n"},
        {"Aliquota", "T"},
        {"DADOS inválidos", "i"},
        {"ESTADO inválido", "N"},
    };
    tabela_.Erros.insert(tabela_.Erros.begin(), erros.begin(), erros.end());
}

}  // namespace vantre::test
