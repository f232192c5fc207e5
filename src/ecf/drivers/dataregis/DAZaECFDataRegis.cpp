// The DataRegis driver: its frames, the acknowledgement and block protocol, the status block,
// the error letters and activation.
#include "ecf/drivers/dataregis/DAZaECFDataRegis.h"

#include <algorithm>

#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "devices/DAZaDevice.h"
#include "devices/SerialPort.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/componente/DAZaECFModelos.h"

namespace vantre {

namespace {
namespace fn_dataregis {

constexpr char EOT = 0x04, ACK = 0x06, BS = 0x08, CR = 0x0D, SUB = 0x1A, LIDER = char(0xFE);

struct ErroDataRegis {
    char Codigo;
    const char* Texto;
};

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
// header's length and its check byte fit the protocol's rule.
struct BlocoDataRegis {
    std::string Dados;
    size_t Fim = std::string::npos;
    bool Valido = false;
};

BlocoDataRegis LeBloco(const std::string& r, size_t pos) {
    BlocoDataRegis b;
    const size_t inicio = pos + 4;  // after FEh and the three header bytes
    if (inicio > r.size()) return b;
    // The block ends at the first CR after its header, its check byte (and SUB, on the last)
    // before it. The check byte and the length are not the reader's to judge, with one exception:
    // when the header's length and the check byte agree on a block whose data hold a CR (or whose
    // check byte is 0Dh), that CR is data, and the block ends where they say; the first CR would
    // cut such a block short (about one block in 256 has 0Dh for its check byte).
    const size_t n = uint8_t(r[pos + 3]);
    const size_t chk = inicio + n;
    const bool crAposChk = chk + 1 < r.size() && r[chk + 1] == CR;
    const bool subCrAposChk = chk + 2 < r.size() && r[chk + 1] == SUB && r[chk + 2] == CR;
    b.Valido = (crAposChk || subCrAposChk) && Soma8(r.substr(pos + 2, n + 2)) == uint8_t(r[chk]);
    size_t cr = r.find(CR, inicio);
    if (cr == std::string::npos) cr = r.size();
    if (b.Valido && cr < chk + 1) {
        b.Dados = r.substr(inicio, n);
        b.Fim = chk + (crAposChk ? 2 : 3);
        return b;
    }
    const bool sub = cr > inicio && r[cr - 1] == SUB;
    const size_t fimDados = cr >= inicio + (sub ? 2 : 1) ? cr - (sub ? 2 : 1) : inicio;
    b.Dados = r.substr(inicio, fimDados - inicio);
    b.Fim = cr + 1;
    return b;
}

}  // namespace fn_dataregis
}  // namespace

std::string NomeArqEstado(const std::string& NumECF) {
    // Only the number's digits name the file: a reply cannot lead it out of the program's folder.
    std::string numero = SomenteNumeros(Trim(NumECF));
    if (numero.size() < 3) numero.insert(0, 3 - numero.size(), '0');
    return ProgramFolder::File("DAZaECFDataRegis" + numero + ".ini");
}

void RegistraDriverDataRegis() { DefineConstrutorECF(ecfDataRegis, &CriaDriverECF<TDAZaECFDataRegis>); }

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

std::string TDAZaECFDataRegis::MontaFrame(const std::string& cmd) {
    if (cmd.empty()) return {};
    if (cmd.size() > 256)
        throw EDAZaECFCMDInvalido("Comando " + cmd.substr(0, 1) + " excede 256 bytes e não pode ser enviado");
    fsSEQ = fsSEQ >= 250 ? 1 : uint8_t(fsSEQ + 1);
    std::string corpo = cmd.substr(0, 1);
    corpo += char(cmd.size() - 1);
    corpo += cmd.substr(1);
    return std::string(1, fn_dataregis::LIDER) + char(fsSEQ) + corpo + char(Soma8(corpo));
}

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

bool TDAZaECFDataRegis::BlocosValidos(const std::string& resposta) {
    for (size_t pos = resposta.find(fn_dataregis::LIDER); pos != std::string::npos;) {
        const fn_dataregis::BlocoDataRegis b = fn_dataregis::LeBloco(resposta, pos);
        if (!b.Valido) return false;
        if (b.Fim >= resposta.size()) break;
        pos = resposta.find(fn_dataregis::LIDER, b.Fim);
    }
    return true;
}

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
    const bool retentar = Retentar();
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
    serial.Purge();
    while (!TransmiteComando(quadro)) {
    }
    fpComandoEnviado = quadro;
    if (!serial.CTS()) serial.SetRTS(false);
    LeResposta();

    // What the printer answers is read as it comes: a block whose length or check byte differ
    // from the protocol's rule is logged, never refused.
    const std::string& r = fpRespostaComando;
    std::string dados;
    char erro = 'K';
    if (r.size() >= 2) {
        fsACK = uint8_t(r[0]);
        if (r[0] == fn_dataregis::ACK || r[0] == fn_dataregis::BS) {
            dados = ExtraiDados(r);
            if (!BlocosValidos(r.substr(2))) GravaLog("   Blocos da resposta fora da regra do protocolo", false);
        }
        if (r[0] == fn_dataregis::ACK)
            erro = dados.size() < 6 ? '\x02' : dados[5];
        else if (r[0] == fn_dataregis::BS && (r.size() < 5 || r[4] != cmd[0]))
            erro = '\x01';  // the blocks answer another command
    }
    const std::string texto = TextoErroDataRegis(erro);
    if (!texto.empty()) {
        if (erro == 'P') {
            TrataFimDePapel();
            return dados;
        }
        throw EDAZaECFSemResposta("Erro retornado pela Impressora: " + ModeloStr() + "\n\n" + texto);
    }
    const int minimo = cmd != "PS" && cmd != "l" && cmd != "PA" && !fsNumVersao.empty() && Versao03() ? 300 : 100;
    Dorme(std::max(IntervaloAposComando(), minimo));
    return dados;
}

bool TDAZaECFDataRegis::VerificaFimLeitura(std::string& Retorno, TDateTime&) {
    // Once the reply's whole wait is over, nothing more is asked of the printer, so no answer is
    // left on the line for the next command.
    return FimDaLeitura(Retorno, !PrazoRespostaEsgotado());
}

bool TDAZaECFDataRegis::FimDaLeitura(const std::string& Retorno, bool pede) {
    if (Retorno.size() < 2 || Retorno.back() != fn_dataregis::CR) return false;
    if (Retorno.size() == 2) {
        switch (Retorno[0]) {
            case fn_dataregis::EOT: return true;
            case fn_dataregis::ACK:
                // Asked again at every look while the status block has not begun; the poll
                // skips one number.
                if (pede && fpDevice) {
                    fsSEQ = fsSEQ >= 250 ? 1 : uint8_t(fsSEQ + 1);
                    const std::string poll = MontaFrame("R");
                    fpDevice->Serial().Purge();
                    fpDevice->EnviaString(poll);
                }
                return false;
            case fn_dataregis::BS: return false;
            default: return true;
        }
    }
    // Every look at a reply ending in CR acknowledges it with EOT, the last block's too (which
    // asks for nothing more).
    const bool completa = Retorno.size() >= 3 && Retorno[Retorno.size() - 2] == fn_dataregis::SUB;
    if ((pede || completa) && fpDevice) fpDevice->EnviaString(std::string(1, fn_dataregis::EOT));
    return completa;
}

bool TDAZaECFDataRegis::VerificaFimImpressao(TDateTime&) {
    if (!EmLinha(1)) {
        Dorme(100);
        return false;
    }
    try {
        const std::string poll = MontaFrame("R");
        fpDevice->Serial().Purge();
        fpDevice->EnviaString(poll);
    } catch (const Exception&) {
    }
    std::string buffer;
    bool completa = false;
    for (int i = 0; i < 10 && !completa; ++i) {
        try {
            buffer += fpDevice->Serial().RecvPacket(100);
        } catch (const Exception&) {
        }
        completa = FimDaLeitura(buffer, true);
    }
    if (!completa) return false;
    const std::string dados = ExtraiDados(buffer);
    return !dados.empty() && dados[0] != 'X';
}

std::string TDAZaECFDataRegis::LeVersao(const std::string& cmd, size_t inicio, size_t tamanho) {
    try {
        const std::string dados = EnviaComando(cmd);
        return dados.size() >= inicio ? dados.substr(inicio - 1, tamanho) : std::string();
    } catch (const Exception&) {
        return {};
    }
}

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

std::string TDAZaECFDataRegis::Status() { return EnviaComando("R"); }

TDAZaECFEstado TDAZaECFDataRegis::Estado() {
    if (!fpAtivo) {
        fpEstado = estNaoInicializada;
        return fpEstado;
    }
    const std::string s = Status();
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
        fsNumVersao.clear();
        fsNumSerie.clear();
        fsACK = 0;
        if (NumVersao().empty()) ErroInicializacao();
        fsArqINI = !fsNomeArqINI.empty() ? fsNomeArqINI : NomeArqEstado(NumECF());
        LeEstadoCupom();
    } catch (...) {
        Desativar();
        throw;
    }
}

}  // namespace vantre
