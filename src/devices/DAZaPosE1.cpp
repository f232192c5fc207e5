/*
 * Turns a print job into one JSON document of named functions instead of printer bytes, and
 * exchanges it with the E1 service. The printer calls AntesDecodificar, then the translation
 * methods for the tags it meets and AdicionarBlocoResposta for text, then DepoisDecodificar. These
 * calls append to the shared E1JSon, so their order is the order on paper. The finished document
 * comes back through the printer's OnEnviarStringDevice handler to Enviar, which picks TCP or the
 * file exchange. The answer stays in REspostaE1, where the status queries read their number.
 */
#include "devices/DAZaPosE1.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "devices/DAZaPosPrinter.h"
#include "devices/TCPBlockSocket.h"

namespace vantre {

namespace fs = std::filesystem;
using ojson = nlohmann::ordered_json;

// The returned reference points into Comandos and holds until the next Add, which may move the
// vector's elements.
TE1Funcao& TE1Json::Add(const std::string& funcao, std::vector<std::pair<std::string, TE1Valor>> parametros) {
    Comandos.push_back({funcao, std::move(parametros)});
    return Comandos.back();
}

// A job with a single line feed gives
// {"Modulo":"Impressor","Comando":[{"Funcao":"AvancaPapel","Parametros":[{"linhas":1}]}]}. The
// ordered type keeps the keys as they were set, and a function without parameters gets no
// "Parametros" key.
std::string TE1Json::JSON() const {
    ojson doc;
    doc["Modulo"] = Modulo;
    ojson comandos = ojson::array();
    for (const auto& f : Comandos) {
        ojson o;
        o["Funcao"] = f.Funcao;
        if (!f.Parametros.empty()) {
            ojson p = ojson::object();
            // The visitor stores the value with its own JSON type. Its name is captured with an
            // initialiser because a C++17 lambda cannot capture a structured binding directly.
            for (const auto& [nome, valor] : f.Parametros)
                std::visit([&p, &nome = nome](const auto& v) { p[nome] = v; }, valor);
            o["Parametros"] = ojson::array({p});
        }
        comandos.push_back(o);
    }
    doc["Comando"] = comandos;
    // Bytes that are not valid UTF-8 become the replacement character; with the default handler
    // dump would throw and the job would be lost.
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The commands are dropped before the parse, so malformed text throws and leaves the object
// without any.
void TE1Json::SetJSON(const std::string& json) {
    Comandos.clear();
    ojson doc = ojson::parse(json);
    Modulo = doc.value("Modulo", "");
    for (const auto& o : doc.value("Comando", ojson::array())) {
        TE1Funcao f;
        f.Funcao = o.value("Funcao", "");
        // JSON() writes the parameters as an array holding one object, so the first element is the
        // one read back.
        if (o.contains("Parametros") && o["Parametros"].is_array() && !o["Parametros"].empty())
            for (const auto& [k, v] : o["Parametros"][0].items()) {
                // An integer 5 read here is a double afterwards and is written as 5.0 by the next
                // JSON(). A value that is neither number, boolean nor text is kept as its JSON
                // text, so null becomes "null".
                if (v.is_number()) f.Parametros.push_back({k, v.get<double>()});
                else if (v.is_boolean()) f.Parametros.push_back({k, v.get<bool>()});
                else f.Parametros.push_back({k, v.is_string() ? v.get<std::string>() : v.dump()});
            }
        Comandos.push_back(std::move(f));
    }
}

TDAZaPosPrinterElginE1Service::TDAZaPosPrinterElginE1Service(TDAZaPosPrinter* AOwner) : TDAZaPosPrinterClass(AOwner) {
    ModeloStr = "PosPrinterElginE1Service";
    // For a listed tag the printer's translation returns early: a single tag gives nothing and a
    // block tag gives its content unchanged, without a call to the methods below.
    TagsNaoSuportadas = {"<msi>", "<i>", "</i>"};
}

std::string TDAZaPosPrinterElginE1Service::PastaEntrada() const {
    return PastaEntradaE1.empty() ? ProgramFolder::File("E1/pathIN") : PastaEntradaE1;
}

std::string TDAZaPosPrinterElginE1Service::PastaSaida() const {
    return PastaSaidaE1.empty() ? ProgramFolder::File("E1/pathOUT") : PastaSaidaE1;
}

void TDAZaPosPrinterElginE1Service::Configurar() {
    // The printer calls this when the model is attached and again from Ativar, after opening the
    // device; by then the port must be left as it is.
    if (!fpPosPrinter->Device().Ativo()) fpPosPrinter->SetPorta("NULL");
    Cmd.Clear();
    // Setting tratado keeps the document away from the device. The handler holds this object's
    // address, so the model must outlive its use by the printer.
    fpPosPrinter->OnEnviarStringDevice = [this](const std::string& dados, bool& tratado) {
        tratado = true;
        Enviar(dados);
    };
}

void TDAZaPosPrinterElginE1Service::AntesDecodificar(std::string& s) {
    // Line breaks become tags so that TraduzirTag turns them into paper feeds instead of leaving
    // them inside a text command.
    s = StringReplaceAll(s, "\n", "</lf>");
    // Each print starts a new document here; without the clearing, the commands of the previous
    // job would be sent again.
    E1JSon.Comandos.clear();
    E1JSon.Add("AbreConexaoImpressora", ParametrosConexao());
}

std::vector<std::pair<std::string, TE1Valor>> TDAZaPosPrinterElginE1Service::ParametrosConexao() const {
    // The connection values go by model: the i9 is type 1 over USB, the SmartPOS type 5 and the M8
    // type 6, both with an empty connection name.
    const char* modelo = Modelo == prnSmartPOS ? "SmartPOS" : Modelo == prnM8 ? "M8" : "i9";
    return {{"tipo", int64_t(Modelo == prnSmartPOS ? 5 : Modelo == prnM8 ? 6 : 1)},
            {"modelo", std::string(modelo)},
            {"conexao", std::string(Modelo == prnI9 ? "USB" : "")},
            {"parametro", int64_t(0)}};
}

void TDAZaPosPrinterElginE1Service::AddTexto(const std::string& bytes) {
    // The pieces are in the printer's code page by now; the document is UTF-8.
    std::string texto = bytes;
    // With pcNone and pcUTF8 the bytes are taken as they are, since neither names a code page to
    // convert from.
    switch (fpPosPrinter->PaginaDeCodigo) {
        case pc437: texto = FromCodePage(bytes, "IBM437"); break;
        case pc850: texto = FromCodePage(bytes, "CP850"); break;
        case pc852: texto = FromCodePage(bytes, "IBM852"); break;
        case pc860: texto = FromCodePage(bytes, "IBM860"); break;
        case pc1252: texto = FromCodePage(bytes, "CP1252"); break;
        default: break;
    }
    const TDAZaPosFonte& f = fpPosPrinter->FonteStatus;
    int posicao = fpPosPrinter->Alinhamento == alCentro ? 1 : fpPosPrinter->Alinhamento == alDireita ? 2 : 0;
    // The styles add up as bits: underlined bold is 2 + 8 = 10. Condensed and font B share bit 1,
    // so having both still gives 1.
    int stilo = ((f.Has(ftCondensado) || f.Has(ftFonteB)) ? 1 : 0) + (f.Has(ftSublinhado) ? 2 : 0) +
                (f.Has(ftInvertido) ? 4 : 0) + (f.Has(ftNegrito) ? 8 : 0);
    // Double width is 16 and double height 1, so text with both has size 17.
    int tamanho = (f.Has(ftExpandido) ? 16 : 0) + (f.Has(ftAlturaDupla) ? 1 : 0);
    E1JSon.Add("ImpressaoTexto", {{"dados", texto},
                                  {"posicao", int64_t(posicao)},
                                  {"stilo", int64_t(stilo)},
                                  {"tamanho", int64_t(tamanho)}});
}

void TDAZaPosPrinterElginE1Service::AdicionarBlocoResposta(const std::string& ConteudoBloco) {
    if (!ConteudoBloco.empty()) AddTexto(ConteudoBloco);
}

void TDAZaPosPrinterElginE1Service::DepoisDecodificar(std::string& s) {
    // The decoded text in s is discarded, because what is to be sent was collected in E1JSon while
    // the tags were translated.
    E1JSon.Add("FechaConexaoImpressora");
    s = E1JSon.JSON();
}

bool TDAZaPosPrinterElginE1Service::TraduzirTag(const std::string& t, std::string& r) {
    // The commands go into E1JSon and r stays empty. Returning true ends the handling of the tag;
    // false lets the printer run its own translation as well. In both cases the printer then
    // updates the font, alignment and page state that AddTexto reads.
    r.clear();
    TDAZaPosPrinter& pp = *fpPosPrinter;
    auto avanca = [&](int n) { E1JSon.Add("AvancaPapel", {{"linhas", int64_t(n)}}); };
    if (t == "</zera>" || t == "</reset>") {
        if (Modelo == prnI9) E1JSon.Add("InicializaImpressora");
        return false;
    }
    if (t == "</pular_linhas>") {
        avanca(pp.LinhasEntreCupons);
        return true;
    }
    // The three cut tags act alike: paper is fed first, and the cut is added when cutting is
    // enabled and the model is not the SmartPOS.
    if (t == "</corte>" || t == "</corte_parcial>" || t == "</corte_total>") {
        avanca(pp.LinhasEntreCupons);
        if (pp.CortaPapel && Modelo != prnSmartPOS) E1JSon.Add("Corte", {{"avanco", int64_t(0)}});
        return true;
    }
    if (t == "</abre_gaveta>") {
        // On the SmartPOS the tag still counts as handled, so the printer does not look for a
        // drawer command of its own.
        if (Modelo != prnSmartPOS) E1JSon.Add("AbreGavetaElgin");
        return true;
    }
    if (t == "</beep>") {
        if (Modelo == prnI9)
            E1JSon.Add("SinalSonoro", {{"qtd", int64_t(1)}, {"tempoInicio", int64_t(5)}, {"tempoFim", int64_t(0)}});
        return true;
    }
    if (t == "</lf>") {
        avanca(1);
        return true;
    }
    if (t == "<mp>") {
        E1JSon.Add("ModoPagina");
        return false;
    }
    if (t == "</mp>") {
        // The page must be printed before the return to standard mode ends it.
        E1JSon.Add("ImprimeModoPagina");
        E1JSon.Add("ModoPadrao");
        return false;
    }
    if (t == "</mp_imprimir>") {
        E1JSon.Add("ImprimeModoPagina");
        return true;
    }
    if (t == "</logo>") {
        if (!pp.ConfigLogo.IgnorarLogo)
            E1JSon.Add("ImprimeImagemMemoria",
                       {{"key", int64_t(pp.ConfigLogo.KeyCode1)}, {"scala", int64_t(pp.ConfigLogo.FatorX)}});
        return true;
    }
    return false;
}

namespace {
std::string Digitos(const std::string& s) {
    std::string r;
    for (char c : s)
        if (c >= '0' && c <= '9') r += c;
    return r;
}
// Pads on the left up to n digits but does not shorten: "789" with n = 12 becomes "000000000789",
// while 13 digits stay 13.
std::string ZerosAte(std::string s, size_t n) { return s.size() < n ? std::string(n - s.size(), '0') + s : s; }
std::string Ascii7(const std::string& s) {
    std::string r;
    // The cast matters where char is signed: bytes from 128 up would be negative there and pass
    // the comparison.
    for (char c : s)
        if (uint8_t(c) < 128) r += c;
    return r;
}
}  // namespace

bool TDAZaPosPrinterElginE1Service::TraduzirTagBloco(const std::string& t, const std::string& c, std::string& r) {
    TDAZaPosPrinter& pp = *fpPosPrinter;
    if (t == "<abre_gaveta>") {
        int n = StrToIntDef(Trim(c), 1);
        E1JSon.Add("AbreGaveta", {{"pino", int64_t(n > 0 ? 1 : 0)}, {"ti", int64_t(50)}, {"tf", int64_t(50)}});
    } else if (t == "<qrcode>") {
        // Module width and correction level are held to 1..6 and 1..4, so a configured level of 0
        // is sent as 1.
        E1JSon.Add("ImpressaoQRCode", {{"dados", c},
                                       {"tamanho", int64_t(std::clamp(pp.ConfigQRCode.LarguraModulo(), 1, 6))},
                                       {"nivelCorrecao", int64_t(std::clamp(pp.ConfigQRCode.ErrorLevel(), 1, 4))}});
    } else if (t == "<bmp>") {
        std::string caminho = Trim(c);
        if (!caminho.empty() && fs::exists(caminho))
            E1JSon.Add("ImprimeImagemMemoria", {{"key", caminho}, {"scala", int64_t(pp.ConfigLogo.FatorX)}});
        else
            AddTexto("Arquivo não encontrado: " + c);
    } else if (t == "<std>" || t == "<code11>" || t == "<msi>") {
        // These codes have no type number in the table below, so their content is printed as
        // ordinary text.
        AddTexto(c);
    } else {
        // Each supported tag gets a type number and cleaned data. Interleaved and Code 128 C need
        // digit pairs, so "123" becomes "0123"; the Code 128 data starts with "{A", "{B" or "{C"
        // for its subset. Other tags return false, which leaves configuration and alignment blocks
        // to the printer.
        int tipo = -1;
        std::string dados;
        if (t == "<upca>") { tipo = 0; dados = ZerosAte(Digitos(c), 11); }
        else if (t == "<upce>") { tipo = 1; dados = Digitos(c); }
        else if (t == "<ean13>") { tipo = 2; dados = ZerosAte(Digitos(c), 12); }
        else if (t == "<ean8>") { tipo = 3; dados = ZerosAte(Digitos(c), 7); }
        else if (t == "<code39>") { tipo = 4; dados = TDAZaPosPrinter::AjustarCodBarras(c, "<code39>"); }
        else if (t == "<inter>") { tipo = 5; dados = Digitos(c); if (dados.size() % 2) dados = "0" + dados; }
        else if (t == "<codabar>") { tipo = 6; dados = TDAZaPosPrinter::AjustarCodBarras(c, "<codabar>"); }
        else if (t == "<code93>") { tipo = 7; dados = Ascii7(c); }
        else if (t == "<code128>" || t == "<code128b>") { tipo = 8; dados = "{B" + Ascii7(c); }
        else if (t == "<code128a>") { tipo = 8; dados = "{A" + Ascii7(c); }
        else if (t == "<code128c>") { tipo = 8; dados = Digitos(c); if (dados.size() % 2) dados = "0" + dados; dados = "{C" + dados; }
        else return false;
        const auto& cb = pp.ConfigBarras;
        // Zero or less selects the defaults, height 50 and width 2; larger values stop at 255 and
        // 6.
        int altura = cb.Altura <= 0 ? 50 : std::min(cb.Altura, 255);
        int largura = cb.LarguraLinha <= 0 ? 2 : std::min(cb.LarguraLinha, 6);
        E1JSon.Add("ImpressaoCodigoBarras", {{"tipo", int64_t(tipo)},
                                             {"dados", dados},
                                             {"altura", int64_t(altura)},
                                             {"largura", int64_t(largura)},
                                             {"HRI", int64_t(cb.MostrarCodigo ? 2 : 4)}});
    }
    r.clear();
    return true;
}

// Font changes produce no command, because AddTexto reads the printer's font state and sends the
// style with each text.
std::string TDAZaPosPrinterElginE1Service::ComandoFonte(TDAZaPosTipoFonte, bool) { return {}; }

std::string TDAZaPosPrinterElginE1Service::ComandoConfiguraModoPagina() {
    const auto& mp = fpPosPrinter->ConfigModoPagina;
    E1JSon.Add("DefineAreaImpressao", {{"oHorizontal", int64_t(mp.Esquerda)},
                                       {"oVertical", int64_t(mp.Topo)},
                                       {"dHorizontal", int64_t(mp.Largura)},
                                       {"dVertical", int64_t(mp.Altura)}});
    // Directions are numbered for the document as 3 for top to bottom, 2 for right to left, 1 for
    // bottom to top and 0 otherwise.
    int d = mp.Direcao == dirTopoParaBaixo ? 3 : mp.Direcao == dirDireitaParaEsquerda ? 2 : mp.Direcao == dirBaixoParaTopo ? 1 : 0;
    E1JSon.Add("DirecaoImpressao", {{"direcao", int64_t(d)}});
    return {};
}

std::string TDAZaPosPrinterElginE1Service::ComandoPosicionaModoPagina(TPoint p) {
    E1JSon.Add("PosicaoImpressaoHorizontal", {{"nLnH", int64_t(p.X)}});
    E1JSon.Add("PosicaoImpressaoVertical", {{"nLnH", int64_t(p.Y)}});
    return {};
}

void TDAZaPosPrinterElginE1Service::Enviar(const std::string& AJson) {
    // The old answer goes first, so an exchange that fails cannot leave it to be read as the new
    // one.
    REspostaE1.clear();
    if (!IPePortaE1.empty()) EnviarTCP(AJson);
    else EnviarArquivo(AJson);
}

void TDAZaPosPrinterElginE1Service::EnviarTCP(const std::string& AJson) {
    // Without a colon the whole text is the host and port "89" is used.
    size_t c = IPePortaE1.find(':');
    std::string host = c == std::string::npos ? IPePortaE1 : IPePortaE1.substr(0, c);
    std::string porta = c == std::string::npos ? "89" : IPePortaE1.substr(c + 1);
    try {
        TTCPBlockSocket sock;
        sock.Connect(host, porta);
        sock.SendString(AJson);
        std::string r = sock.RecvPacket(5000);
        sock.CloseSocket();
        // Several answer objects in a row are joined into one so that they parse together: the end
        // of one object and the start of the next become a comma.
        REspostaE1 = StringReplaceAll(r, "\n}\n{", ",");
    } catch (const Exception&) {
        REspostaE1.clear();  // a failed exchange leaves no answer
    }
}

void TDAZaPosPrinterElginE1Service::EnviarArquivo(const std::string& AJson) {
    // Numbers run from 1 to 999 and then start at 1 again, giving names from Comando001 to
    // Comando999.
    fSequencia = fSequencia >= 999 ? 1 : fSequencia + 1;
    char num[16];
    std::snprintf(num, sizeof num, "%03d", fSequencia);
    const std::string prefixo = std::string("Comando") + num;
    fs::path entrada = PastaEntrada();
    // A path ending in a separator has no file name; its parent is the folder itself, whose name
    // and parent are needed for the temporary file below.
    if (!entrada.has_filename()) entrada = entrada.parent_path();  // "…/pathIN/"
    const fs::path saida = PastaSaida();
    std::error_code ec;
    fs::create_directories(entrada, ec);
    // The numbers start again at 1 on every run: an answer left by an earlier run under this
    // number would be taken as this command's, so it goes before the command is written.
    auto respostas = [&] {
        std::vector<fs::path> r;
        std::error_code e;
        // The error code overloads make a folder that does not exist yet count as holding no
        // answers instead of throwing.
        for (fs::directory_iterator it(saida, e), fim; !e && it != fim; it.increment(e)) {
            std::string n = it->path().filename().string();
            if (n.rfind(prefixo, 0) == 0 && n.size() >= prefixo.size() + 4 && n.compare(n.size() - 4, 4, ".txt") == 0)
                r.push_back(it->path());
        }
        std::sort(r.begin(), r.end());
        return r;
    };
    for (const auto& p : respostas()) fs::remove(p, ec);
    // The service takes a command file as soon as it shows in its folder: the command is written
    // whole beside the folder and then moved in, so the service never reads half of one.
    const fs::path comando = entrada / (prefixo + ".txt");
    const fs::path parcial = entrada.parent_path() / ("." + entrada.filename().string() + "_" + prefixo + ".parcial");
    try {
        WriteFileAtomically(parcial.string(), AJson);
    } catch (const EInOutError&) {
        throw EDAZaPosPrinterElginE1Service("Erro ao gravar " + comando.string());
    }
    // The temporary file sits in the parent of the input folder, so the move is normally a rename
    // within one volume.
    fs::rename(parcial, comando, ec);
    if (ec) {
        fs::remove(parcial, ec);
        throw EDAZaPosPrinterElginE1Service("Erro ao gravar " + comando.string());
    }
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(TempoRespostaMs);
    for (;;) {
        // The folder is looked at before the deadline is checked, so even a wait of 0 ms gets one
        // look. The steady clock keeps a change of the system time from stretching or cutting the
        // wait.
        auto r = respostas();
        if (!r.empty()) {
            std::ifstream in(r.front(), std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            // Closed before the removal, since Windows normally refuses to delete a file that is
            // still open.
            in.close();
            REspostaE1 = ss.str();
            fs::remove(r.front(), ec);
            return;
        }
        if (std::chrono::steady_clock::now() >= limite) throw EDAZaPosPrinterElginE1Service("TimeOut");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

int TDAZaPosPrinterElginE1Service::LerStatusParam(int param) {
    // A separate document is used so that commands already collected in E1JSon stay untouched.
    TE1Json doc;
    doc.Add("AbreConexaoImpressora", ParametrosConexao());
    doc.Add("StatusImpressora", {{"param", int64_t(param)}});
    doc.Add("FechaConexaoImpressora");
    Enviar(doc.JSON());
    if (Trim(REspostaE1).empty()) return 0;
    // With exceptions turned off, a broken answer comes back as a discarded value and meets the
    // same error as an answer without a numeric "StatusImpressora".
    auto j = nlohmann::json::parse(REspostaE1, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("StatusImpressora") || !j["StatusImpressora"].is_number())
        throw EDAZaPosPrinterElginE1Service("Resposta inválida do serviço E1");
    return j["StatusImpressora"].get<int>();
}

void TDAZaPosPrinterElginE1Service::LerStatus(TDAZaPosPrinterStatus& st) {
    try {
        // Negative means an error, 6 little paper and 7 no paper. The i9 gets a second query,
        // skipped after an error, whose answer is a set of bits: 10 is 2 + 8, cover open and paper
        // out.
        int s = LerStatusParam(3);
        if (s < 0) st.Include(stErro);
        if (s == 6) st.Include(stPoucoPapel);
        if (s == 7) st.Include(stSemPapel);
        if (Modelo == prnI9 && s >= 0) {
            int g = LerStatusParam(5);
            if (g >= 1) {
                if (g & 1) st.Include(stGavetaAberta);
                if (g & 2) st.Include(stTampaAberta);
                if (g & 4) st.Include(stPoucoPapel);
                if (g & 8) st.Include(stSemPapel);
            }
        }
    } catch (...) {
        // A failure becomes a status, which makes the printer's LerStatusImpressora try again
        // while it has attempts left; statuses already included stay in the set.
        st.Include(stErroLeitura);
    }
}

std::string TDAZaPosPrinterElginE1Service::LerInfo() { return {}; }

}  // namespace vantre
