/*
 * Configures a field-file manager and adds a PIX request built from the same steps as the
 * inherited ones: start, fill in, hand over, process the payment answer.
 */
#include "tef/DAZaTEFDElgin.h"

#include "base/Format.h"

namespace vantre {

TDAZaTEFDElgin::TDAZaTEFDElgin(TDAZaTEFD* owner) : TDAZaTEFDClassTXT(owner) {
    Configurar(TDAZaTEFDTipo::gpTefElgin, "TEF_Elgin", "C:\\Cliente\\req\\intpos.001", "C:\\Cliente\\resp\\intpos.001",
               "C:\\Cliente\\resp\\intpos.sts", "C:\\Cliente\\req\\intpos.tmp",
               "C:\\ELGIN\\TEFPassivo\\E1_TEFPay_Passivo.exe");
}

void TDAZaTEFDElgin::GravarCamposGerenciador() { Req().GravaInformacao(11, 0, IntToStr(OperacaoCRT)); }

bool TDAZaTEFDElgin::PIX(double Valor, const std::string& IndiceFPG_ECF, const std::string& DocumentoVinculado,
                         int Moeda) {
    // The amount is checked before a request is started, so a refused value leaves none half
    // built.
    ValidarValorPagamento(Valor);
    IniciarRequisicao("PIX");
    Req().SetDocumentoVinculado(DocumentoVinculado);
    Req().SetValorTotal(Valor);
    Req().SetMoeda(Moeda);
    // Field 011-000 must be in the request before FinalizarRequisicao hands it over.
    GravarCamposGerenciador();
    FinalizarRequisicao();
    return ProcessarRespostaPagamento(IndiceFPG_ECF, Valor);
}

}  // namespace vantre
