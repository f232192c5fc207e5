/*
 * Drives the simulated printer by turning each operation into a short command text and reading
 * back a framed reply. The operations reach EnviaComando_ECF through the base; it frames the text,
 * sends it, repeats it on a NAK or a busy reply, and returns the data behind "OK|" or reports the
 * printer's error. VerificaFimLeitura tells when enough of the reply has arrived. Both rely on
 * AchaQuadro for what counts as a frame, and they share varrido_, which has to go back to zero
 * with every send.
 */
#include "support/ecf/DAZaECFTeste.h"

#include "base/Format.h"
#include "devices/DAZaDevice.h"
#include "devices/SerialPort.h"
#include "ecf/DAZaECFKit.h"

namespace vantre::test {

namespace {
constexpr char STX = 0x02, ETX = 0x03, NAK = 0x15;

// The reply's frame in `r` from `de` on: the first complete frame that is not a status the printer
// sent on its own. False while there is none.
bool AchaQuadro(const std::string& r, size_t de, size_t& inicio, size_t& fim) {
    size_t p = de;
    for (;;) {
        p = r.find(STX, p);
        if (p == std::string::npos) return false;
        const size_t etx = r.find(ETX, p + 1);
        // The sum byte comes after ETX, so a buffer that ends at ETX still lacks one byte of the
        // frame.
        if (etx == std::string::npos || r.size() <= etx + 1) return false;
        if (r.compare(p + 1, 3, "SS|") == 0) {
            p = etx + 2;
            continue;
        }
        // fim is one past the sum byte. For STX "OK" ETX and the sum, inicio is 0 and fim is 5, so
        // the text has fim - inicio - 3 = 2 characters.
        inicio = p;
        fim = etx + 2;
        return true;
    }
}

std::string Numero(double v) { return FloatToStr(v); }
}

// The sum covers the text alone, without STX and ETX: "ST" is 83 + 84 = 167, so the frame is 02 53
// 54 03 A7.
std::string QuadroTesteECF(std::string_view texto) {
    std::string q(1, STX);
    q.append(texto);
    q += ETX;
    q += char(Soma8(texto));
    return q;
}

TDAZaECFTeste::TDAZaECFTeste(TDAZaECFDono* dono) : TDAZaECFClass(dono) {
    fpModeloStr = "Teste";
    fpRFDID = "TS";
    fpColunas = 40;
    if (fpDevice) fpDevice->SetHandShake(hsDTR_DSR);
}

void TDAZaECFTeste::Ativar() {
    if (fpAtivo) return;
    ExigePortaSerial();
    TDAZaECFClass::Ativar();
    try {
        // Asking for the serial number proves that a printer answers at the other end; an empty
        // one counts as a failed start.
        if (NumSerie().empty()) ErroInicializacao();
    } catch (...) {
        // The base is already active here, so it is shut down again before the error goes on to
        // the caller.
        Desativar();
        throw;
    }
}

std::string TDAZaECFTeste::EnviaComando_ECF(const std::string& cmd) {
    fpComandoEnviado.clear();
    fpRespostaComando.clear();
    const std::string quadro = QuadroTesteECF(cmd);
    auto rts = [this](bool on) {
        if (fpDevice) fpDevice->Serial().SetRTS(on);
    };
    std::string texto;
    // Both counters live outside the resend loop and add up over the whole command: the fourth NAK
    // or the twenty-first busy reply ends it.
    for (int naks = 0, ocupado = 0;;) {
        for (;;) {
            rts(true);
            const bool enviado = TransmiteComando(quadro);
            rts(false);
            if (enviado) break;
        }
        fpComandoEnviado = quadro;
        // varrido_ is a position in the previous reply; left as it was, it could jump over the STX
        // of the new one.
        varrido_ = 0;
        LeResposta();
        const std::string& r = fpRespostaComando;
        size_t inicio = 0, fim = 0;
        if (!AchaQuadro(r, 0, inicio, fim)) {
            // NAK is looked for only when no frame was found, because a sum byte may also have the
            // value 21.
            if (r.find(NAK) == std::string::npos) ErroRetornadoImpressora("Resposta incompleta");
            if (++naks <= 3) continue;
            ErroRetornadoImpressora("Comando não reconhecido");
        }
        texto = r.substr(inicio + 1, fim - inicio - 3);
        // char may be signed, so without the cast a sum of 0xA7 would be read as -89 and never
        // match.
        if (uint8_t(r[fim - 1]) != Soma8(texto)) ErroRetornadoImpressora("Soma de verificação inválida");
        if (texto == "BY") {
            if (++ocupado > 20) ErroRetornadoImpressora("Impressora ocupada");
            Dorme(100);
            continue;
        }
        break;
    }
    std::string dados;
    if (texto.rfind("ER|", 0) == 0) {
        // In "ER|99|text" the second bar is at 5, which gives the code "99" and the message from 6
        // on. Without that bar the rest is all code and the message is empty.
        const size_t barra = texto.find('|', 3);
        const std::string codigo = texto.substr(3, barra == std::string::npos ? std::string::npos : barra - 3);
        ErroRetornadoImpressora(DecodificarPaginaDeCodigoECF(barra == std::string::npos ? "" : texto.substr(barra + 1)),
                                codigo == "99");
    } else if (texto.rfind("OK|", 0) == 0) {
        dados = texto.substr(3);
    }
    PausaAposComando();
    return dados;
}

bool TDAZaECFTeste::VerificaFimLeitura(std::string& Retorno, TDateTime&) {
    const size_t stx = Retorno.find(STX, varrido_);
    if (stx == std::string::npos) {
        // Nothing up to here is an STX, so the next call searches only the bytes that arrive
        // later.
        varrido_ = Retorno.size();
        return Retorno.find(NAK) != std::string::npos;
    }
    // Stays on the STX, since its frame may still be incomplete and must be looked at again from
    // its start.
    varrido_ = stx;
    size_t inicio = 0, fim = 0;
    return AchaQuadro(Retorno, stx, inicio, fim);
}

std::string TDAZaECFTeste::NumSerie() {
    return FatoECF("NumSerie", [this] { return EnviaComando("NS"); });
}

TDAZaECFEstado TDAZaECFTeste::Estado() {
    const std::string e = EnviaComando("ST");
    // The two lists run in parallel: 'Z' is at index 5, which is estRequerZ. An empty answer or
    // another letter gives estDesconhecido.
    static const std::string letras = "LVPRBZXN";
    static const TDAZaECFEstado estados[] = {estLivre,     estVenda,   estPagamento, estRelatorio,
                                             estBloqueada, estRequerZ, estRequerX,   estNaoFiscal};
    const size_t i = e.empty() ? std::string::npos : letras.find(e[0]);
    fpEstado = i == std::string::npos ? estDesconhecido : estados[i];
    return fpEstado;
}

void TDAZaECFTeste::AbreRelatorioGerencial(int Indice) { EnviaComando("RG" + CampoNumerico(Indice, 2)); }
void TDAZaECFTeste::LinhaRelatorioGerencial(const std::string& Linha, int) { ImprimeLinhaALinha(Linha, "LN"); }
void TDAZaECFTeste::FechaRelatorio() { EnviaComando("FR"); }

std::string TDAZaECFTeste::NumCupom() { return EnviaComando("NC"); }
void TDAZaECFTeste::AbreCupom() { EnviaComando("AC"); }

void TDAZaECFTeste::VendeItem(const std::string& Codigo, const std::string& Descricao, const std::string& AliquotaECF,
                              double Qtd, double ValorUnitario, double ValorDescontoAcrescimo,
                              const std::string& Unidade, const std::string& TipoDescontoAcrescimo,
                              const std::string& DescontoAcrescimo, int) {
    // The fields are told apart by position, so none of them may contain a '|' itself. The
    // department is not sent.
    EnviaComando("VI" + Codigo + "|" + Descricao + "|" + AliquotaECF + "|" + Numero(Qtd) + "|" + Numero(ValorUnitario) +
                 "|" + Numero(ValorDescontoAcrescimo) + "|" + Unidade + "|" + TipoDescontoAcrescimo + "|" +
                 DescontoAcrescimo);
}

void TDAZaECFTeste::SubtotalizaCupom(double DescontoAcrescimo, const std::string&) {
    EnviaComando("SC" + Numero(DescontoAcrescimo));
}

void TDAZaECFTeste::EfetuaPagamento(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                                    bool, int) {
    EnviaComando("PG" + CodFormaPagto + "|" + Numero(Valor) + "|" + Observacao);
}

void TDAZaECFTeste::FechaCupom(const std::string& Observacao, int) { EnviaComando("FC" + Observacao); }
void TDAZaECFTeste::CancelaCupom(int) { EnviaComando("CC"); }

void TDAZaECFTeste::CarregaFormasPagamento() {
    // The single form is filled in here without sending the printer a command.
    CarregaTabela(fpFormasPagamentos, [](TDAZaECFFormasPagamento& formas) {
        TDAZaECFFormaPagamento& f = formas.New();
        f.Indice = "01";
        f.Descricao = "DINHEIRO";
    });
}

void TDAZaECFTeste::MudaVelocidade(int baud) {
    // The announcement still travels at the old speed. The port changes only after the reply, so
    // an error raised here leaves it at the speed it had.
    EnviaComando("VL" + IntToStr(baud));
    if (!fpDevice) return;
    fpDevice->Desativar();
    fpDevice->SetBaud(baud);
    fpDevice->Ativar();
}

}  // namespace vantre::test
