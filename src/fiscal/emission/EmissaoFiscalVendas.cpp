/*
 * Carries the program's closings over to the fiscal documents of a sale. The NFC-e, CF-e and
 * printer coupon calls build a fresh generator, run it and turn its outcome into a return value
 * and, where the cashier must hear more, a message box. The sending of pending NFC-e runs one
 * generator over the whole list and keeps a log line for each sale it processed. A single object
 * is registered for the life of the process, and between calls it holds only the settings file
 * name and the path of the last log.
 */
#include "fiscal/emission/EmissaoFiscalVendas.h"

#include <fstream>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "fiscal/emission/GerarNFCe.h"
#include "fiscal/emission/TNFCe.h"
#include "fiscal/emission/uGeradorECF.h"
#include "fiscal/emission/uGeradorSAT.h"
#include "fiscal/emission/untConstSAT.h"
#include "fiscal/transport/ssl/FalhaTransporte.h"
#include "shell/configuracao/ChavesECF.h"
#include "shell/configuracao/ServicosConfiguracao.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/AbrePasta.h"
#include "shell/venda/EmissaoNFe.h"

namespace vantre {

TEmissaoFiscalVendas::TEmissaoFiscalVendas(std::string arquivo) : arquivo_(std::move(arquivo)) {}

DocumentosEmissao TEmissaoFiscalVendas::Documentos() const {
    DocumentosEmissao d;
    // The function returns the text of what is missing, so an empty text means ready.
    // GerarNFCe::Autorizar applies the same test before it reserves a number.
    d.nfce = FaltaConfiguracaoNFCe(arquivo_).empty();
    const TConfiguracaoSAT sat = ConstSAT();
    // A path made of blanks counts as no library, hence the Trim. ConstSAT is called without
    // arquivo_, so the settings file given to the constructor plays no part in this answer.
    d.sat = !Trim(sat.CaminhoDLLSAT).empty() || sat.ModeloSAT == mfe_Integrador_XML;
    EmissorNFe* nfe = EmissorNFeRegistrado();
    d.nfe = nfe && nfe->Disponivel();
    // ECFDisponivel is given a real file name, so an empty arquivo_ is replaced by the
    // workstation's own store here, while FaltaConfiguracaoNFCe takes the empty name as it is.
    d.ecf = ECFDisponivel(arquivo_.empty() ? ArquivoConfiguracao() : arquivo_);
    return d;
}

bool TEmissaoFiscalVendas::AutorizarCFe(int id_venda, int id_empresa, int& codigoRet, std::string& mensagem) {
    GerarCFe g;
    const bool ok = g.Autorizar(id_venda, id_empresa);
    // Code and message are copied on both outcomes, and no box is shown here: telling the cashier
    // is left to the caller, unlike in AutorizarNFCe.
    codigoRet = g.codigoRet;
    mensagem = g.mensagem;
    return ok;
}

bool TEmissaoFiscalVendas::AutorizarNFCe(int id_venda, int id_empresa, TOpNFCe op) {
    GerarNFCe g(arquivo_);
    // An exception from Autorizar is not caught here and passes to the caller; only a plain false
    // becomes a warning, and only when it brings a text.
    const bool ok = g.Autorizar(id_venda, id_empresa, op);
    if (!ok && !g.mensagem.empty()) MessageBox(g.mensagem, "Atenção", DialogIcon::Warning);
    if (ok && !g.falhaConexao.empty()) {
        // The sale closed with its document recorded as sent and no answer: the cashier hears why
        // and what follows.
        std::string texto = "A SEFAZ não respondeu ao envio da NFC-e desta venda.\r\n" + g.falhaConexao +
                            "\r\n\r\nA venda foi encerrada e a NFC-e ficou como enviada, aguardando o retorno: ela será "
                            "consultada na SEFAZ no fechamento do caixa (ou antes, por \"Consultar\" na consulta de "
                            "vendas fiscais) e, se a SEFAZ não a tiver recebido, poderá ser enviada de novo.";
        // Set only when a normal issue lost the connection while the option to suggest contingency
        // was on.
        if (g.contingenciaLigada)
            texto += "\r\n\r\nAs próximas vendas desta estação serão emitidas em contingência (a opção \"Sempre "
                     "emitir em contingência\" foi ligada).";
        MessageBox(texto, "Atenção", DialogIcon::Warning);
    }
    return ok;
}

bool TEmissaoFiscalVendas::EnviaNFCeContingencia(const std::vector<NFCePendente>& vendas, int& qtde_notas) {
    // Cleared first, so that ArquivoLog does not name the previous run's file when nothing is
    // processed this time.
    arquivoLog_.clear();
    // One generator serves the whole list: Autorizar resets its code, message and connection
    // failure on entry, so one sale's result does not reach the next one's log line.
    GerarNFCe g(arquivo_);
    const int empresa = ProjetoAtual().iEmp;
    std::vector<std::string> linhas;
    int sucessos = 0, erros = 0;
    for (const NFCePendente& v : vendas) {
        if (v.sat_cancelado) continue;
        TOpNFCe op;
        switch (v.status_envio_sefaz) {
            case 3:
            case 4: op = opNfceOffLineEnviar; break;
            case 7: op = opNfceNormal; break;
            case 6: op = opNfceConsultar; break;
            // This continue acts on the for loop, not on the switch: a sale in another status gets
            // no log line and is not counted.
            default: continue;
        }
        bool ok = false;
        std::string erro;
        try {
            ok = g.Autorizar(v.id_venda, empresa, op);
            erro = g.mensagem;
            if (ok && !g.falhaConexao.empty()) {
                // Issued again and recorded as sent with no answer: not sent until the authority
                // says so (its consultation at the next sending settles it).
                ok = false;
                erro = "A SEFAZ não respondeu ao envio da NFC-e (" + g.falhaConexao +
                       "). Ela ficou como enviada, aguardando o retorno, e será consultada no próximo envio.";
            }
        } catch (const std::exception& e) {
            erro = MensagemParaOperador(e.what());
        }
        if (ok) {
            linhas.push_back(Format("Venda %d, Chave %s . OK!", {v.id_venda, v.chave_acesso}));
            ++sucessos;
        } else {
            linhas.push_back(Format("Venda %d, Chave %s . Erro : %s", {v.id_venda, v.chave_acesso, erro}));
            ++erros;
        }
    }
    if (sucessos + erros > 0) {
        const std::string pasta = ProgramFolder::File("NFCe/NFCeContingencia");
        CriaDiretorio(pasta);
        // The name goes down to the minute, so two runs within the same minute share one file.
        arquivoLog_ = pasta + "/log_transmissao" + FormatDateTime("dd_mm_yyyy_hh_nn", Clock::Now()) + ".txt";
        std::string texto;
        for (const std::string& l : linhas) texto += l + "\r\n";
        try {
            AcrescentaArquivo(arquivoLog_, texto, 0666);
        } catch (const Exception&) {
            // The sales stand transmitted whatever becomes of their log.
        }
        // The error count is tested first, so a run without errors asks nothing.
        if (erros > 0 &&
            MessageBox("Erros ao transmitir NFCe's. Foi criado um arquivo  de log contendo os erros encontrados. "
                       "Gostaria de abrir o arquivo a seguir?\r\n" +
                           arquivoLog_,
                       "Atenção", DialogIcon::Question, DialogButtons::YesNo) == DialogResult::Yes)
            if (!AbreArquivoPadrao(arquivoLog_))
                MessageBox("Não há nesta estação um programa para abrir o arquivo de log. Abra-o por um editor de "
                           "texto:\r\n" + arquivoLog_,
                           "Atenção", DialogIcon::Warning);
    }
    // Counts the sales processed, sent or failed. With five sales, one of them sat_cancelado and
    // one failing, it gives 4 and the result is false; an empty list gives 0 and true.
    qtde_notas = sucessos + erros;
    return erros == 0;
}

// The caller does not say which document the sale has, so both generators are asked; the NFC-e one
// returns without writing when the sale's tipofiscal is not NFCE.
void TEmissaoFiscalVendas::DocumentoJaEmitido(int id_venda, int id_empresa) {
    try {
        GerarNFCe g(arquivo_);
        g.MarcarEncerramento(id_venda, id_empresa);
        GerarCFe().MarcarEncerramento(id_venda, id_empresa);
    } catch (const std::exception&) {
        // The document stands; the closing's marks are only what the console shows.
    }
}

bool TEmissaoFiscalVendas::EmitirECF(int id_venda, int id_empresa) {
    std::string mensagem;
    bool ok = false;
    try {
        GerarECF g(arquivo_);
        ok = g.Emitir(id_venda, id_empresa);
        mensagem = g.mensagem;
    } catch (const std::exception& e) {
        // An exception ends as the same warning and false as a refusal, so the closing has one
        // kind of failure to handle.
        mensagem = MensagemParaOperador(e.what());
    }
    if (!ok && !mensagem.empty()) MessageBox(mensagem, "Atenção", DialogIcon::Warning);
    return ok;
}

bool TEmissaoFiscalVendas::EmitirNFe(int id_venda, int id_usuario) {
    EmissorNFe* nfe = EmissorNFeRegistrado();
    return nfe && nfe->EmitirNFe(id_venda, id_usuario);
}

void InstalaEmissaoFiscal() {
    // Static because its address is handed over below and must stay valid after this function
    // returns.
    static TEmissaoFiscalVendas emissao;
    DefineEmissaoFiscal(&emissao);
    // The settings screen's SAT tests use the SAT settings as last confirmed.
    DefineRecargaConfiguracaoSAT([] {
        // The reload has to come before ConstSAT is read, since c is a copy and would keep the
        // former values.
        CarregarConfiguracaoSAT();
        const TConfiguracaoSAT c = ConstSAT();
        ConfiguracaoSATTela t;
        t.CNPJSoftwareHouse = c.CNPJSoftwareHouse;
        t.CaminhoDLLSAT = c.CaminhoDLLSAT;
        t.CodigoAtivacao = c.CodigoAtivacaoSAT;
        t.AssinaturaSoftwareHouse = c.AssinaturaSoftwareHouse;
        t.PastaCFeVenda = c.PastaCFeVenda;
        t.PastaCFeCancelamento = c.PastaCFeCancelamento;
        t.VersaoDadosEnt = c.VersaoDadosEnt;
        return t;
    });
}

}  // namespace vantre
