// The driver base: construction, settings, activation, the base answers of the virtual
// operations and the complete operations built on the others.
#include "ecf/DAZaECFClass.h"

#include <algorithm>
#include <cctype>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "devices/DAZaDevice.h"
#include "ecf/DAZaECFCAT52.h"
#include "ecf/DAZaECFFormMsg.h"
#include "ecf/DAZaECFTempo.h"
#include "fiscal/model/pcnAuxiliar.h"

namespace vantre {

namespace {

// The code pages the printers' texts may use, by their names in base's Text.
const char* NomePagina(uint16_t pagina) {
    // Returns null for a page not listed here, and that includes 0, which the callers test for
    // beforehand because to them it means no page at all.
    switch (pagina) {
        case 850: return "CP850";
        case 852: return "IBM852";
        case 1252: return "CP1252";
        case 28591: return "ISO-8859-1";
        default: return nullptr;
    }
}

const char* NomePaginaOuErro(uint16_t pagina) {
    const char* nome = NomePagina(pagina);
    if (!nome) throw EDAZaECFErro(Format("Página de código %d não suportada pela impressora fiscal", {int(pagina)}));
    return nome;
}

// The program text through the system's code page: what it cannot hold becomes "?".
std::string PeloSistema(const std::string& texto) { return FromCodePage(ToCodePage(texto, "CP1252"), "CP1252"); }

}  // namespace


// Null in two cases, no driver or an owner without a component; Componente() turns both into an
// error.
TDAZaECFComponente* ComponenteECFDoDriver(TDAZaECFClass* driver) {
    return driver ? driver->Owner()->ComponenteECF() : nullptr;
}

// ---- construction ----

TDAZaECFClass::TDAZaECFClass(TDAZaECFDono* AOwner) : fpOwner(AOwner) {
    // Checked before the owner is used for the first time. The device comes from the owner and is
    // only borrowed: the driver configures, opens and closes it but never deletes it.
    if (!AOwner) throw EDAZaECFErro("Essa Classe deve ser instanciada por TDAZaECF");
    fpDevice = AOwner->Device();
    // Creating a driver resets the device to its defaults, so port settings made earlier have to
    // be applied again afterwards.
    if (fpDevice) fpDevice->SetDefaultValues();
}

TDAZaECFClass::~TDAZaECFClass() {
    try {
        // By now the derived part of the driver is destroyed, so just the base closing can run; a
        // driver with closing steps of its own has to perform them in its own destructor. Errors
        // are swallowed because an exception leaving a destructor ends the program.
        TDAZaECFClass::Desativar();
    } catch (...) {
    }
    fpDevice = nullptr;
}

// ---- settings ----

std::string TDAZaECFClass::PathDLL() const {
    // Returns the folder ready to be joined with a file name: "lib" becomes "lib/". An empty
    // setting stays empty and does not become "/", which would point at the root.
    std::string p = Trim(fsPathDLL);
    if (!p.empty() && p.back() != '/') p += '/';
    return p;
}

int TDAZaECFClass::TimeOut() const { return fpDevice ? fpDevice->TimeOut() : 0; }

// Without a device the value is dropped, and TimeOut() goes on answering 0.
void TDAZaECFClass::SetTimeOut(int segundos) {
    if (fpDevice) fpDevice->SetTimeOut(segundos);
}

void TDAZaECFClass::SetAguardandoResposta(bool v) {
    // The event fires on a change, not on each assignment, and after the field is set, so a
    // handler that reads the property sees the new value.
    if (v == fsAguardandoResposta) return;
    fsAguardandoResposta = v;
    if (OnAguardandoRespostaChange) OnAguardandoRespostaChange(*this);
}

void TDAZaECFClass::SetPaginaDeCodigo(uint16_t pagina) {
    // Validated before it is stored, so an unsupported page raises the error here, not at the
    // first text printed, and the page in use stays. Page 0 skips the check.
    if (pagina != 0) NomePaginaOuErro(pagina);
    fpPaginaDeCodigo = pagina;
}

TDAZaECFComponente& TDAZaECFClass::Componente() {
    TDAZaECFComponente* c = ComponenteECFDoDriver(this);
    if (!c) throw EDAZaECFErro("O driver da impressora fiscal não está ligado a um componente DAZaECF");
    return *c;
}

TDAZaECFConfigBarras& TDAZaECFClass::ConfigBarras() { return Componente().ConfigBarras(); }

TDateTime TDAZaECFClass::Agora() { return TempoECF().Agora(); }
void TDAZaECFClass::Dorme(int ms) { TempoECF().Dorme(ms); }

// ---- 1. read accessors ----

std::string TDAZaECFClass::ModeloStr() { return fpModeloStr; }
// Taken from the computer's clock, not from the printer. The plain answers in this group are what
// a caller gets from a driver that does not override them, so an empty text or a 0 can also mean
// that the value was not read.
TDateTime TDAZaECFClass::DataHora() { return Now(); }
std::string TDAZaECFClass::NumCupom() { return {}; }
std::string TDAZaECFClass::NumECF() { return "001"; }
std::string TDAZaECFClass::NumLoja() { return "001"; }
std::string TDAZaECFClass::NumSerie() { return {}; }
std::string TDAZaECFClass::NumSerieMFD() { return {}; }
std::string TDAZaECFClass::NumVersao() { return {}; }
double TDAZaECFClass::Subtotal() { return 0; }
double TDAZaECFClass::TotalPago() { return 0; }

std::string TDAZaECFClass::NumReducoesZRestantes() {
    // Depends on the driver's LeituraXSerial; with the base version the "not implemented" error
    // reaches the caller.
    std::vector<std::string> linhas;
    LeituraXSerial(linhas);
    // Searched from the end, so the last matching line of the report wins.
    for (auto it = linhas.rbegin(); it != linhas.rend(); ++it) {
        if (AnsiUpperCase(*it).find("REDUÇÕES RESTANTES:") == std::string::npos) continue;
        // The number is taken by column, and the line contains accented letters that need two
        // bytes each in UTF-8. Counting code points keeps column 29 in place; byte positions would
        // shift by one for every such letter. A line shorter than that gives an empty result.
        const auto cps = Utf8ToCodePoints(*it);
        std::vector<char32_t> trecho;
        for (size_t i = 29; i < cps.size() && i < 29 + 40; ++i) trecho.push_back(cps[i]);
        return Trim(SomenteNumeros(Trim(CodePointsToUtf8(trecho))));
    }
    return {};
}

std::string TDAZaECFClass::CNPJ() { return {}; }
std::string TDAZaECFClass::IE() { return {}; }
std::string TDAZaECFClass::IM() { return {}; }
std::string TDAZaECFClass::Cliche() { return {}; }
std::string TDAZaECFClass::UsuarioAtual() { return {}; }

TDateTime TDAZaECFClass::DataHoraSB() {
    // A counter that is not a number falls back to reduction 1. The same number is passed as start
    // and end, so the report covers a single reduction.
    int reducao = StrToIntDef(Trim(NumCRZ()), 1);
    std::vector<std::string> linhas;
    LeituraMemoriaFiscalSerial(reducao, reducao, linhas, false);
    size_t i = 0;
    while (i < linhas.size() && linhas[i].find("SOFTWARE B") == std::string::npos) ++i;
    if (i == linhas.size()) return TDateTime();
    // Tells a line that starts with a date from other lines by its first eight characters:
    // "05/03/10" passes, while "12.345.678" fails because of the dot in the third place. The size
    // tests make a shorter line fail instead of reading past its end.
    auto confere = [](const std::string& t) {
        auto digito = [&](size_t p) { return p < t.size() && std::isdigit(static_cast<unsigned char>(t[p])); };
        auto naoPonto = [&](size_t p) { return p < t.size() && t[p] != '.'; };
        return digito(0) && digito(1) && naoPonto(2) && digito(3) && digito(4) && naoPonto(5) && digito(6) && digito(7);
    };
    std::string candidata;
    // Keeps the last of the consecutive dated lines after the heading. Blank lines before the
    // first one are skipped; once a candidate exists, a blank line ends the search, as does any
    // line that does not start with a date.
    for (++i; i < linhas.size(); ++i) {
        const std::string t = Trim(linhas[i]);
        if (t.empty()) {
            if (!candidata.empty()) break;
            continue;
        }
        if (!confere(t)) break;
        candidata = t;
    }
    if (candidata.empty()) return TDateTime();
    // Cuts n characters starting two before the first mark. In "05/03/2010 14:22:10" the "/" at
    // position 2 gives "05/03/2010" and the ":" at position 13 gives "14:22:10". When the mark is
    // missing or too close to the start, the cut begins at 0.
    auto trecho = [&](char marca, size_t n) {
        const size_t p = candidata.find(marca);
        const size_t inicio = p == std::string::npos || p < 2 ? 0 : p - 2;
        return candidata.substr(inicio, n);
    };
    return StrToDateTime(trecho('/', 10) + " " + trecho(':', 8));
}

std::string TDAZaECFClass::SubModeloECF() { return {}; }
std::string TDAZaECFClass::PAF() { return {}; }
TDateTime TDAZaECFClass::DataMovimento() { return Now(); }
TDateTime TDAZaECFClass::DataHoraUltimaReducaoZ() { return TDateTime(); }
double TDAZaECFClass::GrandeTotal() { return 0; }
std::string TDAZaECFClass::NumCRO() { return "001"; }
std::string TDAZaECFClass::NumCCF() { return {}; }
std::string TDAZaECFClass::NumGNF() { return {}; }
std::string TDAZaECFClass::NumGRG() { return {}; }
std::string TDAZaECFClass::NumCDC() { return {}; }
std::string TDAZaECFClass::NumCFC() { return {}; }
std::string TDAZaECFClass::NumGNFC() { return {}; }
std::string TDAZaECFClass::NumCRZ() { return "00000"; }
std::string TDAZaECFClass::NumCFD() { return {}; }
std::string TDAZaECFClass::NumNCN() { return {}; }
std::string TDAZaECFClass::NumCCDC() { return {}; }
double TDAZaECFClass::VendaBruta() { return 0; }
double TDAZaECFClass::TotalTroco() { return 0; }
double TDAZaECFClass::TotalAcrescimos() { return 0; }
double TDAZaECFClass::TotalCancelamentos() { return 0; }
double TDAZaECFClass::TotalCancelamentosEmAberto() { return 0; }
double TDAZaECFClass::TotalDescontos() { return 0; }
double TDAZaECFClass::TotalSubstituicaoTributaria() { return 0; }
double TDAZaECFClass::TotalNaoTributado() { return 0; }
double TDAZaECFClass::TotalIsencao() { return 0; }

double TDAZaECFClass::TotalNaoFiscal() {
    try {
        // The totals are refreshed before they are added up. A failure at any point gives 0 and
        // not a partial sum, so the caller cannot tell a failed reading from a day without
        // movement.
        LerTotaisComprovanteNaoFiscal();
        double total = 0;
        for (const auto& cnf : ComprovantesNaoFiscais()) total += cnf.Total;
        return total;
    } catch (...) {
        return 0;
    }
}

double TDAZaECFClass::TotalAcrescimosISSQN() { return 0; }
double TDAZaECFClass::TotalCancelamentosISSQN() { return 0; }
double TDAZaECFClass::TotalCancelamentosEmAbertoISSQN() { return 0; }
double TDAZaECFClass::TotalDescontosISSQN() { return 0; }
double TDAZaECFClass::TotalIsencaoISSQN() { return 0; }
double TDAZaECFClass::TotalNaoTributadoISSQN() { return 0; }
double TDAZaECFClass::TotalSubstituicaoTributariaISSQN() { return 0; }
double TDAZaECFClass::TotalAcrescimosOPNF() { return 0; }
double TDAZaECFClass::TotalCancelamentosOPNF() { return 0; }
double TDAZaECFClass::TotalDescontosOPNF() { return 0; }
std::string TDAZaECFClass::NumCOOInicial() { return {}; }
int TDAZaECFClass::NumUltItem() { return 0; }
std::string TDAZaECFClass::DadosUltimaReducaoZ() { ErroNaoImplementado("DadosUltimaReducaoZ"); }
// Answers from the stored field without asking the printer, so it is as recent as the last
// assignment to fpEstado.
TDAZaECFEstado TDAZaECFClass::Estado() { return fpEstado; }
bool TDAZaECFClass::GavetaAberta() { return false; }
bool TDAZaECFClass::PoucoPapel() { return false; }
bool TDAZaECFClass::HorarioVerao() { return false; }
bool TDAZaECFClass::Arredonda() { return false; }
bool TDAZaECFClass::ChequePronto() { return true; }
// Derived from IM(): any text there that is not blank means yes. With the base IM(), which is
// empty, the answer is no.
bool TDAZaECFClass::ParamDescontoISSQN() { return !Trim(IM()).empty(); }
TDAZaECFTipoDocumento TDAZaECFClass::TipoUltimoDocumento() { return docNenhum; }

// ---- 2. write accessors ----

void TDAZaECFClass::SetDecimaisPreco(int AValue) { fpDecimaisPreco = AValue; }
void TDAZaECFClass::SetDecimaisQtd(int AValue) { fpDecimaisQtd = AValue; }

// ---- 3. transport steps without a base answer ----

std::string TDAZaECFClass::EnviaComando_ECF(const std::string&) { ErroNaoImplementado("EnviaComando_ECF"); }

bool TDAZaECFClass::VerificaFimLeitura(std::string&, TDateTime&) {
    // Raises the general EDAZaECFErro and not the invalid-command error of ErroNaoImplementado, so
    // a handler for that type does not catch it unless the two are related.
    throw EDAZaECFErro(Format("Erro Function VerificaFimLeitura não implementada em %s ", {ModeloStr()}));
}

// The base counts printing as finished once the device is on line, and it leaves the time limit as
// it received it.
bool TDAZaECFClass::VerificaFimImpressao(TDateTime&) { return EmLinha(1); }

// ---- 4. activation ----

void TDAZaECFClass::Ativar() {
    // Activating twice is harmless: the second call neither reopens the port nor clears the stored
    // facts.
    if (fpAtivo) return;
    if (fpDevice) {
        const std::string linha(80, '-');
        // Logged before the port is opened, so a failed activation also leaves the model, the port
        // and the device settings in the log.
        GravaLog(ToCodePage("\r\n" + linha + "\r\n" + "ATIVAR - " + FormatDateTime("dd/mm/yy hh:nn:ss:zzz", Now()) +
                                " - Modelo: " + ModeloStr() + " - Porta: " + fpDevice->Porta() +
                                " - TimeOut: " + IntToStr(TimeOut()) + "\r\n" +
                                "         Device: " + fpDevice->DeviceToString(false) + "\r\n" + linha + "\r\n",
                            "CP1252"));
        // A port that does not open is named with what was tried, whatever layer refused it.
        try {
            fpDevice->Ativar();
        } catch (const std::exception& e) {
            // Callers get a single error type whatever the port layer threw. As this leaves before
            // the last lines, the driver stays inactive and can be activated again.
            throw EDAZaECFErro("Não foi possível abrir a porta \"" + fpDevice->Porta() + "\" do ECF (" +
                               fpDevice->DescricaoPorta() + "): " + e.what());
        }
    }
    // Facts kept by FatoECF may belong to the printer of the previous connection, so they are
    // forgotten. The state is unknown until a driver reads it, and the active flag comes last,
    // after everything that can fail.
    fsFatos.clear();
    fpEstado = estDesconhecido;
    fpAtivo = true;
}

void TDAZaECFClass::Desativar() {
    // The waiting flags and the state are reset even when the driver was not active; just the
    // closing of the port depends on fpAtivo. A driver that was waiting for an answer also fires
    // its change event here.
    SetAguardandoResposta(false);
    fsAguardaImpressao = false;
    fpEstado = estNaoInicializada;
    if (!fpAtivo) return;
    if (fpDevice) fpDevice->Desativar();
    fpAtivo = false;
}

// ---- 6. on line ----

bool TDAZaECFClass::EmLinha(int lTimeOut) { return fpDevice ? fpDevice->EmLinha(lTimeOut) : true; }

// ---- 7. coupon ----

void TDAZaECFClass::AbreCupom() { ErroNaoImplementado("AbreCupom"); }
// Coupon steps have no common form among printers, so the base versions in this group just raise
// an error with the method's name. A driver overrides those that its printer supports.
void TDAZaECFClass::AbreBilhetePassagem(const std::string&, const std::string&, const std::string&, const std::string&,
                                        TDateTime, const std::string&, const std::string&, TDAZaECFTipoBilhete,
                                        const std::string&, const std::string&, const std::string&,
                                        const std::string&) {
    ErroNaoImplementado("AbreBilhetePassagem");
}
void TDAZaECFClass::LegendaInmetroProximoItem() { ErroNaoImplementado("LegendaInmetroProximoItem"); }
void TDAZaECFClass::VendeItem(const std::string&, const std::string&, const std::string&, double, double, double,
                              const std::string&, const std::string&, const std::string&, int) {
    ErroNaoImplementado("VendeItem");
}
void TDAZaECFClass::VendeItemEx(const TDAZaECFItemEx&) { ErroNaoImplementado("VendeItemEx"); }
void TDAZaECFClass::DescontoAcrescimoItemAnterior(double, const std::string&, const std::string&, int) {
    ErroNaoImplementado("DescontoAcrescimoItemAnterior");
}
void TDAZaECFClass::SubtotalizaCupom(double, const std::string&) { ErroNaoImplementado("SubtotalizaCupom"); }
void TDAZaECFClass::CancelaDescontoAcrescimoSubTotal(char) { ErroNaoImplementado("CancelaDescontoAcrescimoSubTotal"); }
void TDAZaECFClass::EfetuaPagamento(const std::string&, double, const std::string&, bool, int) {
    ErroNaoImplementado("EfetuaPagamento");
}
void TDAZaECFClass::EstornaPagamento(const std::string&, const std::string&, double, const std::string&) {
    ErroNaoImplementado("EstornaPagamento");
}
void TDAZaECFClass::FechaCupom(const std::string&, int) { ErroNaoImplementado("FechaCupom"); }
void TDAZaECFClass::CancelaCupom(int) { ErroNaoImplementado("CancelaCupom"); }
void TDAZaECFClass::CancelaItemVendido(int) { ErroNaoImplementado("CancelaItemVendido"); }
void TDAZaECFClass::CancelaItemVendidoParcial(int, double) { ErroNaoImplementado("CancelaItemVendidoParcial"); }
void TDAZaECFClass::CancelaDescontoAcrescimoItem(int, const std::string&) {
    ErroNaoImplementado("CancelaDescontoAcrescimoItem");
}

// ---- 8. non-fiscal vouchers and cash ----

void TDAZaECFClass::NaoFiscalCompleto(const std::string& CodCNF, double Valor, const std::string& CodFormaPagto,
                                      const std::string& Obs, int IndiceBMP) {
    // The steps run through the component and not through this driver's own methods. A driver
    // without a component therefore fails here, before anything is opened on the printer.
    TDAZaECFComponente& c = Componente();
    // Outside the try block, because a voucher that failed to open must not be cancelled.
    c.AbreNaoFiscal("", "", "");
    try {
        c.RegistraItemNaoFiscal(CodCNF, Valor, "");
        // No discount is given, so the payment of the same Valor covers the voucher exactly.
        c.SubtotalizaNaoFiscal(0, "");
        c.EfetuaPagamentoNaoFiscal(CodFormaPagto, Valor, "", false);
        // Obs is converted from the printer's code page back to program text before it goes to the
        // component.
        c.FechaNaoFiscal(DecodificarPaginaDeCodigoECF(Obs), IndiceBMP);
    } catch (...) {
        // Leaves no half-finished voucher open. An error in the cancellation is ignored, so that
        // the caller receives the error that caused it.
        try {
            c.CancelaNaoFiscal();
        } catch (...) {
        }
        throw;
    }
}

void TDAZaECFClass::AbreNaoFiscal(const std::string&, const std::string&, const std::string&) {
    ErroNaoImplementado("AbreNaoFiscal");
}
void TDAZaECFClass::RegistraItemNaoFiscal(const std::string&, double, const std::string&) {
    ErroNaoImplementado("RegistraItemNaoFiscal");
}
// These non-fiscal steps fall back on their coupon counterparts, so a driver whose printer uses
// the same commands for both needs to override the coupon methods alone. Opening and registering
// an item have no such fallback.
void TDAZaECFClass::SubtotalizaNaoFiscal(double DescontoAcrescimo, const std::string& MensagemRodape) {
    SubtotalizaCupom(DescontoAcrescimo, MensagemRodape);
}
void TDAZaECFClass::EfetuaPagamentoNaoFiscal(const std::string& CodFormaPagto, double Valor,
                                             const std::string& Observacao, bool ImprimeVinculado) {
    EfetuaPagamento(CodFormaPagto, Valor, Observacao, ImprimeVinculado, 0);
}
void TDAZaECFClass::FechaNaoFiscal(const std::string& Observacao, int IndiceBMP) { FechaCupom(Observacao, IndiceBMP); }
void TDAZaECFClass::CancelaNaoFiscal() { CancelaCupom(0); }
void TDAZaECFClass::CancelaItemNaoFiscal(int) { ErroNaoImplementado("CancelaItemNaoFiscal"); }

void TDAZaECFClass::Sangria(double Valor, const std::string& Obs, const std::string& DescricaoCNF,
                            const std::string& DescricaoFPG, int IndiceBMP) {
    // Both descriptions are resolved before anything is printed, so an unknown voucher or payment
    // form raises its error with no document open. What is passed on are the indexes found, not
    // the descriptions.
    TDAZaECFComprovanteNaoFiscal* cnf = AchaCNFDescricao(DescricaoCNF, true, true);
    if (!cnf)
        throw EDAZaECFErro(Format("Não existe nenhum Comprovante Não Fiscal cadastrado como: \"%s\" ", {DescricaoCNF}));
    TDAZaECFFormaPagamento* fpg = AchaFPGDescricao(DescricaoFPG, true, true, false);
    if (!fpg)
        throw EDAZaECFErro(Format("Não existe nenhuma Forma de Pagamento cadastrada como: \"%s\" ", {DescricaoFPG}));
    NaoFiscalCompleto(cnf->Indice, Valor, fpg->Indice, Obs, IndiceBMP);
}

void TDAZaECFClass::Suprimento(double Valor, const std::string& Obs, const std::string& DescricaoCNF,
                               const std::string& DescricaoFPG, int IndiceBMP) {
    // Differs from Sangria in the descriptions received and in nothing else. The qualified call
    // selects the base version, so a driver's override of Sangria does not run here.
    TDAZaECFClass::Sangria(Valor, Obs, DescricaoCNF, DescricaoFPG, IndiceBMP);
}

int TDAZaECFClass::EstornaCCD(bool) { ErroNaoImplementado("EstornaCCD"); }

// ---- 9. printer functions ----

void TDAZaECFClass::AbreGaveta() {
    throw EDAZaECFCMDInvalido(Format("A Impressora %s não manipula Gavetas", {ModeloStr()}));
}
void TDAZaECFClass::LeituraX() { ErroNaoImplementado("LeituraX"); }
void TDAZaECFClass::LeituraXSerial(std::vector<std::string>&) { ErroNaoImplementado("LeituraXSerial"); }
void TDAZaECFClass::ReducaoZ(TDateTime) { ErroNaoImplementado("ReducaoZ"); }
void TDAZaECFClass::AbreRelatorioGerencial(int) { ErroNaoImplementado("AbreRelatorioGerencial"); }
void TDAZaECFClass::LinhaRelatorioGerencial(const std::string&, int) { ErroNaoImplementado("LinhaRelatorioGerencial"); }
void TDAZaECFClass::AbreCupomVinculado(const std::string&, const std::string&, const std::string&, double) {
    ErroNaoImplementado("AbreCupomVinculado");
}
void TDAZaECFClass::LinhaCupomVinculado(const std::string&) { ErroNaoImplementado("LinhaCupomVinculado"); }
void TDAZaECFClass::SegundaViaVinculado() { ErroNaoImplementado("SegundaViaVinculado"); }
void TDAZaECFClass::ReimpressaoVinculado() { ErroNaoImplementado("ReimpressãoVinculado"); }
void TDAZaECFClass::FechaRelatorio() { ErroNaoImplementado("FechaRelatorio"); }

void TDAZaECFClass::PulaLinhas(int NumLinhas) {
    // 0 stands for the configured distance between coupons: with fsLinhasEntreCupons at 7, seven
    // line breaks are sent. A negative count is raised to 0 below; converted directly to size_t it
    // would ask for an enormous string.
    if (NumLinhas == 0) NumLinhas = fsLinhasEntreCupons;
    LinhaRelatorioGerencial(std::string(size_t(std::max(NumLinhas, 0)), '\n'), 0);
}

// The base sends no cutting command. It moves the paper on by three line breaks as report text and
// ignores the flag.
void TDAZaECFClass::CortaPapel(bool) { LinhaRelatorioGerencial("\n\n\n", 0); }

void TDAZaECFClass::ImprimeCheque(const std::string&, double, const std::string&, const std::string&, TDateTime,
                                  const std::string&) {
    throw EDAZaECFCMDInvalido(
        Format("Rotina de Impressão de Cheques não implementada para Impressora %s ", {ModeloStr()}));
}
void TDAZaECFClass::CancelaImpressaoCheque() { ErroNaoImplementado("CancelaImpressaoCheque"); }
std::string TDAZaECFClass::LeituraCMC7() {
    throw EDAZaECFCMDInvalido(
        Format("Rotina de Leitura de CMC7 de Cheques não implementada para Impressora %s ", {ModeloStr()}));
}
void TDAZaECFClass::MudaHorarioVerao() { ErroNaoImplementado("MudaHorarioVerao"); }
void TDAZaECFClass::MudaHorarioVerao(bool) { ErroNaoImplementado("MudaHorarioVerao(EHorarioVerao: Boolean)"); }
void TDAZaECFClass::MudaArredondamento(bool) { ErroNaoImplementado("MudaArredondamento"); }

void TDAZaECFClass::PreparaTEF() {
    TDAZaECFComponente& c = Componente();
    // Closing is a precaution: when no report is open the printer may refuse, and that must not
    // stop the preparation. Errors in loading the three tables do reach the caller.
    try {
        c.FechaRelatorio();
    } catch (...) {
    }
    c.CarregaAliquotas();
    c.CarregaFormasPagamento();
    c.CarregaComprovantesNaoFiscais();
}

void TDAZaECFClass::CorrigeEstadoErro(bool Reducao) {
    // The first step is chosen by the state: an open document is cancelled or closed and a pending
    // reading is made. Errors from these steps reach the caller, except in the estRequerZ case.
    switch (Estado()) {
        case estVenda:
        case estPagamento: CancelaCupom(0); break;
        case estRelatorio: FechaRelatorio(); break;
        case estBloqueada:
            // Nothing can release a blocked printer on the same day, so the error is raised before
            // any further command.
            throw EDAZaECFCMDInvalido("Reduçao Z de hoje já emitida, ECF bloqueado até as 00:00");
        case estRequerZ:
            // The reduction closes the fiscal day, so it is made only when the caller allows it.
            // An open coupon can prevent it, hence the second attempt after a cancellation. If
            // that fails too, the error is dropped and the steps below still run.
            if (Reducao) {
                try {
                    ReducaoZ(Now());
                } catch (...) {
                    try {
                        CancelaCupom(0);
                        ReducaoZ(Now());
                    } catch (...) {
                    }
                }
            }
            break;
        case estRequerX: LeituraX(); break;
        case estNaoFiscal: CancelaNaoFiscal(); break;
        default: break;
    }
    // The state is read again before each step, so the sequence stops sending commands once the
    // printer is free. A step that fails is ignored, but an error in reading the state itself is
    // not.
    auto tenta = [this](const std::function<void()>& passo) {
        if (Estado() == estLivre) return;
        try {
            passo();
        } catch (...) {
        }
    };
    // Tried from the mildest on: close the voucher, cancel it, then close a report. The method may
    // return with the printer still not free, so callers should check Estado() afterwards.
    tenta([this] { FechaNaoFiscal("", 0); });
    tenta([this] { CancelaNaoFiscal(); });
    tenta([this] { FechaRelatorio(); });
}

void TDAZaECFClass::ImpactoAgulhas(int) {
    throw EDAZaECFCMDInvalido(Format("A Impressora %s não permite ajustar o Impacto das Agulhas", {ModeloStr()}));
}

// ---- 10. fiscal memory and tape outputs ----

void TDAZaECFClass::LeituraMemoriaFiscal(TDateTime, TDateTime, bool) { ErroNaoImplementado("LeituraMemoriaFiscal"); }
void TDAZaECFClass::LeituraMemoriaFiscal(int, int, bool) { ErroNaoImplementado("LeituraMemoriaFiscal"); }
void TDAZaECFClass::LeituraMemoriaFiscalSerial(TDateTime, TDateTime, std::vector<std::string>&, bool) {
    ErroNaoImplementado("LeituraMemoriaFiscalSerial");
}
void TDAZaECFClass::LeituraMemoriaFiscalSerial(int, int, std::vector<std::string>&, bool) {
    ErroNaoImplementado("LeituraMemoriaFiscalSerial");
}
void TDAZaECFClass::LeituraMFDSerial(TDateTime, TDateTime, std::vector<std::string>&, TDAZaECFTipoDocumentoSet) {
    ErroNaoImplementado("LeituraMFDSerial");
}
void TDAZaECFClass::LeituraMFDSerial(int, int, std::vector<std::string>&, TDAZaECFTipoDocumentoSet) {
    ErroNaoImplementado("LeituraMFDSerial");
}
void TDAZaECFClass::EspelhoMFD_DLL(TDateTime, TDateTime, const std::string&, TDAZaECFTipoDocumentoSet) {
    ErroNaoImplementado("EspelhoMFD_DLL");
}
void TDAZaECFClass::EspelhoMFD_DLL(int, int, const std::string&, TDAZaECFTipoDocumentoSet) {
    ErroNaoImplementado("EspelhoMFD_DLL");
}
void TDAZaECFClass::ArquivoMFD_DLL(TDateTime, TDateTime, const std::string&, TDAZaECFTipoDocumentoSet,
                                   TDAZaECFFinalizaArqMFD) {
    ErroNaoImplementado("ArquivoMFD_DLL");
}
void TDAZaECFClass::ArquivoMFD_DLL(int, int, const std::string&, TDAZaECFTipoDocumentoSet, TDAZaECFFinalizaArqMFD,
                                   TDAZaECFTipoContador) {
    ErroNaoImplementado("ArquivoMFD_DLL");
}
void TDAZaECFClass::ArquivoMF_Binario_DLL(const std::string&) { ErroNaoImplementado("ArquivoMF_Binario_DLL"); }
void TDAZaECFClass::ArquivoMFD_Binario_DLL(TDAZaECFTipoDownloadMFD, const std::string&, const std::string&,
                                           const std::string&) {
    ErroNaoImplementado("ArquivoMFD_Binario_DLL");
}

void TDAZaECFClass::PafMF_GerarCAT52(TDateTime DataInicial, TDateTime DataFinal, const std::string& DirArquivos,
                                     const std::string& NumeroSerie) {
    // The serial number is asked from the printer only when the caller did not give one, and once
    // for all the days.
    const std::string serie = NumeroSerie.empty() ? NumSerie() : NumeroSerie;
    std::string pasta = DirArquivos;
    if (!pasta.empty() && pasta.back() != '/') pasta += '/';
    // One file per day, both ends included: 01/12 to 03/12 gives three files, and a start after
    // the end gives none. Time parts count in the comparison: from 01/12 10:00 to 03/12 08:00 the
    // third day is left out, so pass plain dates. An error on one day stops the loop and keeps the
    // files already made.
    for (TDateTime dia = DataInicial; !(dia > DataFinal); dia = dia + 1.0)
        ArquivoMFD_DLL(dia, dia, pasta + NomeArquivoCAT52(fpRFDID, serie, dia), {docTodos}, finNFPTDM);
}

// ---- 11. identification and services ----

void TDAZaECFClass::IdentificaOperador(const std::string&) {}
void TDAZaECFClass::IdentificaPAF(const std::string&, const std::string&) { ErroNaoImplementado("IdentificaPAF"); }
std::string TDAZaECFClass::RetornaInfoECF(const std::string&) { ErroNaoImplementado("RetornaInfoECF"); }

bool TDAZaECFClass::TestaPodeAbrirCupom() {
    // Read once, so the state that is tested and the state named in the message are the same even
    // if the printer changes meanwhile.
    const TDAZaECFEstado e = Estado();
    // The result is true or an error, never false, and the error text tells the operator what to
    // do. States without a message of their own, such as estPagamento or estRelatorio, are named
    // by the default branch.
    switch (e) {
        case estLivre: return true;
        case estNaoInicializada: throw EDAZaECFCMDInvalido("Impressora nao foi Inicializada (Ativo = false)");
        case estVenda: throw EDAZaECFCMDInvalido("Cupom Fiscal aberto");
        case estBloqueada: throw EDAZaECFCMDInvalido("Reduçao Z de hoje já emitida, ECF bloqueado até as 00:00");
        case estRequerZ:
            throw EDAZaECFCMDInvalido("Redução Z de dia anterior não emitida.\n Imprima uma Redução Z para poder vender");
        case estRequerX:
            throw EDAZaECFCMDInvalido(Format(
                "A impressora %s requer Leitura X todo inicio de dia.\n Imprima uma Leitura X para poder vender",
                {ModeloStr()}));
        default:
            throw EDAZaECFCMDInvalido(
                Format("Estado da impressora %s  é \r\n %s (não é Livre) ", {ModeloStr(), NomeEstadoECF(e)}));
    }
}

bool TDAZaECFClass::DecodificaTexto(char, const std::string&, std::string&) { ErroNaoImplementado("DecodificaTexto"); }

void TDAZaECFClass::ProgramarBitmapPromocional(int, const std::string&, TDAZaAlinhamento) {
    ErroNaoImplementado("ProgramarBitmapPromocional");
}

// The base knows no printer commands, so tags vanish from the text and only their content is
// printed.
std::string TDAZaECFClass::TraduzirTag(const std::string&) { return {}; }

std::string TDAZaECFClass::TraduzirTagBloco(const std::string& ATag, const std::string& Conteudo) {
    const std::string t = LowerCase(ATag);
    // The closing tag is built from the opening one by putting "</" in place of its first
    // character: "<n>" gives "</n>". The min keeps substr within range when the tag is empty.
    return TraduzirTag(t) + Conteudo + TraduzirTag("</" + t.substr(std::min<size_t>(1, t.size())));
}

// Compares as written, in lower case: "<ean13>" is found but "<EAN13>" is not. Just the opening
// tag is looked for, so a block without its end also counts.
bool TDAZaECFClass::PossuiTagCodBarra(const std::string& ATexto) {
    static const char* const tags[] = {"<ean8>",   "<ean13>",   "<std>",      "<inter>",    "<code11>", "<code39>",
                                       "<code93>", "<code128>", "<upca>",     "<upce>",     "<codabar>", "<msi>",
                                       "<code128a>", "<code128b>", "<code128c>", "<qrcode>"};
    for (const char* tag : tags)
        if (ATexto.find(tag) != std::string::npos) return true;
    return false;
}

std::string TDAZaECFClass::CodificarPaginaDeCodigoECF(const std::string& ATexto) {
    // Without a page the accents are removed, so the text needs no conversion. With one, the text
    // passes through CP1252 first, and a character missing there prints as "?" even if the
    // printer's page has it.
    if (fpPaginaDeCodigo == 0) return RetirarAcentos(ATexto);
    return ToCodePage(PeloSistema(ATexto), NomePaginaOuErro(fpPaginaDeCodigo));
}

std::string TDAZaECFClass::DecodificarPaginaDeCodigoECF(const std::string& ATexto) {
    // Not the reverse of the encoding for page 0: accents removed on the way out do not return,
    // and the bytes received are read as CP1252.
    if (fpPaginaDeCodigo == 0) return FromCodePage(ATexto, "CP1252");
    return PeloSistema(FromCodePage(ATexto, NomePaginaOuErro(fpPaginaDeCodigo)));
}

// ---- notices and the drivers' kit ----

void TDAZaECFClass::AvisaPoucoPapel(const std::string& Texto) {
    // A negative setting turns the notice off and 0 gives it on every call.
    if (fsMsgPoucoPapel < 0) return;
    const TDateTime agora = Now();
    // The difference of two dates is in days, and 86400 turns it into seconds. With
    // fsMsgPoucoPapel at 300, a second detection after 120 seconds stays silent, and one after 300
    // warns again. A silent call does not restart the interval.
    if (!fpUltimaMsgPoucoPapel.IsZero() && (agora - fpUltimaMsgPoucoPapel) * 86400.0 < fsMsgPoucoPapel) return;
    if (OnMsgPoucoPapel)
        OnMsgPoucoPapel(*this);
    else
        MessageBox(Texto.empty() ? std::string("Detectado pouco papel") : Texto, "Atenção", DialogIcon::Error);
    // Stores the moment before the notice was shown, so the time a message box stays open counts
    // towards the interval.
    fpUltimaMsgPoucoPapel = agora;
}

void TDAZaECFClass::TrataFimDePapel() {
    // The setting comes before the event, so with errors ignored the handler is not called either.
    // In both of these cases the method returns normally and the caller carries on as if there
    // were paper.
    if (fpIgnorarErroSemPapel) return;
    if (OnErrorSemPapel) {
        OnErrorSemPapel(*this);
        return;
    }
    throw EDAZaECFSemPapel("FIM DE PAPEL");
}

void TDAZaECFClass::InformaEstadoCheque(TDAZaECFCHQEstado EstadoAtual, bool& Continuar) {
    // Without a handler Continuar keeps the value the caller gave it.
    if (OnChequeEstado) OnChequeEstado(EstadoAtual, Continuar);
}

// Never returns normally. Methods with a result rely on this when they call it and have no return
// statement, so a path that returned from here would leave their result undefined.
void TDAZaECFClass::ErroNaoImplementado(const std::string& NomeProcedure) {
    std::string msg = Format("Procedure: %s \r\n não implementada para a Impressora: %s", {NomeProcedure, ModeloStr()});
    if (!Trim(fsEnderecoForum).empty())
        msg += "\r\n\r\nAjude no desenvolvimento do DAZaECF. \r\nAcesse nosso Forum em: " + Trim(fsEnderecoForum);
    throw EDAZaECFCMDInvalido(msg);
}

void TDAZaECFClass::ExigePortaSerial() {
    // Also raised when there is no device at all, so code after this call may use fpDevice.
    if (!fpDevice || !fpDevice->IsSerialPort())
        throw EDAZaECFErro("A impressora: " + ModeloStr() + " requer\r\nPorta Serial:  (COM1, COM2, COM3, ...)");
}

void TDAZaECFClass::ErroInicializacao() {
    throw EDAZaECFNaoInicializado("Erro inicializando a impressora " + ModeloStr());
}

// Adds the advice about cables and power to the driver's message; the answer is whether to try
// again.
bool TDAZaECFClass::PerguntaRetentarACK(const std::string& Mensagem) {
    return PerguntaRetentar(Mensagem + "\r\n" + "Se o problema persistir, verifique os cabos, ou" + "\r\n" +
                                "experimente desligar a impressora durante 5 seg," + "\r\n" +
                                "liga-la novamente, e repetir a operação...",
                            "LerACK");
}

void TDAZaECFClass::ErroRetornadoImpressora(const std::string& Texto, bool FimDePapel, const char* QuebraLinha) {
    if (FimDePapel) {
        // Running out of paper follows its own rules and may end without an error, so a driver
        // must be ready for this call to return when FimDePapel is set.
        TrataFimDePapel();
        return;
    }
    // Null selects CR LF; a driver passes its own break when its messages are laid out
    // differently.
    const std::string q = QuebraLinha ? QuebraLinha : "\r\n";
    throw EDAZaECFSemResposta("Erro retornado pela Impressora: " + ModeloStr() + q + q + Texto);
}

std::string TDAZaECFClass::FatoECF(const std::string& Nome, const std::function<std::string()>& Le) {
    // Reads a value from the printer once per activation and answers from memory after that, so it
    // suits values that do not change while the port is open. An empty answer is kept as well. If
    // Le throws, nothing is stored and the next call reads again.
    auto it = fsFatos.find(Nome);
    if (it != fsFatos.end()) return it->second;
    std::string valor = Le();
    fsFatos[Nome] = valor;
    return valor;
}

void TDAZaECFClass::PausaAposComando() {
    // Zero or a negative interval means no pause.
    if (fsIntervaloAposComando > 0) Dorme(fsIntervaloAposComando);
}

}  // namespace vantre
