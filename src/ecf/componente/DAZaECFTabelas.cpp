// The printer's tables through the component: each read, loaded, totalled, searched and
// programmed under its log label; descriptions decoded from the printer's code page when loaded
// and encoded to it when programmed.
#include <utility>

#include "base/Format.h"
#include "base/Text.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/componente/DAZaECF.h"

namespace vantre {

// Rewrites the descriptions of a freshly loaded table in place. The argument picks the driver's
// accessor, and the list type follows from its return type. Because the result replaces the
// original, it belongs once after each load; a second pass over the same items would decode text
// already decoded.
template <class Lista>
void TDAZaECF::DecodificaDescricoes(Lista& (TDAZaECFClass::*tabela)()) {
    // A driver that loaded nothing gets its empty table from the driver base, not a second load.
    if (fsDecodificandoTabela) return;
    // The flag goes up before the accessor is called, since the accessor itself may lead back
    // here.
    fsDecodificandoTabela = true;
    // The destructor lowers the flag even when the accessor or the decoding throws; otherwise
    // later loads would return at the guard and keep their descriptions undecoded.
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{fsDecodificandoTabela};
    // The loop takes each item by reference, so the decoded text lands in the driver's table and
    // not in a copy.
    for (auto& item : (fsECF->*tabela)()) item.Descricao = DecodificarPaginaDeCodigoECF(item.Descricao);
}

// ---- tax rates ----

TDAZaECFAliquotas& TDAZaECF::Aliquotas() {
    // The caller gets a reference to the driver's table, not a copy, so a change made through it
    // is a change to what the driver holds.
    Rotula("Aliquotas");
    return fsECF->Aliquotas();
}

// No decoding follows this load, unlike that of the payment forms, reports, vouchers and units.
void TDAZaECF::CarregaAliquotas() {
    Rotula("CarregaAliquotas");
    fsECF->CarregaAliquotas();
}

void TDAZaECF::LerTotaisAliquota() {
    Rotula("LerTotaisAliquota");
    fsECF->LerTotaisAliquota();
}

// Searches by rate and type letter; the overload below takes the rate as text instead.
TDAZaECFAliquota* TDAZaECF::AchaICMSAliquota(double Aliquota, char Tipo) {
    Rotula("AchaICMSAliquota( " + FloatToStr(Aliquota) + " , " + std::string(1, Tipo) + " )", false);
    return fsECF->AchaICMSAliquota(Aliquota, Tipo);
}

// The text is passed by reference and the driver may rewrite it. The label is built first, so the
// log shows what the caller sent.
TDAZaECFAliquota* TDAZaECF::AchaICMSAliquota(std::string& AliquotaICMS) {
    Rotula("AchaICMSAliquota( " + AliquotaICMS + " )", false);
    return fsECF->AchaICMSAliquota(AliquotaICMS);
}

// The index is trimmed once, and the same value goes to the log and the driver, so an index padded
// with spaces is searched without them.
TDAZaECFAliquota* TDAZaECF::AchaICMSIndice(const std::string& Indice) {
    const std::string indice = Trim(Indice);
    Rotula("AchaICMSIndice( " + indice + " )", false);
    return fsECF->AchaICMSIndice(indice);
}

// The position is passed on untrimmed, unlike the indexes given to the searches.
void TDAZaECF::ProgramaAliquota(double Aliquota, char Tipo, const std::string& Posicao) {
    Rotula("ProgramaAliquota( " + FloatToStr(Aliquota) + " , " + std::string(1, Tipo) + " , " + Posicao + " )");
    fsECF->ProgramaAliquota(Aliquota, Tipo, Posicao);
}

// ---- non-taxed totalizers ----

void TDAZaECF::CarregaTotalizadoresNaoTributados() {
    // As with the tax rates, the table is left as the driver loaded it, with no decoding step.
    Rotula("CarregaTotalizadoresNaoTributados");
    fsECF->CarregaTotalizadoresNaoTributados();
}

void TDAZaECF::LerTotaisTotalizadoresNaoTributados() {
    Rotula("LerTotaisTotalizadoresNaoTributados");
    fsECF->LerTotaisTotalizadoresNaoTributados();
}

TDAZaECFTotalizadorNaoTributado* TDAZaECF::AchaTotalizadorNaoTributadoIndice(const std::string& Indice) {
    const std::string indice = Trim(Indice);
    Rotula("AchaTotalizadorNaoTributadoIndice( " + indice + " )", false);
    return fsECF->AchaTotalizadorNaoTributadoIndice(indice);
}

// Gives an amount instead of a table entry, and sets no log label of its own; the index is trimmed
// as in the search above.
double TDAZaECF::SomaTotalizadorNaoTributadoIndice(const std::string& Indice) {
    return fsECF->SomaTotalizadorNaoTributadoIndice(Trim(Indice));
}

// ---- payment forms ----

TDAZaECFFormasPagamento& TDAZaECF::FormasPagamento() {
    Rotula("FormasPagamento");
    return fsECF->FormasPagamento();
}

// The load must come first: the decoding works on the items it has just put in the driver's table.
void TDAZaECF::CarregaFormasPagamento() {
    Rotula("CarregaFormasPagamento");
    fsECF->CarregaFormasPagamento();
    DecodificaDescricoes(&TDAZaECFClass::FormasPagamento);
}

void TDAZaECF::LerTotaisFormaPagamento() {
    Rotula("LerTotaisFormaPagamento");
    fsECF->LerTotaisFormaPagamento();
}

// The description is neither trimmed nor encoded. It is meant to be compared with descriptions
// that CarregaFormasPagamento has already decoded, so encoding it here would make accented names
// differ.
TDAZaECFFormaPagamento* TDAZaECF::AchaFPGDescricao(const std::string& Descricao, bool BuscaExata, bool IgnorarCase,
                                                   bool IgnorarAcentos) {
    Rotula("AchaFPGDescricao( " + Descricao + ", " + TextoLogico(BuscaExata) + ", " + TextoLogico(IgnorarCase) + ", " +
               TextoLogico(IgnorarAcentos) + " )",
           false);
    return fsECF->AchaFPGDescricao(Descricao, BuscaExata, IgnorarCase, IgnorarAcentos);
}

TDAZaECFFormaPagamento* TDAZaECF::AchaFPGIndice(const std::string& Indice) {
    const std::string indice = Trim(Indice);
    Rotula("AchaFPGIndice( " + indice + " )", false);
    return fsECF->AchaFPGIndice(indice);
}

void TDAZaECF::ProgramaFormaPagamento(std::string& Descricao, bool PermiteVinculado, const std::string& Posicao) {
    // The label is taken before the encoding, so the log keeps the text as the program wrote it.
    Rotula("ProgramaFormaPagamento( " + Descricao + " , " + TextoLogico(PermiteVinculado) + " , " + Posicao + " )");
    // The encoding overwrites the caller's own variable. After the call it holds text in the
    // printer's code page, so a caller that wants to show it or program it again should keep its
    // own copy.
    Descricao = CodificarPaginaDeCodigoECF(Descricao);
    fsECF->ProgramaFormaPagamento(Descricao, PermiteVinculado, Posicao);
}

// ---- management reports ----

TDAZaECFRelatoriosGerenciais& TDAZaECF::RelatoriosGerenciais() {
    Rotula("RelatoriosGerenciais");
    return fsECF->RelatoriosGerenciais();
}

// Loading and decoding go together here as for the payment forms; calling the driver's load
// directly would leave the descriptions in the printer's code page.
void TDAZaECF::CarregaRelatoriosGerenciais() {
    Rotula("CarregaRelatoriosGerenciais");
    fsECF->CarregaRelatoriosGerenciais();
    DecodificaDescricoes(&TDAZaECFClass::RelatoriosGerenciais);
}

void TDAZaECF::LerTotaisRelatoriosGerenciais() {
    Rotula("LerTotaisRelatoriosGerenciais");
    fsECF->LerTotaisRelatoriosGerenciais();
}

// There is no option for accents here, so only case and exact match can be relaxed, unlike the
// payment form search.
TDAZaECFRelatorioGerencial* TDAZaECF::AchaRGDescricao(const std::string& Descricao, bool BuscaExata,
                                                      bool IgnorarCase) {
    Rotula("AchaRGDescricao( " + Descricao + ", " + TextoLogico(BuscaExata) + ", " + TextoLogico(IgnorarCase) + " )",
           false);
    return fsECF->AchaRGDescricao(Descricao, BuscaExata, IgnorarCase);
}

TDAZaECFRelatorioGerencial* TDAZaECF::AchaRGIndice(const std::string& Indice) {
    const std::string indice = Trim(Indice);
    Rotula("AchaRGIndice( " + indice + " )", false);
    return fsECF->AchaRGIndice(indice);
}

void TDAZaECF::ProgramaRelatoriosGerenciais(std::string& Descricao, const std::string& Posicao) {
    Rotula("ProgramaRelatoriosGerenciais( " + Descricao + " , " + Posicao + " )");
    // The caller's variable changes here too: it comes back encoded, while the label above already
    // recorded the original.
    Descricao = CodificarPaginaDeCodigoECF(Descricao);
    fsECF->ProgramaRelatorioGerencial(Descricao, Posicao);
}

// ---- non-fiscal vouchers ----

TDAZaECFComprovantesNaoFiscais& TDAZaECF::ComprovantesNaoFiscais() {
    Rotula("ComprovantesNaoFiscais");
    return fsECF->ComprovantesNaoFiscais();
}

void TDAZaECF::CarregaComprovantesNaoFiscais() {
    Rotula("CarregaComprovantesNaoFiscais");
    fsECF->CarregaComprovantesNaoFiscais();
    // Runs only if the load returned normally; an exception from the driver skips it and goes to
    // the caller.
    DecodificaDescricoes(&TDAZaECFClass::ComprovantesNaoFiscais);
}

void TDAZaECF::LerTotaisComprovanteNaoFiscal() {
    Rotula("LerTotaisComprovanteNaoFiscal");
    fsECF->LerTotaisComprovanteNaoFiscal();
}

TDAZaECFComprovanteNaoFiscal* TDAZaECF::AchaCNFDescricao(const std::string& Descricao, bool BuscaExata,
                                                         bool IgnorarCase) {
    Rotula("AchaCNFDescricao( " + Descricao + ", " + TextoLogico(BuscaExata) + ", " + TextoLogico(IgnorarCase) + " )",
           false);
    return fsECF->AchaCNFDescricao(Descricao, BuscaExata, IgnorarCase);
}

TDAZaECFComprovanteNaoFiscal* TDAZaECF::AchaCNFIndice(const std::string& Indice) {
    const std::string indice = Trim(Indice);
    Rotula("AchaCNFIndice( " + indice + " )", false);
    return fsECF->AchaCNFIndice(indice);
}

// Looks for the voucher by the code of a payment form, not by the voucher's own index, which
// AchaCNFIndice takes.
TDAZaECFComprovanteNaoFiscal* TDAZaECF::AchaCNFFormaPagamento(const std::string& CodFPG) {
    const std::string codigo = Trim(CodFPG);
    Rotula("AchaCNFFormaPagamento( " + codigo + " )");
    return fsECF->AchaCNFFormaPagamento(codigo);
}

void TDAZaECF::ProgramaComprovanteNaoFiscal(std::string& Descricao, const std::string& Tipo,
                                            const std::string& Posicao) {
    Rotula("ProgramaComprovanteNaoFiscal( " + Descricao + " , " + Tipo + " , " + Posicao + " )");
    // Only the description is encoded; type and position go to the driver exactly as given.
    Descricao = CodificarPaginaDeCodigoECF(Descricao);
    fsECF->ProgramaComprovanteNaoFiscal(Descricao, Tipo, Posicao);
}

// ---- units of measure ----

TDAZaECFUnidadesMedida& TDAZaECF::UnidadesMedida() {
    Rotula("UnidadesMedida");
    return fsECF->UnidadesMedida();
}

// The descriptions are decoded at once, so AchaUMDDescricao can be given plain program text.
void TDAZaECF::CarregaUnidadesMedida() {
    Rotula("CarregaUnidadesMedida");
    fsECF->CarregaUnidadesMedida();
    DecodificaDescricoes(&TDAZaECFClass::UnidadesMedida);
}

TDAZaECFUnidadeMedida* TDAZaECF::AchaUMDDescricao(const std::string& Descricao) {
    Rotula("AchaUMDDescricao( " + Descricao + " )", false);
    return fsECF->AchaUMDDescricao(Descricao);
}

TDAZaECFUnidadeMedida* TDAZaECF::AchaUMDIndice(const std::string& Indice) {
    const std::string indice = Trim(Indice);
    Rotula("AchaUMDIndice( " + indice + " )", false);
    return fsECF->AchaUMDIndice(indice);
}

// Takes no position, so the caller does not choose the unit's place in the table. The description
// comes back encoded, as in the other programming calls.
void TDAZaECF::ProgramaUnidadeMedida(std::string& Descricao) {
    Rotula("ProgramaUnidadeMedida( " + Descricao + " )");
    Descricao = CodificarPaginaDeCodigoECF(Descricao);
    fsECF->ProgramaUnidadeMedida(Descricao);
}

}  // namespace vantre
