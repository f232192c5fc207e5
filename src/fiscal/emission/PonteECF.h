#pragma once
// What a card-payment component asks of a real fiscal printer while it prints its vouchers and
// registers its payments, answered on one printer: the sale's coupon and the fiscal menu bind
// their components through this one bridge. Every printer command answers 1 when it ran and 0
// when it raised.

#include <string>
#include <vector>

#include "ecf/componente/DAZaECF.h"
#include "tef/DAZaTEFD.h"

namespace vantre {

class TPonteECF {
public:
    TPonteECF(TDAZaECF& ecf, TDAZaTEFD& tef) : ecf_(ecf), tef_(tef) {}

    // The developer's one-line footer (the subtotal and close of the component's own commands).
    std::string rodape;

    void ComandaECF(TDAZaTEFDOperacaoECF Operacao, int& RetornoECF);
    // `MensagemRodape`: the subtotal's footer message.
    void ComandaECFSubtotaliza(double DescAcre, const std::string& MensagemRodape, int& RetornoECF);
    void ComandaECFPagamento(const std::string& IndiceECF, double Valor, int& RetornoECF);
    void ComandaECFAbreVinculado(const std::string& COO, const std::string& IndiceECF, double Valor, int& RetornoECF);
    void ComandaECFImprimeVia(TDAZaTEFDTipoRelatorio TipoRelatorio, const std::vector<std::string>& Imagem,
                              int& RetornoECF);
    // Activates an inactive printer first; one that cannot be activated answers "R" to the state
    // question of a CliSiTef or V&SPague manager not yet initialised, and raises otherwise.
    void InfoECF(TDAZaTEFDInfoECF Operacao, std::string& RetornoECF);
    // opmOK: an information box "Atenção"; opmYesNo: the question of other payment forms answered
    // No unasked, any other asked (Yes/No, "Atenção"). False for the other operations, left to
    // the caller.
    bool ExibeMsg(TDAZaTEFDOperacaoMensagem Operacao, const std::string& Mensagem, int& AModalResult);

    // Before a coupon or a reading: a printer found in a management report or a linked voucher (a
    // run cut off while it printed a card voucher) is brought back. The card manager `tipo` settles
    // first what was left pending (its start-up recovery, which reads the printer as it was left),
    // then the report is closed by the component's own close; both logged. A manager that cannot
    // settle now (it is logged) leaves its work for its next start and the report is closed all the
    // same. True when a report was closed.
    bool FechaRelatorioDeixado(TDAZaTEFDTipo tipo);
    // The card manager `tipo` settles now what it still holds pending: by its start-up recovery, or,
    // once started, by the same check again when it has backups left; logged. Raises what the
    // manager raised.
    void AcertaPendentesTef(TDAZaTEFDTipo tipo);

    // The question the component asks when a card paid less than the rest.
    static const char* const kOutrasFormas;

private:
    bool NaoFiscal();
    TDAZaECF& ecf_;
    TDAZaTEFD& tef_;
};

}  // namespace vantre
