/*
 * Extends the text-file exchange with extra fields numbered from 706 to 738. On the way out, the
 * manager adds the application's identification, a capability sum and, for some requests, a
 * timestamp before the base class finishes the request. On the way back, its own response class
 * runs the base conversion first and then refines receipts, card type, instalments and amounts.
 * The confirmation flag read there also decides whether a backup file is kept.
 */
#include "tef/DAZaTEFDDialScopeGetcard.h"

#include "base/Format.h"
#include "tef/DAZaTEFD.h"

#include <algorithm>

namespace vantre {

namespace {

// Each end loses at most one quote, independently. The second empty check matters because a lone
// quote is already gone after the first step.
std::string SemAspas(std::string v) {
    if (!v.empty() && v.front() == '"') v.erase(0, 1);
    if (!v.empty() && v.back() == '"') v.pop_back();
    return v;
}

// Line sequences start at 1, so a count of 0 yields an empty copy.
std::vector<std::string> LerVia(TDAZaTEFArquivo& c, int campo, int linhas) {
    std::vector<std::string> via;
    for (int i = 1; i <= linhas; ++i) via.push_back(SemAspas(c.LeInformacao(campo, i).AsString()));
    return via;
}

}  // namespace

// --- TDAZaTEFDRespScopeGetcard ---

std::unique_ptr<TDAZaTEFResp> TDAZaTEFDRespScopeGetcard::Clone() const {
    auto r = std::make_unique<TDAZaTEFDRespScopeGetcard>();
    r->Assign(*this);
    return r;
}

void TDAZaTEFDRespScopeGetcard::ConteudoToProperty() {
    TDAZaTEFDRespTXT::ConteudoToProperty();
    // A blank field counts as "3", meaning both copies; "1" keeps only the customer's and "2" only
    // the merchant's.
    std::string vias = Trim(Conteudo.LeInformacao(737).AsString());
    if (vias.empty()) vias = "3";
    const bool viaCliente = vias == "1" || vias == "3";
    const bool viaEstabelecimento = vias == "2" || vias == "3";

    // This must run before the customer block: with no lines of its own, the merchant copy takes
    // the image the base conversion left in ImagemComprovante1aVia, which that block may replace
    // or clear.
    if (viaEstabelecimento) {
        const int n = Conteudo.LeInformacao(714).AsInteger();
        ImagemComprovante2aVia = n > 0 ? LerVia(Conteudo, 715, n) : ImagemComprovante1aVia;
    } else {
        ImagemComprovante2aVia.clear();
    }

    if (viaCliente) {
        bool reduzida = ViaClienteReduzida;
        int linhas = Conteudo.LeInformacao(reduzida ? 710 : 712).AsInteger();
        // When the preferred layout has no lines, the other one is tried; if both are empty, the
        // base image stays.
        if (linhas == 0) {
            reduzida = !reduzida;
            linhas = Conteudo.LeInformacao(reduzida ? 710 : 712).AsInteger();
        }
        if (linhas > 0) ImagemComprovante1aVia = LerVia(Conteudo, reduzida ? 711 : 713, linhas);
    } else {
        ImagemComprovante1aVia.clear();
    }
    QtdLinhasComprovante = int(std::max(ImagemComprovante1aVia.size(), ImagemComprovante2aVia.size()));

    const std::string tipoCartao = Conteudo.LeInformacao(731).AsString();
    if (!Trim(tipoCartao).empty()) {
        Credito = tipoCartao == "1";
        Debito = tipoCartao == "2";
    }
    const std::string forma = Conteudo.LeInformacao(732).AsString();
    if (forma == "1") {
        TipoOperacao = TDAZaTEFRespTipoOperacao::opAvista;
        ParceladoPor = TDAZaTEFRespParceladoPor::parcNenhum;
    } else if (forma == "2") {
        TipoOperacao = TDAZaTEFRespTipoOperacao::opParcelado;
        ParceladoPor = TDAZaTEFRespParceladoPor::parcADM;
    } else if (forma == "3") {
        TipoOperacao = TDAZaTEFRespTipoOperacao::opParcelado;
        ParceladoPor = TDAZaTEFRespParceladoPor::parcLoja;
    } else if (forma == "4" || forma == "5") {
        TipoOperacao = TDAZaTEFRespTipoOperacao::opPreDatado;
    }
    NFCeSAT.Autorizacao = NSU;
    const std::string confirmar = Conteudo.LeInformacao(729).AsString();
    if (!Trim(confirmar).empty()) Confirmar = confirmar == "2";
    // Testing for the line itself separates an absent field, which keeps the base value, from a
    // transmitted zero, which overwrites it.
    if (Conteudo.AchaLinha(707) >= 0) ValorOriginal = Conteudo.LeInformacao(707).AsFloat();
    if (Conteudo.AchaLinha(708) >= 0) Saque = Conteudo.LeInformacao(708).AsFloat();
    if (Conteudo.AchaLinha(709) >= 0) Desconto = Conteudo.LeInformacao(709).AsFloat();
    if (Conteudo.AchaLinha(727) >= 0) TaxaServico = Conteudo.LeInformacao(727).AsFloat();
}

// --- TDAZaTEFDDialScopeGetcard ---

TDAZaTEFDDialScopeGetcard::TDAZaTEFDDialScopeGetcard(TDAZaTEFD* owner) : TDAZaTEFDClassTXT(owner) {
    Configurar(TDAZaTEFDTipo::gpTefDialScopeGetcard, "Dial_ScopeGetcard", "C:\\TEF_DIAL\\req\\intpos.001",
               "C:\\TEF_DIAL\\resp\\intpos.001", "C:\\TEF_DIAL\\resp\\intpos.sts", "C:\\TEF_DIAL\\req\\intpos.tmp",
               "C:\\TEF_DIAL\\tef_dial.exe");
    // Installs the response class whose ConteudoToProperty understands the extra fields.
    SetResp(std::make_unique<TDAZaTEFDRespScopeGetcard>());
}

void TDAZaTEFDDialScopeGetcard::GravarCamposGerenciador() {
    TDAZaTEFD& c = Owner();
    Req().GravaInformacao(733, 0, "210");
    const TDAZaTEFDIdentificacao& id = c.Identificacao;
    if (!id.NomeAplicacao().empty()) Req().GravaInformacao(735, 0, id.NomeAplicacao());
    if (!id.VersaoAplicacao().empty()) Req().GravaInformacao(736, 0, id.VersaoAplicacao());
    if (!id.RegistroCertificacao().empty()) Req().GravaInformacao(738, 0, id.RegistroCertificacao());
    const std::string& empresa = id.RazaoSocial().empty() ? id.SoftwareHouse() : id.RazaoSocial();
    if (!empresa.empty()) Req().GravaInformacao(716, 0, empresa);

    // With automatic payment, supporting both or neither of cash withdrawal and discount sends 0.
    // Otherwise the options add up: all of them give 1+2+4+8+16 = 31, and the reduced copy counts
    // only alongside differentiated copies.
    int capacidades = 0;
    if (c.AutoEfetuarPagamento()) {
        if (c.SuportaSaque && !c.SuportaDesconto)
            capacidades = 1;
        else if (c.SuportaDesconto && !c.SuportaSaque)
            capacidades = 2;
    } else {
        capacidades = (c.SuportaSaque ? 1 : 0) + (c.SuportaDesconto ? 2 : 0) + 4 + (SuportaViasDiferenciadas ? 8 : 0) +
                      (SuportaViasDiferenciadas && c.ImprimirViaClienteReduzida ? 16 : 0);
    }
    Req().GravaInformacao(706, 0, IntToStr(capacidades));
}

void TDAZaTEFDDialScopeGetcard::FinalizarRequisicao() {
    ExigirRequisicaoIniciada();
    const std::string& h = Req().Header();
    // The timestamp is added only if field 22 is filled; 5 March 2024 14:07:09 becomes
    // 240305140709.
    const bool comData = !Trim(Req().Conteudo.LeInformacao(22).AsString()).empty();
    if (comData && (h == "CRT" || h == "CHQ" || h == "ADM" || h == "CNC" || h == "CNF" || h == "NCN"))
        Req().GravaInformacao(717, 0, FormatDateTime("yymmddhhnnss", Req().DataHoraTransacaoComprovante()));
    TDAZaTEFDClassTXT::FinalizarRequisicao();
}

void TDAZaTEFDDialScopeGetcard::ProcessarResposta() {
    // Set before the base processing so that it runs with this response's choice.
    fpSalvarArquivoBackup = Resp().Confirmar;
    TDAZaTEFDClassTXT::ProcessarResposta();
}

}  // namespace vantre
