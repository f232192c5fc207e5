/*
 * Drives a SAT fiscal device through an exchangeable driver held in FSAT and keeps the documents
 * and state read from its answers. A command notes its log text, then IniciaComando draws a
 * session number and raises the waiting flag, Executar makes the call, and FinalizaComando
 * converts the answer, stores it in Resposta and compares session numbers. The DecodificaRetorno
 * methods then read Resposta by return code into CFe, CFeCanc, Status and Rede, and may save the
 * XML. Inicializar has to come before the commands, and one command must finish before the next
 * begins. A session mismatch can start a nested query, which leaves Resposta holding a later
 * answer than the string the caller gets back.
 */
#include "fiscal/sat/DAZaSAT.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/Clock.h"
#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/PastaExterna.h"
#include "base/ProtectedValue.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "fiscal/model/XmlSeguro.h"
#include "fiscal/sat/DAZaIntegrador.h"
#include "fiscal/sat/DAZaSATExtrato.h"
#include "fiscal/sat/DAZaSATMFe.h"
#include "fiscal/transport/component/DAZaMail.h"
#include "fiscal/transport/ssl/DFeSSL.h"

namespace vantre {

namespace {
// The house's "ANSI code page" for the arguments of the device.
std::string Ansi(const std::string& texto) { return ToCodePage(texto, "CP1252"); }

// Pads with zeros to at least six digits, so 42 gives "000042"; longer numbers are not cut. File
// names use it for the session number.
std::string SeisDigitos(int n) {
    char b[16];
    std::snprintf(b, sizeof b, "%06d", n);
    return b;
}

// The closing mark is looked for from a + 2, so the "?" of the opening mark cannot serve twice:
// "<?>" does not count as a declaration.
bool TemDeclaracao(const std::string& texto) {
    const size_t a = texto.find("<?");
    return a != std::string::npos && texto.find("?>", a + 2) != std::string::npos;
}

// An answer in the device's code page as UTF-8. In the single-byte ANSI and OEM pages every byte is
// a character of its own and the ASCII ones stay as they are, so the fields between the "|" are
// read one by one and only those with other bytes go through the converter: the Base64 of a
// returned document, most of the answer, is taken as it stands.
std::string RespostaEmUTF8(const std::string& bytes, const std::string& pagina) {
    // Pages where splitting at the byte 0x7C is sound. In a multi-byte page such as CP932 that
    // byte can be the second half of a character, so a page outside this list has the answer
    // converted in one piece.
    static const char* const kSimples[] = {"CP1250", "CP1251", "CP1252", "CP1253", "CP1254", "CP1255",
                                           "CP1256", "CP1257", "CP1258", "CP437",  "CP850",  "CP858",
                                           "CP860",  "CP863",  "CP865"};
    bool simples = false;
    for (const char* c : kSimples) simples = simples || pagina == c;
    if (!simples) return FromCodePage(bytes, pagina);
    std::string texto;
    // Leaves an eighth more room, since a converted accent takes more than one byte in UTF-8: 800
    // bytes in reserve 900. It is an estimate, and the string still grows if needed.
    texto.reserve(bytes.size() + bytes.size() / 8);
    const std::string_view todos(bytes);
    for (size_t inicio = 0;;) {
        const size_t barra = todos.find('|', inicio);
        const std::string_view campo = todos.substr(inicio, barra == std::string_view::npos ? barra : barra - inicio);
        // The parameter is unsigned char because a signed char would turn bytes from 0x80 up into
        // negative numbers, and they would pass as ASCII. An empty field, as in "a||b", counts as
        // ASCII and adds nothing.
        const bool ascii = std::all_of(campo.begin(), campo.end(), [](unsigned char c) { return c < 0x80; });
        if (ascii)
            texto.append(campo);
        else
            texto += FromCodePage(campo, pagina);
        // The exit comes after the field is appended and before a bar is added, so the number of
        // bars is kept: "a|b|" ends with one empty field and no extra "|". Field positions in
        // Resposta depend on that.
        if (barra == std::string_view::npos) return texto;
        texto += '|';
        inicio = barra + 1;
    }
}

// The largest Base64 text whose bytes can stay within the limit of a document.
constexpr size_t kTamanhoMaximoBase64 = (kTamanhoMaximoXml + 2) / 3 * 4 + 4;
}  // namespace

// Gives back a document that declares UTF-8, untouched if it already does. The search covers the
// first 50 bytes in lower case, so "UTF-8" matches too, and a declaration placed further on is not
// noticed.
std::string DadosEmUTF8(const std::string& dados) {
    const std::string inicio = LowerCase(dados.substr(0, 50));
    const size_t enc = inicio.find("encoding");
    // The "utf-8" has to follow the word "encoding"; the same letters earlier in the text do not
    // count.
    if (enc != std::string::npos && inicio.find("utf-8", enc) != std::string::npos) return dados;
    // The program's text is UTF-8 already; a declaration of another encoding gives way to ours,
    // so the device never gets two.
    std::string corpo = dados;
    if (corpo.starts_with("<?xml")) {
        const size_t fim = corpo.find("?>");
        // Without a closing "?>" there is no known end to cut at, so the text stays whole.
        // TrimLeft removes the line break that usually follows a declaration.
        if (fim != std::string::npos) corpo = TrimLeft(corpo.substr(fim + 2));
    }
    return std::string(kDeclaracaoXML) + DecodeText(corpo);
}

// Starts with the base driver, the same one SetModelo picks in its default case, so FSAT can be
// called before a model is chosen.
TDAZaSAT::TDAZaSAT() : Config(*this), ConfigArquivos(*this), FSAT(std::make_unique<TDAZaSATClass>(*this)) {}

// Unregisters from the linked components, which may outlive this object and would otherwise keep a
// pointer to it. The driver goes first, while the integrator is still linked.
TDAZaSAT::~TDAZaSAT() {
    FSAT.reset();  // the MF-e driver gives the integrator its handlers back
    if (FMail) FMail->RemoverDono(this);
    if (FIntegrador) FIntegrador->RemoverDono(this);
    if (FExtrato) {
        FExtrato->RemoverDono(this);
        // The report's back pointer is cleared only when it still points here; it may have been
        // given to another SAT meanwhile.
        if (FExtrato->SAT() == this) FExtrato->SetSAT(nullptr);
    }
}

// Created on first use, so a program that does not validate XML never builds it. The object stays
// owned here and the reference lasts as long as this component.
TDFeSSL& TDAZaSAT::SSL() {
    if (!FSSL) FSSL = std::make_unique<TDFeSSL>();
    return *FSSL;
}

// Swaps the driver. Both refusals come before anything changes, so a rejected model leaves the
// current driver in place. The XML integrator model needs SetIntegrador to have been called first.
void TDAZaSAT::SetModelo(TDAZaSATModelo valor) {
    if (valor == FModelo) return;
    if (FInicializado) throw EDAZaSATErro("Não é possível mudar o Modelo com o SAT Inicializado");
    if (valor == mfe_Integrador_XML && !FIntegrador)
        throw EDAZaSATErro("Componente DAZaIntegrador não atribuido a DAZaSAT");
    // The old driver is destroyed before the new one is built, so its destructor cannot undo links
    // the new driver sets up on the same integrator.
    FSAT.reset();
    switch (valor) {
        case satDinamico_cdecl: FSAT = std::make_unique<TDAZaSATDinamico_cdecl>(*this); break;
        case satDinamico_stdcall: FSAT = std::make_unique<TDAZaSATDinamico_stdcall>(*this); break;
        case mfe_Integrador_XML: FSAT = std::make_unique<TDAZaSATMFe_integrador_XML>(*this); break;
        default: FSAT = std::make_unique<TDAZaSATClass>(*this); break;
    }
    FModelo = valor;
}

// Fills in a default file name: blank gives "SAT.so", and a folder such as "libs/" gives
// "libs/SAT.so". Any other text is kept as it is after trimming.
void TDAZaSAT::SetNomeDLL(const std::string& valor) {
    if (valor == FNomeDLL) return;
    std::string v = Trim(valor);
    if (v.empty())
        v = "SAT.so";
    else if (v.back() == '/' || v.back() == '\\')
        v += "SAT.so";
    FNomeDLL = v;
}

// Unregisters from the old component before registering with the new one, so passing the same
// pointer again ends registered. Null just detaches. The component is not owned here.
void TDAZaSAT::SetMAIL(TDAZaMail* mail) {
    if (FMail) FMail->RemoverDono(this);
    FMail = mail;
    if (FMail) FMail->RegistrarDono(this);
}

void TDAZaSAT::SetIntegrador(TDAZaIntegrador* integrador) {
    if (FIntegrador) FIntegrador->RemoverDono(this);
    FIntegrador = integrador;
    if (FIntegrador) FIntegrador->RegistrarDono(this);
}

// Keeps a two-way link: this object knows the report and the report knows its SAT. The old report
// is released from both sides before the new one is joined.
void TDAZaSAT::SetExtrato(TDAZaSATExtrato* extrato) {
    if (extrato == FExtrato) return;
    if (FExtrato) {
        FExtrato->RemoverDono(this);
        if (FExtrato->SAT() == this) FExtrato->SetSAT(nullptr);
    }
    // The field is set before SetSAT is called, so a nested SetExtrato with the same pointer would
    // end at the first test instead of repeating the work.
    FExtrato = extrato;
    if (FExtrato) {
        FExtrato->RegistrarDono(this);
        FExtrato->SetSAT(this);
    }
}

// Drops the pointer to a linked component, found by address, so that later calls see it as not
// associated. No call is made on the component itself.
void TDAZaSAT::VinculoLiberado(TDAZaVinculavel& componente) {
    if (&componente == FMail) FMail = nullptr;
    if (&componente == FExtrato) FExtrato = nullptr;
    if (&componente == FIntegrador) {
        FIntegrador = nullptr;
        // The MF-e driver is told as well, so it does not go on using the integrator after the
        // field here is null.
        if (auto* mfe = dynamic_cast<TDAZaSATMFe_integrador_XML*>(FSAT.get())) mfe->EsquecerIntegrador();
    }
}

// Asks the handler on each call and stores nothing in this object. Without a handler the result is
// an empty string.
std::string TDAZaSAT::codigoDeAtivacao() const {
    std::string chave;
    if (OnGetcodigoDeAtivacao) OnGetcodigoDeAtivacao(chave);
    return chave;
}

// Obtained from its handler in the same way as codigoDeAtivacao; InicializaCFe copies the result
// into the new document.
std::string TDAZaSAT::signAC() const {
    std::string chave;
    if (OnGetsignAC) OnGetsignAC(chave);
    return chave;
}

// Fires the event on a real change of state, so repeated calls with the same value stay silent.
// The field is already updated when the handler runs.
void TDAZaSAT::SetAguardandoResposta(bool valor) {
    if (valor == FAguardandoResposta) return;
    FAguardandoResposta = valor;
    if (OnAguardandoRespostaChange) OnAguardandoRespostaChange();
}

// ---- Life ---------------------------------------------------------------------------------

void TDAZaSAT::Inicializar() {
    if (FInicializado) return;
    if (FModelo == satNenhum) throw EDAZaSATErro("Modelo de SAT não definido");
    // Runs before the flag is set, so if the driver throws, the component still counts as not
    // initialised and the call can be repeated.
    FSAT->Inicializar();
    FSemente = uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^ uint32_t(Clock::Now().Value * 86400000.0);
    DoLog("DAZaSAT.Inicializado");
    // Has to be set before the version query below, because that query is an ordinary command and
    // IniciaComando refuses to work while the flag is false.
    FInicializado = true;
    FAguardandoResposta = false;
    PrefixoCFe = "CFe";
    // With no layout version configured, the device is asked for its own; the 0 means no minimum
    // is demanded. InicializaCFe later copies the value into each document it prepares.
    if (Config.infCFe_versaoDadosEnt <= 0) Config.infCFe_versaoDadosEnt = VerificarVersaoSAT(0);
}

// Does nothing when not initialised, so it can be called twice. The driver is shut down first, and
// then the state read from the device is cleared so that old answers do not survive into a later
// session.
void TDAZaSAT::DesInicializar() {
    if (!FInicializado) return;
    FSAT->DesInicializar();
    DoLog("DAZaSAT.DesInicializado");
    FInicializado = false;
    Status.Clear();
    Resposta.Clear();
    Rede.Clear();
}

int TDAZaSAT::GerarnumeroSessao() {
    // One step of a linear congruential generator; the unsigned product wraps modulo 2^32, which
    // the language defines.
    FSemente = FSemente * 1664525u + 1013904223u;
    // The lowest four bits are dropped because they repeat quickly in this kind of generator. The
    // remainder lies between 0 and 999998, so the drawn number fits in six digits.
    FnumeroSessao = int((FSemente >> 4) % 999999u);
    if (OnGetNumeroSessao) OnGetNumeroSessao(FnumeroSessao);
    return FnumeroSessao;
}

// Runs a full status command and reads the version out of Status. A device version below the one
// asked for is an error: asking for 0.08 when the device reports 0.07 throws, while 0 accepts any
// positive version.
double TDAZaSAT::VerificarVersaoSAT(double VersaoLayout) {
    ConsultarStatusOperacional();
    if (Resposta.codigoDeRetorno() != 10000) throw EDAZaSATErro("VerificarVersaoSAT: Erro ao ConsultarStatusOperacional");
    // from_chars takes a point as decimal mark whatever the locale, so "0,08" becomes "0.08"
    // first.
    std::string texto = StringReplaceAll(Trim(Status.VER_LAYOUT), ",", ".");
    double v = -1;
    const auto r = std::from_chars(texto.data(), texto.data() + texto.size(), v);
    // The whole text must be a number. Something like "0.08x" parses up to the x but is still
    // refused, because the end pointer does not reach the end of the text.
    if (texto.empty() || r.ec != std::errc() || r.ptr != texto.data() + texto.size()) v = -1;
    if (v <= 0) throw EDAZaSATErro("VerificarVersaoSAT: Falha ao ler versão do SAT");
    if (VersaoLayout > 0 && v < VersaoLayout)
        throw EDAZaSATErro(Format("VerificarVersaoSAT: SAT não suporta a versão [%f]", {VersaoLayout}));
    return v;
}

// A null pointer means the component's own CFe. The document is cleared first, so anything filled
// in before this call is lost, and sale data has to be added afterwards.
void TDAZaSAT::InicializaCFe(TCFe* ACFe) {
    TCFe& cfe = ACFe ? *ACFe : CFe;
    cfe.Clear();
    cfe.ide.CNPJ = Config.ide_CNPJ;
    cfe.ide.tpAmb = Config.ide_tpAmb;
    cfe.ide.numeroCaixa = Config.ide_numeroCaixa;
    cfe.ide.signAC = signAC();
    cfe.ide.modelo = 59;
    cfe.Emit.CNPJ = Config.emit_CNPJ;
    cfe.Emit.IE = Config.emit_IE;
    cfe.Emit.IM = Config.emit_IM;
    cfe.Emit.cRegTrib = Config.emit_cRegTrib;
    cfe.Emit.cRegTribISSQN = Config.emit_cRegTribISSQN;
    cfe.Emit.indRatISSQN = Config.emit_indRatISSQN;
    cfe.infCFe.versaoDadosEnt = Config.infCFe_versaoDadosEnt;
}

// The handler comes first and can mark the text as handled, which skips the file. An empty ArqLOG
// also means no file. The handler is outside the try, so an exception from it does reach the
// caller.
void TDAZaSAT::DoLog(const std::string& AString) {
    bool tratado = false;
    if (OnGravarLog) OnGravarLog(AString, tratado);
    if (tratado || ArqLOG.empty()) return;
    try {
        AcrescentaArquivo(CaminhoSobPastaDoPrograma(ArqLOG),
                          Ansi(FormatDateTime("dd/mm/yy hh:nn:ss:zzz", Clock::Now()) + " - " + AString) + "\r\n", 0600);
    } catch (...) {
        // A log that cannot be written never stops a command.
    }
}

// ---- The frame ----------------------------------------------------------------------------

void TDAZaSAT::IniciaComando() {
    if (!FInicializado) throw EDAZaSATErro("DAZaSAT não foi inicializado corretamente");
    if (FAguardandoResposta)
        throw EDAZaSATErro(Format("SAT ocupado!\nAguardando resposta da sessão %d", {FnumeroSessao}));
    // Means that no older session is being looked for. The query methods set their own value after
    // this call; set earlier, it would be lost here.
    fsSessaoAVerificar = 0;
    GerarnumeroSessao();
    FRespostaComando.clear();
    if (Registrando())
        DoLog("NumeroSessao: " + IntToStr(FnumeroSessao) + (fsComandoLog.empty() ? "" : " - Comando: " + fsComandoLog));
    SetAguardandoResposta(true);
}

// Closes a command and returns its answer as UTF-8 text. Drivers that already deliver text skip
// the code page conversion.
std::string TDAZaSAT::FinalizaComando(const std::string& AResult) {
    FRespostaComando = FSAT->RespostaEmTexto() ? AResult : RespostaEmUTF8(AResult, Config.NomePaginaDeCodigo());
    // Copied because VerificarSessao may run a nested query that replaces FRespostaComando. The
    // caller receives the answer to its own command, while Resposta may by then hold the recovered
    // one.
    const std::string resultado = FRespostaComando;
    // Must come before VerificarSessao, whose recovery query would otherwise be refused by
    // IniciaComando as busy.
    SetAguardandoResposta(false);
    fsComandoLog.clear();
    if (Registrando())
        DoLog("NumeroSessao: " + IntToStr(FnumeroSessao) + (FRespostaComando.empty() ? "" : " - Resposta:" + FRespostaComando));
    Resposta.SetRetornoStr(FRespostaComando);
    VerificarSessao();
    return resultado;
}

// Compares R, the session in the answer, with S, the one sent, and V, the one being looked for. V
// is 0 for ordinary commands, negative when any session is acceptable, and positive for a query by
// number.
void TDAZaSAT::VerificarSessao() {
    const int R = Resposta.numeroSessao(), S = FnumeroSessao, V = fsSessaoAVerificar;
    bool segue = true;
    if (R == S) {
        // The answer matches the query just sent, but code 11003 in the middle of a recovery ends
        // it with an exception naming the session that was sought. A query made outside a recovery
        // has a zero count and just keeps the code.
        if (Resposta.codigoDeRetorno() == 11003 && V > 0 && fsErrosSessaoCount > 0) {
            fsErrosSessaoCount = 0;
            throw EDAZaSATErro(Format("ERRO: SAT nao respondeu a sessao [%d]", {V}));
        }
    } else if (V < 0 || V == R) {
        if (V > 0) DoLog(Format("   Sessao [%d] recuperada com sucesso", {V}));
    } else {
        // The target stays the same through nested attempts. A sale sent as 123456 and answered as
        // 111111 has V = 0, so T is 123456; the query goes out under a new number with V = 123456,
        // and an answer for 123456 then counts as recovered.
        const int T = V == 0 ? S : V;
        const std::string M = Format("ERRO: Sessao retornada pelo SAT [%d], diferente da enviada [%d].", {R, S});
        DoLog("   " + M);
        // With validation off, the mismatch is only logged and the answer is accepted.
        if (ValidarNumeroSessaoResposta) {
            // The count lives across the nested calls, which is why IniciaComando does not reset
            // it. With a limit of 2, the first two mismatches each start a query and the third
            // throws.
            if (++fsErrosSessaoCount > NumeroTentativasValidarSessao) {
                // The count starts again with the next command, which gets its own recovery.
                fsErrosSessaoCount = 0;
                throw EDAZaSATErro(M);
            }
            DoLog(Format("   Consultando Sessao [%d], tentativa: %d", {T, fsErrosSessaoCount}));
            ConsultarNumeroSessao(T);
            // The nested command has already been through this method, so the reset and the event
            // below must not run a second time.
            segue = false;
        }
    }
    if (!segue) return;
    fsErrosSessaoCount = 0;
    if (OnMensagemSEFAZ && (Resposta.codigoSEFAZ() > 0 || !Resposta.mensagemSEFAZ().empty()))
        OnMensagemSEFAZ(Resposta.codigoSEFAZ(), Resposta.mensagemSEFAZ());
}

// Runs the device call so that FinalizaComando is reached on failure too. The catch finishes with
// an empty answer, which lowers the waiting flag, before the exception is rethrown.
std::string TDAZaSAT::Executar(const std::function<std::string()>& chamada) {
    std::string resposta;
    try {
        resposta = chamada();
    } catch (...) {
        FinalizaComando(resposta);
        throw;
    }
    return FinalizaComando(resposta);
}

// ---- Returned documents -------------------------------------------------------------------

std::string TDAZaSAT::DocumentoDaResposta(size_t campo) const {
    const std::string base64 = Trim(Resposta.Campo(campo));
    if (base64.empty()) throw EDAZaSATErro("Resposta do SAT sem o documento esperado.");
    if (base64.size() > kTamanhoMaximoBase64)
        throw EDAZaSATErro("Resposta do SAT recusada: o documento passa do limite de 10 MB.");
    std::string bytes;
    if (!DecodeBase64(base64, bytes)) throw EDAZaSATErro("Resposta do SAT recusada: o documento não está em Base64.");
    // Still needed after the first size test, which rounds up. If the limit were 10 bytes, 20
    // characters would pass that test yet could decode to 15 bytes.
    if (bytes.size() > kTamanhoMaximoXml)
        throw EDAZaSATErro("Resposta do SAT recusada: o documento passa do limite de 10 MB.");
    return bytes;
}

void TDAZaSAT::LerCFeDaResposta(const std::string& xml) {
    // Emptied first, so that the ID of an earlier document cannot make an answer without one pass
    // the test below.
    CFe.infCFe.ID.clear();
    CFe.SetXMLString(xml);
    if (CFe.infCFe.ID.empty()) throw EDAZaSATErro("Resposta do SAT recusada: o documento devolvido não é um CF-e.");
}

// Loads a returned sale. Any other return code is left alone without an error, which lets the
// query methods call this and DecodificaRetorno7000 one after the other.
void TDAZaSAT::DecodificaRetorno6000() {
    if (Resposta.codigoDeRetorno() != 6000) return;
    std::string xml = DocumentoDaResposta(6);
    if (!TemDeclaracao(xml)) xml = std::string(kDeclaracaoXML) + xml;
    LerCFeDaResposta(xml);
    if (!ConfigArquivos.SalvarCFe) return;
    // Worked out after the document is loaded, because the folder and the name come from the CFe
    // just read.
    const std::string nome = CalcCFeNomeArq(ConfigArquivos.PastaCFeVenda(), "", "", ".xml");
    CFe.SaveToFile(nome);
    DoLog("  Gravando XML Venda recebido: " + nome);
}

// The counterpart for cancellations: it fills CFeCanc and leaves the CFe of the sale in memory as
// it was.
void TDAZaSAT::DecodificaRetorno7000() {
    if (Resposta.codigoDeRetorno() != 7000) return;
    CFeCanc.SetXMLString(DocumentoDaResposta(6));
    if (CFeCanc.infCFe.ID.empty()) throw EDAZaSATErro("Resposta do SAT recusada: o documento devolvido não é um CF-e de cancelamento.");
    if (!ConfigArquivos.SalvarCFeCanc) return;
    const std::string nome = CalcCFeCancNomeArq(ConfigArquivos.PastaCFeCancelamento(), "", "", ".xml");
    CFeCanc.SaveToFile(nome);
    DoLog("  Gravando XML Cancelamento recebido: " + nome);
}

void TDAZaSAT::DecodificaRetorno9000() {
    if (Resposta.codigoDeRetorno() != 9000) return;
    // The document is in field 5 here, not in field 6 as for a sale. The "-teste" suffix used
    // below keeps the saved file apart from a sale with the same key.
    std::string xml = DocumentoDaResposta(5);
    if (!TemDeclaracao(xml)) xml = std::string(kDeclaracaoXML) + xml;
    LerCFeDaResposta(xml);
    if (!ConfigArquivos.SalvarCFe) return;
    const std::string nome = CalcCFeNomeArq(ConfigArquivos.PastaCFeVenda(), "", "-teste", ".xml");
    CFe.SaveToFile(nome);
    DoLog("  Gravando XML TesteFimAFim recebido: " + nome);
}

// Reads the status by position. The network fields go into Rede, so a status query overwrites the
// settings that ConfigurarInterfaceDeRede would send when called with blank data.
void TDAZaSAT::DecodificaRetorno10000() {
    if (Resposta.codigoDeRetorno() != 10000) return;
    Status.Clear();
    auto c = [this](size_t i) { return Resposta.Campo(i); };
    bool ok = false;
    Status.NSERIE = c(5);
    Rede.tipoLan = StrToTipoLan(Trim(c(6)));
    Rede.lanIP = c(7);
    Status.LAN_MAC = c(8);
    Rede.lanMask = c(9);
    Rede.lanGW = c(10);
    Rede.lanDNS1 = c(11);
    Rede.lanDNS2 = c(12);
    Status.STATUS_LAN = TDAZaSATStatus::StrToStatusLan(ok, c(13));
    Status.NIVEL_BATERIA = TDAZaSATStatus::StrToNivelBateria(ok, c(14));
    Status.MT_TOTAL = c(15);
    Status.MT_USADA = c(16);
    Status.DH_ATUAL = DataHoraStatusSAT(c(17));
    Status.VER_SB = c(18);
    Status.VER_LAYOUT = c(19);
    Status.ULTIMO_CFe = c(20);
    Status.LISTA_INICIAL = c(21);
    // LISTA_FINAL is optional and shifts what follows. With 28 fields it sits at 22 and the state
    // at 27; with 27 fields DH_CFe takes position 22 and the state is at 26.
    size_t p = 22;
    if (Resposta.RetornoLst().size() >= 28) Status.LISTA_FINAL = c(p++);
    Status.DH_CFe = DataHoraStatusSAT(c(p));
    Status.DH_ULTIMA = DataHoraStatusSAT(c(p + 1));
    Status.CERT_EMISSAO = DataHoraStatusSAT(c(p + 2));
    Status.CERT_VENCIMENTO = DataHoraStatusSAT(c(p + 3));
    const std::string estado = Trim(c(p + 4));
    // The state may come as a number or as text. Digits are taken as the enum value, and a number
    // beyond opBLOQUEIO_DESATIVACAO becomes opDESBLOQUEADO; anything else is looked up by name.
    if (!estado.empty() && SomenteNumeros(estado) == estado) {
        const int n = StrToIntDef(estado, 0);
        Status.ESTADO_OPERACAO = n >= 0 && n <= opBLOQUEIO_DESATIVACAO ? TDAZaSATEstadoOperacao(n) : opDESBLOQUEADO;
    } else {
        Status.ESTADO_OPERACAO = TDAZaSATStatus::StrToEstadoOperacao(ok, estado);
    }
}

void TDAZaSAT::DecodificaRetorno15000(std::ostream& AStream) {
    // The size is tested as well, so an answer with this code but no field 5 leaves the stream
    // untouched instead of throwing.
    if (Resposta.codigoDeRetorno() != 15000 || Resposta.RetornoLst().size() <= 5) return;
    AStream << DocumentoDaResposta(5);
}

// ---- File names ---------------------------------------------------------------------------

std::string TDAZaSAT::NomePorChave(const std::string& chave) const {
    const std::string digitos = SomenteNumeros(chave);
    return digitos.size() == 44 ? digitos : SeisDigitos(FnumeroSessao);
}

// Builds the full path and creates the folder as it goes. The folder depends on the CNPJ and date
// in CFe, so the document must be loaded before the call. The suffix and extension are added to a
// given name too.
std::string TDAZaSAT::CalcCFeNomeArq(const std::string& Pasta, std::string NomeArquivo, const std::string& Sufixo,
                                     const std::string& Extensao) {
    const std::string pasta = ConfigArquivos.CalcPath(Pasta, CFe.Emit.CNPJ, CFe.ide.dEmi());
    CriaDiretorio(pasta);
    if (NomeArquivo.empty()) NomeArquivo = ConfigArquivos.PrefixoArqCFe + NomePorChave(CFe.infCFe.ID);
    return pasta + NomeArquivo + Sufixo + Extensao;
}

std::string TDAZaSAT::CalcCFeCancNomeArq(const std::string& Pasta, std::string NomeArquivo, const std::string& Sufixo,
                                         const std::string& Extensao) {
    const std::string pasta = ConfigArquivos.CalcPath(Pasta, CFeCanc.Emit.CNPJ, CFeCanc.ide.dEmi());
    CriaDiretorio(pasta);
    if (NomeArquivo.empty())
        NomeArquivo = ConfigArquivos.PrefixoArqCFeCanc +
                      NomePorChave(CFeCanc.infCFe.ID.empty() ? CFeCanc.infCFe.chCanc : CFeCanc.infCFe.ID);
    return pasta + NomeArquivo + Sufixo + Extensao;
}

// Uses the moment and the session number instead of the key. It has to be called after
// IniciaComando, or the name would carry the previous command's number.
std::string TDAZaSAT::NomeEnvioVenda(const char* sufixo) {
    const std::string pasta = ConfigArquivos.CalcPath(ConfigArquivos.PastaEnvio(), CFe.Emit.CNPJ, CFe.ide.dEmi());
    CriaDiretorio(pasta);
    return pasta + ConfigArquivos.PrefixoArqCFe + FormatDateTime("yyyymmddhhnnss", Clock::Now()) + "-" +
           SeisDigitos(FnumeroSessao) + sufixo + ".xml";
}

void TDAZaSAT::GravarEnvio(const std::string& nomeArquivo, const std::string& dados, const char* rotulo) {
    GravarArquivoTexto(nomeArquivo, dados);
    DoLog(rotulo + nomeArquivo);
}

// ---- Commands -----------------------------------------------------------------------------

std::string TDAZaSAT::AssociarAssinatura(const std::string& CNPJvalue, const std::string& assinaturaCNPJs) {
    const std::string cnpj = SomenteNumeros(CNPJvalue);
    fsComandoLog = "AssociarAssinatura( " + cnpj + ", " + assinaturaCNPJs + " )";
    IniciaComando();
    return Executar([&] { return FSAT->AssociarAssinatura(cnpj, Ansi(assinaturaCNPJs)); });
}

std::string TDAZaSAT::AtivarSAT(int subComando, const std::string& CNPJ, int cUF) {
    const std::string cnpj = SomenteNumeros(CNPJ);
    fsComandoLog = "AtivarSAT( " + IntToStr(subComando) + ", " + cnpj + ", " + IntToStr(cUF) + " )";
    IniciaComando();
    return Executar([&] { return FSAT->AtivarSAT(subComando, cnpj, cUF); });
}

std::string TDAZaSAT::AtualizarSoftwareSAT() {
    fsComandoLog = "AtualizarSoftwareSAT";
    IniciaComando();
    return Executar([&] { return FSAT->AtualizarSoftwareSAT(); });
}

std::string TDAZaSAT::BloquearSAT() {
    fsComandoLog = "BloquearSAT";
    IniciaComando();
    return Executar([&] { return FSAT->BloquearSAT(); });
}

// Builds the cancellation from the sale in CFe, which must therefore still be loaded.
std::string TDAZaSAT::CancelarUltimaVenda() {
    CFe2CFeCanc();
    return CancelarUltimaVenda(CFeCanc.infCFe.chCanc, CFeCanc.GerarXML(true));
}

std::string TDAZaSAT::CancelarUltimaVenda(const std::string& chave, const std::string& dadosCancelamento) {
    // The log text is built only when logging is on, as it would otherwise copy a whole document
    // for nothing.
    if (Registrando()) fsComandoLog = "CancelarUltimaVenda( " + chave + ", " + dadosCancelamento + " )";
    const std::string ch = Trim(chave);
    std::string dados = Trim(dadosCancelamento);
    // Parameters are checked before IniciaComando, so a bad call uses up no session number and
    // never raises the waiting flag.
    if (ch.empty()) throw EDAZaSATErro("Parâmetro: \"chave\" não informado");
    if (dados.empty()) throw EDAZaSATErro("Parâmetro: \"dadosCancelamento\" não informado");
    dados = DadosEmUTF8(dados);
    if (ConfigArquivos.SalvarEnvio)
        GravarEnvio(CalcCFeCancNomeArq(ConfigArquivos.PastaEnvio(), "", "-env", ".xml"), dados,
                    "  Gravando XML Cancelamento enviado: ");
    IniciaComando();
    const std::string r = Executar([&] {
        std::string retorno;
        if (OnCancelarUltimaVenda) OnCancelarUltimaVenda(dados, retorno);
        // The handler may answer in place of the driver; an empty retorno means it did not, and
        // the device is called. The XML goes out as UTF-8 and only the key passes through Ansi.
        if (retorno.empty()) retorno = FSAT->CancelarUltimaVenda(Ansi(ch), dados);
        return retorno;
    });
    // Works on Resposta, so after a recovered session it reads the recovered answer, not the
    // mismatched text held in r.
    DecodificaRetorno7000();
    return r;
}

std::string TDAZaSAT::ComunicarCertificadoICPBRASIL(const std::string& certificado) {
    fsComandoLog = "ComunicarCertificadoICPBRASIL( " + certificado + " )";
    IniciaComando();
    return Executar([&] { return FSAT->ComunicarCertificadoICPBRASIL(Ansi(certificado)); });
}

// Given XML is loaded into Rede and also sent as received; blank input sends what Rede already
// holds. Either way Rede matches what was asked of the device.
std::string TDAZaSAT::ConfigurarInterfaceDeRede(const std::string& dadosConfiguracao) {
    std::string dados = dadosConfiguracao;
    if (!Trim(dados).empty())
        Rede.SetXMLString(dados);
    else
        dados = Rede.AsXMLString();
    // The log gets a copy without the codes and passwords, while the device receives the complete
    // data.
    TRede semSegredos = Rede;
    semSegredos.codigo.clear();
    semSegredos.senha.clear();
    semSegredos.proxy_senha.clear();
    fsComandoLog = "ConfigurarInterfaceDeRede( " + semSegredos.AsXMLString() + " )";
    IniciaComando();
    return Executar([&] { return FSAT->ConfigurarInterfaceDeRede(Ansi(dados)); });
}

std::string TDAZaSAT::ConsultarNumeroSessao(int cNumeroDeSessao) {
    fsComandoLog = "ConsultarNumeroSessao( " + IntToStr(cNumeroDeSessao) + " )";
    IniciaComando();
    // Set after IniciaComando, which resets it to 0. VerificarSessao then accepts an answer that
    // carries the queried number instead of the one just sent.
    fsSessaoAVerificar = cNumeroDeSessao;
    const std::string r = Executar([&] {
        std::string retorno;
        if (OnConsultarNumeroSessao) OnConsultarNumeroSessao(IntToStr(cNumeroDeSessao), retorno);
        if (retorno.empty()) retorno = FSAT->ConsultarNumeroSessao(cNumeroDeSessao);
        return retorno;
    });
    // The queried session may have been a sale or a cancellation, so both decoders are tried and
    // the return code decides which one acts.
    DecodificaRetorno6000();
    DecodificaRetorno7000();
    return r;
}

std::string TDAZaSAT::ConsultarSAT() {
    fsComandoLog = "ConsultarSAT";
    IniciaComando();
    return Executar([&] {
        std::string retorno;
        if (OnConsultarSAT) OnConsultarSAT(retorno);
        return retorno.empty() ? FSAT->ConsultarSAT() : retorno;
    });
}

std::string TDAZaSAT::ConsultarStatusOperacional() {
    fsComandoLog = "ConsultarStatusOperacional";
    IniciaComando();
    const std::string r = Executar([&] {
        std::string retorno;
        if (OnConsultaStatusOperacional) OnConsultaStatusOperacional(retorno);
        return retorno.empty() ? FSAT->ConsultarStatusOperacional() : retorno;
    });
    DecodificaRetorno10000();
    return r;
}

std::string TDAZaSAT::ConsultarUltimaSessaoFiscal() {
    fsComandoLog = "ConsultarUltimaSessaoFiscal";
    IniciaComando();
    // The number of the last fiscal session is not known beforehand, so -1 makes VerificarSessao
    // accept whichever session comes back and start no recovery.
    fsSessaoAVerificar = -1;
    const std::string r = Executar([&] {
        std::string retorno;
        if (OnConsultarUltimaSessaoFiscal) OnConsultarUltimaSessaoFiscal(retorno);
        return retorno.empty() ? FSAT->ConsultarUltimaSessaoFiscal() : retorno;
    });
    DecodificaRetorno6000();
    DecodificaRetorno7000();
    return r;
}

std::string TDAZaSAT::DesbloquearSAT() {
    fsComandoLog = "DesbloquearSAT";
    IniciaComando();
    return Executar([&] { return FSAT->DesbloquearSAT(); });
}

std::string TDAZaSAT::EnviarDadosVenda() { return EnviarDadosVenda(CFe.GerarXML(true)); }

// Sends a sale and loads the returned document into CFe, replacing the one that was there. Blank
// data is refused before a session is opened.
std::string TDAZaSAT::EnviarDadosVenda(const std::string& dadosVenda) {
    std::string dados = Trim(dadosVenda);
    if (Registrando()) fsComandoLog = "EnviarDadosVenda( " + dados + " )";
    if (dados.empty()) throw EDAZaSATErro("Parâmetro: \"dadosVenda\" não informado");
    dados = DadosEmUTF8(dados);
    IniciaComando();
    const std::string r = Executar([&] {
        // Saved inside the call because the name needs the new session number, and because a
        // failed write then still passes through Executar and lowers the waiting flag.
        if (ConfigArquivos.SalvarEnvio) GravarEnvio(NomeEnvioVenda("-env"), dados, "  Gravando XML Venda enviado: ");
        DoLog("  Inicio do Envio");
        // The steady clock is not moved by changes to the system time, so the logged duration
        // stays right.
        const auto inicio = std::chrono::steady_clock::now();
        std::string retorno;
        if (OnEnviarDadosVenda) OnEnviarDadosVenda(dados, retorno);
        if (retorno.empty()) retorno = FSAT->EnviarDadosVenda(dados);
        const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        DoLog("  Tempo de Processamento: " + FormatFloat("##0.000", segundos) + " segundos");
        return retorno;
    });
    DecodificaRetorno6000();
    return r;
}

// The base of the three overloads: the file version calls the list version, which calls this one.
// The decoded log goes to the stream, while the return value is the device's raw answer.
std::string TDAZaSAT::ExtrairLogs(std::ostream& AStream) {
    fsComandoLog = "ExtrairLogs";
    IniciaComando();
    const std::string r = Executar([&] {
        std::string retorno;
        if (OnExtrairLogs) OnExtrairLogs(retorno);
        return retorno.empty() ? FSAT->ExtrairLogs() : retorno;
    });
    DecodificaRetorno15000(AStream);
    return r;
}

std::string TDAZaSAT::ExtrairLogs(std::vector<std::string>& AStringList) {
    std::ostringstream s;
    const std::string r = ExtrairLogs(s);
    AStringList.clear();
    // Decoded as a whole before splitting, and a trailing "\r" is removed, so "a\r\nb" gives "a"
    // and "b". The list is replaced, not added to.
    std::istringstream linhas(DecodeText(s.str()));
    for (std::string linha; std::getline(linhas, linha);) {
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        AStringList.push_back(linha);
    }
    return r;
}

std::string TDAZaSAT::ExtrairLogs(const std::string& NomeArquivo) {
    // Tested before the device is asked, so a missing name does not cost a long extraction.
    if (Trim(NomeArquivo).empty()) throw EDAZaSATErro("Nome para Arquivo de Log não especificado");
    std::vector<std::string> linhas;
    const std::string r = ExtrairLogs(linhas);
    std::string texto;
    for (const std::string& l : linhas) texto += l + "\n";
    WriteFileAtomically(NomeArquivo, texto);
    return r;
}

// Sends the text exactly as given, without the trimming and the UTF-8 declaration that
// EnviarDadosVenda applies. The returned document also replaces CFe.
std::string TDAZaSAT::TesteFimAFim(const std::string& dadosVenda) {
    if (Registrando()) fsComandoLog = "TesteFimAFim(" + dadosVenda + " )";
    IniciaComando();
    const std::string r = Executar([&] {
        if (ConfigArquivos.SalvarEnvio)
            GravarEnvio(NomeEnvioVenda("-teste-env"), dadosVenda, "  Gravando XML TesteFimAFim enviado: ");
        return FSAT->TesteFimAFim(dadosVenda);
    });
    DecodificaRetorno9000();
    return r;
}

std::string TDAZaSAT::TrocarCodigoDeAtivacao(const std::string& codigoDeAtivacaoOuEmergencia, int opcao,
                                             const std::string& novoCodigo) {
    // Just the option is logged; neither the current nor the new code is written out.
    fsComandoLog = "TrocarCodigoDeAtivacao( opcao: " + IntToStr(opcao) + " )";
    IniciaComando();
    return Executar([&] { return FSAT->TrocarCodigoDeAtivacao(Ansi(codigoDeAtivacaoOuEmergencia), opcao, Ansi(novoCodigo)); });
}

// ---- Other operations ---------------------------------------------------------------------

bool TDAZaSAT::ValidarDadosVenda(const std::string& dadosVenda, std::string& msgErro) {
    msgErro.clear();
    fsComandoLog = "ValidarDadosVenda( " + dadosVenda + " )";
    if (Config.ArqSchema.empty()) throw EDAZaSATErro("Config.ArqSchema não informado");
    const std::string dados = Trim(dadosVenda);
    if (dados.empty()) throw EDAZaSATErro("Parâmetro: \"dadosVenda\" não informado");
    SSL().SetSSLXmlSignLib(Config.XmlSignLib());
    return SSL().Validar(dados, Config.ArqSchema, msgErro);
}

// Fills CFeCanc from the sale in CFe. The clearing leaves its ID empty until the device's answer
// is read. PrefixoCFe is set by Inicializar and goes before the sale's ID to form chCanc.
void TDAZaSAT::CFe2CFeCanc() {
    CFeCanc.Clear();
    CFeCanc.infCFe.versao = CFe.infCFe.versao;
    CFeCanc.infCFe.chCanc = PrefixoCFe + CFe.infCFe.ID;
    CFeCanc.infCFe.SetdEmi(CFe.ide.dEmi());
    CFeCanc.infCFe.SethEmi(CFe.ide.hEmi());
    CFeCanc.ide.CNPJ = CFe.ide.CNPJ;
    CFeCanc.ide.signAC = CFe.ide.signAC;
    CFeCanc.ide.numeroCaixa = CFe.ide.numeroCaixa;
    CFeCanc.Dest.CNPJCPF = CFe.Dest.CNPJCPF;
}

void TDAZaSAT::ImprimirExtrato() {
    if (!FExtrato) throw EDAZaSATErro("Nenhum componente \"DAZaSATExtrato\" associado");
    if (CFe.infCFe.ID.empty()) throw EDAZaSATErro("Nenhum CFe carregado na memória");
    FExtrato->ImprimirExtrato();
}

void TDAZaSAT::ImprimirExtratoResumido() {
    if (!FExtrato) throw EDAZaSATErro("Nenhum componente \"DAZaSATExtrato\" associado");
    if (CFe.infCFe.ID.empty()) throw EDAZaSATErro("Nenhum CFe carregado na memória");
    FExtrato->ImprimirExtratoResumido();
}

void TDAZaSAT::ImprimirExtratoCancelamento() {
    if (!FExtrato) throw EDAZaSATErro("Nenhum componente \"DAZaSATExtrato\" associado");
    // Either document is enough to go on; the call is refused only when both have no ID.
    if (CFeCanc.infCFe.ID.empty() && CFe.infCFe.ID.empty())
        throw EDAZaSATErro("Nenhum CFeCanc ou CFe carregado na memória");
    FExtrato->ImprimirExtratoCancelamento();
}

// The pointers are optional and null skips that part. StreamCFe is the content of an attachment
// shown under NomeArq, while the entries of Anexos are passed on singly.
void TDAZaSAT::EnviarEmail(const std::string& sPara, const std::string& sAssunto, const std::string& NomeArq,
                           const std::vector<std::string>* sMensagem, const std::vector<std::string>* sCC,
                           const std::vector<std::string>* Anexos, const std::string* StreamCFe) {
    if (!FMail) throw EDAZaSATErro("Componente DAZaMail não associado");
    FMail->Clear();
    FMail->AddAddress(sPara);
    FMail->Subject = sAssunto;
    if (sMensagem) {
        std::string corpo;
        for (const std::string& l : *sMensagem) corpo += l + "\n";
        FMail->Body = corpo;
        // The plain alternative leaves out whatever stands between "<" and ">": "<b>Total</b> 5 >
        // 3" becomes "Total 5 > 3", as a ">" outside a tag is kept. A "<" that is never closed
        // drops the rest of the text.
        std::string simples;
        bool dentro = false;
        for (char ch : corpo) {
            if (ch == '<') dentro = true;
            else if (ch == '>' && dentro) dentro = false;
            else if (!dentro) simples += ch;
        }
        FMail->AltBody = simples;
    }
    if (StreamCFe) FMail->AddAttachment(*StreamCFe, NomeArq);
    if (Anexos)
        for (const std::string& a : *Anexos) FMail->AddAttachment(a);
    if (sCC)
        for (const std::string& c : *sCC) FMail->AddCC(c);
    FMail->Send();
}

// Attaches the CFe in memory as "AD" plus the digits of its ID. The XML is a local string passed
// by pointer, which stays valid because the other overload finishes sending before it returns.
void TDAZaSAT::EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                           const std::vector<std::string>* sMensagem, const std::vector<std::string>* sCC,
                           const std::vector<std::string>* Anexos) {
    if (!FMail) throw EDAZaSATErro("Componente DAZaMail não associado");
    const std::string xml = CFe.AsXMLString();
    EnviarEmail(sPara, sAssunto, "AD" + SomenteNumeros(CFe.infCFe.ID) + ".xml", sMensagem, sCC, Anexos, &xml);
}

}  // namespace vantre
