// The Daruma driver's printer functions: readings X and Z, the drawer and the cutter, cheques,
// the printer's settings, the operator, the coded text, and the formatting and barcode tags that
// the ESC/ECF driver shares.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/Format.h"
#include "base/Text.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/drivers/daruma/DAZaECFDaruma.h"
#include "ecf/drivers/daruma/DAZaECFDarumaComandos.h"

namespace vantre {

namespace {

// Tamanho is stored because some sequences end in a zero byte, such as 1Bh 57h 00h for "</e>": a
// strlen would count 2 and lose that last byte.
struct TTagDaruma {
    const char* Tag;
    const char* Sequencia;
    size_t Tamanho;
};
const TTagDaruma kTags[] = {
    {"<e>", "\x1B\x57\x01", 3}, {"</e>", "\x1B\x57\x00", 3}, {"<n>", "\x1B\x47\x01", 3}, {"</n>", "\x1B\x47\x00", 3},
    {"<s>", "\x1B\x2D\x01", 3}, {"</s>", "\x1B\x2D\x00", 3}, {"<c>", "\x1B\x0F", 2},     {"</c>", "\x12", 1},
};

// The order matters: TraduzirTagBlocoDaruma sends the index plus one as the type, so "<code128>"
// at index 4 goes out as 5. A new tag put in the middle would shift the types after it.
const char* const kTiposCodigoBarras[] = {"<ean13>", "<ean8>",     "<std>", "<inter>", "<code128>", "<code39>",
                                          "<code93>", "<upca>", "<codabar>", "<msi>", "<code11>"};

// The 40 setting characters of ESC E4h: "X" keeps a setting, `flag` at `posicao` (from 0) changes it.
std::string Configuracao(size_t posicao, char flag) {
    // `posicao` must be below 40. Configuracao(5, '1') gives five "X", then "1", then 34 "X", so
    // one setting changes and 39 stay.
    std::string s(40, 'X');
    s[posicao] = flag;
    return TDAZaECFDarumaKit::ComandoDaruma(TDAZaECFDarumaKit::opConfiguracao, famFS345) + s;
}

int Limita(int v, int minimo, int maximo) { return std::min(std::max(v, minimo), maximo); }

}  // namespace

// ---- tags and barcodes ----

// The tags as the component's tag processor hands them (lower case): another spelling is no tag.
std::string TraduzirTagDaruma(const std::string& ATag) {
    for (const TTagDaruma& t : kTags)
        if (ATag == t.Tag) return std::string(t.Sequencia, t.Tamanho);
    return {};
}

std::string TraduzirTagBlocoDaruma(const std::string& ATag, const std::string& Conteudo, TDAZaECFClass& ECF) {
    // A tag that is not in the list gives back its content unchanged, so the text between the tags
    // still prints.
    for (size_t i = 0; i < std::size(kTiposCodigoBarras); ++i)
        if (ATag == kTiposCodigoBarras[i]) return MontaCodigoBarras(int(i) + 1, Conteudo, ECF);
    return Conteudo;
}

std::string MontaCodigoBarras(int Tipo, const std::string& Conteudo, TDAZaECFClass& ECF) {
    // Only two drivers build these sequences: the Daruma driver itself and the ESC/ECF driver.
    const bool escECF = dynamic_cast<TDAZaECFDaruma*>(&ECF) == nullptr;
    const TDAZaECFConfigBarras& barras = ECF.ConfigBarras();
    const int largura = Limita(barras.LarguraLinha, 2, 5);
    // Height 0 means not set and takes the driver's default; other values are held to 5 to 99,
    // which also fits the two digits of the Daruma form. 120 becomes 99 and 3 becomes 5.
    const int altura = barras.Altura == 0 ? (escECF ? 50 : 5) : Limita(barras.Altura, 5, 99);
    const int mostra = barras.MostrarCodigo ? 1 : 0;
    // Here the parameters are raw bytes: type 1, width 2, height 50 and code shown go out as 01h
    // 02h 32h 01h.
    if (escECF)
        return std::string{TDAZaECFDarumaKit::ESC, 'b', char(Tipo), char(largura), char(altura), char(mostra)} + Conteudo + '\0' +
               "\x16\x12";
    // The same parameters go as digits in fields of 2, 1, 2 and 2 characters. The closing zero is
    // added as a char, because a "\0" literal would add nothing.
    return std::string{TDAZaECFDarumaKit::ESC, 'b'} + CampoNumerico(Tipo, 2) + CampoNumerico(largura, 1) + CampoNumerico(altura, 2) +
           CampoNumerico(mostra, 2) + Conteudo + '\0';
}

std::string TDAZaECFDaruma::TraduzirTag(const std::string& ATag) { return TraduzirTagDaruma(ATag); }

std::string TDAZaECFDaruma::TraduzirTagBloco(const std::string& ATag, const std::string& Conteudo) {
    return TraduzirTagBlocoDaruma(ATag, Conteudo, *this);
}

// ---- readings ----

std::string TDAZaECFDaruma::LimpaLeitura(const std::string& resposta) const {
    // The longer sequences first, so that removing one never leaves part of another.
    std::vector<std::string> sequencias = fsComandosImpressao;
    std::stable_sort(sequencias.begin(), sequencias.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    std::string texto = resposta;
    for (const std::string& s : sequencias) texto = StringReplaceAll(texto, s, "");
    return texto;
}

// The printing sequences are removed before the code page is decoded, since decoding could change
// the bytes that LimpaLeitura looks for. Linhas is emptied after the reply arrives, so a command
// that raises leaves it as it was.
void TDAZaECFDaruma::LeituraSerial(const std::string& cmd, int segundos, std::vector<std::string>& Linhas) {
    fsEsperaFFCR = true;
    const std::string texto = DecodificarPaginaDeCodigoECF(LimpaLeitura(EnviaComando(cmd, segundos)));
    Linhas.clear();
    std::string linha;
    for (size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        // CR, LF and CR LF each end one line, and empty lines are kept: "A\r\n\r\nB" gives "A", ""
        // and "B".
        if (c == '\r' || c == '\n') {
            Linhas.push_back(linha);
            linha.clear();
            if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
        } else {
            linha += c;
        }
    }
    if (!linha.empty()) Linhas.push_back(linha);
}

void TDAZaECFDaruma::LeituraX() {
    // Dropped before the command, so that NumCupom asks the printer again even if the printing
    // raises; fsRet244 is cleared only once the command has returned.
    fsNumCupom.clear();
    EnviaImprimindo(ComandoDaruma(opLeituraX, Familia()), Familia() == famMFD ? 0 : 40);
    fsRet244.clear();
}

void TDAZaECFDaruma::LeituraXSerial(std::vector<std::string>& Linhas) {
    fsNumCupom.clear();
    Linhas.clear();
    if (Familia() != famMFD) return;
    LeituraSerial(CmdFS('F', 0xEB) + "1", 10, Linhas);
    fsRet244.clear();
}

void TDAZaECFDaruma::ReducaoZ(TDateTime DataHora) {
    fsNumCupom.clear();
    // A zero date takes the component's clock. 5 March 2024, 14:07:09 is sent as "050324140709".
    if (DataHora.IsZero()) DataHora = Componente().DataHora();
    const std::string quando = FormatDateTime("ddmmyyhhnnss", DataHora);
    if (Familia() == famMFD) {
        // An open coupon (extended error 78) is cancelled once and the reduction tried again; a
        // second refusal reaches the caller.
        for (int tentativa = 1;; ++tentativa) {
            try {
                EnviaImprimindo(ComandoDaruma(opReducaoZ, famMFD) + quando, 15);
                break;
            } catch (const EDAZaECFErro& e) {
                if (tentativa > 1 || e.Message().find("078") == std::string::npos) throw;
            }
            // This stands outside the try block, so an error while cancelling ends the method
            // instead of starting another attempt.
            CancelaCupom(0);
        }
    } else {
        EnviaImprimindo(ComandoDaruma(opReducaoZ, Familia()) + quando, 180);
    }
    fsRet244.clear();
}

// ---- drawer and cutter ----

void TDAZaECFDaruma::AbreGaveta() {
    // Both drawer commands below are sent, whatever happens to the first. Retries are off for
    // them, and the caller's setting is put back at the end.
    const bool retentar = Retentar();
    SetRetentar(false);
    try {
        EnviaComando(std::string{ESC} + "p000");
    } catch (const Exception&) {
    }
    try {
        EnviaComando(CmdESC(0xE6), 5);
    } catch (const Exception&) {
    }
    SetRetentar(retentar);
}

void TDAZaECFDaruma::CortaPapel(bool CorteParcial) {
    if (Familia() != famMFD) {
        TDAZaECFClass::CortaPapel(CorteParcial);
        return;
    }
    // Registro returns text, so an empty reply or "0" sorts below "1" and leaves the cut to the
    // base class.
    if (Registro(113) < "1" || fsModeloDaruma == fs700L) {
        TDAZaECFClass::CortaPapel(CorteParcial);
        return;
    }
    std::string cmd = CmdFS('N', 0xCA);
    // This depends on the order of the model enumeration: models after fs700L get an extra 01h for
    // a full cut, while earlier ones get the same command for both kinds.
    if (fsModeloDaruma > fs700L && !CorteParcial) cmd += '\x01';
    EnviaComando(cmd);
    Dorme(100);
}

// ---- cheque ----

void TDAZaECFDaruma::ImprimeCheque(const std::string& Banco, double Valor, const std::string& Favorecido,
                                   const std::string& Cidade, TDateTime Data, const std::string& Observacao) {
    bool continuar = true;
    InformaEstadoCheque(chqIdle, continuar);
    // StrToInt raises for a bank that is not a number, before any of the commands below is sent.
    const std::string banco = CampoNumerico(StrToInt(Trim(Banco)), 3);
    const std::string favorecido = Trim(Favorecido).substr(0, 65);
    const std::string cidade = Trim(Cidade).substr(0, 25);
    const std::string observacao = Trim(Observacao).substr(0, 80);
    const std::string valor = CampoValor(std::abs(Valor), 2, 12, kCampoCheque);
    EnviaComando(CmdESC(0xBE) + "20");
    EnviaComando(std::string{ESC, 'b'} + banco);
    // City, payee and note vary in length and are closed by FFh; bank, date and amount have a set
    // width and go without it.
    EnviaComando(std::string{ESC, 'c'} + cidade + FFh);
    EnviaComando(std::string{ESC, 'd'} + FormatDateTime("ddmmyyyy", Data));
    EnviaComando(std::string{ESC, 'f'} + favorecido + FFh);
    SetAguardaImpressao(true);
    InformaEstadoCheque(chqPosicione, continuar);
    // The amount is held back until the cheque is in place, so a refusal here cancels before it is
    // sent.
    if (!continuar) {
        CancelaImpressaoCheque();
        return;
    }
    InformaEstadoCheque(chqImprimindo, continuar);
    EnviaComando(std::string{ESC, 'v'} + valor);
    InformaEstadoCheque(chqRetire, continuar);
    // The note is a second pass with its own wait and its own chance to refuse; by then the
    // cheque's amount has already been sent.
    if (!observacao.empty()) {
        SetAguardaImpressao(true);
        InformaEstadoCheque(chqAutenticacao, continuar);
        if (continuar)
            EnviaComando(std::string{ESC, 't'} + observacao + FFh);
        else
            CancelaImpressaoCheque();
    }
}

void TDAZaECFDaruma::CancelaImpressaoCheque() { EnviaComando(std::string{ESC} + "mE"); }

// ---- settings ----

void TDAZaECFDaruma::MudaHorarioVerao() { MudaHorarioVerao(!HorarioVerao()); }

void TDAZaECFDaruma::MudaHorarioVerao(bool EHorarioVerao) {
    const char flag = EHorarioVerao ? '1' : '0';
    if (Familia() == famMFD)
        EnviaComando(CmdFS('C', 0xC8) + flag);
    else
        EnviaComando(Configuracao(5, flag));
}

void TDAZaECFDaruma::MudaArredondamento(bool Arredondar) {
    EnviaComando(Configuracao(4, Arredondar ? '1' : '0'));
    // The blank drops the remembered rounding state, which the command has just made out of date.
    fsArredonda = ' ';
}

void TDAZaECFDaruma::ImpactoAgulhas(int NivelForca) {
    if (Familia() == famMFD) return;
    EnviaComando(Configuracao(13, NivelForca < 3 ? '0' : '2'));
}

void TDAZaECFDaruma::IdentificaOperador(const std::string& Nome) {
    EnviaComando(ComandoDaruma(opOperador, Familia()) + CampoTexto(Nome, 20));
}

bool TDAZaECFDaruma::DecodificaTexto(char Operacao, const std::string& Texto, std::string& Resposta) {
    if (Familia() != famMFD) throw EDAZaECFErro("A Impressora não suporta este comando ! ");
    const int versao = VersaoNumero();
    // The limits differ: the fs600 models need more than 10400, so 10400 itself is refused, while
    // the fs700 models are accepted from 10001 on.
    const bool permitido = ((fsModeloDaruma == fs600 || fsModeloDaruma == fs600USB) && versao > 10400) ||
                           ((fsModeloDaruma == fs700L || fsModeloDaruma == fs700H || fsModeloDaruma == fs700M) &&
                            versao >= 10001);
    if (!permitido) throw EDAZaECFErro("Versão do Firmeware da Impressora não suporta este comando ! ");
    const std::string r = EnviaComando(CmdFS('F', 0xF4) + Operacao + Texto + FFh, 10);
    // Nine characters of head and three of tail are cut off: a reply of 20 gives the 8 from offset
    // 9, and one of 12 or fewer gives an empty text.
    Resposta = r.size() > 12 ? r.substr(9, r.size() - 12) : std::string();
    return Operacao != 'V' || Resposta != "0";
}

}  // namespace vantre
