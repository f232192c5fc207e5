/*
 * Turns text with formatting tags into the bytes of the chosen printer model and sends them to the
 * device. Imprimir joins the buffered lines with its argument, converts code page and line breaks,
 * has the tag processor call back into TraduzirTag and TraduzirTagBloco, and passes the result to
 * EnviarStringDevice. Translation asks the model in fPosPrinterClass first and falls back to the
 * shared handling here. Fonts, alignment and page mode are tracked as tags pass. Ativar comes
 * before printing unless ControlePorta is set, which opens the port on demand and closes it after
 * a send.
 */
#include "devices/DAZaPosPrinter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

#include "base/Clock.h"
#include "base/Exception.h"
#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/PastaExterna.h"
#include "base/ProtectedValue.h"
#include "base/Text.h"
#include "devices/DAZaEscBematech.h"
#include "devices/DAZaEscDaruma.h"
#include "devices/DAZaEscEpsonP2.h"
#include "devices/DAZaEscPosEpson.h"
#include "devices/DAZaEscPosVariantes.h"
#include "devices/DAZaImage.h"
#include "devices/DAZaPosPrinterHook.h"
#include "devices/DAZaUSB.h"
#include "devices/DeviceLog.h"

namespace vantre {

namespace {

// Upper limit for Pausa, shared by the printers of the process and atomic because they may run on
// different threads.
std::atomic<int> gPausaMs{500};

// One row per tag, copied into the tag processor by the constructor. A block tag encloses content
// that is translated together with it; the others stand alone, which is why "<e>" and "</e>" are
// separate rows. Row positions matter: TraduzirTagBloco recognises the barcode tags by their
// sequence number.
struct TagDef {
    const char* nome;
    bool bloco;
    const char* ajuda;
};

// The tags of the receipt printer, in the order of its listing ("<qrcode>" twice, as it was always
// listed; lookups find the first).
const TagDef kTags[] = {
    {"<e>", false, "Liga Expandido"},
    {"</e>", false, "Desliga Expandido"},
    {"<a>", false, "Liga Altura Dupla"},
    {"</a>", false, "Desliga Altura Dupla"},
    {"<n>", false, "Liga Negrito"},
    {"</n>", false, "Desliga Negrito"},
    {"<s>", false, "Liga Sublinhado"},
    {"</s>", false, "Desliga Sublinhado"},
    {"<c>", false, "Liga Condensado"},
    {"</c>", false, "Desliga Condensado"},
    {"<i>", false, "Liga Italico"},
    {"</i>", false, "Desliga Italico"},
    {"</fn>", false, "Fonte Normal"},
    {"</fa>", false, "Liga Fonte Tipo A (normal)"},
    {"</fb>", false, "Liga Fonte Tipo B (condensada)"},
    {"<in>", false, "Liga Fonte Invertida (Fundo Preto)"},
    {"</in>", false, "Desliga Fonte Invertida"},
    {"</ae>", false, "Liga Alinhamento a Esquerda"},
    {"</ce>", false, "Liga Alinhamento ao Centro"},
    {"</ad>", false, "Liga Alinhamento a Direita"},
    {"</linha_simples>", false, "Imprime Linha Simples"},
    {"</linha_dupla>", false, "Imprime Linha Dupla"},
    {"</pular_linhas>", false, "Pula N Linhas de acordo com propriedade do componente"},
    {"</logo>", false, "Imprime Logotipo já gravado na Impressora (use utilitário do fabricante)"},
    {"</corte>", false, "Efetua Corte, conforme configuração de \"TipoCorte\""},
    {"</corte_parcial>", false, "Efetua Corte Parcial no Papel (não disponivel em alguns modelos)"},
    {"</corte_total>", false, "Efetua Corte Total no papel"},
    {"</abre_gaveta>", false, "Aciona a abertura da Gaveta de Dinheiro"},
    {"</beep>", false, "Emite um Beep na Impressora (não disponivel em alguns modelos)"},
    {"</zera>", false, "Reseta as configurações de Fonte Alinhamento.<LF>Ajusta Página de Código e Espaço entre Linhas"},
    {"</lf>", false, "Pula para a própxima linha"},
    {"</cr>", false, "Retorna para o Inicio da Linha"},
    {"</reset>", false, "Reseta as configurações de Fonte Alinhamento"},
    {"<ad>", true, "Texto Alinhado a Direita"},
    {"<ae>", true, "Texto Alinhado a Esquerda"},
    {"<ce>", true, "Texto Centralizado"},
    {"<ean8>", true, "Cod.Barras EAN8 - 7 numeros e 1 dig.verificador"},
    {"<ean13>", true, "Cod.Barras EAN13 - 12 numeros e 1 dig.verificador"},
    {"<std>", true, "Cod.Barras \"Standard 2 of 5\" - apenas números, tamanho livre"},
    {"<inter>", true, "Cod.Barras \"Interleaved 2 of 5\" - apenas números, tamanho PAR"},
    {"<code11>", true, "Cod.Barras Code11 - apenas números, tamanho livre"},
    {"<code39>", true, "Cod.Barras Code39 - Aceita: 0..9,A..Z, ,$,%,*,+,-,.,/, tamanho livre"},
    {"<code93>", true, "Cod.Barras Code93 - Aceita: 0..9,A..Z,-,., ,$,/,+,%, tamanho livre"},
    {"<code128>", true, "Cod.Barras Code128 - Todos os caracteres ASCII, tamanho livre"},
    {"<upca>", true, "Cod.Barras UPCA - 11 numeros e 1 dig.verificador"},
    {"<upce>", true, "Cod.Barras UPCE - 11 numeros e 1 dig.verificador"},
    {"<codabar>", true, "Cod.Barras CodaBar - Aceita: 0..9,A..D,a..d,$,+,-,.,/,:, tamanho livre"},
    {"<msi>", true, "Cod.Barra MSI - Apenas números, 1 dígito verificador"},
    {"<code128a>", true, "Cod.Barras Code128 - Subtipo A"},
    {"<code128b>", true, "Cod.Barras Code128 - Subtipo B (padrão) = <code128>"},
    {"<code128c>", true, "Cod.Barras Code128 - Subtipo C (informar valores em BCD)"},
    {"<qrcode>", true, "Cod.Barras QrCode"},
    {"<abre_gaveta>", true, "Abertura de Gaveta Específica (1 ou 2)"},
    {"<barra_mostrar>", true, "Configura se deve exibir conteudo abaixo do Cod.Barras: 0-NAO; 1-SIM"},
    {"<barra_largura>", true, "Configura a Largura das Barras do Cod.Barras: 0 a 5. (0=default)"},
    {"<barra_altura>", true, "Configura a Altura do Cod.Barras: 0 a 255. (0=default)"},
    {"<qrcode>", true, "Imprime QRCode de acordo com \"ConfigQRCode\""},
    {"<qrcode_tipo>", true, "Configura o Tipo de QRCode: 1,2"},
    {"<qrcode_largura>", true, "Configura a Largura do QRCode: 1 a 16"},
    {"<qrcode_error>", true, "Configura o Error Level do QRCode: 0 a 3"},
    {"<bmp>", true, "Imprime Imagem BMP monocromática. Conteúdo pode ser: Path da Imagem, Stream em Base64 ou AscII Art (0 e 1)"},
    {"<mp>", false, "Liga Modo de Impressão em Página (em memória)"},
    {"</mp>", false, "Desliga Modo de Impressão Página (em memória)"},
    {"</mp_imprimir>", false, "Comanda a Impressão da Página na memória"},
    {"<mp_direcao>", true, "Direção Texto no Modo Página: 0-Esquerda/Direta, 1-Topo/Baixo, 2-Direita/Esquerda, 3-Baixo/Topo"},
    {"<mp_esquerda>", true, "Posição Inicial Horizontal Modo Página (Esquerda)"},
    {"<mp_topo>", true, "Posição Inicial Vertical Modo Página (Topo)"},
    {"<mp_largura>", true, "Largura da Região no Modo Página"},
    {"<mp_altura>", true, "Altura da Região no Modo Página"},
    {"<mp_espaco>", true, "Espaço entre Linhas na Região no Modo Página"},
    {"</mp_configurar>", false, "Envia a configuração de Coordenadas da Região e direção do Modo Página"},
    {"<mp_pos>", true, "Define Posição X,Y no Modo Página"},
    {"<logo_imprimir>", true, "Configura a Impressão ou não do Logo Tipo: 0-NÃO, 1-SIM (default = 1)"},
    {"<logo_kc1>", true, "Configura a posição KC1 do Logo a ser impresso. Ex: 0=48"},
    {"<logo_kc2>", true, "Configura a posição KC2 do Logo a ser impresso. Ex: 1=49"},
    {"<logo_fatorx>", true, "Configura o aumento Horizonal do Logo, de 1 a 4"},
    {"<logo_fatory>", true, "Configura o aumento Vertical do Logo, de 1 a 4"},
    {"<ignorar_tags>", true, "Ignora todas as Tags contidas no Bloco"},
};

// The font tags: on, off and the attribute they switch.
struct TagFonte {
    const char* liga;
    const char* desliga;
    TDAZaPosTipoFonte fonte;
};
// TraduzirTag takes the command from this table and AtualizarEstado the state change, so a pair
// added here is served by both; it also needs its rows in kTags to be recognised.
const TagFonte kFontes[] = {{"<e>", "</e>", ftExpandido},  {"<a>", "</a>", ftAlturaDupla}, {"<n>", "</n>", ftNegrito},
                            {"<s>", "</s>", ftSublinhado}, {"<c>", "</c>", ftCondensado},  {"<i>", "</i>", ftItalico},
                            {"<in>", "</in>", ftInvertido}};

// Indexed by the enum's value, so the names must stay in the order of TDAZaPosPrinterModelo; the
// page and status names below depend on their enums in the same way.
const char* kModelos[] = {"ppTexto", "ppEscPosEpson", "ppEscBematech", "ppEscDaruma", "ppEscVox",
                          "ppEscDiebold", "ppEscEpsonP2", "ppCustomPos", "ppEscPosStar", "ppEscZJiang",
                          "ppEscGPrinter", "ppEscDatecs", "ppEscSunmi", "ppExterno"};
const char* kPaginas[] = {"pcNone", "pc437", "pc850", "pc852", "pc860", "pcUTF8", "pc1252"};
const char* kStatus[] = {"stErro", "stApenasEscrita", "stPoucoPapel", "stSemPapel", "stGavetaAberta",
                         "stImprimindo", "stOffLine", "stTampaAberta", "stErroLeitura", "stSlip", "stMICR",
                         "stAguardandoSlip", "stTOF", "stBOF"};

// A decimal integer, or nothing.
bool LerInteiro(const std::string& s, int& v) {
    std::string t = Trim(s);
    if (t.empty()) return false;
    size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    // At most nine digits are accepted: 999999999 still fits a 32-bit int, so std::stoi cannot
    // overflow. On failure v keeps its value, which Inteiro uses to return the default.
    if (i == t.size() || t.size() - i > 9) return false;
    for (size_t k = i; k < t.size(); ++k)
        if (t[k] < '0' || t[k] > '9') return false;
    v = std::stoi(t);
    return true;
}

int Inteiro(const std::string& s, int def) {
    int v = def;
    return LerInteiro(s, v) ? v : def;
}

bool Logico(const std::string& s, bool def) {
    // A number counts as true unless it is 0, and "true" and "false" are taken in either case.
    // Other text, such as "SIM", gives the default.
    int v = 0;
    if (LerInteiro(s, v)) return v != 0;
    std::string t = LowerCase(Trim(s));
    if (t == "true") return true;
    if (t == "false") return false;
    return def;
}

// A negative count gives an empty string, so callers can pass a width difference without checking
// it.
std::string Repete(char c, int n) { return n > 0 ? std::string(size_t(n), c) : std::string(); }

std::string ApenasDigitos(const std::string& s) {
    std::string r;
    for (char c : s)
        if (c >= '0' && c <= '9') r += c;
    return r;
}

std::string ZerosEsquerda(const std::string& s, size_t n) {
    // The result is exactly n characters long. With n = 12 a full EAN-13 such as "7891234567895"
    // loses its last digit, the check digit, and "123" becomes "000000000123".
    if (s.size() >= n) return s.substr(0, n);
    return std::string(n - s.size(), '0') + s;
}

std::string Filtrar(const std::string& s, const std::string& aceitos, bool digitos, bool letrasMaiusculas) {
    std::string r;
    for (char c : s) {
        // Characters that are not accepted are dropped, not replaced; lower-case letters pass only
        // when listed in aceitos.
        bool ok = aceitos.find(c) != std::string::npos || (digitos && c >= '0' && c <= '9') ||
                  (letrasMaiusculas && c >= 'A' && c <= 'Z');
        if (ok) r += c;
    }
    return r;
}

// pcNone: accented letters of Latin-1 as their plain letter; other bytes outside the printable
// range as a space.
std::string SemAcentos(const std::string& latin1) {
    static const char* kMapa =
        // 192..255
        "AAAAAAACEEEEIIIIDNOOOOOx0UUUUYbB"
        "aaaaaaaceeeeiiiionooooo/0uuuuyby";
    std::string r = latin1;
    for (char& ch : r) {
        uint8_t c = uint8_t(ch);
        // The table starts at 192, so "Ç" (199) takes entry 7, "C", and "ã" (227) entry 35, "a".
        if (c >= 192) ch = kMapa[c - 192];
        c = uint8_t(ch);
        // Backspace, line feed and carriage return survive because Imprimir still has to replace
        // the line breaks after this conversion. An escape byte written directly in the text
        // becomes a space.
        if (!(c == 8 || c == 10 || c == 13 || (c >= 32 && c <= 126))) ch = ' ';
    }
    return r;
}

}  // namespace

const char* ModeloName(TDAZaPosPrinterModelo m) { return kModelos[int(m)]; }
const char* PaginaCodigoName(TDAZaPosPaginaCodigo p) { return kPaginas[int(p)]; }
const char* TipoStatusName(TDAZaPosTipoStatus s) { return kStatus[int(s)]; }

std::string StatusNames(TDAZaPosPrinterStatus s) {
    std::string r;
    // Each name is followed by a comma and a space, the last one too: "stPoucoPapel, stSemPapel,
    // ".
    for (int i = 0; i <= int(stBOF); ++i)
        if (s.Has(TDAZaPosTipoStatus(i))) r += std::string(kStatus[i]) + ", ";
    return r;
}

void TDAZaPosBuffer::Add(const std::string& linha) {
    // The line is stored before OnChange runs, so VerificarBuffer counts it; that call may print
    // and empty the buffer before Add returns.
    lines_.push_back(linha);
    if (OnChange) OnChange();
}

void TDAZaPosBuffer::Clear() {
    lines_.clear();
    if (OnChange) OnChange();
}

void TDAZaPosPrinter::SetPausaMs(int ms) { gPausaMs = ms; }

void TDAZaPosPrinter::Pausa(int ms) {
    // The shorter of the two times wins, so SetPausaMs(0) switches the waits off and the default
    // of 500 leaves the 500 ms waits below whole.
    int p = std::min(ms, gPausaMs.load());
    if (p > 0) std::this_thread::sleep_for(std::chrono::milliseconds(p));
}

TDAZaPosPrinter::TDAZaPosPrinter()
    : fDevice(std::make_unique<TDAZaDevice>()), fCheques(std::make_unique<TDAZaPosCheques>()) {
    // The printer starts as plain text with both column ratios at 1.0, so condensed and expanded
    // lines hold as many columns as normal ones. The callbacks set up here keep the object's
    // address, so it must not be moved while they are in use.
    fDevice->Name = "DAZaDevice";
    fDevice->SetTimeOutMilissegundos(300);
    fDevice->WinUSB().HardwareType = htPOSPrinter;
    fPosPrinterClassOwned = std::make_unique<TDAZaPosPrinterClass>(this);
    fPosPrinterClassOwned->RazaoColunaFonte = {1.0, 1.0};
    fPosPrinterClass = fPosPrinterClassOwned.get();
    FonteStatus.Include(ftNormal);
    for (const auto& t : kTags) {
        TDAZaTag& tag = fTagProcessor.Tags.New();
        tag.SetNome(t.nome);
        tag.Ajuda = t.ajuda;
        tag.EhBloco = t.bloco;
    }
    fTagProcessor.OnTraduzirTag = [this](const std::string& t, std::string& r) { TraduzirTag(t, r); };
    fTagProcessor.OnTraduzirTagBloco = [this](const std::string& t, const std::string& c, std::string& r) {
        TraduzirTagBloco(t, c, r);
    };
    // The model is looked up at the time of the call, so the callback follows later changes of
    // model.
    fTagProcessor.OnAdicionarBlocoResposta = [this](const std::string& c) { fPosPrinterClass->AdicionarBlocoResposta(c); };
    Buffer.OnChange = [this] { VerificarBuffer(); };
}

TDAZaPosPrinter::~TDAZaPosPrinter() {
    // The device hooks hold a plain pointer to the object in fHook, so they are removed before it
    // is destroyed. Errors on closing are swallowed because an exception leaving a destructor ends
    // the program.
    Buffer.OnChange = nullptr;
    fDevice->HookAtivar = nullptr;
    fDevice->HookDesativar = nullptr;
    fDevice->HookEnviaString = nullptr;
    fDevice->HookLeString = nullptr;
    try {
        if (fDevice->Ativo()) fDevice->Desativar();
    } catch (...) {
    }
    fHook.reset();
}

int TDAZaPosPrinter::ColunasFonteCondensada() const {
    // The ratio is the width of a condensed character against a normal one: 48 columns at 0.75
    // give 64. Fractions are cut off, so 40 at 0.7 gives 57 and a line never runs past the paper's
    // edge.
    return int(std::trunc(ColunasFonteNormal / fPosPrinterClass->RazaoColunaFonte.Condensada));
}

int TDAZaPosPrinter::ColunasFonteExpandida() const {
    return int(std::trunc(ColunasFonteNormal / fPosPrinterClass->RazaoColunaFonte.Expandida));
}

int TDAZaPosPrinter::Colunas() const {
    // Condensed wins when both attributes are on. The result follows the tags translated so far,
    // so the same line tag can give different lengths within one text.
    if (FonteStatus.Has(ftCondensado)) return ColunasFonteCondensada();
    if (FonteStatus.Has(ftExpandido)) return ColunasFonteExpandida();
    return ColunasFonteNormal;
}

void TDAZaPosPrinter::SetModelo(TDAZaPosPrinterModelo AValue) {
    if (AValue == fModelo) return;
    // A change of model closes the printer and does not open it again. This comes before the check
    // for an external model, so a refused ppExterno keeps the old model but leaves the printer
    // inactive.
    if (fAtivo) Desativar();
    GravarLog(std::string("SetModelo(") + ModeloName(AValue) + ")");
    if (AValue == ppExterno && !fModeloExterno) throw EPosPrinterException("Nenhum Modelo Externo atribuído");
    // An external model may have put its own send handler in place, which must not receive the
    // data of the next model.
    if (fPosPrinterClass == fModeloExterno && fModeloExterno) OnEnviarStringDevice = fDefaultEnviar;
    std::unique_ptr<TDAZaPosPrinterClass> novo;
    switch (AValue) {
        case ppEscPosEpson: novo = std::make_unique<TDAZaEscPosEpson>(this); break;
        case ppEscBematech: novo = std::make_unique<TDAZaEscBematech>(this); break;
        case ppEscDaruma: novo = std::make_unique<TDAZaEscDaruma>(this); break;
        case ppEscVox: novo = std::make_unique<TDAZaEscElgin>(this); break;
        case ppEscDiebold: novo = std::make_unique<TDAZaEscDiebold>(this); break;
        case ppEscEpsonP2: novo = std::make_unique<TDAZaEscEpsonP2>(this); break;
        case ppCustomPos: novo = std::make_unique<TDAZaEscCustomPos>(this); break;
        case ppEscPosStar: novo = std::make_unique<TDAZaEscPosStar>(this); break;
        case ppEscZJiang: novo = std::make_unique<TDAZaEscZJiang>(this); break;
        case ppEscGPrinter: novo = std::make_unique<TDAZaEscGPrinter>(this); break;
        case ppEscDatecs: novo = std::make_unique<TDAZaEscDatecs>(this); break;
        case ppEscSunmi: novo = std::make_unique<TDAZaEscSunmi>(this); break;
        case ppExterno: break;
        case ppTexto:
            novo = std::make_unique<TDAZaPosPrinterClass>(this);
            novo->RazaoColunaFonte = {1.0, 1.0};
            break;
    }
    // The new model is complete before the old one is destroyed, so a constructor that throws
    // leaves the old one in use. For ppExterno novo is empty: the owned model is released and the
    // pointer goes to the external one.
    fPosPrinterClassOwned = std::move(novo);
    fPosPrinterClass = AValue == ppExterno ? fModeloExterno : fPosPrinterClassOwned.get();
    fModelo = AValue;
}

void TDAZaPosPrinter::SetModeloExterno(TDAZaPosPrinterClass* AValue) {
    // An external model is not owned: the caller must keep it alive while it is attached. Passing
    // null detaches it and goes back to plain text.
    if (AValue == fModeloExterno) return;
    GravarLog("SetModeloExterno()");
    TDAZaPosPrinterClass* anterior = fModeloExterno;
    fModeloExterno = AValue;
    if (!AValue) {
        if (fPosPrinterClass == anterior) {
            fModelo = ppExterno;  // so that ppTexto is a change
            fPosPrinterClass = nullptr;
        }
        SetModelo(ppTexto);
        return;
    }
    if (fAtivo) Desativar();
    fPosPrinterClassOwned.reset();
    fPosPrinterClass = AValue;
    // The model needs its printer before Configurar, which may already use it, as the E1 model
    // does to set the port and the send handler.
    AValue->SetPosPrinter(this);
    fModelo = ppExterno;
    AValue->Configurar();
}

void TDAZaPosPrinter::AtivarHook() {
    // The hooks serve a single device type; for the others they are removed so that nothing stays
    // connected to an earlier library.
    if (fDevice->DeviceType() != dtHook) {
        fDevice->HookAtivar = nullptr;
        fDevice->HookDesativar = nullptr;
        fDevice->HookEnviaString = nullptr;
        fDevice->HookLeString = nullptr;
        fHook.reset();
        return;
    }
    // The brand is the part of the port after the colon, in capitals. Without one, the first
    // registered library that reports it can initialise is taken.
    std::string porta = fDevice->Porta();
    size_t p = porta.find(':');
    std::string marca = p == std::string::npos ? std::string() : UpperCase(Trim(porta.substr(p + 1)));
    if (marca.empty()) {
        for (const auto& c : RegisteredHooks())
            if (c.CanInitilize && c.CanInitilize()) {
                marca = c.Brand;
                break;
            }
        if (marca.empty()) throw EPosPrinterException("Nenhuma biblioteca de modo USB encontrada");
    }
    // A hook of the same brand is kept, which spares a new Init on each activation.
    if (fHook && UpperCase(fHook->PrinterName()) == marca) return;
    fHook.reset();
    for (const auto& c : RegisteredHooks())
        if (c.Brand == marca) {
            fHook = c.Create();
            break;
        }
    if (!fHook) throw EPosPrinterException("Marca " + marca + ", não tem suporte em modo USB");
    fHook->SetPosPrinterModel(fModelo);
    fHook->Init();
    TDAZaPosPrinterHook* h = fHook.get();
    // The lambdas hold a plain pointer, valid as long as fHook keeps this object.
    fDevice->HookAtivar = [h](const std::string& porta, const std::string&) { h->Open(porta); };
    fDevice->HookDesativar = [h](const std::string&) { h->Close(); };
    fDevice->HookEnviaString = [h](const std::string& cmd) { h->WriteData(cmd); };
    fDevice->HookLeString = [h](int n, int t, std::string& r) { r = h->ReadData(n, t); };
}

void TDAZaPosPrinter::Ativar() {
    if (fAtivo) return;
    // The header is written before the USB detection, so it shows the model that was set, not one
    // detected afterwards. The substr(2) drops the "dt" prefix of the device type name.
    std::string linha80(80, '-');
    std::string log = "\r\n" + linha80 + "\r\n" + "ATIVAR - " + FormatDateTime("dd/mm/yy hh:nn:ss:zzz", Clock::Now()) +
                      "\r\n" + "  - Modelo.: " + fPosPrinterClass->ModeloStr + "\r\n" + "  - TimeOut: " +
                      std::to_string(fDevice->TimeOutMilissegundos()) + " milissegundos" + "\r\n" +
                      "  - Porta..: " + fDevice->Porta() + "\r\n" + "  - Tipo...: " +
                      std::string(DeviceTypeName(fDevice->DeviceType())).substr(2);
    if (fDevice->IsSerialPort()) log += "\r\n  - Params.: " + fDevice->ParamsString();
    log += "\r\n" + linha80 + "\r\n";
    GravarLog(log, false, false);
    // The hooks have to be in place before fDevice->Ativar, which opens the port through them.
    AtivarHook();
    if (fDevice->IsUSBPort()) {
        // Starting from the printer type means a device whose type is not determined is still
        // accepted.
        int tipo = int(htPOSPrinter), protocolo = 0;
        fDevice->DetectarTipoEProtocoloDispositivoUSB(tipo, protocolo);
        if (tipo != int(htPOSPrinter))
            throw EPosPrinterException("Porta: " + fDevice->Porta() + " não está conectada a uma Impressora");
        // The protocol number is used as a model number; 0, plain text, and ppExterno are left
        // out. fAtivo is still false here, so SetModelo does not close anything.
        if (protocolo > 0 && protocolo < int(ppExterno)) SetModelo(TDAZaPosPrinterModelo(protocolo));
    }
    fDevice->Ativar();
    // Set after the device has opened, so a failed opening leaves the printer inactive and the
    // next Ativar tries again.
    fAtivo = true;
    fPosPrinterClass->Configurar();
    fInicializada = false;
    // -2 means not asked yet. The values are forgotten on opening and closing because another
    // printer may be on the port next time.
    fTemGuilhotina = fTemCheque = fTemAutenticacao = fTemMICR = -2;
}

void TDAZaPosPrinter::Desativar() {
    if (!fAtivo) return;
    std::string linha80(80, '-');
    GravarLog("\r\n" + linha80 + "\r\n" + "DESATIVAR - " + FormatDateTime("dd/mm/yy hh:nn:ss:zzz", Clock::Now()) +
                  "\r\n" + linha80 + "\r\n",
              false, false);
    fDevice->Desativar();
    // Reached once the device has closed; if closing throws, the printer still counts as active.
    fAtivo = false;
    fInicializada = false;
    fTemGuilhotina = fTemCheque = fTemAutenticacao = fTemMICR = -2;
}

std::string TDAZaPosPrinter::CodificarPaginaDeCodigo(const std::string& ATexto) const {
    // The text is UTF-8 up to here; what the workstation's ANSI page cannot hold becomes "?" first.
    std::string ansi = ToCodePage(ATexto, "CP1252");
    switch (PaginaDeCodigo) {
        case pcNone: return SemAcentos(ansi);
        case pc1252: return ansi;
        case pcUTF8: return FromCodePage(ansi, "CP1252");
        case pc437: return ToCodePage(FromCodePage(ansi, "CP1252"), "IBM437");
        case pc850: return ToCodePage(FromCodePage(ansi, "CP1252"), "CP850");
        case pc852: return ToCodePage(FromCodePage(ansi, "CP1252"), "IBM852");
        case pc860: return ToCodePage(FromCodePage(ansi, "CP1252"), "IBM860");
    }
    return ansi;
}

void TDAZaPosPrinter::Imprimir(const std::string& AString, bool PulaLinha, bool DecodificarTags,
                               bool CodificarPagina, int Copias) {
    // With ControlePorta the printer is activated on demand; without it the caller must have
    // called Ativar.
    if (!ControlePorta && !fAtivo) throw EPosPrinterException("Não está Ativo");
    if (ControlePorta && !fAtivo) Ativar();
    if (VerificarImpressora) {
        // A blocking status throws before the buffer is read, so the buffered lines stay for the
        // next attempt. Little paper, an open drawer or a failed status read do not stop the
        // print.
        TDAZaPosPrinterStatus st = LerStatusImpressora(1);
        if (st.Has(stTampaAberta)) throw EPosPrinterException("Impressora com Tampa Aberta");
        if (st.Has(stSemPapel)) throw EPosPrinterException("Impressora Sem Papel");
        if (st.Has(stOffLine)) throw EPosPrinterException("Impressora Desligada");
        if (st.Has(stErro)) throw EPosPrinterException("Impressora em Erro");
    }
    std::string texto;
    {
        const auto& linhas = Buffer.Lines();
        // Breaks go between the buffered lines but not after the last: "a" and "b" followed by
        // AString "c" give "a", a break, then "bc".
        for (size_t i = 0; i < linhas.size(); ++i) {
            if (i > 0) texto += fPosPrinterClass->Cmd.PuloDeLinha;
            texto += linhas[i];
        }
        // The flag keeps VerificarBuffer from acting on the change that Clear reports while a
        // print is already under way.
        fEsvaziando = true;
        Buffer.Clear();
        fEsvaziando = false;
    }
    texto += AString;
    GravarLog("Imprimir, Copias:" + std::to_string(Copias) + ", DecodificarTags:" + (DecodificarTags ? "SIM" : "NAO") +
              ", TraduzirTags:" + (TraduzirTags() ? "SIM" : "NAO"));
    GravarLog(texto, true);
    // Done before the tags are decoded, so the command bytes they produce are not converted as if
    // they were text.
    if (CodificarPagina) texto = CodificarPaginaDeCodigo(texto);
    const std::string& pulo = fPosPrinterClass->Cmd.PuloDeLinha;
    // The pair is replaced before its single characters, otherwise one Windows line end would
    // become two breaks. With "\n" as the break, "a\r\nb\rc" becomes "a\nb\nc".
    if (pulo != "\r\n") texto = StringReplaceAll(texto, "\r\n", pulo);
    if (pulo != "\r") texto = StringReplaceAll(texto, "\r", pulo);
    if (pulo != "\n") texto = StringReplaceAll(texto, "\n", pulo);
    if (PulaLinha) texto += pulo;
    if (DecodificarTags) {
        // The model may change the text before and after decoding; the E1 model replaces the
        // decoded text with its JSON document here.
        fPosPrinterClass->AntesDecodificar(texto);
        texto = fTagProcessor.DecodificarTagsFormatacao(texto);
        fPosPrinterClass->DepoisDecodificar(texto);
    }
    // Each copy is a complete send, so with ControlePorta the port opens and closes once per copy.
    // A count of 0 prints nothing, although the buffer has been emptied.
    for (int i = 0; i < Copias; ++i) EnviarStringDevice(texto);
}

void TDAZaPosPrinter::ImprimirLinha(const std::string& AString) { Imprimir(AString, true, true, true, 1); }

void TDAZaPosPrinter::ImprimirCmd(const std::string& AString) {
    // Buffered text goes out first so that the paper keeps the order of the calls. AString itself
    // is sent raw, without tags or code page conversion.
    if (Buffer.Count() > 0) Imprimir("", false, true, true, 1);
    if (!AString.empty()) EnviarStringDevice(AString);
}

void TDAZaPosPrinter::EnviarStringDevice(const std::string& AString) {
    if (AString.empty()) return;
    std::string dados = AString;
    // After an earlier send with ControlePorta the port is closed while fAtivo is still true, so
    // the device is checked separately.
    if (!fDevice->Ativo()) {
        GravarLog("Ativando a porta: " + fDevice->Porta());
        fDevice->Ativar();
    }
    if (!fInicializada) {
        // The first data after an opening carries the initialisation in front, unless it already
        // contains it or the model has none. A bare Zera goes out alone and leaves fInicializada
        // false, because a reset would undo the setup; the next send then brings it.
        std::string ini = fPosPrinterClass->ComandoInicializa();
        if (ini.empty() || dados.find(ini) != std::string::npos) {
            fInicializada = true;
        } else if (dados != fPosPrinterClass->Cmd.Zera) {
            GravarLog("EnviarStringDevice - Inicializando: " + ini, true);
            dados = ini + dados;
            fInicializada = true;
        }
    }
    try {
        bool tratado = false;
        if (OnEnviarStringDevice) OnEnviarStringDevice(dados, tratado);
        // A handler that sets tratado has done the sending itself, and the device gets nothing.
        if (tratado) {
            GravarLog("OnEnviarStringDevice(" + dados + ")", true);
        } else {
            GravarLog("EnviarStringDevice(" + dados + ")", true);
            fDevice->EnviaString(dados);
        }
    } catch (...) {
        // The port is released after a failure too. An error while closing is swallowed so that
        // the caller sees the original exception.
        if (ControlePorta) {
            GravarLog("Desativando a porta: " + fDevice->Porta());
            try {
                fDevice->Desativar();
            } catch (...) {
            }
            if (!fDevice->IsSerialPort()) fInicializada = false;
        }
        throw;
    }
    if (ControlePorta) {
        GravarLog("Desativando a porta: " + fDevice->Porta());
        fDevice->Desativar();
        // On ports other than serial the initialisation is sent again after the next opening; a
        // serial printer is taken to keep its setup.
        if (!fDevice->IsSerialPort()) fInicializada = false;
    }
}

void TDAZaPosPrinter::Zerar() {
    GravarLog("Zerar");
    // Sent alone, this command is not prefixed by EnviarStringDevice. The explicit Inicializar at
    // the end restores the setup at once, and unlike Reset this also switches font B off.
    EnviarStringDevice(fPosPrinterClass->Cmd.Zera);
    fInicializada = false;
    LimparFonte(false);
    Inicializar();
}

void TDAZaPosPrinter::Inicializar() {
    GravarLog("Inicializar");
    fInicializada = true;  // the initialisation itself is never prefixed
    EnviarStringDevice(fPosPrinterClass->ComandoInicializa());
}

void TDAZaPosPrinter::Reset() {
    GravarLog("Reset");
    EnviarStringDevice(fPosPrinterClass->Cmd.Zera);
    // The setup is not sent here; clearing the flag makes the next send put it in front of its
    // data.
    fInicializada = false;
    LimparFonte(true);
}

void TDAZaPosPrinter::LimparFonte(bool manterFonteB) {
    // Font B has to be read before Clear removes it. Alignment and page mode are not part of this
    // set and stay as they are.
    bool b = manterFonteB && FonteStatus.Has(ftFonteB);
    FonteStatus.Clear();
    FonteStatus.Include(ftNormal);
    FonteStatus.Set(ftFonteB, b);
}

void TDAZaPosPrinter::PularLinhas(int NumLinhas) {
    GravarLog("PularLinhas(" + std::to_string(NumLinhas) + ")");
    // 0 stands for the configured distance between receipts.
    if (NumLinhas == 0) NumLinhas = LinhasEntreCupons;
    EnviarStringDevice(fPosPrinterClass->ComandoPuloLinhas(NumLinhas));
}

void TDAZaPosPrinter::CortarPapel(bool Parcial) {
    GravarLog(std::string("CortarPapel(") + (Parcial ? "Parcial" : "Total") + ")");
    // The cut is sent even when CortaPapel is off; that setting applies to the cut tags. No paper
    // is fed first either, which those tags do.
    EnviarStringDevice(Parcial ? fPosPrinterClass->Cmd.CorteParcial : fPosPrinterClass->Cmd.CorteTotal);
    Pausa(500);
}

void TDAZaPosPrinter::AbrirGaveta(int NumGaveta) {
    GravarLog("AbrirGaveta");
    // The drawer number goes to the model, which builds the command; the pause follows, within the
    // limit set by SetPausaMs.
    EnviarStringDevice(fPosPrinterClass->ComandoGaveta(NumGaveta));
    Pausa(500);
}

void TDAZaPosPrinter::RetornarTags(std::vector<std::string>& AStringList, bool IncluiAjuda) const {
    fTagProcessor.RetornarTags(AStringList, IncluiAjuda);
}

void TDAZaPosPrinter::ImprimirTags() {
    GravarLog("ImprimirTags");
    std::vector<std::string> tags;
    RetornarTags(tags, true);
    int antes = LinhasBuffer;
    // A limit of 0 turns off the automatic emptying. Otherwise the buffer could go out in the
    // middle of the "<ignorar_tags>" block, and the listed tags would be carried out instead of
    // printed.
    LinhasBuffer = 0;  // the whole listing goes out as one text
    Buffer.Add("</zera><c><ignorar_tags>");
    for (const auto& t : tags) Buffer.Add(t);
    Buffer.Add("</ignorar_tags>");
    Buffer.Add("</corte_total>");
    LinhasBuffer = antes;
    Imprimir("", false, true, true, 1);
}

void TDAZaPosPrinter::VerificarBuffer() {
    // The buffer is emptied when it exceeds the limit, not when it reaches it: with LinhasBuffer =
    // 10 the eleventh line sends all eleven. A limit of 0 or less keeps the lines until the next
    // print.
    if (fEsvaziando || LinhasBuffer <= 0 || Buffer.Count() <= LinhasBuffer) return;
    GravarLog("Esvaziando Buffer: " + std::to_string(Buffer.Count()) + " linhas");
    Imprimir("", false, true, true, 1);
}

void TDAZaPosPrinter::AtualizarEstado(const std::string& t) {
    // Runs for each supported single tag, also when the model translated it itself, so that
    // Colunas and the models see the right state.
    for (const auto& f : kFontes) {
        if (t == f.liga) FonteStatus.Include(f.fonte);
        if (t == f.desliga) FonteStatus.Exclude(f.fonte);
    }
    if (t == "</fa>") FonteStatus.Exclude(ftFonteB);
    else if (t == "</fb>") FonteStatus.Include(ftFonteB);
    else if (t == "</ae>") Alinhamento = alEsquerda;
    else if (t == "</ce>") Alinhamento = alCentro;
    else if (t == "</ad>") Alinhamento = alDireita;
    else if (t == "<mp>") fModoPagina = true;
    else if (t == "</mp>") fModoPagina = false;
    else if (t == "</fn>") {
        LimparFonte(false);
    } else if (t == "</zera>" || t == "</reset>") {
        LimparFonte(true);
        // "</zera>" already carries the initialisation in its translation, while "</reset>" does
        // not, so after the latter EnviarStringDevice must add it.
        fInicializada = t == "</zera>";
    }
}

void TDAZaPosPrinter::TraduzirTag(const std::string& t, std::string& r) {
    r.clear();
    TDAZaPosPrinterClass& pp = *fPosPrinterClass;
    // An unsupported tag leaves no bytes and no change of state, so an ignored font tag does not
    // affect the column count.
    if (pp.TagNaoSuportada(t)) return;
    // The model answers first. When it returns true its text is final, even if empty, and the
    // shared commands below are skipped.
    if (!pp.TraduzirTag(t, r)) {
        const TDAZaPosComandos& c = pp.Cmd;
        bool feito = false;
        for (const auto& f : kFontes) {
            if (t == f.liga || t == f.desliga) {
                r = pp.ComandoFonte(f.fonte, t == f.liga);
                feito = true;
            }
        }
        auto corte = [&](const std::string& cmd) {
            // Paper is fed even when cutting is disabled, so that the end of the receipt clears
            // the printer and can be torn off.
            r = pp.ComandoPuloLinhas(LinhasEntreCupons);
            if (CortaPapel) r += cmd;
        };
        // The empty branch keeps the font command found above and skips the rest of the chain.
        if (feito) {
        } else if (t == "</fa>") r = pp.ComandoFonte(ftFonteB, false);
        else if (t == "</fb>") r = pp.ComandoFonte(ftFonteB, true);
        else if (t == "</ae>") r = c.AlinhadoEsquerda;
        else if (t == "</ad>") r = c.AlinhadoDireita;
        else if (t == "</ce>") r = c.AlinhadoCentro;
        else if (t == "</fn>") r = c.FonteNormal;
        else if (t == "</zera>") r = c.Zera + pp.ComandoInicializa();
        else if (t == "</reset>") r = c.Zera;
        else if (t == "</linha_simples>") r = Repete('-', Colunas());
        else if (t == "</linha_dupla>") r = Repete('=', Colunas());
        else if (t == "</pular_linhas>") r = pp.ComandoPuloLinhas(LinhasEntreCupons);
        else if (t == "</corte_parcial>" || (t == "</corte>" && TipoCorte == ctParcial)) corte(c.CorteParcial);
        else if (t == "</corte_total>" || (t == "</corte>" && TipoCorte == ctTotal)) corte(c.CorteTotal);
        else if (t == "</abre_gaveta>") r = pp.ComandoGaveta(1);
        else if (t == "</beep>") r = c.Beep;
        else if (t == "</logo>") r = ConfigLogo.IgnorarLogo ? std::string() : pp.ComandoLogo();
        else if (t == "</lf>") r = pp.ComandoPuloLinhas(1);
        else if (t == "</cr>") r = "\r";
        else if (t == "<mp>") r = c.LigaModoPagina;
        else if (t == "</mp>") r = c.ImprimePagina + c.DesligaModoPagina;
        else if (t == "</mp_imprimir>") r = c.ImprimePagina;
        else if (t == "</mp_configurar>") r = pp.ComandoConfiguraModoPagina();
    }
    // The state changes after the translation, so the model builds its font command while
    // FonteStatus still shows the fonts from before the tag.
    AtualizarEstado(t);
    GravarLog("TraduzirTag(" + t + ") -> " + r, true);
}

void TDAZaPosPrinter::TraduzirTagBloco(const std::string& t, const std::string& conteudo, std::string& r) {
    // The content is the default result, used for an unsupported tag and for a block no branch
    // handles, such as "<ignorar_tags>". Configuration tags store their value and give an empty
    // text, so nothing of them is printed; in most of them an unreadable number keeps the current
    // value.
    r = conteudo;
    TDAZaPosPrinterClass& pp = *fPosPrinterClass;
    if (pp.TagNaoSuportada(t)) return;
    if (!pp.TraduzirTagBloco(t, conteudo, r)) {
        const int col = Colunas();
        // Width is counted in bytes, which matches characters in the single-byte code pages.
        auto corta = [&](const std::string& s) { return s.size() > size_t(col) ? s.substr(0, size_t(col)) : s; };
        const std::string c = conteudo;
        if (t == "<ae>") {
            r = corta(c);
            r += Repete(' ', col - int(r.size()));
        } else if (t == "<ad>") {
            r = corta(c);
            r = Repete(' ', col - int(r.size())) + r;
        } else if (t == "<ce>") {
            if (int(c.size()) < col) {
                // The odd space goes to the right: "abc" in 10 columns gets 3 spaces before and 4
                // after.
                int falta = col - int(c.size());
                r = Repete(' ', falta / 2) + c;
                r += Repete(' ', col - int(r.size()));
            } else {
                r = corta(c);
            }
        } else if (t == "<abre_gaveta>") r = pp.ComandoGaveta(Inteiro(c, 1));
        else if (t == "<qrcode_tipo>") { ConfigQRCode.SetTipo(Inteiro(c, ConfigQRCode.Tipo())); r.clear(); }
        else if (t == "<qrcode_largura>") { ConfigQRCode.SetLarguraModulo(Inteiro(c, ConfigQRCode.LarguraModulo())); r.clear(); }
        else if (t == "<qrcode_error>") { ConfigQRCode.SetErrorLevel(Inteiro(c, ConfigQRCode.ErrorLevel())); r.clear(); }
        else if (t == "<qrcode>") r = pp.ComandoQrCode(c);
        else if (t == "<bmp>") {
            std::string s = Trim(c);
            r.clear();
            // The content is tested in a fixed order: digit art, then Base64, then a file path.
            // Digits come first because a run of 0 and 1 can also be valid Base64. Ten leading
            // digits are needed, so art whose first row is shorter is not taken as such. A path
            // like "logo.bmp" fails the Base64 test on its dot.
            bool ascii = s.size() >= 10 && std::all_of(s.begin(), s.begin() + 10, [](char x) { return x == '0' || x == '1'; });
            std::string decodificado;
            if (s.empty()) {
            } else if (ascii) {
                std::vector<std::string> linhas;
                std::string linha;
                // Rows end at line feeds and are trimmed, so a carriage return before one does no
                // harm; the last row may come without a line feed.
                for (char x : s) {
                    if (x == '\n') { linhas.push_back(Trim(linha)); linha.clear(); }
                    else linha += x;
                }
                if (!Trim(linha).empty()) linhas.push_back(Trim(linha));
                int w = 0, h = 0;
                std::string raster;
                AscIIParaRasterStr(linhas, w, h, raster);
                // Art that yields no raster prints nothing instead of raising an error.
                if (!raster.empty() && w > 0 && h > 0) r = pp.ComandoImprimirImagemRasterStr(raster, w, h);
            } else if (s.size() % 4 == 0 && s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") == std::string::npos &&
                       (s.find('=') == std::string::npos || s.find('=') >= s.size() - 2) && DecodeBase64(s, decodificado)) {
                try {
                    // Image errors are turned into the printer's own exception type, so callers
                    // have one type to catch.
                    r = pp.ComandoImprimirImagemStream(decodificado);
                } catch (const EDAZaImage& e) {
                    throw EPosPrinterException(e.Message());
                }
            } else {
                r = pp.ComandoImprimirImagemArquivo(s);
            }
        } else if (t == "<mp_direcao>") { ConfigModoPagina.Direcao = TDAZaPosDirecao(std::clamp(Inteiro(c, 0), 0, 3)); r.clear(); }
        else if (t == "<mp_esquerda>") { ConfigModoPagina.Esquerda = Inteiro(c, ConfigModoPagina.Esquerda); r.clear(); }
        else if (t == "<mp_topo>") { ConfigModoPagina.Topo = Inteiro(c, ConfigModoPagina.Topo); r.clear(); }
        else if (t == "<mp_largura>") { ConfigModoPagina.Largura = Inteiro(c, ConfigModoPagina.Largura); r.clear(); }
        else if (t == "<mp_altura>") { ConfigModoPagina.Altura = Inteiro(c, ConfigModoPagina.Altura); r.clear(); }
        else if (t == "<mp_espaco>") { ConfigModoPagina.EspacoEntreLinhas = uint8_t(Inteiro(c, ConfigModoPagina.EspacoEntreLinhas)); r.clear(); }
        else if (t == "<mp_pos>") {
            // "100,200" gives X = 100 and Y = 200. Without a comma Y is 0, and a part that is not
            // a number also counts as 0.
            size_t v = c.find(',');
            TPoint p;
            p.X = Inteiro(v == std::string::npos ? c : c.substr(0, v), 0);
            p.Y = v == std::string::npos ? 0 : Inteiro(c.substr(v + 1), 0);
            r = pp.ComandoPosicionaModoPagina(p);
        } else if (t == "<barra_mostrar>") { ConfigBarras.MostrarCodigo = Logico(c, ConfigBarras.MostrarCodigo); r.clear(); }
        else if (t == "<barra_largura>") { ConfigBarras.LarguraLinha = Inteiro(c, ConfigBarras.LarguraLinha); r.clear(); }
        else if (t == "<barra_altura>") { ConfigBarras.Altura = Inteiro(c, ConfigBarras.Altura); r.clear(); }
        else if (t == "<logo_imprimir>") { ConfigLogo.IgnorarLogo = !Logico(c, !ConfigLogo.IgnorarLogo); r.clear(); }
        else if (t == "<logo_kc1>") { ConfigLogo.KeyCode1 = uint8_t(Inteiro(c, ConfigLogo.KeyCode1)); r.clear(); }
        else if (t == "<logo_kc2>") { ConfigLogo.KeyCode2 = uint8_t(Inteiro(c, ConfigLogo.KeyCode2)); r.clear(); }
        else if (t == "<logo_fatorx>") { ConfigLogo.FatorX = uint8_t(Inteiro(c, ConfigLogo.FatorX)); r.clear(); }
        else if (t == "<logo_fatory>") { ConfigLogo.FatorY = uint8_t(Inteiro(c, ConfigLogo.FatorY)); r.clear(); }
        else {
            const TDAZaTag* tag = fTagProcessor.Tags.AcharTag(t);
            // Counting the rows of kTags from 1, 37 is "<ean8>" and 51 is "<code128c>". A row
            // inserted before or among them shifts the barcodes, and these limits must follow.
            if (tag && tag->Sequencia >= 37 && tag->Sequencia <= 51) r = pp.ComandoCodBarras(t, AjustarCodBarras(c, t));
        }
    }
    GravarLog("TraduzirTagBloco(" + t + ", " + conteudo + ") -> " + r, true);
}

std::string TDAZaPosPrinter::AjustarCodBarras(const std::string& ABarCode, const std::string& t) {
    // Brings barcode content to the form its type accepts. Fixed-length codes are padded with
    // zeros or cut, so an EAN-13 given with its check digit loses it and "123" as EAN-8 becomes
    // "0000123". "<code128>" and its subtypes A and B pass unchanged up to the length limit.
    std::string r = ABarCode;
    if (t == "<upca>") r = ZerosEsquerda(ApenasDigitos(r), 11);
    else if (t == "<upce>" || t == "<code128c>" || t == "<std>" || t == "<code11>" || t == "<msi>") r = ApenasDigitos(r);
    else if (t == "<ean13>") r = ZerosEsquerda(ApenasDigitos(r), 12);
    else if (t == "<ean8>") r = ZerosEsquerda(ApenasDigitos(r), 7);
    else if (t == "<code39>") r = Filtrar(r, " $%*+-./", true, true);
    else if (t == "<code93>") {
        std::string s;
        for (char c : r)
            if (uint8_t(c) < 128) s += c;
        r = s;
    } else if (t == "<inter>") {
        r = ApenasDigitos(r);
        // Digits are encoded in pairs, so "12345" becomes "012345".
        if (r.size() % 2) r = "0" + r;
    } else if (t == "<codabar>") r = Filtrar(r, "$+-./:ABCDabcd", true, false);
    // Whatever the type, at most 255 bytes are kept; longer content is cut without an error.
    if (r.size() > 255) r.resize(255);
    return r;
}

TDAZaPosPrinterStatus TDAZaPosPrinter::LerStatusImpressora(int Tentativas) {
    // Values below 2, including 0 and negative ones, mean a single attempt.
    if (Tentativas < 2) Tentativas = 1;
    GravarLog("LerStatusImpressora( " + std::to_string(Tentativas) + " )");
    TDAZaPosPrinterStatus st;
    if (PodeLerDaPorta()) {
        // The printer is left as it was found: one activated just for this query is deactivated
        // again, after a failure too.
        bool eraAtivo = fAtivo;
        try {
            Ativar();
            if (!fDevice->Ativo()) fDevice->Ativar();
            for (int i = 0; i < Tentativas; ++i) {
                // The set is emptied before each attempt so that a failed read leaves nothing in
                // the next result. Only a read error leads to another attempt.
                st.Clear();
                fPosPrinterClass->LerStatus(st);
                if (!st.Has(stErroLeitura)) break;
            }
            // For drawers wired the other way round, the sensor's meaning is reversed after the
            // reading.
            if (ConfigGaveta.SinalInvertido) st.Set(stGavetaAberta, !st.Has(stGavetaAberta));
        } catch (...) {
            if (!eraAtivo) Desativar();
            throw;
        }
        if (!eraAtivo) Desativar();
        else if (ControlePorta && fDevice->Ativo()) fDevice->Desativar();
    } else {
        // A port that cannot be read is reported as such, without activating the printer.
        st.Include(stApenasEscrita);
    }
    if (!st.Empty()) GravarLog("   " + StatusNames(st));
    return st;
}

std::string TDAZaPosPrinter::LerInfoImpressora() {
    GravarLog("LerInfoImpressora");
    // Unlike the status query, this throws on a port that cannot be read. The opening and closing
    // around the reading follow the same rule as there.
    if (!PodeLerDaPorta())
        throw EPosPrinterException(std::string("Leitura de Informações não disponível na porta: ") +
                                   DeviceTypeName(fDevice->DeviceType()));
    bool eraAtivo = fAtivo;
    std::string r;
    try {
        Ativar();
        if (!fDevice->Ativo()) fDevice->Ativar();
        r = fPosPrinterClass->LerInfo();
    } catch (...) {
        if (!eraAtivo) Desativar();
        throw;
    }
    if (!eraAtivo) Desativar();
    else if (ControlePorta && fDevice->Ativo()) fDevice->Desativar();
    if (!r.empty()) GravarLog("   " + r);
    return r;
}

void TDAZaPosPrinter::LerCapacidades() {
    if (!PodeLerDaPorta()) {
        // -1 means the port cannot be read, which keeps the question from being asked again until
        // the next opening or closing.
        fTemGuilhotina = fTemCheque = fTemAutenticacao = fTemMICR = -1;
        return;
    }
    // The values are stored after this call because the Ativar and Desativar inside it set them
    // back to -2. If it throws, they stay at -2 and the next query tries again.
    LerInfoImpressora();
    // Looks for a line "name=value" in the model's Info: "Guilhotina=1" gives 1. A missing name or
    // a value that is not a number gives 0.
    auto valor = [this](const std::string& nome) {
        for (const auto& l : fPosPrinterClass->Info)
            if (l.rfind(nome + "=", 0) == 0) return StrToIntDef(l.substr(nome.size() + 1), 0);
        return 0;
    };
    fTemGuilhotina = valor("Guilhotina");
    fTemCheque = valor("Cheque");
    fTemAutenticacao = valor("Autenticacao");
    fTemMICR = valor(" MICR");
}

// These four queries share one reading: the first to find -2 fills all the values, and later ones
// return the stored number.
int TDAZaPosPrinter::TemGuilhotina() { if (fTemGuilhotina == -2) LerCapacidades(); return fTemGuilhotina; }
int TDAZaPosPrinter::TemCheque() { if (fTemCheque == -2) LerCapacidades(); return fTemCheque; }
int TDAZaPosPrinter::TemAutenticacao() { if (fTemAutenticacao == -2) LerCapacidades(); return fTemAutenticacao; }
int TDAZaPosPrinter::TemMICR() { if (fTemMICR == -2) LerCapacidades(); return fTemMICR; }

std::string TDAZaPosPrinter::TxRx(const std::string& ACmd, int BytesToRead, int ATimeOut, bool WaitForTerminator) {
    // Bytes left over from an earlier exchange are discarded, so they are not taken as the start
    // of this answer.
    fDevice->Limpar();
    GravarLog("TX -> " + ACmd, true);
    // 0 selects the device's own time limit, raised to at least 1500 ms over TCP: the
    // constructor's 300 ms would become 1500.
    if (ATimeOut == 0) {
        ATimeOut = fDevice->TimeOutMilissegundos();
        if (fDevice->IsTCPPort()) ATimeOut = std::max(ATimeOut, 1500);
    }
    // The device settings are changed for this exchange only and restored on success and on
    // failure, since printing uses the same device.
    const int timeOutAntes = fDevice->TimeOutMilissegundos();
    const int intervaloAntes = fDevice->SendBytesInterval();
    fDevice->SetTimeOutMilissegundos(ATimeOut);
    fDevice->SetSendBytesInterval(0);
    std::string r;
    try {
        if (!ACmd.empty()) {
            fDevice->EnviaString(ACmd);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // In terminator mode BytesToRead is not a length but the code of the character that ends
        // the answer: 13 reads up to a carriage return.
        if (WaitForTerminator) r = fDevice->LeString(ATimeOut, 0, std::string(1, char(BytesToRead)));
        else r = fDevice->LeString(ATimeOut, BytesToRead);
    } catch (...) {
        fDevice->SetTimeOutMilissegundos(timeOutAntes);
        fDevice->SetSendBytesInterval(intervaloAntes);
        throw;
    }
    fDevice->SetTimeOutMilissegundos(timeOutAntes);
    fDevice->SetSendBytesInterval(intervaloAntes);
    GravarLog("RX <- " + r, true);
    return r;
}

void TDAZaPosPrinter::GravarLog(const std::string& AString, bool Traduz, bool AdicionaTempo) {
    if (!OnGravarLog && ArqLOG.empty()) return;  // no log: nothing to translate
    // Text that may hold printer commands is passed with Traduz, so the log gets LogForm's version
    // instead of the raw bytes.
    std::string linha = Traduz ? LogForm(AString) : AString;
    bool tratado = false;
    if (OnGravarLog) OnGravarLog(linha, tratado);
    // A handler that sets tratado replaces the log file; otherwise the line goes to both.
    if (tratado || ArqLOG.empty()) return;
    if (AdicionaTempo) {
        AppendLogLine(ArqLOG, " - ", linha);
    } else {
        try {
            AcrescentaArquivo(CaminhoSobPastaDoPrograma(ArqLOG), linha, kModoLogDispositivo);
        } catch (const Exception&) {
            // as a time-stamped line: a log that cannot be written stops no print
        }
    }
}

void TDAZaPosPrinter::ImprimirImagemStream(const std::string& ABMPStream) {
    GravarLog("ImprimirImagemStream( " + std::to_string(ABMPStream.size()) + " bytes )");
    // Goes through ImprimirCmd, so text waiting in the buffer is printed before the image.
    ImprimirCmd(fPosPrinterClass->ComandoImprimirImagemStream(ABMPStream));
}

void TDAZaPosPrinter::ImprimirImagemArquivo(const std::string& ArquivoBMP) {
    // An unsuitable file is noted in the log and skipped without an exception, so the caller gets
    // no sign that nothing was printed.
    if (!ValidaLogoBmp(ArquivoBMP)) {
        GravarLog("ImprimirImagemArquivo( " + ArquivoBMP + " ) é inválido");
        return;
    }
    GravarLog("ImprimirImagemArquivo( " + ArquivoBMP + " )");
    ImprimirCmd(fPosPrinterClass->ComandoImprimirImagemArquivo(Trim(ArquivoBMP)));
}

void TDAZaPosPrinter::ImprimirImagemRasterStr(const std::string& ARasterStr, int AWidth, int AHeight) {
    GravarLog("ImprimirImagemRasterStr( " + std::to_string(ARasterStr.size()) + " bytes, " + std::to_string(AWidth) +
              ", " + std::to_string(AHeight) + " )");
    ImprimirCmd(fPosPrinterClass->ComandoImprimirImagemRasterStr(ARasterStr, AWidth, AHeight));
}

void TDAZaPosPrinter::ImprimirLogo(int AKC1, int AKC2, int AFatorX, int AFatorY) {
    GravarLog("ImprimirLogo( " + std::to_string(AKC1) + ", " + std::to_string(AKC2) + ", " + std::to_string(AFatorX) +
              ", " + std::to_string(AFatorY) + " )");
    // A negative argument keeps the configured value. Values given here are stored in ConfigLogo,
    // so they also apply to later logo prints and "</logo>" tags.
    if (AKC1 >= 0) ConfigLogo.KeyCode1 = uint8_t(AKC1);
    if (AKC2 >= 0) ConfigLogo.KeyCode2 = uint8_t(AKC2);
    if (AFatorX >= 0) ConfigLogo.FatorX = uint8_t(AFatorX);
    if (AFatorY >= 0) ConfigLogo.FatorY = uint8_t(AFatorY);
    ImprimirCmd(fPosPrinterClass->ComandoLogo());
}

void TDAZaPosPrinter::GravarLogoStream(const std::string& ABMPStream, int AKC1, int AKC2) {
    GravarLog("GravarLogoStream( " + std::to_string(ABMPStream.size()) + " bytes, " + std::to_string(AKC1) + ", " +
              std::to_string(AKC2) + " )");
    // The key codes select the logo's place in the printer and stay in ConfigLogo, so a following
    // ImprimirLogo with negative arguments prints the logo just stored.
    if (AKC1 >= 0) ConfigLogo.KeyCode1 = uint8_t(AKC1);
    if (AKC2 >= 0) ConfigLogo.KeyCode2 = uint8_t(AKC2);
    ImprimirCmd(fPosPrinterClass->ComandoGravarLogoStream(ABMPStream));
}

void TDAZaPosPrinter::GravarLogoArquivo(const std::string& ArquivoBMP, int AKC1, int AKC2) {
    GravarLog("GravarLogoArquivo( " + ArquivoBMP + ", " + std::to_string(AKC1) + ", " + std::to_string(AKC2) + " )");
    if (AKC1 >= 0) ConfigLogo.KeyCode1 = uint8_t(AKC1);
    if (AKC2 >= 0) ConfigLogo.KeyCode2 = uint8_t(AKC2);
    // The path goes to the model without the ValidaLogoBmp check that ImprimirImagemArquivo makes.
    ImprimirCmd(fPosPrinterClass->ComandoGravarLogoArquivo(Trim(ArquivoBMP)));
}

void TDAZaPosPrinter::ApagarLogo(int AKC1, int AKC2) {
    GravarLog("ApagarLogo( " + std::to_string(AKC1) + ", " + std::to_string(AKC2) + " )");
    // The chosen key codes stay configured after the logo is erased.
    if (AKC1 >= 0) ConfigLogo.KeyCode1 = uint8_t(AKC1);
    if (AKC2 >= 0) ConfigLogo.KeyCode2 = uint8_t(AKC2);
    ImprimirCmd(fPosPrinterClass->ComandoApagarLogo());
}

bool TDAZaPosPrinter::ValidaLogoBmp(const std::string& APathLogo) const {
    std::string p = Trim(APathLogo);
    if (p.empty()) return false;
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    // In a BMP file the two bytes with the bits per pixel start at offset 28, so 30 bytes are
    // enough to recognise a monochrome image. A shorter file is cut to what was read, so padding
    // zeros are not judged as header.
    std::string cab(30, '\0');
    in.read(cab.data(), 30);
    cab.resize(size_t(in.gcount()));
    return EhBMPMonocromatico(cab, true);
}

int TDAZaPosPrinter::CalcularAlturaTexto(int ALinhas) const {
    // A spacing of 0 counts as 60, and each line takes 2 units more: 3 lines need 3 * 62 = 186, or
    // 96 with a spacing of 30.
    return ALinhas * ((EspacoEntreLinhas == 0 ? 60 : EspacoEntreLinhas) + 2);
}

int TDAZaPosPrinter::CalcularLinhasAltura(int AAltura) const {
    // Rounds to the nearest line: with a spacing of 30, a height of 100 gives 100 / 32 = 3.125, so
    // 3 lines, and 48 gives 1.5, so 2.
    return int(std::lround(double(AAltura) / double(EspacoEntreLinhas + 2)));
}

int TDAZaPosPrinter::CalcularAlturaQRCodeAlfaNumM(const std::string& QRCodeData) {
    // The height grows by 32 per step, from 248 to 696, with the length in bytes. Some limits
    // include their bound and others do not: 38 bytes already give 312 and 60 still do, while 61
    // give 344. From 600 bytes on it throws.
    const size_t n = QRCodeData.size();
    if (n < 20) return 248;
    if (n < 38) return 280;
    if (n <= 60) return 312;
    if (n < 90) return 344;
    if (n < 122) return 376;
    if (n < 154) return 408;
    if (n < 178) return 440;
    if (n <= 220) return 472;
    if (n < 262) return 504;
    if (n <= 310) return 536;
    if (n < 366) return 568;
    if (n < 419) return 600;
    if (n < 483) return 632;
    if (n < 528) return 664;
    if (n < 600) return 696;
    throw EPosPrinterException("QRCode muito grande");
}

std::string TDAZaPosPrinter::ConfigurarRegiaoModoPagina(int AEsquerda, int ATopo, int AAltura, int ALargura,
                                                        TDAZaPosDirecao ADirecao) const {
    // Builds tag text for a later Imprimir instead of sending anything. The blocks only store
    // values, so "</mp_configurar>", which sends them to the printer, has to come last. The line
    // spacing is taken from the printer's own setting.
    auto bloco = [](const std::string& tag, int v) { return "<" + tag + ">" + std::to_string(v) + "</" + tag + ">"; };
    return bloco("mp_direcao", int(ADirecao)) + bloco("mp_esquerda", AEsquerda) + bloco("mp_topo", ATopo) +
           bloco("mp_altura", AAltura) + bloco("mp_largura", ALargura) + bloco("mp_espaco", EspacoEntreLinhas) +
           "</mp_configurar>";
}

bool TDAZaPosPrinter::PodeLerDaPorta() const {
    // Files, parallel ports and raw print queues are treated as write-only; the status and
    // information queries check this before opening the port.
    switch (fDevice->DeviceType()) {
        case dtFile:
        case dtParallel:
        case dtRawPrinter: return false;
        default: return true;
    }
}

}  // namespace vantre
