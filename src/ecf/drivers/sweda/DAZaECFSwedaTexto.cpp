// The ESC "." text protocol shared by the older Sweda printers and the Quattro.
#include "ecf/drivers/sweda/DAZaECFSwedaTexto.h"

#include <algorithm>

#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "devices/DAZaDevice.h"
#include "devices/SerialPort.h"
#include "ecf/DAZaECFComponente.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/DAZaECFTempo.h"

namespace vantre {

// The handshake is set only when a device exists. The 40 columns are the default width to which
// LinhasRodape wraps and pads its lines.
TDAZaECFSwedaTexto::TDAZaECFSwedaTexto(TDAZaECFDono* AOwner) : TDAZaECFClass(AOwner) {
    if (fpDevice) fpDevice->SetHandShake(hsDTR_DSR);
    fpColunas = 40;
}

TDAZaECFSwedaTexto::~TDAZaECFSwedaTexto() {
    // Desativar may raise, and an exception leaving a destructor would end the program, so it
    // stops here.
    try {
        Desativar();
    } catch (...) {
    }
}

void NaoFiscalCompletoSweda(TDAZaECFComponente& c, const std::string& CodCNF, double Valor,
                            const std::string& CodFormaPagto, const std::string& Obs, int IndiceBMP) {
    // Opening stays outside the try: if it fails there is no voucher to cancel, and its error goes
    // straight to the caller.
    c.AbreNaoFiscal("", "", "");
    try {
        c.RegistraItemNaoFiscal(CodCNF, Valor, "");
        try {
            c.SubtotalizaNaoFiscal(0, "");
        } catch (const Exception&) {
        }
        try {
            c.EfetuaPagamentoNaoFiscal(CodFormaPagto, Valor, "", false);
        } catch (const Exception&) {
        }
        c.FechaNaoFiscal(Obs, IndiceBMP);
    } catch (...) {
        // A failure of the cancellation is swallowed so that the throw below still raises the
        // error that caused it.
        try {
            c.CancelaNaoFiscal();
        } catch (const Exception&) {
        }
        throw;
    }
}

std::string TDAZaECFSwedaTexto::QuadroSweda(const std::string& cmd) { return std::string(1, kESC) + "." + cmd + "}"; }

// PosSweda(".+0042}", 3, 6) takes four characters from offset 2 and gives "0042". A start below 1
// counts as 1, and an inverted range or a start past the end gives an empty text.
std::string TDAZaECFSwedaTexto::PosSweda(const std::string& s, int de, int ate) {
    if (de < 1) de = 1;
    if (ate < de || size_t(de) > s.size()) return {};
    return s.substr(size_t(de - 1), size_t(ate - de + 1));
}

char TDAZaECFSwedaTexto::LetraSweda(const std::string& s, int pos) {
    return pos >= 1 && size_t(pos) <= s.size() ? s[size_t(pos - 1)] : ' ';
}

bool TDAZaECFSwedaTexto::RespostaCompletaSweda(const std::string& r) {
    // Keeps the subtractions below from wrapping around on a short buffer.
    if (r.size() < 3) return false;
    if (r.compare(r.size() - 3, 3, "}\r\n") == 0) return true;
    return r.back() == '}' || r[r.size() - 2] == '}';
}

void TDAZaECFSwedaTexto::LinhaEnvio(bool ligada) {
    if (!fpDevice) return;
    if (fpDevice->HandShake() == hsDTR_DSR)
        fpDevice->Serial().SetDTR(ligada);
    else if (fpDevice->HandShake() == hsRTS_CTS)
        fpDevice->Serial().SetRTS(ligada);
}

// Builds the frame, sends it until TransmiteComando accepts it, then lets LeResposta fill
// fpRespostaComando. The derived class supplies the line handling around the frame and the reading
// of the reply's meaning.
std::string TDAZaECFSwedaTexto::EnviaComando_ECF(const std::string& cmd) {
    fpComandoEnviado.clear();
    fpRespostaComando.clear();
    // The destructor runs AposComando on each way out, including an exception from the port or
    // from the error report, so a derived class can undo there what it did for the command.
    struct AoFim {
        TDAZaECFSwedaTexto& d;
        ~AoFim() { d.AposComando(); }
    } aoFim{*this};

    const std::string quadro = QuadroSweda(cmd);
    TSerialPort& porta = fpDevice->Serial();
    porta.DeadlockTimeout = 2000;
    AntesDoQuadro();
    while (fpComandoEnviado.empty()) {
        // Leftovers of an earlier exchange would be taken for this command's reply. "++" continues
        // a reading already under way, so what has arrived for it is kept.
        if (cmd != "++") porta.Purge();
        if (TransmiteComando(quadro)) fpComandoEnviado = quadro;
    }
    AposQuadro();
    LeResposta();

    // AnalisaResposta takes R by reference and may rewrite it; the caller gets the rewritten text,
    // while fpRespostaComando keeps what was received.
    std::string R = fpRespostaComando;
    const TDAZaECFSwedaAnalise a = AnalisaResposta(R);
    if (a.PoucoPapel) AvisaPoucoPapel("Papel acabando");
    // Stored after the analysis, which therefore still finds the previous accepted sequence in
    // fsOldSeq.
    GuardaSequencia(R);
    std::string erro = a.Erro;
    if (a.Verifique)
        erro += "\r\nVerifique:\r\n- A impressora está ligada ? \r\n- A tampa está aberta ?\r\n- Os cabos estão conectados ?";
    // ErroRetornadoImpressora may return instead of raising, as when the end of paper is set to be
    // ignored; the reply is then handed back without the pause.
    if (!erro.empty()) {
        ErroRetornadoImpressora(erro, a.FimDePapel);
        return R;
    }
    PausaAposComando();
    return R;
}

// With "0042" as the last accepted sequence, ".-P005  0042}" shows no advance, so the command was
// not done and paper has ended. ".-P005  0043}" shows that the printer moved on, so it is only a
// low-paper notice.
void TDAZaECFSwedaTexto::AnalisaPapel(const std::string& R, const std::string& seqAnterior, TDAZaECFSwedaAnalise& a) {
    if (PosSweda(R, 9, 12) == seqAnterior) {
        a.Erro = "FIM DE PAPEL";
        a.FimDePapel = true;
    } else {
        a.PoucoPapel = true;
    }
}

void TDAZaECFSwedaTexto::DescartaRecepcao(const std::string& rotulo) {
    TSerialPort& porta = fpDevice->Serial();
    std::string drenado;
    int n = 0;
    // Stops when the count of silent reads reaches three. Data takes one off, never below zero:
    // silent, silent, data, silent, silent counts 1, 2, 1, 2, 3. A read that raises counts as
    // silent.
    while (n < 3) {
        // Raised on each turn so that a printer held by the handshake can send what it still has.
        LinhaEnvio(true);
        Dorme(10);
        std::string lido;
        try {
            lido = porta.RecvPacket(200);
        } catch (const Exception&) {
        }
        if (lido.empty()) {
            ++n;
        } else {
            drenado += lido;
            n = std::max(n - 1, 0);
        }
    }
    if (!drenado.empty()) GravaLog("  Purge " + rotulo + ": " + drenado, true);
    porta.Purge();
}

// Returns in the same way on success and on timeout, so a caller that must know has to read Estado
// again. The limit is tested between readings, and a slow Estado can run past it.
void TDAZaECFSwedaTexto::AguardaEstado(std::initializer_list<TDAZaECFEstado> estados, int ms) {
    const TDateTime limite = SomaSegundos(Agora(), ms / 1000.0);
    while (!(Agora() > limite)) {
        // A failed reading leaves this value, which ends the wait only if the caller listed
        // estDesconhecido.
        TDAZaECFEstado e = estDesconhecido;
        try {
            e = Estado();
        } catch (const Exception&) {
        }
        if (std::find(estados.begin(), estados.end(), e) != estados.end()) return;
        GravaLog("   Esperando Estado");
        Dorme(100);
    }
}

void TDAZaECFSwedaTexto::LeRelatorioSerial(const std::string& cmd, std::vector<std::string>& linhas) {
    const bool retentar = Retentar();
    const int inicioMsg = TempoInicioMsg();
    // Retries are off while blocks are fetched, because repeating a "++" could skip or double a
    // part of the text. Restaura puts both settings back on every exit.
    SetRetentar(false);
    SetTempoInicioMsg(10);
    struct Restaura {
        TDAZaECFSwedaTexto& d;
        bool r;
        int t;
        ~Restaura() {
            d.SetRetentar(r);
            d.SetTempoInicioMsg(t);
        }
    } restaura{*this, retentar, inicioMsg};

    linhas.clear();
    // Sends "41" to end the reading; its own failure is ignored so that it can't hide the first
    // error.
    auto aborta = [this] {
        try {
            EnviaComando("41");
        } catch (const Exception&) {
        }
    };
    std::string texto;
    try {
        texto = EnviaComando(cmd, 10);
        TLeituraEmBlocosECF leitura(*this, texto);
        // Searches the whole text, so an end mark split between two blocks is still found.
        while (texto.find(".]}") == std::string::npos) {
            std::string bloco;
            try {
                bloco = EnviaComando("++", 10);
            } catch (const Exception&) {
                // A block that fails after the reading began ends it, but the lines received so
                // far are kept. A failure of the first command is raised again instead.
                aborta();
                break;
            }
            texto += bloco;
            if (bloco.find(".]}") != std::string::npos) break;
            leitura.Recebeu(bloco);
        }
    } catch (const Exception&) {
        aborta();
        throw;
    }
    texto = StringReplaceAll(texto, ".]}", "");
    while (!texto.empty()) {
        size_t p = texto.find('}');
        if (p == std::string::npos) p = texto.size();
        // Each line ends at "}" and may open with ".+" and four more characters, which are
        // dropped: ".+0042TOTAL}" has q = 0 and p = 11 and gives "TOTAL". A ".+" beyond p belongs
        // to a later line and leaves this one whole.
        const size_t q = texto.find(".+");
        if (q == std::string::npos || q > p)
            linhas.push_back(texto.substr(0, p));
        else
            linhas.push_back(q + 6 <= p ? texto.substr(q + 6, p - q - 6) : std::string());
        // The min covers a last line without "}", where p + 1 would pass the end.
        texto.erase(0, std::min(texto.size(), p + 1));
    }
}

TDateTime TDAZaECFSwedaTexto::DataTexto(const std::string& r, int p) {
    const int d = StrToIntDef(PosSweda(r, p, p + 1), 0), m = StrToIntDef(PosSweda(r, p + 2, p + 3), 0),
              a = StrToIntDef(PosSweda(r, p + 4, p + 5), -1);
    TDateTime dt;
    // Two-digit years below 50 fall in the 2000s, so 24 is 2024 and 98 is 1998. A missing year
    // reads as -1 and a missing day or month as 0, and either gives the zero date.
    if (a < 0 || !TryEncodeDate(a < 50 ? 2000 + a : 1900 + a, m, d, dt)) return TDateTime();
    return dt;
}

TDateTime TDAZaECFSwedaTexto::DataHoraStatus(const std::string& r) {
    const size_t e = r.find('!');
    if (e == std::string::npos) return TDateTime();
    // Turns the offset of "!" into its 1-based position. In "!0103241030" the date starts at p +
    // 1, the hour 10 at p + 7 and the minute 30 at p + 9.
    const int p = int(e) + 1;
    const TDateTime d = DataTexto(r, p + 1);
    if (d.IsZero()) return d;
    const int hora = StrToIntDef(PosSweda(r, p + 7, p + 8), 0);
    const int minuto = StrToIntDef(PosSweda(r, p + 9, p + 10), 0);
    // A time out of range drops only the time; the date is still returned.
    if (hora < 0 || hora > 23 || minuto < 0 || minuto > 59) return d;
    return TDateTime(d.Value + EncodeTime(hora, minuto, 0).Value);
}

std::string TDAZaECFSwedaTexto::ContadorTexto(const std::string& campo, int n) {
    int64_t v = 0;
    if (Trim(campo).empty() || !TryStrToInt64(Trim(campo), v)) return {};
    return CampoNumerico(v, n);
}

std::string TDAZaECFSwedaTexto::Registro(const std::string& cmd, const char* prefixo) {
    const std::string r = EnviaComando(cmd);
    // The prefix must have exactly three characters, or the comparison can never match.
    return r.compare(0, 3, prefixo) == 0 ? r : std::string();
}

TDateTime TDAZaECFSwedaTexto::DataMovimento() {
    const std::string r = Registro("271");
    // Today stands in when the register is refused, but a register with an unreadable date gives
    // the zero date.
    return r.empty() ? DateOf(Agora()) : DataTexto(r, 8);
}

double TDAZaECFSwedaTexto::GrandeTotal() { return LeCampoValor(PosSweda(Registro("271"), 20, 36)); }
double TDAZaECFSwedaTexto::VendaBruta() { return LeCampoValor(PosSweda(Registro("271"), 45, 56)); }
double TDAZaECFSwedaTexto::TotalCancelamentos() {
    // One reading serves both fields, so the two parts of the sum belong to the same moment.
    const std::string r = Registro("271");
    return LeCampoValor(PosSweda(r, 61, 72)) + LeCampoValor(PosSweda(r, 77, 88));
}
double TDAZaECFSwedaTexto::TotalDescontos() { return LeCampoValor(PosSweda(Registro("271"), 93, 104)); }

void TDAZaECFSwedaTexto::ValidaItem(double Qtd, double ValorDescontoAcrescimo, const std::string& TipoDescontoAcrescimo) {
    if (Qtd > 9999) throw EDAZaECFCMDInvalido("Quantidade deve ser inferior a 9999.");
    if (ValorDescontoAcrescimo > 0 && UpperCase(TipoDescontoAcrescimo) == "A")
        throw EDAZaECFCMDInvalido("ECF " + ModeloStr() + " não permite Acréscimo por Item");
}

double TDAZaECFSwedaTexto::TotalItem(double Qtd, double ValorUnitario, bool arredonda) {
    // For 3 x 1.119 = 3.357, rounding gives 3.36 and truncation 3.35.
    return arredonda ? RoundABNT(Qtd * ValorUnitario, 2) : Truncate(Qtd * ValorUnitario, 2);
}

void TDAZaECFSwedaTexto::CarregaAliquotas16(const std::string& T) {
    CarregaTabela(fpAliquotas, [&](TDAZaECFAliquotas& lista) {
        for (int i = 1; i <= 15; ++i) {
            // Record 2 covers positions 17 to 32. A record past the end of a short reply reads as
            // empty and is skipped by the test below.
            const std::string reg = PosSweda(T, 16 * (i - 1) + 1, 16 * i);
            const char letra = LetraSweda(reg, 1);
            if (StrToIntDef(PosSweda(reg, 2, 3), 0) <= 0 || (letra != 'T' && letra != 'S')) continue;
            auto a = std::make_unique<TDAZaECFAliquota>();
            a->Indice = PosSweda(reg, 1, 3);
            a->Aliquota = LeCampoValor(PosSweda(reg, 9, 12));
            a->SetTipo(letra == 'S' ? 'S' : 'T');
            lista.Add(std::move(a));
        }
    });
}

void TDAZaECFSwedaTexto::ProgramaAliquotaSweda(double Aliquota, char Tipo, const std::string& Posicao) {
    const std::string valor = CampoValor(Aliquota, 2, 4, kCampoAliquota);
    const char letra = (Tipo == 'S' || Tipo == 's') ? 'S' : 'T';
    CarregaAliquotas();
    // A position that is not a number from 1 to 15 starts the search for a free one; a valid
    // position is used as given.
    int n = StrToIntDef(Trim(Posicao), 0);
    if (n < 1 || n > 15) {
        n = 0;
        for (int i = 1; i <= 15 && n == 0; ++i) {
            const std::string nn = CampoNumerico(i, 2);
            // Both types share one numbering, so a number is free only when neither its T nor its
            // S rate is loaded.
            if (!AchaICMSIndice("T" + nn) && !AchaICMSIndice("S" + nn)) n = i;
        }
        if (n == 0) throw EDAZaECFErro("Não há espaço para programar novas Aliquotas");
    }
    const std::string nn = CampoNumerico(n, 2);
    EnviaComando("33" + std::string(1, letra) + nn + valor);
    // The loaded list is extended only after the command returned, which spares a second reading
    // of the table.
    auto a = std::make_unique<TDAZaECFAliquota>();
    a->Indice = std::string(1, letra) + nn;
    a->Aliquota = Aliquota;
    a->SetTipo(letra);
    if (fpAliquotas) fpAliquotas->Add(std::move(a));
}

std::string TDAZaECFSwedaTexto::TipoCNFValido(const std::string& Tipo, const std::string& marca, bool comGrupos) {
    const std::string t = Tipo.empty() ? "+" : Tipo;
    if (t != "&" && t != "+" && t != "-") {
        std::string texto = "Os Tipos válidos para " + marca +
                            " são:\r\n&  Criaçao de um novo Grupo (Titulo)\r\n+  Entrada de Recursos\r\n-  Saida de Recursos";
        if (comGrupos) texto += "\r\n\r\nDentro de um Grupo (titulo) deve ter\r\napenas legendas de mesmo sinal";
        throw EDAZaECFErro(texto);
    }
    return t;
}

std::string TDAZaECFSwedaTexto::LinhasRodape(const std::string& Observacao) {
    std::string r;
    int n = 0;
    for (const std::string& l : AjustaLinhas(Observacao, fpColunas)) {
        // Lines after the eighth are dropped without an error.
        if (++n > 8) break;
        r += "0" + CampoTexto(l, fpColunas);
    }
    return r;
}

void TDAZaECFSwedaTexto::LinhaRelatorioGerencial(const std::string& Linha, int) { ImprimeLinhaALinha(Linha, "080"); }

void TDAZaECFSwedaTexto::LinhaCupomVinculado(const std::string& Linha) { ImprimeLinhaALinha(Linha, "080"); }

// Sends the opposite of the current flag, so two calls in a row restore it.
void TDAZaECFSwedaTexto::MudaHorarioVerao() { MudaHorarioVerao(!HorarioVerao()); }

void TDAZaECFSwedaTexto::MudaHorarioVerao(bool EHorarioVerao) { EnviaComando(std::string("36") + (EHorarioVerao ? "S" : "N"), 3); }

}  // namespace vantre
