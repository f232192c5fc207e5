// The DataRegis driver: its frames, the acknowledgement and block protocol, the status block,
// the error letters and activation.
#include "ecf/drivers/DAZaECFDataRegis.h"

#include <algorithm>

#include "base/Text.h"
#include "devices/DAZaDevice.h"
#include "devices/SerialPort.h"
#include "ecf/DAZaECFKit.h"

namespace vantre {

namespace {
namespace fn_dataregis {

constexpr char EOT = 0x04, ACK = 0x06, BS = 0x08, CR = 0x0D, SUB = 0x1A, LIDER = char(0xFE);

struct ErroDataRegis {
    char Codigo;
    const char* Texto;
};

// Letters are case sensitive: A and a are different errors. The first two codes do not come from
// the printer; EnviaComando_ECF sets them for a malformed reply and for one too short to hold a
// result letter.
constexpr ErroDataRegis Erros[] = {
    {'\x01', "Resposta do ECF inválida"},
    {'\x02', "Não foi possivel detectar o Erro"},
    {'A', "Memoria Fiscal Trocada"},
    {'B', "Buffer de impressão Cheia"},
    {'C', "Comando Não Executado"},
    {'D', "Desconto Acima do Permitido"},
    {'E', "EPROM Fiscal Desconectada"},
    {'F', "ERRO FISCAL"},
    {'G', "Sem CNPJ;IE/CCM"},
    {'H', "Quantidade ou´Número de Relatórios Gerenciais Inválido"},
    {'I', "COMANDO INVÁLIDO"},
    {'J', "Venda Sujeita ao ICMS sem Inscrição Estadual programada"},
    {'M', "Memória Fiscal sem Logotipo"},
    {'N', "ESTADO INVÁLIDO"},
    {'P', "FIM DE PAPEL"},
    {'R', "Redução Z Obrigatória"},
    {'S', "Venda Sujeita ao ISSQN sem Inscrição Municipal Programada"},
    {'T', "Indice do Tributo Inválido"},
    {'U', "Unidade de Medida Inválida"},
    {'V', "Valor Total do Item Acima do Permitido"},
    {'W', "Falta Senha para Permitir Gravação da Senha do Primeiro Usuário"},
    {'X', "Leitura X Obrigatória para abertura do Caixa"},
    {'Y', "Tentativa de Redução Z com Data/Hora anterior a última redução Gravada"},
    {'Z', "Redução Z Realizada"},
    {'a', "Sem Número de Fabricação"},
    {'b', "Item de Cancelamento não encontrado"},
    {'c', "Cancelamento Acima do Limite"},
    {'d', "Data Inválida"},
    {'e', "Versão Incorreta do Software Básico"},
    {'f', "Sem Cliche"},
    {'g', "Quantidade ou Número de Comprovante Inválido"},
    {'h', "Esgotado Número de Vias para o Vinculado"},
    {'i', "DADOS DO COMANDO INVÁLIDO"},
    {'n', "Número de Finalizadora Inválido"},
    {'p', "Falha na Impressora"},
    {'s', "Desconto em Subtotal com Venda Sujeita ao ICMS/ISSQN não Permitido"},
    {'t', "Palavra TOTAL e/ou suas variantes encontrada"},
    {'v', "Cancelamento do Cupom Totalizado em Zero"},
    {'y', "Tentativa de Ajusta Relógio com Data/Hora anterior a última redução Gravada"},
    {'z', "Esgotamento da Capacidade de Gravação de dados na MF"},
};

// One block at `pos` (its lead byte): its data, where the next search starts, and whether its
// length and check byte fit.
struct BlocoDataRegis {
    std::string Dados;
    // Stays at npos when the reply ends inside the header, which tells the callers' loops to stop.
    size_t Fim = std::string::npos;
    bool Valido = false;
};

// A block is FEh, a sequence number, the command letter, the data length n, n data bytes, a check
// byte and then CR, or SUB and CR on the last block. With n = 2 at position 0 the data is at 4 and
// 5, the check byte at 6, a bare CR at 7, and the next search starts at 8.
BlocoDataRegis LeBloco(const std::string& r, size_t pos) {
    BlocoDataRegis b;
    const size_t inicio = pos + 4;  // after FEh and the three header bytes
    if (inicio > r.size()) return b;
    size_t cr = r.find(CR, inicio);
    if (cr == std::string::npos) cr = r.size();
    const bool sub = cr > inicio && r[cr - 1] == SUB;
    // Used only when the length does not lead to a terminator: the data is then cut at the first
    // CR, less the check byte and any SUB, and never below the start.
    const size_t fimDados = cr >= inicio + (sub ? 2 : 1) ? cr - (sub ? 2 : 1) : inicio;
    // The header's length, when the block has it whole, says where its data ends (a CR may be
    // one of the data's bytes).
    const size_t n = uint8_t(r[pos + 3]);
    const size_t fimPelaLargura = inicio + n;
    if (fimPelaLargura + 1 < r.size() && r[fimPelaLargura + 1] == CR) {
        b.Dados = r.substr(inicio, n);
        b.Fim = fimPelaLargura + 2;
    } else if (fimPelaLargura + 2 < r.size() && r[fimPelaLargura + 1] == SUB && r[fimPelaLargura + 2] == CR) {
        b.Dados = r.substr(inicio, n);
        b.Fim = fimPelaLargura + 3;
    } else {
        // The bytes are kept as far as they go, but the block stays invalid because its length was
        // not confirmed.
        b.Dados = r.substr(inicio, fimDados - inicio);
        b.Fim = cr + 1;
        return b;
    }
    const size_t chk = inicio + n;
    // The check covers the command letter, the length and the data, n + 2 bytes in all. Lead byte
    // and sequence number stay out, just as in MontaFrame.
    b.Valido = Soma8(r.substr(pos + 2, n + 2)) == uint8_t(r[chk]);
    return b;
}

}  // namespace fn_dataregis
}  // namespace

// K is the printer's success letter and gives an empty text, which callers read as no error. An
// unlisted letter still gives a text, so it counts as an error.
std::string TextoErroDataRegis(char codigo) {
    if (codigo == 'K') return {};
    for (const auto& e : fn_dataregis::Erros)
        if (e.Codigo == codigo) return e.Texto;
    return std::string("Erro Código (") + codigo + ")";
}

TDAZaECFDataRegis::TDAZaECFDataRegis(TDAZaECFDono* AOwner) : TDAZaECFClass(AOwner) {
    if (fpDevice) fpDevice->SetHandShake(hsDTR_DSR);
    fpModeloStr = "DataRegis";
    fpRFDID = "DT";
    fpColunas = 40;
}

TDAZaECFDataRegis::~TDAZaECFDataRegis() = default;

// An empty command gives an empty frame and uses up no sequence number. The command R has no data,
// so its frame is five bytes: FEh, sequence, R, a zero length and the check byte.
std::string TDAZaECFDataRegis::MontaFrame(const std::string& cmd) {
    if (cmd.empty()) return {};
    // The length byte counts what follows the command letter, 255 at most, hence 256 with the
    // letter.
    if (cmd.size() > 256)
        throw EDAZaECFCMDInvalido("Comando " + cmd.substr(0, 1) + " excede 256 bytes e não pode ser enviado");
    // Numbers run from 1 to 250 and return to 1; zero is never sent.
    fsSEQ = fsSEQ >= 250 ? 1 : uint8_t(fsSEQ + 1);
    std::string corpo = cmd.substr(0, 1);
    corpo += char(cmd.size() - 1);
    corpo += cmd.substr(1);
    return std::string(1, fn_dataregis::LIDER) + char(fsSEQ) + corpo + char(Soma8(corpo));
}

// Joins the data of the blocks in order, damaged ones included, so BlocosValidos has to be asked
// first where that matters. Each search starts after the previous block, so an FEh inside counted
// data is not taken for a new lead byte.
std::string TDAZaECFDataRegis::ExtraiDados(const std::string& resposta) {
    std::string dados;
    for (size_t pos = resposta.find(fn_dataregis::LIDER); pos != std::string::npos;) {
        const fn_dataregis::BlocoDataRegis b = fn_dataregis::LeBloco(resposta, pos);
        dados += b.Dados;
        if (b.Fim == std::string::npos || b.Fim >= resposta.size()) break;
        pos = resposta.find(fn_dataregis::LIDER, b.Fim);
    }
    return dados;
}

// A text without a lead byte passes, having no block to fail; a caller that needs data must check
// for it separately.
bool TDAZaECFDataRegis::BlocosValidos(const std::string& resposta) {
    for (size_t pos = resposta.find(fn_dataregis::LIDER); pos != std::string::npos;) {
        const fn_dataregis::BlocoDataRegis b = fn_dataregis::LeBloco(resposta, pos);
        if (!b.Valido) return false;
        if (b.Fim >= resposta.size()) break;
        pos = resposta.find(fn_dataregis::LIDER, b.Fim);
    }
    return true;
}

// The family is the last two characters of the version, so 01.03 gives 03. The first request may
// send commands, because NumVersao asks the printer when it has nothing stored.
std::string TDAZaECFDataRegis::Familia() {
    const std::string v = NumVersao();
    return v.size() >= 2 ? v.substr(v.size() - 2) : std::string();
}

bool TDAZaECFDataRegis::Versao03() { return Familia() == "03"; }
bool TDAZaECFDataRegis::Versao04() { return Familia() == "04"; }
bool TDAZaECFDataRegis::Versao05ou06() {
    const std::string f = Familia();
    return f == "05" || f == "06";
}

std::string TDAZaECFDataRegis::EnviaComando_ECF(const std::string& cmd) {
    fsACK = 0;
    fpComandoEnviado.clear();
    fpRespostaComando.clear();
    fsPollEnviado = false;
    fsEOTEm = 0;
    const bool retentar = Retentar();
    // Puts the caller's retry setting back on every way out, exceptions included, since the status
    // request turns it off.
    struct Restaura {
        TDAZaECFDataRegis& d;
        bool r;
        ~Restaura() { d.SetRetentar(r); }
    } restaura{*this, retentar};
    if (cmd == "R") SetRetentar(false);

    const std::string quadro = MontaFrame(cmd);
    if (quadro.empty() || !fpDevice) return {};
    TSerialPort& serial = fpDevice->Serial();
    serial.DeadlockTimeout = 2000;
    // Bytes left over from an earlier exchange would otherwise be read as the start of this reply.
    serial.Purge();
    while (!TransmiteComando(quadro)) {
    }
    fpComandoEnviado = quadro;
    if (!serial.CTS()) serial.SetRTS(false);
    LeResposta();

    const std::string& r = fpRespostaComando;
    std::string dados;
    char erro = 'K';
    if (r.size() >= 2) {
        fsACK = uint8_t(r[0]);
        switch (r[0]) {
            case fn_dataregis::EOT:
                // A bare end has to be exactly EOT and CR; anything after it makes the reply
                // invalid.
                if (r.size() != 2) erro = '\x01';
                break;
            case fn_dataregis::ACK:
                // The first two bytes are the acknowledgement and its CR, so the blocks start at
                // index 2.
                if (!BlocosValidos(r.substr(2))) {
                    erro = '\x01';
                    break;
                }
                dados = ExtraiDados(r);
                // After ACK the data is the answer to the status poll sent by VerificaFimLeitura,
                // and its sixth byte is the result of the command.
                erro = dados.size() < 6 ? '\x02' : dados[5];
                break;
            case fn_dataregis::BS:
                // BS announces data from the command itself, with no result letter. Index 4 is the
                // command letter of the first block, which must match the one sent.
                if (r.size() < 5 || r[4] != cmd[0] || !BlocosValidos(r.substr(2)))
                    erro = '\x01';
                else
                    dados = ExtraiDados(r);
                break;
            default: erro = '\x01';  // an acknowledgement the protocol does not have
        }
    }
    const std::string texto = TextoErroDataRegis(erro);
    if (!texto.empty()) {
        // End of paper goes to its own handler and, if that returns, the command ends normally
        // with its data.
        if (erro == 'P') {
            TrataFimDePapel();
            return dados;
        }
        throw EDAZaECFSemResposta("Erro retornado pela Impressora: " + ModeloStr() + "\n\n" + texto);
    }
    // The three version queries are left out and the version must already be stored, so that
    // asking for the family cannot send another command from here. Family 03 waits at least 300
    // and the others 100; a longer configured interval wins.
    const int minimo = cmd != "PS" && cmd != "l" && cmd != "PA" && !fsNumVersao.empty() && Versao03() ? 300 : 100;
    Dorme(std::max(IntervaloAposComando(), minimo));
    return dados;
}

// Decides from the bytes so far whether the reply is complete, and answers the printer on the way.
// EOT ends it, ACK calls for one status poll, BS means data will follow, and an unknown byte ends
// it so that EnviaComando_ECF can reject it.
bool TDAZaECFDataRegis::VerificaFimLeitura(std::string& Retorno, TDateTime&) {
    if (Retorno.size() < 2 || Retorno.back() != fn_dataregis::CR) return false;
    if (Retorno.size() == 2) {
        switch (Retorno[0]) {
            case fn_dataregis::EOT: return true;
            case fn_dataregis::ACK:
                if (!fsPollEnviado && fpDevice) {
                    // The poll skips one number.
                    fsSEQ = fsSEQ >= 250 ? 1 : uint8_t(fsSEQ + 1);
                    const std::string poll = MontaFrame("R");
                    fpDevice->Serial().Purge();
                    fpDevice->EnviaString(poll);
                    fsPollEnviado = true;
                }
                return false;
            case fn_dataregis::BS: return false;
            default: return true;
        }
    }
    if (Retorno.size() >= 3 && Retorno[Retorno.size() - 2] == fn_dataregis::SUB) return true;
    // One EOT for each block ending in a bare CR.
    if (fsEOTEm != Retorno.size() && fpDevice) {
        fpDevice->EnviaString(std::string(1, fn_dataregis::EOT));
        fsEOTEm = Retorno.size();
    }
    return false;
}

// Sends its own status poll and feeds the answer to VerificaFimLeitura. The two protocol fields
// are saved and restored around it, and the poll is marked as sent so that an ACK does not trigger
// another.
bool TDAZaECFDataRegis::VerificaFimImpressao(TDateTime&) {
    if (!EmLinha(1)) {
        Dorme(100);
        return false;
    }
    const size_t eotAntes = fsEOTEm;
    const bool pollAntes = fsPollEnviado;
    fsEOTEm = 0;
    fsPollEnviado = true;
    try {
        const std::string poll = MontaFrame("R");
        fpDevice->Serial().Purge();
        fpDevice->EnviaString(poll);
    } catch (const Exception&) {
    }
    std::string buffer;
    bool completa = false;
    TDateTime limite;
    // Up to ten short reads are tried; one that throws adds nothing and counts as a round.
    for (int i = 0; i < 10 && !completa; ++i) {
        try {
            buffer += fpDevice->Serial().RecvPacket(100);
        } catch (const Exception&) {
        }
        completa = VerificaFimLeitura(buffer, limite);
    }
    fsEOTEm = eotAntes;
    fsPollEnviado = pollAntes;
    if (!completa) return false;
    const std::string dados = ExtraiDados(buffer);
    // X is the letter Estado maps to blocked, taken here as still busy; a status without data does
    // not count as finished either.
    return !dados.empty() && dados[0] != 'X';
}

// The start is counted from 1: 39 and 5 take the bytes at index 38 to 42. A failed or short answer
// gives an empty text, so NumVersao can try the next command.
std::string TDAZaECFDataRegis::LeVersao(const std::string& cmd, size_t inicio, size_t tamanho) {
    try {
        const std::string dados = EnviaComando(cmd);
        return dados.size() >= inicio ? dados.substr(inicio - 1, tamanho) : std::string();
    } catch (const Exception&) {
        return {};
    }
}

// Tries three commands until one yields a version, with retries off so that an unsupported one is
// given up sooner. An empty result is not remembered, and the next call asks again.
std::string TDAZaECFDataRegis::NumVersao() {
    if (!fsNumVersao.empty()) return fsNumVersao;
    const bool retentar = Retentar();
    SetRetentar(false);
    std::string v = LeVersao("PS", 1, 5);
    if (v.empty()) v = LeVersao("l", 39, 5);
    if (v.empty()) v = LeVersao("PA", 1, 5);
    SetRetentar(retentar);
    fsNumVersao = v;
    return fsNumVersao;
}

// The callers read this data by position: the state letter first, low paper second, the drawer
// fourth.
std::string TDAZaECFDataRegis::Status() { return EnviaComando("R"); }

TDAZaECFEstado TDAZaECFDataRegis::Estado() {
    if (!fpAtivo) {
        fpEstado = estNaoInicializada;
        return fpEstado;
    }
    const std::string s = Status();
    // An empty answer keeps the last known state instead of reporting an unknown one.
    if (s.empty()) return fpEstado;
    switch (s[0]) {
        case 'A': fpEstado = estRequerX; break;
        case 'F': fpEstado = estPagamento; break;
        case 'I': fpEstado = estNaoFiscal; break;
        case 'L': fpEstado = estLivre; break;
        case 'O': fpEstado = estRequerZ; break;
        case 'R': fpEstado = estRelatorio; break;
        case 'V': fpEstado = estVenda; break;
        case 'X': fpEstado = estBloqueada; break;
        default: fpEstado = estDesconhecido; break;
    }
    return fpEstado;
}

bool TDAZaECFDataRegis::GavetaAberta() {
    const std::string s = Status();
    // Only N in the fourth byte means closed, so a status too short to tell counts as open.
    // PoucoPapel leans the other way: N means low, and a short status does not.
    return !(s.size() >= 4 && s[3] == 'N');
}

bool TDAZaECFDataRegis::PoucoPapel() {
    const std::string s = Status();
    return s.size() >= 2 && s[1] == 'N';
}

void TDAZaECFDataRegis::Ativar() {
    if (fpAtivo) return;
    if (!fpDevice || !fpDevice->IsSerialPort())
        throw EDAZaECFErro("Esse modelo de impressora requer\nPorta Serial:  (COM1, COM2, COM3, ...)");
    fpDevice->SetHandShake(hsDTR_DSR);
    TDAZaECFClass::Ativar();
    try {
        // The stored version is dropped so that the query below really reaches the printer; its
        // answer is the proof that the printer responds.
        fsNumVersao.clear();
        fsACK = 0;
        if (NumVersao().empty()) ErroInicializacao();
    } catch (...) {
        // A printer that does not identify itself must not stay active, so the activation is
        // undone before the error goes on.
        Desativar();
        throw;
    }
}

}  // namespace vantre
