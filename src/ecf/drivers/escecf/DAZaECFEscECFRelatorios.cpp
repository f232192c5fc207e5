// The ESC/ECF driver's reports and readings: management reports and linked-voucher lines, X and
// Z readings, fiscal-memory readings, operator and program identification, the formatting tags
// and the layout of printed lines.
#include <algorithm>

#include "base/Format.h"
#include "base/Text.h"
#include "devices/DAZaDevice.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/DAZaECFTempo.h"
#include "ecf/drivers/bematech/DAZaECFBematech.h"
#include "ecf/drivers/daruma/DAZaECFDaruma.h"
#include "ecf/drivers/epson/DAZaECFEpson.h"
#include "ecf/drivers/escecf/DAZaECFEscECFDriver.h"

namespace vantre {

namespace {

// Upper limit, in bytes, of the text carried by one CMD 9; LinhaRelatorioGerencial cuts longer
// text into several commands.
constexpr size_t kRelEscMaxBloco = 512;

// The reply's parameters joined, as lines.
void RelEscLinhas(const std::vector<std::string>& params, std::vector<std::string>& Linhas) {
    // The parameters are joined before splitting, so a line that runs across two of them comes out
    // whole. The width passed is the length of the whole text, which no line can exceed. An empty
    // reply leaves Linhas empty, and its former content is discarded in either case.
    std::string texto;
    for (const auto& p : params) texto += p;
    Linhas.clear();
    if (texto.empty()) return;
    Linhas = AjustaLinhas(texto, int(texto.size()));
}

}  // namespace

// ---- layout ----

std::string TDAZaECFEscECF::AjustaColunas(const std::string& Texto, int MaxLinhas) {
    // Splits the text at line feeds and wraps what is wider than the paper: with 48 columns, a
    // 100-character line becomes 48, 48 and 4. At least one column is assumed, since with zero the
    // wrapping loop would never advance.
    const size_t colunas = size_t(std::max(fpColunas, 1));
    const std::string texto = StringReplaceAll(Texto, "\r\n", "\n");
    std::vector<std::string> linhas;
    size_t pos = 0;
    while (pos < texto.size()) {
        const size_t lf = texto.find('\n', pos);
        const size_t fimLinha = lf == std::string::npos ? texto.size() : lf;
        size_t n = fimLinha - pos;
        if (n > colunas) {
            n = colunas;
            // a short tag is not split
            if (texto[pos + n - 1] == '<') n += 2;
            else if (n >= 2 && texto.compare(pos + n - 2, 2, "</") == 0) n += 2;
            // The two extra characters must not run past the end of this line into the next one.
            n = std::min(n, fimLinha - pos);
            linhas.push_back(texto.substr(pos, n));
            pos += n;
        } else {
            linhas.push_back(texto.substr(pos, n));
            // Steps over the line feed. A last line without one puts pos past the end and stops
            // the loop, and a final line feed adds no empty line.
            pos = fimLinha + 1;
        }
    }
    // Empty text still yields one line; without it r would be empty and r.back() below undefined.
    if (linhas.empty()) linhas.emplace_back();
    // A MaxLinhas of zero or less means no limit; otherwise the lines beyond it are dropped.
    if (MaxLinhas > 0 && int(linhas.size()) > MaxLinhas) linhas.resize(size_t(MaxLinhas));
    std::string r;
    for (auto& l : linhas) {
        // A line lengthened to keep a tag whole stays whole.
        if (IsBematech() && l.size() < colunas) l.append(colunas - l.size(), ' ');
        r += l + "\n";
    }
    // The last line feed becomes a NUL that stays in the string and counts in its size: "ab\ncd"
    // returns "ab\ncd" plus one NUL.
    r.back() = '\0';
    return r;
}

// Turns bare line feeds into CR LF. Daruma, and Epson when not on the library port, get the text
// back unchanged.
std::string TDAZaECFEscECF::AjustaQuebrasDeLinha(const std::string& Texto) {
    const bool epsonBiblioteca = IsEpson() && fpDevice && fpDevice->IsDLLPort();
    if (!(IsBematech() || epsonBiblioteca || (!IsDaruma() && !IsEpson()))) return Texto;
    std::string r;
    r.reserve(Texto.size() + Texto.size() / 8);
    for (char c : Texto) {
        if (c == '\n') {
            // A line feed after ESC is data escaped by TraduzirTagBloco, not a line end, so it
            // gets no CR. Bematech also loses the ESC: "\x1B\n" becomes "\n", while a plain "\n"
            // becomes "\r\n".
            if (!r.empty() && r.back() == '\x1B') {
                if (IsBematech()) r.pop_back();
                r += '\n';
                continue;
            }
            r += "\r\n";
            continue;
        }
        r += c;
    }
    return r;
}

// ---- formatting tags ----

std::string TDAZaECFEscECF::TraduzirTag(const std::string& ATag) {
    if (IsBematech()) return TraduzirTagBematech(ATag);
    if (IsEpson()) return TraduzTagAtributoEpson(ATag, this);
    if (IsDaruma()) return TraduzirTagDaruma(ATag);
    return TDAZaECFClass::TraduzirTag(ATag);
}

// Translates a block by the printer's make, then escapes the control bytes in the result. Daruma's
// translation returns at once, without the escaping.
std::string TDAZaECFEscECF::TraduzirTagBloco(const std::string& ATag, const std::string& Conteudo) {
    std::string r;
    if (IsBematech()) r = TraduzirTagBlocoBematech(ATag, Conteudo, *this, false);
    else if (IsEpson()) r = TraduzTagBlocoEpson(ATag, Conteudo, this);
    else if (IsDaruma()) return TraduzirTagBlocoDaruma(ATag, Conteudo, *this);
    else r = TDAZaECFClass::TraduzirTagBloco(ATag, Conteudo);
    std::string escapado;
    escapado.reserve(r.size() + 8);
    for (char c : r) {
        // ESC marks these bytes as block content, so that LinhaRelatorioGerencial and
        // AjustaQuebrasDeLinha can tell them from real line ends.
        if (c == '\0' || c == '\n' || (c == '\r' && IsEpson())) escapado += '\x1B';
        escapado += c;
    }
    return escapado;
}

// ---- management reports and linked vouchers ----

void TDAZaECFEscECF::AbreRelatorioGerencial(int Indice) {
    fsComando.SetCMD(12);
    // Any index below 2, including zero and negatives, opens report 1.
    fsComando.AddParamInteger(Indice < 2 ? 1 : Indice);
    EnviaEscECF();
    RespostasComando().Clear();
    GuardaResposta({"COO", "DataHora", "VendaBruta", "NumSerie"});
    GravaMemoriaRespostas(false);
}

void TDAZaECFEscECF::LinhaRelatorioGerencial(const std::string& Linha, int /*IndiceBMP*/) {
    // Escaped CR and LF are swapped for placeholder bytes while AjustaColunas runs, as it would
    // split the line at them. Each swap keeps the length, so the column count holds. They are
    // restored before AjustaQuebrasDeLinha, which must see the ESC in front of the line feed.
    std::string texto = StringReplaceAll(StringReplaceAll(Linha, "\x1B\r", "\x1B\xD5"), "\x1B\n", "\x1B\xD2");
    texto = AjustaColunas(texto);
    texto = StringReplaceAll(StringReplaceAll(texto, "\x1B\xD5", "\x1B\r"), "\x1B\xD2", "\x1B\n");
    texto = AjustaQuebrasDeLinha(texto);
    const size_t colunas = size_t(std::max(fpColunas, 1));
    size_t pos = 0;
    while (pos < texto.size()) {
        size_t n = texto.size() - pos;
        if (n > kRelEscMaxBloco) {
            // Looks backwards for the last line feed inside the 512-byte window, so that a block
            // ends on a whole line: one at offset 499 gives a block of 500.
            const size_t lf = texto.rfind('\n', pos + kRelEscMaxBloco - 1);
            n = lf == std::string::npos || lf < pos ? 0 : lf - pos + 1;
            // With no line feed in the window, the block holds a whole number of rows: 48 columns
            // give 10 rows, 480 bytes. The next line caps it for widths above 512.
            if (n == 0) n = std::max<size_t>(kRelEscMaxBloco / colunas, 1) * colunas;
            n = std::min(n, kRelEscMaxBloco);
        }
        std::string bloco = texto.substr(pos, n);
        // A full block gives up its final line feed. pos still advances by n, so that line feed is
        // not sent with the next block either.
        if (bloco.size() == kRelEscMaxBloco && bloco.back() == '\n') bloco.pop_back();
        fsComando.SetCMD(9);
        fsComando.AddParamString(bloco);
        // The timeout follows the lines to print, one for every four line feeds: 40 give 10, fewer
        // than four give 0.
        fsComando.SetTimeOut(int(std::count(bloco.begin(), bloco.end(), '\n') / 4));
        EnviaEscECF();
        size_t avanca = n;
        // Applies when a block without a line feed is exactly one row, which needs a width of 257
        // to 512. The line feed that follows only ends that row and is skipped, or it would go out
        // as a blank line.
        if (n == colunas && texto[pos + n - 1] != '\n' && pos + n < texto.size() && texto[pos + n] == '\n') ++avanca;
        pos += avanca;
    }
}

void TDAZaECFEscECF::SegundaViaVinculado() {
    fsComando.SetCMD(14);
    EnviaEscECF();
}

void TDAZaECFEscECF::ReimpressaoVinculado() {
    fsComando.SetCMD(15);
    EnviaEscECF();
}

void TDAZaECFEscECF::FechaRelatorio() {
    fsComando.SetCMD(10);
    fsComando.AddParamInteger(1);
    EnviaEscECF();
    GuardaResposta({"COO", "DataHora", "VendaBruta"});
    // Reached only when the send did not throw; after a failure the payment state stays as it was.
    fsEmPagamento = false;
    GravaMemoriaRespostas(false);
}

// ---- printer functions ----

void TDAZaECFEscECF::AbreGaveta() {
    fsComando.SetCMD(6);
    EnviaEscECF();
}

void TDAZaECFEscECF::LeituraX() {
    fsComando.SetCMD(20);
    // 0 prints the reading; LeituraXSerial sends 1 and takes the lines from the reply.
    fsComando.AddParamInteger(0);
    EnviaEscECF();
}

void TDAZaECFEscECF::LeituraXSerial(std::vector<std::string>& Linhas) {
    fsComando.SetCMD(20);
    fsComando.AddParamInteger(1);
    EnviaEscECF();
    RelEscLinhas(fsResposta.Params(), Linhas);
}

void TDAZaECFEscECF::CortaPapel(bool /*CorteParcial*/) {
    // The partial-cut choice is ignored: both kinds of call send the same command.
    fsComando.SetCMD(11);
    EnviaEscECF();
    TempoECF().Dorme(100);
}

void TDAZaECFEscECF::MudaHorarioVerao() { MudaHorarioVerao(!HorarioVerao()); }

void TDAZaECFEscECF::MudaHorarioVerao(bool EHorarioVerao) {
    fsComando.SetCMD(80);
    fsComando.AddParamInteger(EHorarioVerao ? 1 : 0);
    EnviaEscECF();
}

// ---- the Z reduction ----

void TDAZaECFEscECF::ReducaoZ(TDateTime DataHora) { ReducaoZ(DataHora, false, false); }

void TDAZaECFEscECF::ReducaoZ(TDateTime DataHora, bool RelogioRecuperado, bool CupomRecuperado) {
    // A zero date or -1 stands for the printer's own clock. The date and time then go as two empty
    // parameters, which keeps the command's parameter count the same.
    const bool relogioDoECF = DataHora.IsZero() || DataHora.Value == -1;
    fsComando.SetCMD(21);
    if (relogioDoECF) {
        fsComando.AddParamString("");
        fsComando.AddParamString("");
    } else {
        fsComando.AddParamDateTime(DataHora, "D");
        fsComando.AddParamDateTime(DataHora, "H");
    }
    fsComando.AddParamInteger(0);
    // The wait is never under 120: a TimeOut of 30 is raised, one of 200 is kept.
    fsComando.SetTimeOut(std::max(TimeOut(), 120));
    try {
        EnviaEscECF();
    } catch (const EDAZaECFSemResposta&) {
        // Copied now, because a recovery sends further commands and their replies replace this
        // one.
        const int cat = fsResposta.CAT(), motivo = fsResposta.RET().ECF();
        // Each recovery runs once; a second refusal of the same kind is the caller's.
        if ((cat == 13 || cat == 16) && motivo == 3 && !RelogioRecuperado) {
            // The -1 makes the retry use the printer's clock instead of the refused date. The
            // flags travel along, so there are at most three attempts: the first, one after the
            // clock and one after the open coupon.
            ReducaoZ(TDateTime(-1), true, CupomRecuperado);
            return;
        }
        // Category 5, reason 1 is an open Cupom Fiscal. CMD 31 goes first, then the reduction is
        // repeated; if CMD 31 fails, its exception reaches the caller.
        if (cat == 5 && motivo == 1 && !CupomRecuperado) {
            fsComando.SetCMD(31);
            EnviaEscECF();
            ReducaoZ(DataHora, RelogioRecuperado, true);
            return;
        }
        throw;
    }
    // A successful retry has already run these closing steps, which is why both recoveries return
    // above.
    TempoECF().Dorme(800);
    RespostasComando().Clear();
    GravaMemoriaRespostas(true);
}

// ---- fiscal-memory readings ----

void TDAZaECFEscECF::LeituraMemoriaFiscal(int Destino, int Forma, int Tipo, const std::string& Inicial,
                                          const std::string& Final, std::vector<std::string>* Linhas) {
    // The other overloads all end here. Destino is 0 for paper and 1 for the reply, Forma 2 for
    // simplified and 1 for full, Tipo 1 for dates and 2 for reduction numbers. A null Linhas
    // leaves the reply unread.
    fsComando.SetCMD(22);
    fsComando.AddParamInteger(Destino);
    fsComando.AddParamInteger(Forma);
    fsComando.AddParamInteger(Tipo);
    fsComando.AddParamString(Inicial);
    fsComando.AddParamString(Final);
    EnviaEscECF();
    if (Linhas) RelEscLinhas(fsResposta.Params(), *Linhas);
}

void TDAZaECFEscECF::LeituraMemoriaFiscal(TDateTime DataInicial, TDateTime DataFinal, bool Simplificada) {
    LeituraMemoriaFiscal(0, Simplificada ? 2 : 1, 1, FormatDateTime("ddmmyyyy", DataInicial),
                         FormatDateTime("ddmmyyyy", DataFinal), nullptr);
}

void TDAZaECFEscECF::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) {
    LeituraMemoriaFiscal(0, Simplificada ? 2 : 1, 2, std::to_string(ReducaoInicial), std::to_string(ReducaoFinal),
                         nullptr);
}

void TDAZaECFEscECF::LeituraMemoriaFiscalSerial(TDateTime DataInicial, TDateTime DataFinal,
                                                std::vector<std::string>& Linhas, bool Simplificada) {
    LeituraMemoriaFiscal(1, Simplificada ? 2 : 1, 1, FormatDateTime("ddmmyyyy", DataInicial),
                         FormatDateTime("ddmmyyyy", DataFinal), &Linhas);
}

void TDAZaECFEscECF::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal,
                                                std::vector<std::string>& Linhas, bool Simplificada) {
    LeituraMemoriaFiscal(1, Simplificada ? 2 : 1, 2, std::to_string(ReducaoInicial), std::to_string(ReducaoFinal),
                         &Linhas);
}

std::string TDAZaECFEscECF::CapturaXMLCupom(const std::string& Inicial, const std::string& Final, int Tipo) {
    fsComando.SetCMD(150);
    fsComando.AddParamInteger(Tipo);
    fsComando.AddParamString(Inicial);
    fsComando.AddParamString(Final);
    EnviaEscECF();
    // The reply's parameters are joined with nothing between them; a reply without parameters
    // gives an empty string.
    std::string r;
    for (const auto& p : fsResposta.Params()) r += p;
    return r;
}

// ---- identification ----

void TDAZaECFEscECF::IdentificaOperador(const std::string& Nome) {
    // Cut to 20 bytes before the comparison below; with the full name, a longer one would never
    // match and would be sent on every call.
    const std::string nome = Nome.size() > 20 ? Nome.substr(0, 20) : Nome;
    std::string atual;
    try {
        // Each make keeps the operator in a different register. For any other make, or when the
        // read fails, atual stays empty and a name that is not blank is sent.
        if (IsBematech()) atual = ParametroRegistro("99|05", 2);
        else if (IsDaruma()) atual = RetornaInfoECF("130");
        else if (IsEpson()) atual = RetornaInfoECF("99|17");
    } catch (const Exception&) {
        atual.clear();
    }
    if (Trim(atual) == Trim(nome)) return;
    fsComando.SetCMD(154);
    fsComando.AddParamString(nome);
    EnviaEscECF();
}

void TDAZaECFEscECF::IdentificaPAF(const std::string& NomeVersao, const std::string& MD5) {
    // The MD5 is cut or padded to exactly one row, so NomeVersao starts at a fixed position: 32
    // characters on 48 columns get 16 spaces. A negative width counts as 0, since the cast to
    // size_t would make it huge.
    const size_t colunas = size_t(std::max(fpColunas, 0));
    std::string md5 = MD5.size() > colunas ? MD5.substr(0, colunas) : MD5;
    md5.append(colunas - md5.size(), ' ');
    std::string paf = md5 + (IsBematech() ? " " : "") + NomeVersao;
    // With 48 columns this leaves 36 characters for NomeVersao, or 35 on Bematech because of its
    // extra space.
    if (paf.size() > 84) paf.resize(84);
    fsComando.SetCMD(24);
    fsComando.AddParamString(paf);
    EnviaEscECF();
    // Stored after the send, so fsPAF holds the last text the printer took, as cut and padded
    // here.
    fsPAF = paf;
}

}  // namespace vantre
