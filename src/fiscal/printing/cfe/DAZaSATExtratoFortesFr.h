#pragma once
// TDAZaSATExtratoFortesFr: the report form of the CF-e receipt on the roll, made for one print by
// TDAZaSATExtratoFortes. It holds two reports, both LarguraBobina wide with every band 286 units:
//
// rlVenda (the sale receipt, complete or summary):
//   rlbDadosCliche   logo, fantasy name, name, address, document line
//   rlbNumExtrato    "EXTRATO N° ... do CUPOM FISCAL ELETRÔNICO - SAT"
//   rlbTeste         the test block (homologation only)
//   rlbConsumidor    the consumer's document and name (QR code not beside the text)
//   rlbLegenda       the column legend (not in the summary)
//   rlsbDetItem      per item its line and the discount, surcharge, apportionment and ISSQN lines
//                    (not in the summary); then the totals
//   rlsbPagamentos   the payments and the change
//   rlsbObsFisco     the fisco observation lines (the Simples Nacional one first)
//   rlDadosEntrega   the delivery address
//   rlObsContrib     the contributor's observations and the approximate taxes
//   rlbRodape        SAT number and time, key and its two barcode halves, QR code (with the side
//                    panel when beside), app message, developer lines, the final blank space
//
// rlCancelamento (the cancellation receipt): the issuer, the cancellation's number and
// "CANCELAMENTO", the test block, the cancelled sale's data and total, then the sale's and the
// cancellation's SAT number, key, barcodes and QR codes.

#include <string>
#include <vector>

#include "base/DateTime.h"
#include "report/RecordSource.h"
#include "report/ReportModel.h"

namespace vantre {

class TDAZaSATExtratoFortes;
class TCFe;
class TCFeCanc;

class TDAZaSATExtratoFortesFr {
public:
    explicit TDAZaSATExtratoFortesFr(TDAZaSATExtratoFortes& AOwner);
    ~TDAZaSATExtratoFortesFr();
    TDAZaSATExtratoFortesFr(const TDAZaSATExtratoFortesFr&) = delete;
    TDAZaSATExtratoFortesFr& operator=(const TDAZaSATExtratoFortesFr&) = delete;

    TReport rlVenda;
    TReport rlCancelamento;
    TDAZaSATExtratoFortes* fDAZaSATExtrato;
    // The bands' width: the roll less its margins (286 with the default roll and margins).
    double largura_;
    int fNumItem = 0, fNumPagto = 0, fNumObs = 0;
    std::vector<std::string> fObsFisco;
    bool fResumido = false;

    // Width, margins, final space and the page of both reports (a roll of unlimited height on a
    // continuous form).
    void AjustarPagina();

private:
    void FormCreate();
    void MontarVenda();
    void MontarCancelamento();
    // The issuer's block (logo, names, address, documents) into a band.
    void MontarCliche(TReportBand& banda, bool venda);
    // SAT number and time, key text and barcodes, QR code with its side panel: the sale's (or the
    // cancellation's) footer part.
    void MontarChaveQR(TReportBand& banda, bool cancelamento);

    void rlVendaBeforePrint();
    void rlCancelamentoBeforePrint();
    void PreencherCliche();
    void rlbDetItemBeforePrint(TReportBand& banda, bool& print);
    void PreencherChaveQR(int parte, const std::string& id, TDateTime dataHora, double vCFe, const std::string& cnpjcpf,
                          const std::string& assinatura, int nserieSAT, bool comConsumidor);

    const TCFe& CFe() const;
    // The item memo's capacity in characters: the fewest "*" at least as wide, minus one.
    int ContarColunasMemo(const TReportText& memo) const;
    std::string TextoConsumidorLateral() const;

    TCallbackRecordSource itens_, pagamentos_, obs_;
    bool logo_ = false;

    // The issuer's block of each report: [0] sale, [1] cancellation.
    struct Cliche {
        TReportPanel* pLogo = nullptr;
        TReportImage* imgLogo = nullptr;
        TReportPanel* pTextos = nullptr;
        TReportText *lNomeFantasia = nullptr, *lRazaoSocial = nullptr, *lEndereco = nullptr, *lEmitCNPJ_IE_IM = nullptr;
    } cliche_[2];
    TReportText *lNumeroExtrato = nullptr, *lNumeroExtratoCan = nullptr;
    TReportBand *rlbTeste = nullptr, *rlbTesteCan = nullptr, *rlbConsumidor = nullptr, *rlbLegenda = nullptr;
    TReportText *lCPF_CNPJ = nullptr, *lNomeConsumidor = nullptr, *lTitLegenda = nullptr;
    TReportText *lCPF_CNPJCan = nullptr, *lTotalCan = nullptr;
    TReportText *lSequencia = nullptr, *mLinhaItem = nullptr, *lTotalItem = nullptr;
    TReportText *lDescItem = nullptr, *lAcresItem = nullptr, *lRatDesc = nullptr, *lRatAcres = nullptr,
                *lDeducISSQN = nullptr, *lBaseISSQN = nullptr;
    TReportText *lTotalBruto = nullptr, *lSubDescAcres = nullptr, *lDescontos = nullptr, *lAcrescimos = nullptr,
                *lTotal = nullptr;
    TReportText *lPagamento = nullptr, *lValorPagamento = nullptr, *lTroco = nullptr;
    TReportText* lObsFisco = nullptr;
    TReportText* mEntrega = nullptr;
    TReportText *mObsContrib = nullptr, *lValLei12741 = nullptr;
    TReportPanel *pLei12741 = nullptr, *pAsterisco = nullptr;
    // The footer parts: [0] the sale's (in either report), [1] the cancellation's.
    struct ChaveQR {
        TReportPanel* pSATSerieHora = nullptr;
        TReportText *lSerieSAT = nullptr, *lDataHora = nullptr, *lChaveDeAcesso = nullptr;
        TReportBarcode *bcChave1 = nullptr, *bcChave2 = nullptr;
        TReportPanel* pQRCode = nullptr;
        TReportBarcode* imgQRCode = nullptr;
        TReportPanel* pLateral = nullptr;
        TReportPanel* pConsumidorLateral = nullptr;
        TReportText *lConsumidorLateral = nullptr, *lNumSATLateral = nullptr, *lDataHoraLateral = nullptr,
                    *lMsgAppLateral = nullptr, *lAsteriscoLateral = nullptr;
    } venda_, cancVenda_, canc_;
    TReportText *mMsgAppQRCode = nullptr, *mSistema = nullptr, *mMsgAppQRCodeCan = nullptr, *mSistemaCan = nullptr;
    TReportPanel *pEspacoFinal = nullptr, *pEspacoFinalCan = nullptr;
    TReportText* lTituloCancelamento2 = nullptr;
    std::vector<ChaveQR*> partes_;
};

}  // namespace vantre
