/*
 * Turns a JSON request for a sale, a cancellation or a session query into one conversation with
 * the fiscal device, and its outcome into a JSON reply. Transmitir takes the process-wide lock,
 * builds a TNotaFiscal, whose constructor already asks the device for its status, compares the two
 * dates and hands the request to one operation. Each operation fills the component from the JSON,
 * sends, keeps the resulting XML on disk and builds the reply. Errors inside an operation become a
 * refused reply, while a busy device or a failing constructor raises to the caller.
 */
#include "fiscal/emission/Comunicador.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "base/Clock.h"
#include "base/Exception.h"
#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "fiscal/emission/JsonSAT.h"
#include "fiscal/sat/DAZaIntegrador.h"
#include "fiscal/sat/DAZaSAT.h"

namespace vantre {

namespace fs = std::filesystem;
using jsonsat::Json;

namespace {

// One operation at a time: the device, the serial number and the logs are shared. A call from
// the thread that holds the lock (a wait that pumped the screen into a second closing) is refused
// instead of waiting for itself.
std::timed_mutex& TravaSAT() {
    // Shared by the whole process and created on first use, which the language makes safe between
    // threads. It is a timed mutex so that a waiting caller gives up after a limit.
    static std::timed_mutex m;
    return m;
}
// Tested before the lock is tried, since a std::timed_mutex may not be locked again by the thread
// that owns it. Being thread_local, it says nothing about operations of other threads.
thread_local bool tEmOperacao = false;

// Empty unless DefineAjusteTeste fills it. The constructor runs it after its own settings and
// before Inicializar, so the hook can override any of them before the device is first used.
std::function<void(TDAZaSAT&)>& AjusteTeste() {
    static std::function<void(TDAZaSAT&)> f;
    return f;
}

void GravaArquivo(const std::string& nome, const std::string& conteudo) {
    WriteFileAtomically(nome, conteudo);
}

// A file that cannot be opened reads as "", the same as an empty one. Binary mode keeps the line
// ends of the XML as they were written.
std::string LeArquivo(const std::string& nome) {
    std::ifstream f(nome, std::ios::binary);
    if (!f) return "";
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// ---- Reading the request -------------------------------------------------------------------

std::string Obrigatorio(const Json& o, const char* chave, const char* rotulo = nullptr) {
    const std::string t = jsonsat::Texto(o, chave);
    // The trimmed copy serves only the test, where the word "null" counts as blank; the caller
    // gets the text with its spaces.
    const std::string limpo = Trim(t);
    if (limpo.empty() || limpo == "null")
        throw Exception(std::string("Campo Obrigatório com valor em branco [") + (rotulo ? rotulo : chave) + "].");
    return t;
}
int InteiroObrigatorio(const Json& o, const char* chave) {
    // Called for its exception alone; the value is then read again as a number.
    Obrigatorio(o, chave);
    return jsonsat::Inteiro(o, chave);
}
double ValorObrigatorio(const Json& o, const char* chave, const char* rotulo = nullptr) {
    Obrigatorio(o, chave, rotulo);
    return jsonsat::Valor(o, chave);
}

// Production needs exactly "P"; any other text, a lowercase "p" included, selects homologation.
TpcnTipoAmbiente Ambiente(const Json& o) {
    return jsonsat::Texto(o, "Ambiente") == "P" ? taProducao : taHomologacao;
}

// Maps a code to an enum by its position in the table, counted from primeiro. In kCST "20" is at
// position 2 and gives ordinal 2; in kCSOSN, read with primeiro = csosn101, "102" gives the
// ordinal after csosn101. An unknown code returns false and leaves valor untouched.
template <class E, size_t N>
bool Codigo(const std::string& texto, const char* const (&codigos)[N], E& valor, int primeiro = 0) {
    for (size_t i = 0; i < N; ++i)
        if (texto == codigos[i]) {
            valor = static_cast<E>(primeiro + int(i));
            return true;
        }
    return false;
}

// The order of these tables is the mapping itself: each must follow the declaration order of its
// enum, and a code inserted in the middle shifts all those after it.
const char* const kCST[] = {"00", "10", "20", "30", "40", "41", "45", "50", "51", "60", "70", "80", "81", "90"};
const char* const kCSOSN[] = {"101", "102", "103", "201", "202", "203", "300", "400", "500", "900"};
const char* const kCstPisCofins[] = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50",
                                     "51", "52", "53", "54", "55", "56", "60", "61", "62", "63", "64",
                                     "65", "66", "67", "70", "71", "72", "73", "74", "75", "98", "99"};

// The fiscal payment codes of the payment forms. 11 and 12 (PIX) and 14 (hardware failure) have
// no means of their own in the CF-e and go as "others"; 13 (credit of a return) is store credit.
bool MeioPagamento(int codigo, TpcnCodigoMP& mp) {
    static const TpcnCodigoMP tabela[] = {mpDinheiro,        mpCheque,          mpCartaodeCredito, mpCartaodeDebito,
                                          mpCreditoLoja,     mpValeAlimentacao, mpValeRefeicao,    mpValePresente,
                                          mpValeCombustivel, mpOutros,          mpOutros,          mpOutros,
                                          mpCreditoLoja,     mpOutros};
    // The range test guards the index below: code 4 reads tabela[3], mpCartaodeDebito, and code 13
    // reads tabela[12], mpCreditoLoja.
    if (codigo < 1 || codigo > 14) return false;
    mp = tabela[codigo - 1];
    return true;
}

// Fills one item from its JSON object. The first missing or unknown code raises, which ends the
// whole sale before anything of it is sent, so a half-filled item never reaches the device.
void LerProduto(const Json& p, pcnCFe::TDetCollectionItem& det, double versaoDadosEnt) {
    using jsonsat::Texto;
    using jsonsat::Valor;
    pcnCFe::TProd& prod = det.Prod;
    prod.cProd = Obrigatorio(p, "Prod_Codigo");
    prod.cEAN = Texto(p, "Prod_EAN");
    prod.xProd = Obrigatorio(p, "Prod_Descricao");
    prod.NCM = Obrigatorio(p, "Prod_NCM");
    prod.CEST = Texto(p, "Prod_CEST");
    // For data layouts before 0.08 the CEST also travels as an observation of the item. Both sides
    // go through VersaoCFe, so the versions are compared in the same form and not as raw doubles.
    if (VersaoCFe(versaoDadosEnt) < VersaoCFe(0.08) && !prod.CEST.empty()) {
        auto& obs = prod.obsFiscoDet.New();
        obs.xCampoDet = "Cod. CEST";
        obs.xTextoDet = prod.CEST;
    }
    prod.CFOP = Obrigatorio(p, "Prod_CFOP");
    prod.uCom = Obrigatorio(p, "Prod_Unidade");
    prod.qCom = ValorObrigatorio(p, "Prod_Quantidade");
    prod.vUnCom = ValorObrigatorio(p, "Prod_Unitario");
    prod.vDesc = Valor(p, "Prod_Descto");
    prod.vOutro = Valor(p, "Prod_Outros");
    prod.vProd = 0;
    prod.vRatDesc = 0;
    prod.vRatAcr = 0;
    det.infAdProd = Texto(p, "Prod_InfAdic");
    det.Imposto.vItem12741 = Valor(p, "Prod_Trib12741");
    // Required and checked for fuel items too, although the ANP branch below then replaces it with
    // truncation. That branch must stay after this one.
    const std::string regra = Obrigatorio(p, "Prod_ArredTrunc");
    if (regra == "A")
        prod.indRegra = irArredondamento;
    else if (regra == "T")
        prod.indRegra = irTruncamento;
    else
        throw Exception("Indice de Arredondamento/Truncamento não cadastrado [" + regra + "].");
    const std::string anp = Texto(p, "codigo_anp");
    if (!anp.empty()) {
        // A fuel item: truncated (the writer writes the rule of a fuel item, and its unit price
        // with three decimals).
        prod.indRegra = irTruncamento;
        prod.EhCombustivel = true;
        auto& obs = prod.obsFiscoDet.New();
        obs.xCampoDet = "Cod. Produto ANP";
        obs.xTextoDet = anp;
    }
    pcnCFe::TICMS& icms = det.Imposto.ICMS;
    const std::string origem = Obrigatorio(p, "ICMS_Origem");
    // The length test comes first, so "10" is refused and not read as origin 1. The digit itself
    // is the ordinal: "3" gives 3.
    if (origem.size() == 1 && origem[0] >= '0' && origem[0] <= '8')
        icms.orig = static_cast<TpcnOrigemMercadoria>(origem[0] - '0');
    else
        throw Exception("Origem do Produto não cadastrado [" + origem + "].");
    const std::string cst = Obrigatorio(p, "ICMS_CSTCSOSN");
    // CST codes have two characters and CSOSN codes three, so a text can match only one table. The
    // second is searched only when the first fails, and the field that was not matched keeps the
    // value it had.
    if (!Codigo(cst, kCST, icms.CST) && !Codigo(cst, kCSOSN, icms.CSOSN, int(csosn101)))
        throw Exception("CST/CSOSN do Produto não cadastrado [" + cst + "].");
    icms.pICMS = Valor(p, "ICMS_Perc");
    icms.vICMS = Valor(p, "ICMS_Valor");
    pcnCFe::TPIS& pis = det.Imposto.PIS;
    const std::string cstPis = Obrigatorio(p, "PIS_CST");
    if (!Codigo(cstPis, kCstPisCofins, pis.CST)) throw Exception("PIS CST do Produto não cadastrado [" + cstPis + "].");
    pis.vBC = Valor(p, "PIS_vBC");
    pis.pPIS = Valor(p, "PIS_Perc");
    pis.qBCProd = Valor(p, "PIS_qBC");
    pis.vPIS = Valor(p, "PIS_Valor");
    pis.vAliqProd = Valor(p, "PIS_vAliqProd");
    pcnCFe::TPISST& pisst = det.Imposto.PISST;
    pisst.vBc = Valor(p, "PISST_vBC");
    pisst.pPis = Valor(p, "PISST_Perc");
    pisst.qBCProd = Valor(p, "PISST_qBC");
    pisst.vPIS = Valor(p, "PISST_Valor");
    pisst.vAliqProd = Valor(p, "PISST_vAliqProd");
    pcnCFe::TCOFINS& cofins = det.Imposto.COFINS;
    const std::string cstCofins = Obrigatorio(p, "COFINS_CST");
    if (!Codigo(cstCofins, kCstPisCofins, cofins.CST))
        throw Exception("COFINS CST do Produto não cadastrado [" + cstCofins + "].");
    cofins.vBC = Valor(p, "COFINS_vBC");
    cofins.pCOFINS = Valor(p, "COFINS_Perc");
    cofins.vCOFINS = Valor(p, "COFINS_Valor");
    cofins.qBCProd = Valor(p, "COFINS_qBC");
    cofins.vAliqProd = Valor(p, "COFINS_vAliqProd");
    pcnCFe::TCOFINSST& cofinsst = det.Imposto.COFINSST;
    cofinsst.vBC = Valor(p, "COFINSST_vBC");
    cofinsst.pCOFINS = Valor(p, "COFINSST_Perc");
    cofinsst.vCOFINS = Valor(p, "COFINSST_Valor");
    cofinsst.qBCProd = Valor(p, "COFINSST_qBC");
    cofinsst.vAliqProd = Valor(p, "COFINSST_vAliqProd");
}

// "dd/mm/yyyy hh:mm:ss".
TDateTime DataHoraDoTexto(const std::string& texto) {
    DateParts d;
    char resto = 0;
    TDateTime r;
    // The final %c detects leftovers: exactly six conversions means that nothing follows the
    // seconds. "15/03/2024 14:25:30x" converts seven and is refused, as is a text without seconds.
    // TryEncodeDateTime then judges the values themselves.
    if (std::sscanf(texto.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%c", &d.Day, &d.Month, &d.Year, &d.Hour, &d.Minute,
                    &d.Second, &resto) != 6 ||
        !TryEncodeDateTime(d, r))
        throw EConvertError("Data e hora de emissão inválida [" + texto + "].");
    return r;
}

}  // namespace

// ---- Life ----------------------------------------------------------------------------------

void TNotaFiscal::DefineAjusteTeste(std::function<void(TDAZaSAT&)> ajuste) { AjusteTeste() = std::move(ajuste); }

// Prepares the component and talks to the device at once: handlers, model and library are set
// before Inicializar, and the status query then supplies the date that Transmitir compares. The
// handlers capture this, so the object must stay where it was built.
TNotaFiscal::TNotaFiscal() : cfg(ConstSAT()), FDAZaSat(std::make_unique<TDAZaSAT>()) {
    TDAZaSAT& sat = *FDAZaSat;
    sat.OnGetcodigoDeAtivacao = [this](std::string& c) { c = cfg.CodigoAtivacaoSAT; };
    sat.OnGetsignAC = [this](std::string& c) { c = cfg.AssinaturaSoftwareHouse; };
    // The sale goes under the session its request names, once; every other command (the status,
    // the recovery of a mismatched answer) draws its own.
    sat.OnGetNumeroSessao = [this](int& n) {
        if (FSessaoVenda > 0) n = FSessaoVenda;
        FSessaoVenda = 0;
    };
    sat.ArqLOG = cfg.PastaLogDAZa + "LogDaza_" + FormatDateTime("ddmmyyyy", Clock::Now()) + ".log";
    if (cfg.ModeloSAT == mfe_Integrador_XML) {
        FIntegrador = std::make_unique<TDAZaIntegrador>();
        FIntegrador->SetPastaInput(cfg.PastaIntegradorEntrada);
        FIntegrador->SetPastaOutput(cfg.PastaIntegradorSaida);
        FIntegrador->SetTimeout(cfg.TimeOutIntegrador);
        // The component gets a plain pointer; FIntegrador remains the owner and has to outlive it.
        sat.SetIntegrador(FIntegrador.get());
    }
    sat.SetModelo(cfg.ModeloSAT);
    sat.SetNomeDLL(cfg.CaminhoDLLSAT);
    // The data sent always goes as UTF-8 (the component's rule); the device library answers in
    // the ANSI code page, which is how its answers are read.
    sat.Config.infCFe_versaoDadosEnt = cfg.VersaoDadosEnt;
    sat.Config.ide_CNPJ = cfg.CNPJSoftwareHouse;
    // An answer of another session is never this operation's: the device is asked once for the
    // session that was sent.
    sat.ValidarNumeroSessaoResposta = true;
    sat.NumeroTentativasValidarSessao = 1;
    // Kept for the component; never sent to the device from here.
    sat.Rede = cfg.RedeSAT;
    if (AjusteTeste()) AjusteTeste()(sat);
    sat.Inicializar();
    sat.ConsultarStatusOperacional();
    FdataSAT = DateOf(sat.Status.DH_ATUAL);
    const DateParts d = DecodeDateTime(FdataSAT);
    // An earlier year is treated as no usable date: both folder paths stay empty and no directory
    // is made. For March 2024 mes is "2024/03/", the layout that XMLAutorizado rebuilds from a
    // key.
    if (d.Year >= 1900) {
        const std::string mes = Format("%.4d/%.2d/", {d.Year, d.Month});
        caminhoAut = cfg.PastaCFeVenda + mes;
        caminhoCanc = cfg.PastaCFeCancelamento + mes;
        CriaDiretorio(caminhoAut);
        CriaDiretorio(caminhoCanc);
    }
}

TNotaFiscal::~TNotaFiscal() {
    // The integrator goes after the component that links it.
    FDAZaSat.reset();
    FIntegrador.reset();
}

void TNotaFiscal::Log(const std::string& mensagem) const {
    if (cfg.PastaLogSAT.empty()) return;
    try {
        GravaLogServerSAT(cfg.PastaLogSAT, "Comunicador", mensagem);
    } catch (const Exception&) {
        // A log that cannot be written never changes the outcome of an operation.
    }
}

// The one entry for all three operations. The order matters: refuse re-entry, take the lock, mark
// the thread, and only then build the TNotaFiscal, because its constructor already uses the
// device.
std::string TNotaFiscal::Transmitir(Enum_Operacao operacao, const std::string& dadosNota) {
    if (tEmOperacao) throw EDAZaSATErro("SAT ocupado! Aguarde o fim da operação em andamento.");
    std::unique_lock<std::timed_mutex> trava(TravaSAT(), std::defer_lock);
    // The longest a device conversation may take: the integrator's time-out and its re-sends.
    const TConfiguracaoSAT c = ConstSAT();
    // The time-out counts as at least 30 seconds and is tripled: a setting of 20 waits up to 90
    // seconds, one of 60 up to 180.
    if (!trava.try_lock_for(std::chrono::seconds(std::max(c.TimeOutIntegrador, 30) * 3)))
        throw EDAZaSATErro("SAT ocupado! Outra operação do SAT não terminou.");
    tEmOperacao = true;
    // Clears the mark on every way out, exceptions included. Locals die in reverse order, so nf
    // releases the component first, then the mark is cleared, and the lock is freed last;
    // declaring them in another order would let a second caller in while the device is still held.
    struct Fim {
        ~Fim() { tEmOperacao = false; }
    } fim;
    if (!c.PastaLogSAT.empty()) {
        try {
            GravaLogServerSAT(c.PastaLogSAT, "Comunicador", "Transmitir");
        } catch (const Exception&) {
        }
    }
    TNotaFiscal nf;
    // Compared by day only, before the operation is chosen, so with differing dates not even a
    // query is carried out.
    if (nf.FdataSAT.Value != DateOf(Clock::Now()).Value) return nf.RespostaDataDiferente();
    switch (operacao) {
        case opAutorizar: return nf.autorizarSAT(dadosNota);
        case opCancelar: return nf.cancelarSAT(dadosNota);
        case opConsultar: return nf.consultarSessaoSAT(dadosNota);
    }
    return nf.RespostaRecusada("Não existe a operação solicitada.");
}

// ---- The replies ---------------------------------------------------------------------------

std::string TNotaFiscal::TextoResposta() const {
    // With four or more fields the fourth is the message; a shorter answer is given whole, one
    // field per line, so that its text is not lost.
    const auto& campos = FDAZaSat->Resposta.RetornoLst();
    if (campos.size() >= 4) return campos[3];
    std::string r;
    for (const std::string& c : campos) r += c + "\r\n";
    return r;
}

std::string TNotaFiscal::RespostaDataDiferente() const {
    // With these two codes the reply carries the text of the status answer, and no date comparison
    // is reported to the operator.
    const int cod = FDAZaSat->Resposta.codigoDeRetorno();
    if (cod == 0 || cod == 9999) return RespostaRecusada(TextoResposta());
    return RespostaRecusada(Format("A data do computador (%s) é diferente da data do SAT (%s)",
                                   {FormatDateTime("dd/mm/yyyy", Clock::Now()), FormatDateTime("dd/mm/yyyy", FdataSAT)}));
}

// The reply for an operation that ended without a usable answer. It has the keys of an answered
// one except XML_Aut, with null for session, code, key and XML, so a caller can tell the two apart
// by codigoDeRetorno.
std::string TNotaFiscal::RespostaRecusada(const std::string& mensagem) const {
    Json r = Json::object();
    r["tipo_fiscal"] = FDAZaSat->Modelo() == mfe_Integrador_XML ? "MFE" : "SAT";
    r["numeroSessao"] = nullptr;
    r["codigoDeRetorno"] = nullptr;
    r["Chave"] = nullptr;
    r["mensagem"] = mensagem;
    r["serieSAT"] = ConstSAT().SerieSAT;
    r["XML"] = nullptr;
    return jsonsat::Escrever(r);
}

// Looks for the sale's XML in three places, cheapest first: the month folder named by the key, the
// device's current month, then the whole sales tree. The file name is chCanc as given, so it must
// carry the "CFe" prefix under which the sales are saved. Returns "" when nothing is found.
std::string TNotaFiscal::XMLAutorizado(const std::string& chCanc) const {
    const std::string nome = chCanc + ".xml";
    const std::string digitos = ApenasDigitos(chCanc);
    // The key holds the year and month of the sale's issue (its digits 3 to 6, AAMM).
    if (digitos.size() == 44) {
        // A key whose digits 3 to 6 are "2403" leads to "2024/03/".
        const std::string pasta = cfg.PastaCFeVenda + "20" + digitos.substr(2, 2) + "/" + digitos.substr(4, 2) + "/";
        std::error_code ec;
        if (fs::is_regular_file(pasta + nome, ec)) return LeArquivo(pasta + nome);
    }
    if (!caminhoAut.empty()) {
        std::error_code ec;
        if (fs::is_regular_file(caminhoAut + nome, ec)) return LeArquivo(caminhoAut + nome);
    }
    std::error_code ec;
    // Files inside year and month folders are at depth 2, and deeper entries are skipped. Errors
    // go to ec instead of being thrown; one met while advancing ends the search.
    for (fs::recursive_directory_iterator it(cfg.PastaCFeVenda, ec), fim; !ec && it != fim; it.increment(ec)) {
        if (it.depth() > 2) continue;
        if (it->is_regular_file(ec) && it->path().filename() == nome) return LeArquivo(it->path().string());
    }
    return "";
}

// The reply once the device has been asked, whatever its code. Only 7000 takes the document and
// key from CFeCanc and adds the XML of the cancelled sale; every other code, a refused
// cancellation included, reports what CFe holds.
std::string TNotaFiscal::RespostaRespondida() {
    TDAZaSAT& sat = *FDAZaSat;
    const int cod = sat.Resposta.codigoDeRetorno();
    Json r = Json::object();
    r["tipo_fiscal"] = sat.Modelo() == mfe_Integrador_XML ? "MFE" : "SAT";
    r["numeroSessao"] = sat.Resposta.numeroSessao();
    r["codigoDeRetorno"] = cod;
    r["mensagem"] = TextoResposta();
    r["serieSAT"] = ConstSAT().SerieSAT;
    if (cod == 7000) {
        r["XML"] = sat.CFeCanc.XMLOriginal();
        r["XML_Aut"] = XMLAutorizado(sat.CFeCanc.infCFe.chCanc);
        r["Chave"] = sat.CFeCanc.infCFe.ID;
    } else {
        r["XML"] = sat.CFe.XMLOriginal();
        r["Chave"] = sat.CFe.infCFe.ID;
    }
    // The reply's message may be just one field of the answer, so for any code other than the two
    // successes the complete answer goes to the log.
    if (cod != 6000 && cod != 7000) {
        std::string completo;
        for (const std::string& c : sat.Resposta.RetornoLst()) completo += c + "\n";
        if (!cfg.PastaLogSAT.empty()) {
            try {
                GravaLogServerSAT(cfg.PastaLogSAT, "Comunicador        Retorno Extendido = ", completo);
            } catch (const Exception&) {
            }
        }
    }
    return jsonsat::Escrever(r);
}

// ---- The operations ------------------------------------------------------------------------

std::string TNotaFiscal::autorizarSAT(const std::string& dadosNota) {
    // Config is completed first, then InicializaCFe is called, and the fields of CFe are filled
    // only after it; new fields should keep to this order. Whatever raises between reading the
    // JSON and building the reply ends as a refused reply.
    Log("autorizarSAT   " + dadosNota);
    TDAZaSAT& sat = *FDAZaSat;
    std::string resposta;
    try {
        const Json o = jsonsat::Ler(dadosNota);
        sat.Config.ide_numeroCaixa = InteiroObrigatorio(o, "NumeroCaixa");
        sat.Config.ide_tpAmb = Ambiente(o);
        sat.Config.emit_CNPJ = ApenasDigitos(Obrigatorio(o, "Emit_CNPJ"));
        sat.Config.emit_IE = ApenasDigitos(Obrigatorio(o, "Emit_InscEst"));
        sat.Config.emit_IM = ApenasDigitos(jsonsat::Texto(o, "Emit_InscMun"));
        sat.Config.emit_cRegTribISSQN = RTISSMicroempresaMunicipal;
        sat.Config.emit_indRatISSQN = irSim;
        const std::string regime = Obrigatorio(o, "Emit_RegTrib");
        const int reg = jsonsat::Inteiro(o, "Emit_RegTrib");
        // Code 2, Simples Nacional with excess revenue, goes to the device as Simples Nacional,
        // like code 1.
        if (reg == 1 || reg == 2)
            sat.Config.emit_cRegTrib = RTSimplesNacional;
        else if (reg == 3)
            sat.Config.emit_cRegTrib = RTRegimeNormal;
        else
            throw Exception("Regime Tributário não cadastrado [" + regime + "].");
        if (!sat.Inicializado()) sat.Inicializar();
        sat.InicializaCFe();
        sat.CFe.Emit.xNome = jsonsat::Texto(o, "Emit_Nome");
        // The replies take the serial number from ConstSAT(), so a blank one is asked of the
        // device before the sale goes on.
        if (Trim(ConstSAT().SerieSAT).empty()) {
            Log("autorizarSAT   Obtendo Número Equipamento");
            sat.ConsultarStatusOperacional();
            DefineSerieSAT(sat.Status.NSERIE);
            Log("autorizarSAT   Número Equipamento: " + sat.Status.NSERIE);
        }
        TCFe& cfe = sat.CFe;
        cfe.InfAdic.infCpl = jsonsat::Texto(o, "InfAdicCFe");
        cfe.Dest.CNPJCPF = ApenasDigitos(jsonsat::Texto(o, "Dest_CNPJCPF"));
        cfe.Dest.xNome = jsonsat::Texto(o, "Dest_Nome");
        cfe.Entrega.xLgr = jsonsat::Texto(o, "Logradouro");
        cfe.Entrega.nro = jsonsat::Texto(o, "Numero");
        cfe.Entrega.xCpl = jsonsat::Texto(o, "Complemento");
        cfe.Entrega.xBairro = jsonsat::Texto(o, "Bairro");
        cfe.Entrega.xMun = jsonsat::Texto(o, "Municipio");
        cfe.Entrega.UF = jsonsat::Texto(o, "Estado");
        auto produtos = o.find("SecProdutos");
        if (produtos == o.end()) throw Exception("Não foi encontrado os produtos.");
        int n = 0;
        // A missing section raises, but one that is present and not an array adds no item. Items
        // are numbered from 1 in the order of the request.
        if (produtos->is_array())
            for (const Json& p : *produtos) {
                auto& det = cfe.Det.New();
                det.nItem = ++n;
                LerProduto(p, det, sat.Config.infCFe_versaoDadosEnt);
            }
        cfe.Total.vCFeLei12741 = jsonsat::Valor(o, "vLei12741");
        cfe.Total.vCFe = ValorObrigatorio(o, "totCFe");
        cfe.Total.DescAcrEntr.vDescSubtot = jsonsat::Valor(o, "DescSubtotal");
        cfe.Total.DescAcrEntr.vAcresSubtot = jsonsat::Valor(o, "AcrescSubtotal");
        auto& tot = cfe.Total.ICMSTot;
        tot.vICMS = jsonsat::Valor(o, "totICMS");
        tot.vDesc = jsonsat::Valor(o, "totDesc");
        tot.vPIS = jsonsat::Valor(o, "totPIS");
        tot.vCOFINS = jsonsat::Valor(o, "totCOFINS");
        tot.vPISST = jsonsat::Valor(o, "totPISST");
        tot.vCOFINSST = jsonsat::Valor(o, "totCOFINSST");
        tot.vOutro = jsonsat::Valor(o, "totOutros");
        auto pagtos = o.find("SecFormasPagtos");
        if (pagtos == o.end()) throw Exception("Não foi encontrado as formas de pagamento.");
        if (pagtos->is_array())
            for (const Json& p : *pagtos) {
                auto& mp = cfe.Pagto.New();
                // The text is kept for the error message, while the table is searched with the
                // same field read as an integer.
                const std::string forma = Obrigatorio(p, "formaPagto");
                if (!MeioPagamento(jsonsat::Inteiro(p, "formaPagto"), mp.cMP))
                    throw Exception("Forma de Pagamento não cadastrado [" + forma + "].");
                mp.vMP = ValorObrigatorio(p, "valor", "valor - FormaPagto");
                mp.cAdmC = jsonsat::Inteiro(p, "admCartao");
            }
        // Set only now because the first command that asks for a session number uses it up: set
        // earlier, the status query above would take the sale's number and the sale would go under
        // another.
        FSessaoVenda = jsonsat::Inteiro(o, "numeroSessao");
        Log("autorizarSAT    ENVIANDO...");
        sat.EnviarDadosVenda();
        // The handler clears it when used; this covers a send that never asked for it, so that no
        // later command inherits the sale's number.
        FSessaoVenda = 0;
        const std::string chave = ApenasDigitos(cfe.infCFe.ID);
        try {
            // An authorized sale is saved under the name and folder that XMLAutorizado searches at
            // cancellation. Any other result is kept beside the logs, where that search is not
            // meant to find it.
            if (sat.Resposta.codigoDeRetorno() == 6000)
                GravaArquivo(caminhoAut + "CFe" + chave + ".xml", cfe.XMLOriginal());
            else
                GravaArquivo(cfg.PastaLogDAZa + "CFe" + chave + "_autorizacao.xml", cfe.XMLOriginal());
        } catch (const Exception& e) {
            // The device has answered: a file that cannot be kept never hides its answer.
            Log("autorizarSAT   " + std::string(e.what()));
        }
        resposta = RespostaRespondida();
    } catch (const std::exception& e) {
        FSessaoVenda = 0;
        resposta = RespostaRecusada(e.what());
    }
    Log("autorizarSAT    JSON RETORNO = " + resposta);
    return resposta;
}

std::string TNotaFiscal::cancelarSAT(const std::string& dadosNota) {
    Log("cancelarSAT   " + dadosNota);
    TDAZaSAT& sat = *FDAZaSat;
    std::string resposta;
    try {
        const Json o = jsonsat::Ler(dadosNota);
        sat.CFeCanc.Clear();
        sat.Config.ide_tpAmb = Ambiente(o);
        // Reducing the key to digits and adding the prefix again makes "CFe3524..." and "3524..."
        // the same key, in the form the saved files use.
        const std::string chCanc = "CFe" + ApenasDigitos(Obrigatorio(o, "ChaveAut"));
        sat.CFeCanc.infCFe.chCanc = chCanc;
        const TDateTime emissao = DataHoraDoTexto(Obrigatorio(o, "DataHoraEmissao"));
        sat.CFeCanc.infCFe.SetDataHoraEmissao(emissao);
        sat.CFeCanc.ide.CNPJ = cfg.CNPJSoftwareHouse;
        sat.CFeCanc.ide.signAC = cfg.AssinaturaSoftwareHouse;
        sat.CFeCanc.ide.numeroCaixa = InteiroObrigatorio(o, "NumeroCaixa");
        if (!sat.Inicializado()) sat.Inicializar();
        sat.InicializaCFe();
        Log("cancelarSAT   CANCELANDO...");
        // GerarXML builds the request from CFeCanc, so every field of it has to be set before this
        // line.
        sat.CancelarUltimaVenda(chCanc, sat.CFeCanc.GerarXML(true));
        // Named after the key that was requested, not the one in the answer, so the file name
        // holds even when the answer has no key.
        const std::string nome = ApenasDigitos(chCanc);
        try {
            if (sat.Resposta.codigoDeRetorno() == 7000)
                GravaArquivo(caminhoCanc + "CANC_CFe" + nome + ".xml", sat.CFeCanc.XMLOriginal());
            else
                GravaArquivo(cfg.PastaLogDAZa + "CFe" + nome + "_cancelamento.xml", sat.CFeCanc.XMLOriginal());
        } catch (const Exception& e) {
            // As for a sale, a failed write is only logged and the device's answer still goes
            // back.
            Log("cancelarSAT   " + std::string(e.what()));
        }
        // The device's document names the sale it cancelled; the one sent when it does not.
        if (sat.CFeCanc.infCFe.chCanc.empty()) sat.CFeCanc.infCFe.chCanc = chCanc;
        resposta = RespostaRespondida();
    } catch (const std::exception& e) {
        resposta = RespostaRecusada(e.what());
    }
    Log("cancelarSAT    JSON RETORNO = " + resposta);
    return resposta;
}

// Recovers the outcome of an earlier session, for instance a sale whose reply was lost. The
// session asked about is an argument of the query; FSessaoVenda stays 0, so the query itself runs
// under a number of its own.
std::string TNotaFiscal::consultarSessaoSAT(const std::string& dadosNota) {
    Log("consultarSessaoSAT   " + dadosNota);
    TDAZaSAT& sat = *FDAZaSat;
    std::string resposta;
    try {
        const Json o = jsonsat::Ler(dadosNota);
        sat.CFeCanc.Clear();
        sat.Config.ide_tpAmb = Ambiente(o);
        const int sessao = InteiroObrigatorio(o, "numSessao");
        if (!sat.Inicializado()) sat.Inicializar();
        sat.InicializaCFe();
        Log("consultarSessaoSAT   CONSULTANDO...");
        sat.ConsultarNumeroSessao(sessao);
        // A sale found by its session is kept like one just issued, so its cancellation finds it.
        if (sat.Resposta.codigoDeRetorno() == 6000 && !caminhoAut.empty()) {
            try {
                // Saved under the device's current month even when the sale is older.
                // XMLAutorizado still finds it, since it tries caminhoAut right after the folder
                // named by the key.
                GravaArquivo(caminhoAut + "CFe" + ApenasDigitos(sat.CFe.infCFe.ID) + ".xml", sat.CFe.XMLOriginal());
            } catch (const Exception& e) {
                Log("consultarSessaoSAT   " + std::string(e.what()));
            }
        }
        resposta = RespostaRespondida();
    } catch (const std::exception& e) {
        resposta = RespostaRecusada(e.what());
    }
    Log("consultarSessaoSAT    JSON RETORNO = " + resposta);
    return resposta;
}

}  // namespace vantre
