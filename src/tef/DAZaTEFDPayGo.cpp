/*
 * Adapts the Scope/Getcard exchange to PayGo. Start-up first settles which folders to use. Each
 * request then gets the parent's fields plus PayGo's in GravarCamposGerenciador, and its name in
 * FinalizarRequisicao before the parent hands it over. The answer is read by the parent first and
 * then overlaid with PayGo's own fields, so that order must stay.
 */
#include "tef/DAZaTEFDPayGo.h"

#include "base/Format.h"
#include "base/PastaExterna.h"
#include "tef/DAZaTEFD.h"
#include "tef/DAZaTEFPayGoRedes.h"

#include <filesystem>

namespace vantre {

namespace {

const char* const kArqReq = "C:\\PAYGO\\REQ\\intpos.001";

// The error-code overload makes an unreadable or missing folder count as absent instead of
// throwing.
bool PastaExiste(const char* pastaWindows) {
    std::error_code ec;
    return std::filesystem::is_directory(CaminhoSobPastaDoPrograma(pastaWindows), ec);
}

}  // namespace

// --- TDAZaTEFDRespPayGo ---

std::unique_ptr<TDAZaTEFResp> TDAZaTEFDRespPayGo::Clone() const {
    // The copy is built as this class so that it keeps PayGo's reading of the lines.
    auto r = std::make_unique<TDAZaTEFDRespPayGo>();
    r->Assign(*this);
    return r;
}

void TDAZaTEFDRespPayGo::ConteudoToProperty() {
    TDAZaTEFDRespScopeGetcard::ConteudoToProperty();
    // The fields below come after every card field the common reader knows (they sort after
    // 715), so they take precedence as they would in a single pass over the sorted lines.
    if (Conteudo.AchaLinha(739) >= 0) {
        const std::string codigo = Conteudo.LeInformacao(739).AsString();
        CodigoRedeAutorizada = codigo;
        NFCeSAT.CodCredenciadora = codigo;
        // Text that is not a number becomes 0 and skips the table; the raw code then stays in
        // CodCredenciadora.
        const int numero = StrToIntDef(Trim(codigo), 0);
        if (numero > 0) {
            if (const TDAZaTEFPayGoRede* rede = TabelaRedesPayGo().Find(numero)) {
                NFCeSAT.Bandeira = rede->NomeTrad;
                NFCeSAT.CNPJCredenciadora = rede->CNPJ;
                // The table's code replaces the raw one, padded to three digits: 7 becomes "007".
                NFCeSAT.CodCredenciadora = Format("%.3d", {rede->CodSATCFe});
            }
        }
    }
    if (Conteudo.AchaLinha(740) >= 0) {
        BIN = Conteudo.LeInformacao(740).AsString();
        NFCeSAT.UltimosQuatroDigitos = BIN.size() > 4 ? BIN.substr(BIN.size() - 4) : BIN;
    }
    if (Conteudo.AchaLinha(741) >= 0) NFCeSAT.DonoCartao = Conteudo.LeInformacao(741).AsString();
    if (Conteudo.AchaLinha(747) >= 0) NFCeSAT.DataExpiracao = Conteudo.LeInformacao(747).AsString();
    if (Conteudo.AchaLinha(748) >= 0) {
        NomeAdministradora = Conteudo.LeInformacao(748).AsString();
        // Comes after field 739 on purpose: the administrator's name replaces the brand taken from
        // the networks table.
        NFCeSAT.Bandeira = NomeAdministradora;
    }
}

// --- TDAZaTEFDPayGo ---

TDAZaTEFDPayGo::TDAZaTEFDPayGo(TDAZaTEFD* owner) : TDAZaTEFDDialScopeGetcard(owner) {
    Configurar(TDAZaTEFDTipo::gpPayGo, "PagGo", kArqReq, "C:\\PAYGO\\RESP\\intpos.001", "C:\\PAYGO\\RESP\\intpos.sts",
               "C:\\PAYGO\\REQ\\intpos.tmp", "");
    SetResp(std::make_unique<TDAZaTEFDRespPayGo>());
}

void TDAZaTEFDPayGo::Inicializar() {
    // Paths the application has changed are left alone; the fallback needs the default request
    // path, no PAYGO folder and an existing TEF_DIAL one.
    if (Inicializado()) return;
    // An older installation answers in the TEF_DIAL folders.
    if (ArqReqConfigurado() == kArqReq && !PastaExiste("C:\\PAYGO\\REQ") && PastaExiste("C:\\TEF_DIAL\\req")) {
        SetArqReq("C:\\TEF_DIAL\\req\\intpos.001");
        SetArqResp("C:\\TEF_DIAL\\resp\\intpos.001");
        SetArqSTS("C:\\TEF_DIAL\\resp\\intpos.sts");
        SetArqTemp("C:\\TEF_DIAL\\req\\intpos.tmp");
        SetGPExeName("C:\\TEF_DIAL\\tef_dial.exe");
    }
    TDAZaTEFDDialScopeGetcard::Inicializar();
}

void TDAZaTEFDPayGo::GravarCamposGerenciador() {
    TDAZaTEFDDialScopeGetcard::GravarCamposGerenciador();  // the automation's fields
    TDAZaTEFD& c = Owner();
    Req().GravaInformacao(733, 0, "225");
    // The capabilities are added up as separate bits, starting from 4. With automatic payment,
    // withdrawal and discount count only when just one of them is supported: withdrawal alone
    // gives 5, discount alone 6, both 4. Without it, withdrawal, discount, separate copies with
    // the reduced one, and the extended NSU give 4 + 1 + 2 + 24 + 128 = 159.
    int capacidades = 4;
    if (c.AutoEfetuarPagamento()) {
        if (c.SuportaSaque && !c.SuportaDesconto) capacidades += 1;
        if (c.SuportaDesconto && !c.SuportaSaque) capacidades += 2;
    } else {
        if (c.SuportaSaque) capacidades += 1;
        if (c.SuportaDesconto) capacidades += 2;
        if (SuportaViasDiferenciadas) capacidades += c.ImprimirViaClienteReduzida ? 8 + 16 : 8;
        if (SuportaReajusteValor) capacidades += 96;
        if (SuportaNSUEstendido) capacidades += 128;
    }
    Req().GravaInformacao(706, 0, IntToStr(capacidades));
}

void TDAZaTEFDPayGo::FinalizarRequisicao() {
    // Checked first because the header read below belongs to a started request.
    ExigirRequisicaoIniciada();
    const std::string& h = Req().Header();
    if (h == "CRT" || h == "ADM" || h == "CNC") Req().GravaInformacao(725, 0, "DAZaTEFDPayGo 1.0.2");
    TDAZaTEFDDialScopeGetcard::FinalizarRequisicao();  // the receipt time stamp (717), then the hand-over
}

}  // namespace vantre
