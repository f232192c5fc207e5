#pragma once
// The card-payment module of the closing screens that have no fiscal printer: one TEF component
// (every manager kind), a simulated fiscal printer that, instead of printing, collects the card
// vouchers into the open closing screen (TelaTef), and the card payments of every closing
// (PagamentoCartao). One instance, FTef, made by the program after its main window.
//
// Every leftover the manager still holds at its start is settled from its row in
// venda_transacao_tef (ResolvePendenteTef), so a crash never leaves a card charged twice or charged
// for a sale that is not closed.

#include <memory>
#include <string>
#include <vector>

#include "shell/venda/PagamentoCartao.h"
#include "shell/venda/TransacoesTef.h"
#include "tef/DAZaTEFD.h"

namespace vantre {

enum class tEstadoEcfSimulado { tpsLivre, tpsVenda, tpsSubTotal, tpsTotalPagar, tpsPagamento, tpsRelatorio };

// The settings of the workstation the module applies (read from its store by LeConfiguracaoTef).
struct ConfiguracaoTef {
    int tipo = 0;          // TEF_TIPO: the manager kind; 0 or less is TEF Dial
    std::string vias;      // TEF_VIAS: voucher copies ("" keeps the component's)
    std::string pasta_req; // TEF_REQ: request folder of the file-exchange managers ("" default)
    std::string pasta_rep; // TEF_REP: response folder
};
ConfiguracaoTef LeConfiguracaoTef();

// The manager kind of a TEF_TIPO value (0 or less, or out of range: TEF Dial).
TDAZaTEFDTipo TipoGPConfiguracao(int tipo);

// The identity of a manager's response as the rows name it (this workstation, the manager's kind).
IdentidadeTef IdentidadeResposta(const TDAZaTEFDResp& resp, bool cancelamento);

class TFTef : public PagamentoCartao {
public:
    TFTef();
    ~TFTef() override;
    TFTef(const TFTef&) = delete;
    TFTef& operator=(const TFTef&) = delete;

    TDAZaTEFD DAZaTEFDNfce;

    tEstadoEcfSimulado estadoSimuladoEcf = tEstadoEcfSimulado::tpsLivre;
    int efetuou = 0;
    bool cancelarTransacaoTef = false;
    double valorInformado = 0;
    std::string campo;
    std::string RespNsu, RespRede, RespRedeCNPJ, RespBin, RespDonoCartao, RespCAut, RespDataExp, RespUltQuatrodigitos,
        RespCodbandeira, RespBandeira, RespTxidPix, RespE2ePix;

    // One transaction of AValor for the payment code ("02" cheque, "03" credit, "04" debit, "05"
    // PIX, "06" voucher; any other needs none and is true); the Resp fields from its response.
    bool AdicionarPagamento(const std::string& Indice, double AValor, int AOperacaoCRT);
    void AdicionarLinhaLog(const std::string& AMensagem) {}

    // PagamentoCartao
    bool AdicionarPagamento(const std::string& indice, double valor, int operacao, RespostaCartao& resposta) override;
    std::vector<TransacaoCartao> CancelaTransacoesVenda(int id_venda, std::vector<TransacaoCartao> transacoes) override;
    bool Inicializa(int tipo_gp) override;
    int TipoGerenciador() const override { return int(DAZaTEFDNfce.GPAtual()); }
    bool CRT(double valor, const std::string& indice, const std::string& documento, const std::string& campo,
             RespostaCartao& resposta) override;
    bool ConfirmaTransacao(const RespostaCartao& resposta) override;
    bool DesfazTransacao(double valor, const std::string& documento, const RespostaCartao& resposta) override;

    // The component's handlers.
    void DAZaTEFDNfceAguardaResp(const std::string& Arquivo, int SegundosTimeOut, bool& Interromper);
    void DAZaTEFDNfceExibeMsg(TDAZaTEFDOperacaoMensagem Operacao, const std::string& Mensagem, int& AModalResult);
    void DAZaTEFDNfceBloqueiaMouseTeclado(bool Bloqueia, bool& Tratado);
    void DAZaTEFDNfceComandaECF(TDAZaTEFDOperacaoECF Operacao, TDAZaTEFDResp& Resp, int& RetornoECF);
    void DAZaTEFDNfceComandaECFSubtotaliza(double DescAcre, int& RetornoECF);
    void DAZaTEFDNfceComandaECFAbreVinculado(const std::string& COO, const std::string& IndiceECF, double Valor,
                                             int& RetornoECF);
    void DAZaTEFDNfceComandaECFImprimeVia(TDAZaTEFDTipoRelatorio TipoRelatorio, int Via,
                                          const std::vector<std::string>& ImagemComprovante, int& RetornoECF);
    void DAZaTEFDNfceInfoECF(TDAZaTEFDInfoECF Operacao, std::string& RetornoECF);
    void DAZaTEFDNfceAntesFinalizarRequisicao(TDAZaTEFDReq& Req);
    void DAZaTEFDNfceAntesCancelarTransacao(TDAZaTEFDResp& RespostaPendente);

    // The state as the component reads it: "L", "V", "P", "R", or "O".
    static std::string LetraEstado(tEstadoEcfSimulado estado);

    // The recovery decision bound to a component (this one's, or the management screen's): its
    // pending handler, the lists it confirmed or undid, and PayGo Web's evaluation.
    static void LigaRecuperacao(TDAZaTEFD& componente);

private:
    void CopiaResposta(RespostaCartao& resposta) const;
    void AplicaPastas(TDAZaTEFDTipo tipo);

    std::string FIndicePagto;
    int FOperacaoCRT = 0;
    int FTestePayGo = 0;
    std::string documento_;  // the linked document of the charge under way
};

// The program's instance (nullptr until the program made it).
extern TFTef* FTef;

}  // namespace vantre
