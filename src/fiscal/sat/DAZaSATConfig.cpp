/*
 * Resets and adjusts the SAT settings and works out the folder where a document is kept. Setters
 * keep related values consistent, and default folders are filled in on first read. CalcPath
 * combines these with the owner's CNPJ, prefix and event to build the path as text.
 */
#include "fiscal/sat/DAZaSATConfig.h"

#include "base/DateTime.h"
#include "base/Clock.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "fiscal/sat/DAZaSAT.h"
#include "fiscal/transport/ssl/DFeSSL.h"

namespace vantre {

void TDAZaSATConfig::Clear() {
    infCFe_versaoDadosEnt = 0.07;
    ide_CNPJ.clear();
    ide_numeroCaixa = 0;
    ide_tpAmb = taHomologacao;
    emit_CNPJ.clear();
    emit_IE.clear();
    emit_IM.clear();
    emit_cRegTrib = RTSimplesNacional;
    emit_cRegTribISSQN = RTISSMicroempresaMunicipal;
    emit_indRatISSQN = irSim;
    PaginaDeCodigo = 0;
    ArqSchema.clear();
    // Set directly, not through SetXmlSignLib: the constructor calls Clear while the owner is
    // still being built, too early to use its SSL object.
    FXmlSignLib = TSSLXmlSignLib::xsNone;
}

// Turning UTF-8 off resets only 65001; another code page, such as 850, stays as it was.
void TDAZaSATConfig::SetEhUTF8(bool valor) {
    if (valor)
        PaginaDeCodigo = 65001;
    else if (PaginaDeCodigo == 65001)
        PaginaDeCodigo = 0;
}

void TDAZaSATConfig::SetXmlSignLib(TSSLXmlSignLib valor) {
    FXmlSignLib = valor;
    FOwner.SSL().SetSSLXmlSignLib(valor);
}

std::string TDAZaSATConfig::NomePaginaDeCodigo() const {
    if (PaginaDeCodigo == 0) return "CP1252";
    if (PaginaDeCodigo == 65001) return "UTF-8";
    // For example, 850 gives "CP850".
    return "CP" + IntToStr(PaginaDeCodigo);
}

void TDAZaSATConfigArquivos::Clear() {
    SalvarCFe = SalvarCFeCanc = SalvarEnvio = false;
    SepararPorCNPJ = SepararPorModelo = SepararPorAno = false;
    FSepararPorMes = FSepararPorDia = false;
    FPastaCFeVenda.clear();
    FPastaCFeCancelamento.clear();
    FPastaEnvio.clear();
    PrefixoArqCFe = "AD";
    PrefixoArqCFeCanc = "ADC";
}

// Together with SetSepararPorDia this keeps one rule: separation by day implies separation by
// month, since CalcPath nests the day folder inside the month.
void TDAZaSATConfigArquivos::SetSepararPorMes(bool valor) {
    FSepararPorMes = valor;
    if (!valor) FSepararPorDia = false;
}

void TDAZaSATConfigArquivos::SetSepararPorDia(bool valor) {
    FSepararPorDia = valor;
    if (valor) FSepararPorMes = true;
}

std::string TDAZaSATConfigArquivos::SemBarraFinal(const std::string& valor) {
    // Trimming comes first, because a trailing space would hide the slash from the loop: "/dados//
    // " becomes "/dados".
    std::string r = Trim(valor);
    while (!r.empty() && (r.back() == '/' || r.back() == '\\')) r.pop_back();
    return r;
}

// The reference is to the member itself, so the default is stored there and later reads return it.
std::string TDAZaSATConfigArquivos::PastaPadrao(std::string& pasta, const char* nome) {
    if (pasta.empty()) pasta = ProgramFolder::File(nome);
    return pasta;
}

std::string TDAZaSATConfigArquivos::PastaCFeVenda() { return PastaPadrao(FPastaCFeVenda, "Vendas"); }
std::string TDAZaSATConfigArquivos::PastaCFeCancelamento() { return PastaPadrao(FPastaCFeCancelamento, "Cancelamentos"); }
std::string TDAZaSATConfigArquivos::PastaEnvio() { return PastaPadrao(FPastaEnvio, "Enviado"); }

std::string TDAZaSATConfigArquivos::CalcPath(const std::string& APath, std::string CNPJ, TDateTime Data) {
    std::string pasta = SemBarraFinal(APath.empty() ? PastaCFeVenda() : APath);
    auto junta = [&pasta](const std::string& sub) { pasta += "/" + sub; };
    if (SepararPorCNPJ) {
        CNPJ = SomenteNumeros(CNPJ);
        // Without digits in the argument the issuer's CNPJ is used; if that has none either, the
        // level is left out.
        if (CNPJ.empty()) CNPJ = SomenteNumeros(FOwner.Config.emit_CNPJ);
        if (!CNPJ.empty()) junta(CNPJ);
    }
    if (SepararPorModelo) junta(FOwner.PrefixoCFe);
    // A zero date counts as not given and becomes the current time, but only when some level needs
    // a date; otherwise the event receives the zero.
    if ((SepararPorAno || FSepararPorMes || FSepararPorDia) && Data.Value == 0) Data = Clock::Now();
    if (SepararPorAno) junta(FormatDateTime("yyyy", Data));
    if (FSepararPorMes) {
        // The month alone would mix years, so it carries the year when there is no year folder:
        // May 2024 gives "2024/05" with one and "202405" without.
        junta(SepararPorAno ? FormatDateTime("mm", Data) : FormatDateTime("yyyymm", Data));
        if (FSepararPorDia) junta(FormatDateTime("dd", Data));
    }
    // Runs after all levels are added, so the handler sees the finished folder and may replace it.
    if (FOwner.OnCalcPath) FOwner.OnCalcPath(pasta, CNPJ, Data);
    // The handler may have left a trailing slash; stripping again ensures the result ends in just
    // one.
    pasta = SemBarraFinal(pasta);
    return pasta + "/";
}

}  // namespace vantre
