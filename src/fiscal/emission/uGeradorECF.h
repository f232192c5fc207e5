#pragma once
// GerarECF: the fiscal-printer coupon (ECF) of a closed sale, for the closing screens and the
// fiscal documents console. Created for one operation, then `mensagem` read when it answered
// false. It owns its fiscal printer (TECF, set from the workstation's keys and activated at
// creation) and its own card-payment component (TTEF), whose card payments run inside the open
// coupon and print their vouchers on the printer through the bridge handlers below.
//
// The coupon is an external effect that must never be lost nor printed twice. Each coupon a
// sale opens has a row in venda_ecf (company, sale, printer serial, COO), written in a statement
// of its own before the printer numbers the coupon (with the number it gives next, corrected once
// it gave another), and again when it closed or was cancelled; the sale's own update follows.
// Every issue begins by settling each open row of this printer, whatever sale left it, by what the
// printer shows (TAcertoCuponsECF: in that coupon, cancelled; free at that COO, closed; free at the
// COO before, never opened and removed); then this sale's own row decides:
//   - closed: the coupon is the sale's, and nothing is printed again;
//   - none left (cancelled or never opened): the coupon is issued;
//   - still open on this printer, which went on past it: the operator says from the paper whether
//     it was printed and a supervisor confirms; the row and its cards are settled as answered;
//   - anything else (another printer, the printer not free): refused, naming the COO and printer.
// The card approvals of a coupon are rows of venda_transacao_tef naming the coupon's row: "A" at
// the approval, kept ("C") in the transaction that records the coupon closed, undone through the
// manager when it did not close. Once a row is settled the manager settles at once what it still
// holds of them, by their rows (as its own start would), so no approval waits at the manager; and
// no manager starts while it holds an approval of a row still open (VerificaCartaoDeCupomPendente).
// A printer found in a report or a linked voucher when a coupon begins (a run cut off between the
// copies of a card voucher) is closed first, once the card manager settled what was pending
// (TPonteECF::FechaRelatorioDeixado); an error of the coupon closes a report it left open and
// cancels an open coupon only under the row it belongs to.
// A cancellation cancels only the coupon the sale recorded, on the printer that printed it, while
// it is that printer's last document.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ecf/componente/DAZaECF.h"
#include "tef/DAZaTEFD.h"

namespace vantre {

class TAcertoCuponsECF;

// The fiscal printer of the coupon: the component set from the workstation's keys, the keyboard
// never blocked by it, and activated.
class TECF : public TDAZaECF {
public:
    // The workstation's settings file (empty: the workstation's own).
    explicit TECF(const std::string& arquivoConfiguracao = "");
    bool forma_pag_duas_casas = false;
};

// The card-payment component of the coupon, on the workstation's manager.
class TTEF : public TDAZaTEFD {
public:
    explicit TTEF(const std::string& arquivoConfiguracao = "");
    TDAZaTEFDTipo tipo_tef = TDAZaTEFDTipo::gpTefDial;
};

struct ProdutoECF {
    std::string codigo, EAN, descricao, NCM, CFOP, CEST, unidade;
    double quantidade = 0, unitario = 0, descto = 0, outros = 0, total_item = 0, vTrib12741 = 0;
    std::string ICMS_Origem, ICMS_CSTCSOSN;
    double ICMS_Perc = 0, ICMS_Valor = 0;
    std::string PIS_CST;
    double PIS_Perc = 0;
    std::string COFINS_CST;
    double COFINS_Perc = 0;
};

struct PagamentoECF {
    int formaPagto = 0;
    double valor = 0;  // with its change
    double troco = 0;
    std::string codigoECF, descricao;
    bool usa_tef = false;
    int numero_pagamento = 0;
    int id_formapgto = 0;
};

// One TEF payment of the coupon: its payment line and its order among the coupon's transactions.
struct TransacaoTEFCupom {
    int npagto = 0;
    int indice_tef = 0;
    int id_transacao = 0;  // its row in venda_transacao_tef (0: none yet)
};

class GerarECF {
public:
    // Creates and activates the printer, then the card-payment component; an exception is kept in
    // `mensagem` and raised again.
    explicit GerarECF(const std::string& arquivoConfiguracao = "");
    ~GerarECF();
    GerarECF(const GerarECF&) = delete;
    GerarECF& operator=(const GerarECF&) = delete;

    bool Emitir(int id_venda, int id_empresa);
    bool Cancelar(int id_venda, int id_empresa);

    void addProduto(const ProdutoECF& p) { aProdutos.push_back(p); }
    void addFormasPagto(const PagamentoECF& p) { aPagto.push_back(p); }
    bool VerificaAliquotasCadastradas(std::string& mensagem);
    bool VerificaFormasPagamentoCadastradas(std::string& mensagem);
    bool EmitirECF(std::string& Mensagem);
    double TotalProdutos() const;

    TECF& ECF() { return *FDAZaECF; }
    TTEF& TEF() { return *FDAZaTef; }

    std::string mensagem;
    std::string emit_uf;
    std::string dest_CNPJCPF, dest_Nome;
    std::string logradouro, numero, complemento, bairro, municipio, estado;

    // Tests: called at "abertura" (the coupon's row written, the coupon not yet opened), "item"
    // (the first item sold), "aprovado" (a card approved, its row written), "fechado" (the coupon
    // closed, its row not yet updated), "registrado" (the coupon's row closed, the sale not yet
    // updated), "atualizado" (the sale updated) and "vias" (a card voucher printed up to the pause
    // between its copies).
    static std::function<void(const char* ponto)> PontoTeste;

    // The bridge handlers of the card-payment component.
    void DAZaTEFDAguardaResp(const std::string& Arquivo, int SegundosTimeOut, bool& Interromper);
    void DAZaTEFDAntesCancelarTransacao(TDAZaTEFDResp& RespostaPendente);
    void DAZaTEFDBloqueiaMouseTeclado(bool Bloqueia, bool& Tratado);
    void DAZaTEFDComandaECF(TDAZaTEFDOperacaoECF Operacao, TDAZaTEFDResp& Resp, int& RetornoECF);
    void DAZaTEFDComandaECFAbreVinculado(const std::string& COO, const std::string& IndiceECF, double Valor,
                                         int& RetornoECF);
    void DAZaTEFDComandaECFImprimeVia(TDAZaTEFDTipoRelatorio TipoRelatorio, int Via,
                                      const std::vector<std::string>& ImagemComprovante, int& RetornoECF);
    void DAZaTEFDComandaECFPagamento(const std::string& IndiceECF, double Valor, int& RetornoECF);
    void DAZaTEFDComandaECFSubtotaliza(double DescontoAcrescimo, int& RetornoECF);
    void DAZaTEFDDepoisConfirmarTransacoes(TDAZaTEFDRespostasPendentes& RespostasPendentes);
    void DAZaTEFDExibeMsg(TDAZaTEFDOperacaoMensagem Operacao, const std::string& Mensagem, int& AModalResult);
    void DAZaTEFDInfoECF(TDAZaTEFDInfoECF Operacao, std::string& RetornoECF);
    void DAZaTEFDRestauraFocoAplicacao(bool& Tratado);

private:
    enum class Retomada { Emitir, JaEmitido, Recusar };
    Retomada RetomaCupomAberto();
    Retomada DecideCupomIndefinido(int id_venda_ecf, int coo, int coo_ecf);
    TAcertoCuponsECF Acerto();
    void LeVenda();
    bool AtualizaVenda();
    void RegistraAbertura();
    void ConfirmaAbertura();
    void DescartaAbertura();
    void RegistraSituacao(char situacao);
    void RegistraFechamento();
    void AcertaCartoesDoCupom(int id_venda_ecf);
    void DesfazCartoesDoCupom();
    void FechouCupom();
    void RegistraAprovacoesPendentes();

    int id_venda = 0, id_empresa = 0;
    int numero_cupom = 0;
    std::unique_ptr<TECF> FDAZaECF;
    std::unique_ptr<TTEF> FDAZaTef;
    double totalTroco = 0;
    double lr_TotalEstadual = 0, lr_TotalMunicipal = 0, lr_TotalFederal = 0;
    double totalDesconto = 0, totalAcrescimo = 0;
    std::vector<TransacaoTEFCupom> cds_transacoes_tef;
    std::vector<ProdutoECF> aProdutos;
    std::vector<PagamentoECF> aPagto;
    int id_venda_ecf_ = 0;      // the row of the coupon under way
    std::string serie_;         // the printer's serial number
    bool fechado_ = false;      // the coupon under way closed
};

// The printer's state as the messages name it ("Livre", "Venda", ...).
std::string DescricaoEstadoECF(TDAZaECFEstado estado);

}  // namespace vantre
