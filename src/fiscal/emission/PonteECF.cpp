/*
 * Carries out a card component's printer commands, state questions and messages on one printer,
 * and recovers that printer when a report was left open. Commands pass through Roda, which turns a
 * std::exception into a return code, while the state questions and the recovery let exceptions out
 * to their caller. Whether a sale coupon or a non-fiscal document is open is not remembered here:
 * the printer is asked at the moment of the command. Recovery runs from FechaRelatorioDeixado into
 * AcertaPendentesTef, settling pending transactions before the report is closed.
 */
#include "fiscal/emission/PonteECF.h"

#include <chrono>
#include <thread>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/LogPrograma.h"
#include "base/Text.h"
#include "tef/DAZaTEFDClass.h"

namespace vantre {

const char* const TPonteECF::kOutrasFormas = "Gostaria de continuar a transação com outra(s) forma(s) de pagamento ?";

namespace {

// The exception's text is dropped here, so the component learns only that the command failed.
// Something that is not a std::exception still passes through.
template <class F>
int Roda(F&& f) {
    try {
        f();
        return 1;
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

// Reads the printer's state on each call. The callers ask inside Roda, so a failure of this
// reading also becomes answer 0.
bool TPonteECF::NaoFiscal() { return ecf_.Estado() == estNaoFiscal; }

void TPonteECF::ComandaECF(TDAZaTEFDOperacaoECF Operacao, int& RetornoECF) {
    using O = TDAZaTEFDOperacaoECF;
    RetornoECF = Roda([&] {
        switch (Operacao) {
            case O::opeAbreGerencial: ecf_.AbreRelatorioGerencial(0); break;
            case O::opePulaLinhas:
                ecf_.PulaLinhas(ecf_.LinhasEntreCupons());
                ecf_.CortaPapel(true);
                // The pause blocks the calling thread, so the component's next command comes at
                // least 200 ms after the cut.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                break;
            // The adjustment is 0 here: a subtotal with a discount or surcharge comes through
            // ComandaECFSubtotaliza instead.
            case O::opeSubTotalizaCupom:
                if (NaoFiscal()) ecf_.SubtotalizaNaoFiscal(0, rodape);
                else ecf_.SubtotalizaCupom(0, rodape);
                break;
            case O::opeFechaCupom:
                if (NaoFiscal()) ecf_.FechaNaoFiscal(rodape);
                else ecf_.FechaCupom(rodape);
                break;
            case O::opeCancelaCupom:
                if (NaoFiscal()) ecf_.CancelaNaoFiscal();
                else ecf_.CancelaCupom(0);
                break;
            case O::opeFechaGerencial:
            case O::opeFechaVinculado: ecf_.FechaRelatorio(); break;
            // An operation without a case touches nothing on the printer and still answers 1.
            default: break;  // opeImprimePagamentos: the payments are registered one by one
        }
    });
}

void TPonteECF::ComandaECFSubtotaliza(double DescAcre, const std::string& MensagemRodape, int& RetornoECF) {
    RetornoECF = Roda([&] {
        if (NaoFiscal()) ecf_.SubtotalizaNaoFiscal(DescAcre, MensagemRodape);
        else ecf_.SubtotalizaCupom(DescAcre, MensagemRodape);
    });
}

void TPonteECF::ComandaECFPagamento(const std::string& IndiceECF, double Valor, int& RetornoECF) {
    RetornoECF = Roda([&] {
        if (NaoFiscal()) ecf_.EfetuaPagamentoNaoFiscal(IndiceECF, Valor);
        else ecf_.EfetuaPagamento(IndiceECF, Valor);
    });
}

void TPonteECF::ComandaECFAbreVinculado(const std::string& COO, const std::string& IndiceECF, double Valor,
                                        int& RetornoECF) {
    RetornoECF = Roda([&] { ecf_.AbreCupomVinculado(COO, IndiceECF, Valor); });
}

void TPonteECF::ComandaECFImprimeVia(TDAZaTEFDTipoRelatorio TipoRelatorio, const std::vector<std::string>& Imagem,
                                     int& RetornoECF) {
    std::string texto;
    // Joins the lines with a break between them and none at the end: "A" and "B" become "A\nB".
    // The whole voucher then goes to the printer in one call.
    for (size_t i = 0; i < Imagem.size(); ++i) texto += (i ? "\n" : "") + Imagem[i];
    RetornoECF = Roda([&] {
        if (TipoRelatorio == TDAZaTEFDTipoRelatorio::trGerencial) ecf_.LinhaRelatorioGerencial(texto, 0);
        else ecf_.LinhaCupomVinculado(texto);
    });
}

void TPonteECF::InfoECF(TDAZaTEFDInfoECF Operacao, std::string& RetornoECF) {
    if (!ecf_.Ativo()) {
        try {
            ecf_.Ativar();
        } catch (const std::exception&) {
            // Only the state question has a substitute answer. The amounts have none, so for them
            // the activation's own exception goes on to the component.
            const TDAZaTEFDTipo gp = tef_.GPAtual();
            if (Operacao == TDAZaTEFDInfoECF::ineEstadoECF &&
                (gp == TDAZaTEFDTipo::gpCliSiTef || gp == TDAZaTEFDTipo::gpVeSPague) && !tef_.Inicializado(gp)) {
                RetornoECF = "R";
                return;
            }
            throw;
        }
    }
    switch (Operacao) {
        // What is still to be paid: a subtotal of 50.00 with 20.00 already registered answers 30.
        case TDAZaTEFDInfoECF::ineSubTotal: RetornoECF = FloatToStr(ecf_.Subtotal() - ecf_.TotalPago()); break;
        case TDAZaTEFDInfoECF::ineEstadoECF:
            switch (ecf_.Estado()) {
                case estLivre: RetornoECF = "L"; break;
                case estVenda: RetornoECF = "V"; break;
                case estPagamento: RetornoECF = "P"; break;
                case estRelatorio: RetornoECF = "R"; break;
                case estNaoFiscal: RetornoECF = "N"; break;
                default: RetornoECF = "O"; break;
            }
            break;
        case TDAZaTEFDInfoECF::ineTotalAPagar: RetornoECF = "0"; break;
    }
}

bool TPonteECF::FechaRelatorioDeixado(TDAZaTEFDTipo tipo) {
    if (ecf_.Estado() != estRelatorio) return false;
    // Read once, before the recovery can move the printer on, so both log lines name the same
    // printer and coupon.
    const std::string ecf = Trim(ecf_.NumSerie()) + " (COO " + Trim(ecf_.NumCupom()) + ")";
    GravaLogPrograma("ECF", "O ECF " + ecf + " estava em relatório gerencial ou comprovante vinculado deixado aberto.");
    TDAZaTEFDClass* gerenciador = tipo == TDAZaTEFDTipo::gpNenhum ? nullptr : tef_.Gerenciador(tipo);
    if (gerenciador && !gerenciador->ListarBackups().empty()) {
        try {
            AcertaPendentesTef(tipo);
        } catch (const std::exception&) {
            // Logged: the manager's next start settles it.
        }
    }
    // The state is asked again because the manager's recovery may have closed the report itself.
    // If this close raises, the exception reaches the caller and the closing line is not logged.
    if (ecf_.Estado() == estRelatorio) ecf_.FechaRelatorio();
    GravaLogPrograma("ECF", "Relatório do ECF " + ecf + " fechado.");
    return true;
}

void TPonteECF::AcertaPendentesTef(TDAZaTEFDTipo tipo) {
    TDAZaTEFDClass* gerenciador = tef_.Gerenciador(tipo);
    if (!gerenciador) return;
    try {
        // A manager not yet started is started even without backups; one already started and
        // without backups returns before the log line, as nothing was settled.
        if (!tef_.Inicializado(tipo)) tef_.Inicializar(tipo);
        else if (!gerenciador->ListarBackups().empty())
            gerenciador->VerificarTransacoesPendentesClass(tef_.ConfirmarAntesDosComprovantes);
        else
            return;
        GravaLogPrograma("ECF", "Transações TEF pendentes resolvidas pelo " + gerenciador->Name() + ".");
    } catch (const std::exception& e) {
        GravaLogPrograma("ECF", "Transações TEF pendentes não resolvidas agora pelo " + gerenciador->Name() + ": " +
                                    e.what());
        // Rethrown after logging so that a direct caller can stop. FechaRelatorioDeixado swallows
        // it and goes on to close the report.
        throw;
    }
}

bool TPonteECF::ExibeMsg(TDAZaTEFDOperacaoMensagem Operacao, const std::string& Mensagem, int& AModalResult) {
    using O = TDAZaTEFDOperacaoMensagem;
    if (Operacao == O::opmOK) {
        MessageBox(Mensagem, "Atenção", DialogIcon::Information);
        AModalResult = mrOk;
        return true;
    }
    if (Operacao == O::opmYesNo) {
        // The whole text is compared, so kOutrasFormas must stay identical to the component's
        // question, accents and spacing included; otherwise the operator is asked.
        if (Mensagem == kOutrasFormas)
            AModalResult = mrNo;
        else
            AModalResult = MessageBox(Mensagem, "Atenção", DialogIcon::Question, DialogButtons::YesNo) == DialogResult::Yes
                               ? mrYes
                               : mrNo;
        return true;
    }
    return false;
}

}  // namespace vantre
