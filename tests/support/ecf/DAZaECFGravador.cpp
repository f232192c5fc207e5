#include "support/ecf/DAZaECFGravador.h"

#include <algorithm>

#include "base/Format.h"

namespace vantre::test {

TDAZaECFGravador::TDAZaECFGravador(TDAZaECFDono* dono) : TDAZaECFClass(dono) {
    fpModeloStr = "Gravador";
    fpRFDID = "GR";
}

void TDAZaECFGravador::Registra(const std::string& operacao, const std::string& detalhe) {
    const std::string chamada = detalhe.empty() ? operacao : operacao + detalhe;
    Chamadas.push_back(chamada);
    if (AoChamar) AoChamar(chamada);
    auto f = Falhas.find(operacao);
    if (f != Falhas.end()) throw EDAZaECFSemResposta(f->second);
}

std::string TDAZaECFGravador::Texto(const char* nome, std::string base) const {
    auto it = Textos.find(nome);
    return it == Textos.end() ? base : it->second;
}

double TDAZaECFGravador::Valor(const char* nome, double base) const {
    auto it = Valores.find(nome);
    return it == Valores.end() ? base : it->second;
}

TDAZaECFEstado TDAZaECFGravador::Estado() {
    if (Estados.empty()) return TDAZaECFClass::Estado();
    const TDAZaECFEstado e = Estados[std::min(proximoEstado_, Estados.size() - 1)];
    ++proximoEstado_;
    return e;
}

TDateTime TDAZaECFGravador::DataHora() {
    auto it = Valores.find("DataHora");
    return it == Valores.end() ? TDAZaECFClass::DataHora() : TDateTime(it->second);
}

TDateTime TDAZaECFGravador::DataMovimento() {
    auto it = Valores.find("DataMovimento");
    return it == Valores.end() ? TDAZaECFClass::DataMovimento() : TDateTime(it->second);
}

namespace {
template <class Lista, class Linha>
void Preenche(Lista& lista, const std::vector<Linha>& linhas) {
    for (const Linha& l : linhas) {
        auto& novo = lista.New();
        if constexpr (requires { novo.Sequencia; }) {
            const auto posicao = novo.Sequencia;
            novo.Assign(l);
            novo.Sequencia = posicao;
        } else {
            novo.Assign(l);
        }
    }
}
}  // namespace

void TDAZaECFGravador::CarregaAliquotas() {
    Registra("CarregaAliquotas");
    TDAZaECFClass::CarregaAliquotas();
    CarregaTabela(fpAliquotas, [&](TDAZaECFAliquotas& l) { Preenche(l, TabelaAliquotas); });
}
void TDAZaECFGravador::LerTotaisAliquota() {
    Registra("LerTotaisAliquota");
    if (!LeTotais) TDAZaECFClass::LerTotaisAliquota();
}
void TDAZaECFGravador::CarregaFormasPagamento() {
    Registra("CarregaFormasPagamento");
    TDAZaECFClass::CarregaFormasPagamento();
    CarregaTabela(fpFormasPagamentos, [&](TDAZaECFFormasPagamento& l) { Preenche(l, TabelaFormas); });
}
void TDAZaECFGravador::LerTotaisFormaPagamento() {
    Registra("LerTotaisFormaPagamento");
    if (!LeTotais) TDAZaECFClass::LerTotaisFormaPagamento();
}
void TDAZaECFGravador::CarregaComprovantesNaoFiscais() {
    Registra("CarregaComprovantesNaoFiscais");
    TDAZaECFClass::CarregaComprovantesNaoFiscais();
    CarregaTabela(fpComprovantesNaoFiscais, [&](TDAZaECFComprovantesNaoFiscais& l) { Preenche(l, TabelaCNF); });
}
void TDAZaECFGravador::LerTotaisComprovanteNaoFiscal() {
    Registra("LerTotaisComprovanteNaoFiscal");
    if (!LeTotais) TDAZaECFClass::LerTotaisComprovanteNaoFiscal();
}
void TDAZaECFGravador::CarregaRelatoriosGerenciais() {
    Registra("CarregaRelatoriosGerenciais");
    TDAZaECFClass::CarregaRelatoriosGerenciais();
    CarregaTabela(fpRelatoriosGerenciais, [&](TDAZaECFRelatoriosGerenciais& l) { Preenche(l, TabelaRG); });
}

void TDAZaECFGravador::CancelaCupom(int n) { Registra("CancelaCupom", "(" + IntToStr(n) + ")"); }
void TDAZaECFGravador::AbreNaoFiscal(const std::string&, const std::string&, const std::string&) {
    Registra("AbreNaoFiscal");
}
void TDAZaECFGravador::RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string&) {
    Registra("RegistraItemNaoFiscal", "(" + CodCNF + ", " + FloatToStr(Valor) + ")");
}
void TDAZaECFGravador::SubtotalizaNaoFiscal(double, const std::string&) { Registra("SubtotalizaNaoFiscal"); }
void TDAZaECFGravador::EfetuaPagamentoNaoFiscal(const std::string& CodFormaPagto, double Valor, const std::string&,
                                                bool) {
    Registra("EfetuaPagamentoNaoFiscal", "(" + CodFormaPagto + ", " + FloatToStr(Valor) + ")");
}
void TDAZaECFGravador::FechaNaoFiscal(const std::string& Observacao, int) {
    Registra("FechaNaoFiscal", "(" + Observacao + ")");
}
void TDAZaECFGravador::CancelaNaoFiscal() { Registra("CancelaNaoFiscal"); }
void TDAZaECFGravador::LeituraX() { Registra("LeituraX"); }
void TDAZaECFGravador::LeituraXSerial(std::vector<std::string>& Linhas) {
    Registra("LeituraXSerial");
    Linhas = LinhasLeituraX;
}
void TDAZaECFGravador::ReducaoZ(TDateTime) { Registra("ReducaoZ"); }
void TDAZaECFGravador::AbreRelatorioGerencial(int Indice) { Registra("AbreRelatorioGerencial", "(" + IntToStr(Indice) + ")"); }
void TDAZaECFGravador::LinhaRelatorioGerencial(const std::string& Linha, int) {
    Registra("LinhaRelatorioGerencial", ":" + Linha);
}
void TDAZaECFGravador::AbreCupomVinculado(const std::string& COO, const std::string&, const std::string&, double) {
    Registra("AbreCupomVinculado", "(" + COO + ")");
}
void TDAZaECFGravador::LinhaCupomVinculado(const std::string& Linha) { Registra("LinhaCupomVinculado", ":" + Linha); }
void TDAZaECFGravador::FechaRelatorio() { Registra("FechaRelatorio"); }

void TDAZaECFGravador::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, std::vector<std::string>& Linhas,
                                                  bool Simplificada) {
    Registra("LeituraMemoriaFiscalSerial", "(" + IntToStr(ReducaoInicial) + ", " + IntToStr(ReducaoFinal) + ", " +
                                               (Simplificada ? "true" : "false") + ")");
    Linhas = LinhasMemoriaFiscal;
}

void TDAZaECFGravador::ArquivoMFD_DLL(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                                      TDAZaECFTipoDocumentoSet Documentos, TDAZaECFFinalizaArqMFD Finalidade) {
    Registra("ArquivoMFD_DLL", "(" + FormatDateTime("dd/mm/yyyy", DataInicial) + ", " +
                                   FormatDateTime("dd/mm/yyyy", DataFinal) + ", " + NomeArquivo + ", " +
                                   IntToStr(Documentos.Bits()) + ", " + IntToStr(int(Finalidade)) + ")");
}

}  // namespace vantre::test
