/*
 * Fills in bank cheques on the slip station of a receipt printer. TDAZaPosCheques reads the text
 * positions of each bank from an INI file or a built-in table on the first search, and
 * ImprimirCheque takes one layout, adds the amount in figures and words, and sends everything as a
 * single page-mode page. When the bank is to be read from the cheque's magnetic line,
 * AguardarCheque first waits for the paper. EjetarCheque and that wait share fCancelarCheque, the
 * flag that ends it.
 */
#include "devices/DAZaPosCheque.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "base/DateTime.h"
#include "base/Format.h"
#include "base/IniFile.h"
#include "base/ProgramFolder.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "devices/DAZaPosPrinter.h"

namespace vantre {

namespace {

const char* kMeses[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                        "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};

// "43,63" gives X 43 and Y 63. Without a comma Y is 0, and a part that is no number also becomes
// 0, so a missing key yields the point 0,0.
TPoint LerPonto(const std::string& v) {
    TPoint p;
    size_t c = v.find(',');
    p.X = StrToIntDef(Trim(c == std::string::npos ? v : v.substr(0, c)), 0);
    p.Y = c == std::string::npos ? 0 : StrToIntDef(Trim(v.substr(c + 1)), 0);
    return p;
}

// Up to 999 in words.
std::string Centenas(int n) {
    // The empty first entries let zero digits vanish, as junta skips empty words.
    static const char* un[] = {"",      "um",    "dois",      "três",     "quatro",   "cinco",     "seis",
                               "sete",  "oito",  "nove",      "dez",      "onze",     "doze",      "treze",
                               "quatorze", "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
    static const char* dez[] = {"", "", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta",
                                "oitenta", "noventa"};
    static const char* cem[] = {"",           "cento",      "duzentos",  "trezentos", "quatrocentos",
                                "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};
    // Exactly 100 has a word of its own; from 101 to 199 the table's "cento" applies.
    if (n == 100) return "cem";
    std::string r;
    // Joins the parts with " e ": 120 gives "cento", "vinte" and an empty unit, hence "cento e
    // vinte".
    auto junta = [&](const std::string& p) {
        if (p.empty()) return;
        if (!r.empty()) r += " e ";
        r += p;
    };
    junta(cem[n / 100]);
    int resto = n % 100;
    // Numbers below 20 have single words, so 15 is "quinze" and is not split into ten and five.
    if (resto < 20) {
        junta(un[resto]);
    } else {
        junta(dez[resto / 10]);
        junta(un[resto % 10]);
    }
    return r;
}

// An integer amount in words: "um milhão", "mil e quinhentos", "dois mil trezentos e dez".
std::string Inteiro(int64_t n) {
    if (n == 0) return "zero";
    // The groups run from the largest down, each taking its quotient and leaving the remainder to
    // the next. Centenas handles up to 999, so n has to stay below 1,000,000,000,000.
    struct Grupo {
        int64_t valor;
        const char* singular;
        const char* plural;
    } grupos[] = {{1000000000, "bilhão", "bilhões"}, {1000000, "milhão", "milhões"}, {1000, "mil", "mil"}, {1, "", ""}};
    std::vector<std::pair<int, std::string>> partes;
    for (const auto& g : grupos) {
        int q = int(n / g.valor);
        n %= g.valor;
        if (q == 0) continue;
        std::string s;
        // One thousand is just "mil", without "um", unlike "um milhão".
        if (g.valor == 1000 && q == 1) s = "mil";
        else {
            s = Centenas(q);
            if (g.valor > 1) s += std::string(" ") + (q == 1 ? g.singular : g.plural);
        }
        // The number is kept beside its words because the choice of connective below depends on
        // it.
        partes.push_back({q, s});
    }
    std::string r;
    for (size_t i = 0; i < partes.size(); ++i) {
        if (i > 0) {
            int q = partes[i].first;
            // Only the last group present can take " e ", and only when it is below 100 or a round
            // hundred: 1050 is "mil e cinquenta", 1234 is "mil duzentos e trinta e quatro" and
            // 1100000 is "um milhão e cem mil".
            bool e = i + 1 == partes.size() && (q < 100 || q % 100 == 0);
            r += e ? " e " : " ";
        }
        r += partes[i].second;
    }
    return r;
}

}  // namespace

// Months count from 1; a number outside 1 to 12 gives an empty text instead of reading beyond the
// table.
const char* NomeMes(int AMes) { return (AMes >= 1 && AMes <= 12) ? kMeses[AMes - 1] : ""; }

// The amount is rounded to whole cents before it is split, so 1.999 becomes 200 cents and reads
// "dois reais", with no leftover of 100 cents. The sign is dropped. 1234.56 splits into 1234 and
// 56.
std::string ValorPorExtenso(double AValor) {
    int64_t centavosTotal = int64_t(std::llround(RoundHalfAwayFromZero(std::fabs(AValor), 2) * 100.0));
    int64_t reais = centavosTotal / 100;
    int centavos = int(centavosTotal % 100);
    std::string r;
    if (reais > 0) {
        r = Inteiro(reais);
        // Exact millions need "de": 2000000 is "dois milhões de reais", while 2500000 is "dois
        // milhões e quinhentos mil reais".
        bool milhaoExato = reais >= 1000000 && reais % 1000000 == 0;
        r += milhaoExato ? " de reais" : (reais == 1 ? " real" : " reais");
    }
    if (centavos > 0) {
        if (!r.empty()) r += " e ";
        r += Centenas(centavos) + (centavos == 1 ? " centavo" : " centavos");
    }
    // Reached when the amount rounds to no cents at all, such as 0.004.
    if (r.empty()) r = "zero real";
    return r;
}

// Separators are dropped and the first three digits are the bank: a reading starting with 34112345
// gives 341, and one starting with 001 gives 1. Fewer than eight digits count as a failed reading
// and raise EConvertError.
int BancoDoCMC7(const std::string& ACMC7) {
    std::string d;
    for (char c : ACMC7)
        if (c >= '0' && c <= '9') d += c;
    if (d.size() < 8) throw EConvertError("CMC7 inválido: " + ACMC7);
    return std::stoi(d.substr(0, 3));
}

// The text has the format of the INI file and passes through the same LerTexto, so it also serves
// as a model for a custom file. It is built once, on the first call, and returned by reference.
const std::string& TDAZaPosCheques::TextoPadrao() {
    static const std::string t =
        "; Posições dos textos nos cheques de cada banco, em milímetros a partir do canto do cheque.\n"
        "; [Cheque] Dimensao=largura,altura do cheque; BancoPadrao=banco usado quando outro não tem posições.\n"
        "; Em cada banco: Nome, e Valor, Extenso, Favorecido, Cidade, Dia, Mes, Ano, Complemento como X,Y.\n"
        "[Cheque]\nDimensao=154,93\nBancoPadrao=341\n"
        "[001]\nNome=BANCO DO BRASIL\nValor=43,63\nExtenso=145,60\nFavorecido=165,45\nCidade=100,38\nDia=70,38\nMes=55,38\nAno=17,38\nComplemento=165,10\n"
        "[033]\nNome=SANTANDER\nDimensao=165,93\nValor=50,65\nExtenso=145,58\nFavorecido=165,47\nCidade=95,40\nDia=60,40\nMes=45,40\nAno=14,40\nComplemento=165,12\n"
        "[104]\nNome=CAIXA\nDimensao=165,93\nValor=45,68\nExtenso=148,60\nFavorecido=165,48\nCidade=103,38\nDia=67,38\nMes=53,38\nAno=14,38\nComplemento=165,12\n"
        "[237]\nNome=BRADESCO\nDimensao=165,93\nValor=46,67\nExtenso=150,58\nFavorecido=165,45\nCidade=105,38\nDia=67,38\nMes=55,38\nAno=17,38\nComplemento=165,14\n"
        "[341]\nNome=ITAU UNIBANCO\nDimensao=165,93\nValor=45,67\nExtenso=150,60\nFavorecido=165,47\nCidade=95,40\nDia=60,40\nMes=50,40\nAno=18,40\nComplemento=165,10\n"
        "[389]\nNome=MERCANTIL\nDimensao=165,93\nValor=45,65\nExtenso=150,60\nFavorecido=165,45\nCidade=113,38\nDia=56,38\nMes=45,38\nAno=13,38\nComplemento=165,12\n"
        "[399]\nNome=HSBC\nDimensao=165,93\nValor=45,68\nExtenso=145,60\nFavorecido=165,47\nCidade=90,40\nDia=60,40\nMes=50,40\nAno=17,40\nComplemento=165,10\n"
        "[748]\nNome=SICREDI\nDimensao=165,93\nValor=45,67\nExtenso=155,60\nFavorecido=165,48\nCidade=100,41\nDia=70,41\nMes=57,41\nAno=20,41\nComplemento=165,13\n"
        "[756]\nNome=SICOOB\nDimensao=165,93\nValor=43,65\nExtenso=145,60\nFavorecido=165,50\nCidade=105,42\nDia=67,42\nMes=55,42\nAno=23,42\nComplemento=165,15\n";
    return t;
}

// Only the file name is set; reading waits until FindPosCheque needs the positions.
TDAZaPosCheques::TDAZaPosCheques() : fFileName(ProgramFolder::File("DAZaPosCheque.ini")) {}

// A new name does not load anything but clears fCarregado, so the next search reads the file.
// Setting the current name again does nothing, even if the file has changed. An empty name is
// accepted and selects the built-in table.
void TDAZaPosCheques::SetFileName(const std::string& AValue) {
    if (AValue == fFileName) return;
    if (!AValue.empty() && !std::filesystem::exists(AValue)) throw Exception("Arquivo: " + AValue + " não encontrado");
    fFileName = AValue;
    fCarregado = false;
}

// Emptying the list invalidates the pointers FindPosCheque has returned.
void TDAZaPosCheques::Clear() {
    fItems.clear();
    Dimensao = {154, 93};
    BancoPadrao = 0;
}

// Appends to fItems without clearing it, which is why Load calls Clear first.
void TDAZaPosCheques::LerTexto(const std::string& texto) {
    TMemIniFile ini;
    ini.SetText(texto);
    Dimensao = LerPonto(ini.ReadString("Cheque", "Dimensao", "154,93"));
    BancoPadrao = ini.ReadInteger("Cheque", "BancoPadrao", 0);
    for (const auto& secao : ini.ReadSections()) {
        int banco = StrToIntDef(Trim(secao), 0);
        // Section names are bank numbers; "Cheque" converts to 0 and is skipped here, as is any
        // other name that is not a positive number.
        if (banco <= 0) continue;
        TDAZaPosCheque c;
        c.CodBanco = banco;
        c.Nome = ini.ReadString(secao, "Nome", "");
        c.Valor = LerPonto(ini.ReadString(secao, "Valor", ""));
        c.Extenso = LerPonto(ini.ReadString(secao, "Extenso", ""));
        c.Favorecido = LerPonto(ini.ReadString(secao, "Favorecido", ""));
        c.Cidade = LerPonto(ini.ReadString(secao, "Cidade", ""));
        c.Dia = LerPonto(ini.ReadString(secao, "Dia", ""));
        c.Mes = LerPonto(ini.ReadString(secao, "Mes", ""));
        c.Ano = LerPonto(ini.ReadString(secao, "Ano", ""));
        c.Complemento = LerPonto(ini.ReadString(secao, "Complemento", ""));
        fItems.push_back(c);
    }
}

// A file that does not exist is no error: the built-in table takes its place. Failures while
// reading are reported under one message, and fCarregado is set only at the end, so a failed first
// load is tried again by the next search.
void TDAZaPosCheques::Load() {
    Clear();
    try {
        if (!fFileName.empty() && std::filesystem::exists(fFileName)) {
            TMemIniFile arquivo(fFileName);
            LerTexto(arquivo.GetText());
        } else {
            LerTexto(TextoPadrao());
        }
    } catch (const Exception&) {
        throw Exception("Erro ao carregar Posições de Cheques");
    }
    // BancoPadrao has to name an entry in the list, or the fallback in FindPosCheque would find
    // nothing. If it does not, the first bank takes over.
    bool temPadrao = false;
    for (const auto& c : fItems) temPadrao = temPadrao || c.CodBanco == BancoPadrao;
    if (!temPadrao) {
        if (!fItems.empty()) {
            BancoPadrao = fItems.front().CodBanco;
        } else {
            // With no bank at all, one generic layout is added. Its CodBanco is left at the
            // struct's default, which has to be 0 to match BancoPadrao.
            TDAZaPosCheque p;
            p.Nome = "PADRAO";
            p.Valor = {43, 63};
            p.Extenso = {145, 60};
            p.Favorecido = {165, 45};
            p.Cidade = {100, 38};
            p.Dia = {70, 38};
            p.Mes = {55, 38};
            p.Ano = {17, 38};
            p.Complemento = {165, 10};
            fItems.push_back(p);
            BancoPadrao = 0;
        }
    }
    fCarregado = true;
}

// The pointer leads into fItems and holds only until the next Clear or Load. The first match wins.
// For a bank without positions the result is the BancoPadrao entry, or null when
// UsaPadraoSeNaoAchar is false.
const TDAZaPosCheque* TDAZaPosCheques::FindPosCheque(int ACodBanco, bool UsaPadraoSeNaoAchar) {
    if (!fCarregado) Load();
    for (const auto& c : fItems)
        if (c.CodBanco == ACodBanco) return &c;
    if (!UsaPadraoSeNaoAchar) return nullptr;
    for (const auto& c : fItems)
        if (c.CodBanco == BancoPadrao) return &c;
    return nullptr;
}

// The cheque operations of the receipt printer.

bool TDAZaPosPrinter::AguardarCheque(TDAZaPosOperacaoCheque AOperacao, int SegundosEspera) {
    // Returns false at once, without waiting or ejecting, unless the port can be read, cheque
    // support is confirmed as 1 and the printer reports that it awaits a slip.
    if (!PodeLerDaPorta() || TemCheque() != 1) return false;
    TDAZaPosPrinterStatus st;
    fPosPrinterClass->LerStatus(st);
    if (!st.Has(stAguardandoSlip)) return false;
    // An earlier EjetarCheque leaves the flag set, which would end this wait before it began.
    fCancelarCheque = false;
    // The printer may never report the cheque in place: the wait is bounded by the waiting time
    // asked (30 s when none), then given up with a message the operator can read.
    const auto limite = std::chrono::steady_clock::now() +
                        std::chrono::seconds(SegundosEspera > 0 ? SegundosEspera : fEsperaChequePadrao);
    bool esgotado = false;
    while (!fCancelarCheque && !st.Has(stTOF)) {
        // The limit is tested between status readings only, so the wait can overrun it by about
        // half a second plus the time of a reading.
        if (std::chrono::steady_clock::now() >= limite) {
            esgotado = true;
            break;
        }
        // The printer is asked about every 500 ms, while the handler is called with agcSleep every
        // 50 ms in between, so a cancellation takes effect without waiting for the next status.
        auto prazo = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        if (OnAguardarCheque) OnAguardarCheque(st, AOperacao, fCancelarCheque);
        while (!fCancelarCheque && std::chrono::steady_clock::now() < prazo) {
            if (OnAguardarCheque) OnAguardarCheque(st, agcSleep, fCancelarCheque);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Flags of the previous reading must not carry over, or an old state could end the loop.
        st.Clear();
        fPosPrinterClass->LerStatus(st);
    }
    // Settled before EjetarCheque is called, since that sets fCancelarCheque itself.
    bool cancelado = fCancelarCheque || esgotado;
    if (cancelado) {
        // The handler gets a local flag because the outcome is already decided; changing it has no
        // effect.
        bool c = true;
        if (OnAguardarCheque) OnAguardarCheque(st, agcCancelado, c);
        EjetarCheque();
    } else {
        bool c = false;
        if (OnAguardarCheque) OnAguardarCheque(st, agcConcluido, c);
    }
    // Reset after the ejection and before the exception, so neither way out leaves a cancellation
    // behind. Running out of time throws, while a cancellation returns false.
    fCancelarCheque = false;
    if (esgotado) throw EPosPrinterException("Tempo esgotado aguardando o cheque. Verifique se o cheque foi inserido na impressora");
    return !cancelado;
}

// Positions are measured from the opposite corner of the cheque and scaled from millimetres to
// printer units. On a 154 by 93 cheque the point 145,60 leaves 9 and 33, which become 50 and 204.
std::string TDAZaPosPrinter::TextoNaPagina(TPoint APonto, const std::string& ATexto, const TPoint& ADimensao) {
    int dx = ADimensao.X - APonto.X, dy = ADimensao.Y - APonto.Y;
    // A point at or beyond the edge is held at 1: X 165 on a width of 154 would give -11, and a
    // negative position must not reach the command.
    if (dx < 2) dx = 1;
    if (dy < 2) dy = 1;
    TPoint p{int(std::trunc(dx * 5.65)), int(std::trunc(dy * 6.2))};
    // The text is converted to the code page before its formatting tags are decoded, so the
    // printer commands that replace the tags do not go through the conversion.
    std::string texto = CodificarPaginaDeCodigo(ATexto);
    fPosPrinterClass->AntesDecodificar(texto);
    texto = fTagProcessor.DecodificarTagsFormatacao(texto);
    fPosPrinterClass->DepoisDecodificar(texto);
    return fPosPrinterClass->ComandoPosicionaModoPagina(p) + texto + fPosPrinterClass->Cmd.PuloDeLinha;
}

// The settings must be in place before ComandoConfiguraModoPagina builds its command from them.
// They overwrite the component's ConfigModoPagina and are not restored afterwards.
std::string TDAZaPosPrinter::PrepararModoPaginaCheque() {
    ConfigModoPagina.EspacoEntreLinhas = 0;
    ConfigModoPagina.Direcao = dirBaixoParaTopo;
    ConfigModoPagina.Esquerda = 0;
    ConfigModoPagina.Topo = 0;
    ConfigModoPagina.Largura = 540;
    ConfigModoPagina.Altura = 858;
    return fPosPrinterClass->Cmd.LigaModoPagina + fPosPrinterClass->ComandoConfiguraModoPagina();
}

// AValor, the date and the texts are printed as given; CodBanco only selects the layout and gives
// way to the bank read from the cheque.
void TDAZaPosPrinter::ImprimirCheque(int CodBanco, double AValor, TDateTime ADataEmissao, const std::string& AFavorecido,
                                     const std::string& ACidade, const std::string& AComplemento, bool LerCMC7,
                                     int SegundosEspera) {
    GravarLog("ImprimirCheque( " + std::to_string(CodBanco) + ", " + FormatFloat("0.00", AValor) + ", " +
              FormatDateTime("dd/mm/yyyy", ADataEmissao) + ", " + AFavorecido + ", " + ACidade + ", " + AComplemento +
              ", " + (LerCMC7 ? "LerCMC7" : "NaoLerCMC7") + ", " + std::to_string(SegundosEspera) + " )");
    if (TemCheque() == 0) throw EPosPrinterException("Sem Impressora de Cheques");
    // The cheque is read only when the caller asks for it, the port can be read and a MICR reader
    // is confirmed. Otherwise the printing goes ahead without AguardarCheque.
    const bool ler = LerCMC7 && PodeLerDaPorta() && TemMICR() == 1;
    // Pending receipt text goes out first, so that it does not end up on the cheque.
    if (Buffer.Count() > 0) Imprimir("", false, true, true, 1);
    ImprimirCmd(fPosPrinterClass->ComandoCarregaCheque(ler, SegundosEspera));
    if (ler) {
        // A cancelled wait, or a printer that is not awaiting a slip, ends the call without
        // printing and without an exception.
        if (!AguardarCheque(agcImpressao, SegundosEspera)) return;
        try {
            // The reading is kept in LeituraCheque even if no bank can be taken from it. A failure
            // in this block is swallowed and the caller's CodBanco stays in use.
            LeituraCheque = fPosPrinterClass->LeituraCheque();
            int lido = BancoDoCMC7(LeituraCheque);
            if (lido != CodBanco) {
                GravarLog("   Usando CodBanco " + std::to_string(lido) + ", lido do CMC7");
                CodBanco = lido;
            }
        } catch (const std::exception&) {
        }
    }
    // Searched only now, because the reading above may have changed the bank.
    const TDAZaPosCheque* c = fCheques->FindPosCheque(CodBanco, true);
    if (!c) throw EPosPrinterException("Erro ao ler coordenadas do Banco: " + std::to_string(CodBanco));
    if (c->CodBanco != CodBanco)
        GravarLog("   Banco " + std::to_string(CodBanco) + " nao encontrado, usando Banco: " + std::to_string(c->CodBanco));
    // A copy, since the pointer leads into a list that Load rebuilds.
    const TDAZaPosCheque layout = *c;
    // Read after FindPosCheque, because the first search is what loads Dimensao.
    const TPoint dim = fCheques->Dimensao;
    DateParts d = DecodeDateTime(ADataEmissao);
    std::string cmd = PrepararModoPaginaCheque();
    // The # signs close the amount on both sides, in figures here and in words below.
    cmd += TextoNaPagina(layout.Valor, "#" + FormatFloat("#,##0.00", AValor) + "#", dim);
    cmd += TextoNaPagina(layout.Extenso, "#" + ValorPorExtenso(AValor) + "#", dim);
    cmd += TextoNaPagina(layout.Favorecido, AFavorecido, dim);
    cmd += TextoNaPagina(layout.Cidade, ACidade, dim);
    cmd += TextoNaPagina(layout.Dia, FormatFloat("00", d.Day), dim);
    cmd += TextoNaPagina(layout.Mes, NomeMes(d.Month), dim);
    cmd += TextoNaPagina(layout.Ano, FormatFloat("0000", d.Year), dim);
    cmd += TextoNaPagina(layout.Complemento, AComplemento, dim);
    const auto& k = fPosPrinterClass->Cmd;
    // One command carries the whole page. The page is printed before page mode is switched off,
    // which would otherwise discard it, and the final page feed follows in normal mode.
    ImprimirCmd(cmd + k.ImprimePagina + k.DesligaModoPagina + k.PuloDePagina);
}

// Prints one text at X,Y, in the same millimetres as the bank layouts but without consulting them.
void TDAZaPosPrinter::ImprimirTextoCheque(int X, int Y, const std::string& AString, bool AguardaCheque,
                                          int SegundosEspera) {
    GravarLog("ImprimirTextoCheque( " + std::to_string(X) + ", " + std::to_string(Y) + ", " + AString + " )");
    if (TemCheque() == 0) throw EPosPrinterException("Sem Impressora de Cheques");
    if (Buffer.Count() > 0) Imprimir("", false, true, true, 1);
    ImprimirCmd(fPosPrinterClass->ComandoCarregaCheque(false, SegundosEspera));
    // Without AguardaCheque, or on a port that cannot be read, the text is sent straight after the
    // load command; if the wait returns false nothing is printed.
    if (AguardaCheque && PodeLerDaPorta() && !AguardarCheque(agcImpressao, SegundosEspera)) return;
    std::string cmd = PrepararModoPaginaCheque() + TextoNaPagina(TPoint{X, Y}, AString, fCheques->Dimensao);
    const auto& k = fPosPrinterClass->Cmd;
    ImprimirCmd(cmd + k.ImprimePagina + k.DesligaModoPagina + k.PuloDePagina);
}

// Sends the read command and optionally waits for the cheque; the value itself is not stored in
// LeituraCheque here. Only a MICR answer of 0 is refused, so any other answer lets the command
// through.
void TDAZaPosPrinter::LerCMC7(bool AguardaCheque, int SegundosEspera) {
    GravarLog("LerCMC7");
    if (!PodeLerDaPorta())
        throw EPosPrinterException(std::string("Leitura de Informações não disponível na porta: ") +
                                   DeviceTypeName(fDevice->DeviceType()));
    if (TemMICR() == 0) throw EPosPrinterException("Sem leitor MICR");
    ImprimirCmd(fPosPrinterClass->ComandoLerCMC7(0));
    if (AguardaCheque) AguardarCheque(agcLerCMC7, SegundosEspera);
}

void TDAZaPosPrinter::EjetarCheque() {
    GravarLog("EjetarCheque");
    ImprimirCmd(fPosPrinterClass->ComandoEjetarCheque());
    // Ends a wait in progress when this is called from the OnAguardarCheque handler. Outside a
    // wait the flag stays set until the next AguardarCheque clears it.
    fCancelarCheque = true;
}

}  // namespace vantre
