/*
 * A driver that performs no fiscal operation itself but writes down each one asked of it. An
 * operation builds a text of its name and chosen arguments and passes it to Registra, which stores
 * it in Chamadas, tells the test's hook and fails the call if Falhas says so. What follows in a
 * method, such as returning lines or writing a file, therefore happens only when the call did not
 * fail. Readings are answered from values the test has set, with TDAZaECFClass as the fallback,
 * and are not recorded. With PelaPorta set, the same text also travels as a command through the
 * base class's sending path.
 */
#include "support/ecf/DAZaECFGravador.h"

#include <algorithm>
#include <utility>

#include "base/FileUtils.h"
#include "base/Format.h"

namespace vantre::test {

TDAZaECFGravador::TDAZaECFGravador(TDAZaECFDono* dono) : TDAZaECFClass(dono) {
    fpModeloStr = "Gravador";
    fpRFDID = "GR";
}

// Falhas is searched by the bare operation name, while Chamadas holds name and detail together:
// "CancelaItemVendido" as the key fails the call recorded as "CancelaItemVendido(3)". Overloads
// that share a name share the key too.
void TDAZaECFGravador::Registra(const std::string& operacao, const std::string& detalhe) {
    const std::string chamada = detalhe.empty() ? operacao : operacao + detalhe;
    // Recorded before any failure is raised, so a failed call still shows in the list and repeated
    // attempts can be counted.
    Chamadas.push_back(chamada);
    // The hook runs before Falhas is searched, so it can add or remove a failure for the very call
    // it is told about.
    if (AoChamar) AoChamar(chamada);
    auto f = Falhas.find(operacao);
    if (PelaPorta) {
        // On the port the failure is only set aside here, for EnviaComando_ECF to raise after
        // transmission. Assigning it on every call, empty when there is none, keeps an earlier
        // failure from reaching this command.
        falhaPelaPorta_ = f == Falhas.end() ? std::string() : f->second;
        EnviaComando(chamada);
        return;
    }
    if (f != Falhas.end()) throw EDAZaECFSemResposta(f->second);
}

std::string TDAZaECFGravador::EnviaComando_ECF(const std::string& cmd) {
    if (!PelaPorta) return TDAZaECFClass::EnviaComando_ECF(cmd);
    // Both fields are emptied first, so if transmission throws, the previous command and its
    // answer are not mistaken for this one's.
    fpComandoEnviado.clear();
    fpRespostaComando.clear();
    // Repeats until TransmiteComando reports success; the only other way out of the loop is an
    // exception.
    while (!TransmiteComando(cmd)) {
    }
    fpComandoEnviado = cmd;
    // Taking the text and clearing it in one step makes the failure strike once: a further command
    // sent without Registra is answered normally. An empty text means no failure on this path.
    const std::string falha = std::exchange(falhaPelaPorta_, std::string());
    if (!falha.empty()) {
        // The answer is stored before the throw, so whoever catches the exception can still read
        // "ER|" and the reason. A normal answer also goes through this field, and the return value
        // is empty in that case.
        fpRespostaComando = "ER|" + falha;
        throw EDAZaECFSemResposta(falha);
    }
    fpRespostaComando = RespostaPelaPorta;
    return {};
}

std::string TDAZaECFGravador::TraduzirTag(const std::string& ATag) {
    auto it = Tags.find(ATag);
    return it == Tags.end() ? TDAZaECFClass::TraduzirTag(ATag) : it->second;
}

// The replacement from Tags is used as the name of the opening and closing mark: with "b" stored
// for the tag, the content "x" becomes "<b>x</b>". TraduzirTag shares the map but returns the
// replacement bare.
std::string TDAZaECFGravador::TraduzirTagBloco(const std::string& ATag, const std::string& Conteudo) {
    auto it = Tags.find(ATag);
    if (it == Tags.end()) return TDAZaECFClass::TraduzirTagBloco(ATag, Conteudo);
    return "<" + it->second + ">" + Conteudo + "</" + it->second + ">";
}

// The caller works out base before the call, so the base reading takes place even when Textos
// replaces its result. Valor behaves the same way.
std::string TDAZaECFGravador::Texto(const char* nome, std::string base) const {
    auto it = Textos.find(nome);
    return it == Textos.end() ? base : it->second;
}

double TDAZaECFGravador::Valor(const char* nome, double base) const {
    auto it = Valores.find(nome);
    return it == Valores.end() ? base : it->second;
}

// Plays back the states in the order the test listed them, one for each query, and then stays on
// the last. With two states listed, the third query and those after it get the second again. Every
// query counts, so an extra one in the code under test moves the later answers.
TDAZaECFEstado TDAZaECFGravador::Estado() {
    if (Estados.empty()) return TDAZaECFClass::Estado();
    // The list is known not to be empty here, which keeps size() - 1 from wrapping around.
    const TDAZaECFEstado e = Estados[std::min(proximoEstado_, Estados.size() - 1)];
    ++proximoEstado_;
    return e;
}

// Set dates live in Valores beside the amounts, as the number a TDateTime is built from.
TDateTime TDAZaECFGravador::DataHora() {
    auto it = Valores.find("DataHora");
    return it == Valores.end() ? TDAZaECFClass::DataHora() : TDateTime(it->second);
}

TDateTime TDAZaECFGravador::DataMovimento() {
    auto it = Valores.find("DataMovimento");
    return it == Valores.end() ? TDAZaECFClass::DataMovimento() : TDateTime(it->second);
}

namespace {
// Adds a copy of each line to the list the driver is loading. The test's own lines stay unchanged,
// so the same table can be loaded again.
template <class Lista, class Linha>
void Preenche(Lista& lista, const std::vector<Linha>& linhas) {
    for (const Linha& l : linhas) {
        auto& novo = lista.New();
        // Where a line has a Sequencia, the value it holds after New is put back after Assign, so
        // the place in the list wins over whatever the test's line carried. The requires test
        // depends on the template's types, which lets one function serve lists with and without
        // that field.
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

// A failure set for this name leaves before the base class or the table is touched. Otherwise the
// base class runs first and the test's lines are loaded after it; the other three tables follow
// the same order.
void TDAZaECFGravador::CarregaAliquotas() {
    Registra("CarregaAliquotas");
    TDAZaECFClass::CarregaAliquotas();
    CarregaTabela(fpAliquotas, [&](TDAZaECFAliquotas& l) { Preenche(l, TabelaAliquotas); });
}
// With LeTotais set the reading succeeds and changes nothing, so the totals stay as the table
// lines gave them. Without it the base class decides what a driver without this reading does.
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

namespace {
std::string SimOuNao(bool v) { return v ? "true" : "false"; }
}  // namespace

// The call is noted, but the answer is still the base class's own check.
bool TDAZaECFGravador::TestaPodeAbrirCupom() {
    Registra("TestaPodeAbrirCupom");
    return TDAZaECFClass::TestaPodeAbrirCupom();
}
void TDAZaECFGravador::ProgramarBitmapPromocional(int Indice, const std::string& NomeArquivoBMP, TDAZaAlinhamento) {
    Registra("ProgramarBitmapPromocional", "(" + IntToStr(Indice) + ", " + NomeArquivoBMP + ")");
}
void TDAZaECFGravador::IdentificaOperador(const std::string& Nome) { Registra("IdentificaOperador", "(" + Nome + ")"); }
void TDAZaECFGravador::IdentificaPAF(const std::string& NomeVersao, const std::string& MD5) {
    Registra("IdentificaPAF", "(" + NomeVersao + ", " + MD5 + ")");
}
// Pre-sale mode shows as a suffix, "AbreCupom(pré-venda)"; otherwise the bare name is recorded,
// without brackets.
void TDAZaECFGravador::AbreCupom() { Registra("AbreCupom", fpModoPreVenda ? "(pré-venda)" : ""); }
void TDAZaECFGravador::AbreBilhetePassagem(const std::string& Origem, const std::string& Destino, const std::string&,
                                           const std::string&, TDateTime, const std::string&, const std::string&,
                                           TDAZaECFTipoBilhete, const std::string&, const std::string&,
                                           const std::string&, const std::string&) {
    Registra("AbreBilhetePassagem", "(" + Origem + ", " + Destino + ")");
}
void TDAZaECFGravador::LegendaInmetroProximoItem() { Registra("LegendaInmetroProximoItem"); }
// The arguments are recorded in parameter order, so the type comes before the discount or
// surcharge letter. DescontoAcrescimoItemAnterior takes and records those two the other way round:
// "DescontoAcrescimoItemAnterior(10, D, %, 0)".
void TDAZaECFGravador::VendeItem(const std::string& Codigo, const std::string& Descricao, const std::string& AliquotaECF,
                                 double Qtd, double ValorUnitario, double ValorDescontoAcrescimo,
                                 const std::string& Unidade, const std::string& TipoDescontoAcrescimo,
                                 const std::string& DescontoAcrescimo, int CodDepartamento) {
    Registra("VendeItem", "(" + Codigo + ", " + Descricao + ", " + AliquotaECF + ", " + FloatToStr(Qtd) + ", " +
                              FloatToStr(ValorUnitario) + ", " + FloatToStr(ValorDescontoAcrescimo) + ", " + Unidade +
                              ", " + TipoDescontoAcrescimo + ", " + DescontoAcrescimo + ", " +
                              IntToStr(CodDepartamento) + ")");
}
// Only some of the item's fields enter the text, so a test that depends on another one cannot see
// it in Chamadas.
void TDAZaECFGravador::VendeItemEx(const TDAZaECFItemEx& i) {
    Registra("VendeItemEx", "(" + i.Codigo + ", " + i.Descricao + ", " + i.AliquotaICMS + ", " + FloatToStr(i.Qtd) +
                                ", " + FloatToStr(i.ValorUnitario) + ", " + i.Unidade + ", " +
                                IntToStr(i.CasasDecimaisQtde) + ", " + IntToStr(i.CasasDecimaisValor) + ", " +
                                std::string(1, i.ArredondaTrunca) + ", " + i.NCM + ")");
}
void TDAZaECFGravador::DescontoAcrescimoItemAnterior(double ValorDescontoAcrescimo, const std::string& DescontoAcrescimo,
                                                     const std::string& TipoDescontoAcrescimo, int NumItem) {
    Registra("DescontoAcrescimoItemAnterior", "(" + FloatToStr(ValorDescontoAcrescimo) + ", " + DescontoAcrescimo +
                                                  ", " + TipoDescontoAcrescimo + ", " + IntToStr(NumItem) + ")");
}
void TDAZaECFGravador::SubtotalizaCupom(double DescontoAcrescimo, const std::string& MensagemRodape) {
    Registra("SubtotalizaCupom", "(" + FloatToStr(DescontoAcrescimo) + ", " + MensagemRodape + ")");
}
void TDAZaECFGravador::CancelaDescontoAcrescimoSubTotal(char TipoAcrescimoDesconto) {
    // The char is made a string first, because adding a char to the literal "(" would move a
    // pointer instead of joining text.
    Registra("CancelaDescontoAcrescimoSubTotal", "(" + std::string(1, TipoAcrescimoDesconto) + ")");
}
void TDAZaECFGravador::EfetuaPagamento(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                                       bool ImprimeVinculado, int CodMeioPagamento) {
    Registra("EfetuaPagamento", "(" + CodFormaPagto + ", " + FloatToStr(Valor) + ", " + Observacao + ", " +
                                    SimOuNao(ImprimeVinculado) + ", " + IntToStr(CodMeioPagamento) + ")");
}
void TDAZaECFGravador::EstornaPagamento(const std::string& CodFormaPagtoEstornar,
                                        const std::string& CodFormaPagtoEfetivar, double Valor,
                                        const std::string& Observacao) {
    Registra("EstornaPagamento", "(" + CodFormaPagtoEstornar + ", " + CodFormaPagtoEfetivar + ", " +
                                     FloatToStr(Valor) + ", " + Observacao + ")");
}
void TDAZaECFGravador::FechaCupom(const std::string& Observacao, int IndiceBMP) {
    // The free text stands last, behind a colon, so commas and brackets in it do not blur the
    // other arguments. Report and linked-coupon lines are recorded with the same colon.
    Registra("FechaCupom", "(" + IntToStr(IndiceBMP) + "):" + Observacao);
}
void TDAZaECFGravador::CancelaItemVendido(int NumItem) { Registra("CancelaItemVendido", "(" + IntToStr(NumItem) + ")"); }
void TDAZaECFGravador::CancelaItemVendidoParcial(int NumItem, double Quantidade) {
    Registra("CancelaItemVendidoParcial", "(" + IntToStr(NumItem) + ", " + FloatToStr(Quantidade) + ")");
}
void TDAZaECFGravador::CancelaDescontoAcrescimoItem(int NumItem, const std::string& TipoAcrescimoDesconto) {
    Registra("CancelaDescontoAcrescimoItem", "(" + IntToStr(NumItem) + ", " + TipoAcrescimoDesconto + ")");
}
int TDAZaECFGravador::EstornaCCD(bool Todos) {
    Registra("EstornaCCD", "(" + SimOuNao(Todos) + ")");
    // The test sets this count; it does not depend on what was recorded before.
    return Estornados;
}
void TDAZaECFGravador::AbreGaveta() { Registra("AbreGaveta"); }
void TDAZaECFGravador::MudaArredondamento(bool Arredondar) {
    Registra("MudaArredondamento", "(" + SimOuNao(Arredondar) + ")");
}
void TDAZaECFGravador::ImprimeCheque(const std::string& Banco, double Valor, const std::string& Favorecido,
                                     const std::string& Cidade, TDateTime Data, const std::string& Observacao) {
    Registra("ImprimeCheque", "(" + Banco + ", " + FloatToStr(Valor) + ", " + Favorecido + ", " + Cidade + ", " +
                                  FormatDateTime("dd/mm/yyyy", Data) + ", " + Observacao + ")");
}
void TDAZaECFGravador::ArquivoMFD_Binario_DLL(TDAZaECFTipoDownloadMFD Tipo, const std::string& NomeArquivo,
                                              const std::string& StrInicial, const std::string& StrFinal) {
    // The kind is recorded as the number of its enum value, so reordering that enum changes the
    // text tests compare with.
    Registra("ArquivoMFD_Binario_DLL", "(" + IntToStr(int(Tipo)) + ", " + NomeArquivo + ", " + StrInicial + ", " +
                                           StrFinal + ")");
    GravaArquivo(NomeArquivo);
}

void TDAZaECFGravador::CancelaCupom(int n) { Registra("CancelaCupom", "(" + IntToStr(n) + ")"); }
// The parameters without names are left out of the record, here and in the methods below; only the
// named ones can be checked through Chamadas.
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
    // The caller's list is replaced, not added to, and stays as it was when Registra throws.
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

// The overload by dates records the same name, so one entry in Falhas fails both; the recorded
// arguments, numbers or dates, tell which was called.
void TDAZaECFGravador::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) {
    Registra("LeituraMemoriaFiscal", "(" + IntToStr(ReducaoInicial) + ", " + IntToStr(ReducaoFinal) + ", " +
                                         SimOuNao(Simplificada) + ")");
}

void TDAZaECFGravador::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, std::vector<std::string>& Linhas,
                                                  bool Simplificada) {
    Registra("LeituraMemoriaFiscalSerial", "(" + IntToStr(ReducaoInicial) + ", " + IntToStr(ReducaoFinal) + ", " +
                                               (Simplificada ? "true" : "false") + ")");
    Linhas = LinhasMemoriaFiscal;
}

void TDAZaECFGravador::ArquivoMFD_DLL(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                                      TDAZaECFTipoDocumentoSet Documentos, TDAZaECFFinalizaArqMFD Finalidade) {
    // Dates are written as day, month and year, so a time of day does not show. The set of
    // documents appears as the single integer from Bits().
    Registra("ArquivoMFD_DLL", "(" + FormatDateTime("dd/mm/yyyy", DataInicial) + ", " +
                                   FormatDateTime("dd/mm/yyyy", DataFinal) + ", " + NomeArquivo + ", " +
                                   IntToStr(Documentos.Bits()) + ", " + IntToStr(int(Finalidade)) + ")");
    GravaArquivo(NomeArquivo);
}

// Stands in for the file a manufacturer's library would leave behind. With ConteudoArquivo empty
// nothing is written, which lets a test play a download that reports success but yields no file.
void TDAZaECFGravador::GravaArquivo(const std::string& NomeArquivo) const {
    if (!ConteudoArquivo.empty()) WriteFileAtomically(NomeArquivo, ConteudoArquivo);
}

void TDAZaECFGravador::LeituraMemoriaFiscal(TDateTime DataInicial, TDateTime DataFinal, bool Simplificada) {
    Registra("LeituraMemoriaFiscal", "(" + FormatDateTime("dd/mm/yyyy", DataInicial) + ", " +
                                         FormatDateTime("dd/mm/yyyy", DataFinal) + ", " + SimOuNao(Simplificada) + ")");
}

void TDAZaECFGravador::LeituraMemoriaFiscalSerial(TDateTime DataInicial, TDateTime DataFinal,
                                                  std::vector<std::string>& Linhas, bool Simplificada) {
    Registra("LeituraMemoriaFiscalSerial", "(" + FormatDateTime("dd/mm/yyyy", DataInicial) + ", " +
                                               FormatDateTime("dd/mm/yyyy", DataFinal) + ", " +
                                               SimOuNao(Simplificada) + ")");
    Linhas = LinhasMemoriaFiscal;
}

void TDAZaECFGravador::EspelhoMFD_DLL(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                                      TDAZaECFTipoDocumentoSet Documentos) {
    Registra("EspelhoMFD_DLL", "(" + FormatDateTime("dd/mm/yyyy", DataInicial) + ", " +
                                   FormatDateTime("dd/mm/yyyy", DataFinal) + ", " + NomeArquivo + ", " +
                                   IntToStr(Documentos.Bits()) + ")");
    GravaArquivo(NomeArquivo);
}

void TDAZaECFGravador::EspelhoMFD_DLL(int COOInicial, int COOFinal, const std::string& NomeArquivo,
                                      TDAZaECFTipoDocumentoSet Documentos) {
    Registra("EspelhoMFD_DLL", "(" + IntToStr(COOInicial) + ", " + IntToStr(COOFinal) + ", " + NomeArquivo + ", " +
                                   IntToStr(Documentos.Bits()) + ")");
    GravaArquivo(NomeArquivo);
}

void TDAZaECFGravador::ArquivoMFD_DLL(int ContInicial, int ContFinal, const std::string& NomeArquivo,
                                      TDAZaECFTipoDocumentoSet Documentos, TDAZaECFFinalizaArqMFD Finalidade,
                                      TDAZaECFTipoContador TipoContador) {
    // This text has six values, ending in the counter kind, where the overload by dates has five.
    Registra("ArquivoMFD_DLL", "(" + IntToStr(ContInicial) + ", " + IntToStr(ContFinal) + ", " + NomeArquivo + ", " +
                                   IntToStr(Documentos.Bits()) + ", " + IntToStr(int(Finalidade)) + ", " +
                                   IntToStr(int(TipoContador)) + ")");
    GravaArquivo(NomeArquivo);
}

void TDAZaECFGravador::ArquivoMF_Binario_DLL(const std::string& NomeArquivo) {
    Registra("ArquivoMF_Binario_DLL", "(" + NomeArquivo + ")");
    GravaArquivo(NomeArquivo);
}

}  // namespace vantre::test
