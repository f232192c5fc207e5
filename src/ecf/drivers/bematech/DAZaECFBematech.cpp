// The Bematech driver's transport: the frame and its check, the acknowledgement with its retries,
// the reply and its status bytes, the end of a reply and of printing, activation with the telling
// apart of the two protocols, the information registers and the state read from them.
#include "ecf/drivers/bematech/DAZaECFBematech.h"

#include <algorithm>

#include "base/DateTime.h"
#include "base/Format.h"
#include "base/Text.h"
#include "devices/DAZaDevice.h"
#include "devices/SerialPort.h"
#include "ecf/DAZaECFTempo.h"
#include "ecf/componente/DAZaECFModelos.h"

namespace vantre {

namespace {

constexpr char BmSTX = '\x02';
constexpr char BmETX = '\x03';
// The first byte of a command's data tells the printer which protocol is spoken: ESC for the older
// one, FS for the one that also returns ST3.
constexpr char BmESC = '\x1B';
constexpr char BmFS = '\x1C';
constexpr int BmNAK = 0x15;

// Two values count as an acknowledgement, 06h and FFh. Zero stands for "nothing received" in the
// callers, so it must never be accepted here.
bool BmReconhecido(int ack) { return ack == 0x06 || ack == 0xFF; }

// Indexed by bit number, bit 0 first, so the order must not change. An ST1 of 82h has bits 1 and 7
// set: "Cupom aberto" and "Fim de papel".
const char* const BmkST1[8] = {"Número de parâmetros de CMD inválido",
                             "Cupom aberto",
                             "Comando inexistente",
                             "Primeiro dado de CMD não foi ESC (27d)",
                             "Impressora em erro",
                             "Erro no relógio",
                             "Pouco papel",
                             "Fim de papel"};
// Also indexed by bit number. In the ESC protocol each bit set here is an error, with none of the
// exceptions made for ST1.
const char* const BmkST2[8] = {"Comando não executado",
                             "CGC/IE do proprietário não programados",
                             "Cancelamento não permitido",
                             "Capacidade de alíquotas programáveis lotada",
                             "Alíquota não programada",
                             "Erro na Memória RAM CMOS não volátil",
                             "Memória fiscal lotada",
                             "Tipo de parâmetro de CMD inválido"};

// The error numbers of the FS protocol, by number.
const char* const BmkST3[219] = {
    "Comando ok",
    "Comando inválido",  // 1
    "Erro desconhecido",  // 2
    "Número de parâmetro inválido",  // 3
    "Tipo de parâmetro inválido",  // 4
    "Todas alíquotas já programadas",  // 5
    "Totalizador não fiscal já programado",  // 6
    "Cupom fiscal aberto",  // 7
    "Cupom fiscal fechado",  // 8
    "ECF ocupado",  // 9
    "Impressora em erro",  // 10
    "Impressora sem papel",  // 11
    "Impressora com cabeça levantada",  // 12
    "Impressora off line",  // 13
    "Alíquota não programada",  // 14
    "Terminador de string faltando",  // 15
    "Acréscimo ou desconto maior que o total do cupom fiscal",  // 16
    "Cupom fiscal sem item vendido",  // 17
    "Comando não efetivado",  // 18
    "Sem espaço para novas formas de pagamento",  // 19
    "Forma de pagamento não programada",  // 20
    "Índice maior que número de forma de pagamento",  // 21
    "Formas de pagamento encerradas",  // 22
    "Cupom não totalizado",  // 23
    "Comando maior que 7f",  // 24
    "Cupom fiscal aberto e sem item",  // 25
    "Cancelamento não imediatamente após",  // 26
    "Cancelamento já efetuado",  // 27
    "Comprovante de crédito ou débito não permitido ou já emitido",  // 28
    "Meio de pagamento não permite tef",  // 29
    "Sem comprovante não fiscal aberto",  // 30
    "Comprovante de crédito ou débito já aberto",  // 31
    "Reimpressão não permitida",  // 32
    "Comprovante não fiscal já aberto",  // 33
    "Totalizador não fiscal não programado",  // 34
    "Cupom não fiscal sem item vendido",  // 35
    "Acréscimo e desconto maior que total cnf",  // 36
    "Meio de pagamento não indicado",  // 37
    "Meio de pagamento diferente do total de recebimento",  // 38
    "Não permitido mais de uma sangria ou suprimento",  // 39
    "Relatório já programado",  // 40
    "Relatório gerencial não programado",  // 41
    "Relatório gerencial não permitido",  // 42
    "Mfd não inicializada",  // 43
    "Mfd ausente",  // 44
    "Mfd sem número de série",  // 45
    "Mfd já inicializada",  // 46
    "Mfd lotada",  // 47
    "Cupom não fiscal aberto",  // 48
    "Memória fiscal desconectada",  // 49
    "Memória fiscal sem número de série da mfd",  // 50
    "Memória fiscal lotada",  // 51
    "Data inicial inválida",  // 52
    "Data final inválida",  // 53
    "Contador de redução z inicial inválido",  // 54
    "Contador de redução z final inválido",  // 55
    "Erro de alocação",  // 56
    "Dados do RTC incorretos",  // 57
    "Data anterior ao último documento emitido",  // 58
    "Fora de intervenção técnica",  // 59
    "Em intervenção técnica",  // 60
    "Erro na memória de trabalho",  // 61
    "Já houve movimento no dia",  // 62
    "Bloqueio por RZ",  // 63
    "Forma de pagamento aberta",  // 64
    "Aguardando primeiro proprietário",  // 65
    "Aguardando RZ",  // 66
    "Ecf ou loja igual a zero",  // 67
    "Cupom adicional não permitido",  // 68
    "Desconto maior que total vendido em ICMS",  // 69
    "Recebimento não fiscal nulo não permitido",  // 70
    "Acréscimo ou desconto maior que total não fiscal",  // 71
    "Memória fiscal lotada para novo cartucho",  // 72
    "Erro de gravação na MF",  // 73
    "Erro de gravação na MFD",  // 74
    "Dados do RTC anteriores ao último documento armazenado",  // 75
    "Memória fiscal sem espaço para gravar leituras da MFD",  // 76
    "Memória fiscal sem espaço para gravar versão do SB",  // 77
    "Descrição igual a default não permitido",  // 78
    "Extrapolado número de repetições permitidas",  // 79
    "Segunda via do comprovante de crédito ou débito não permitido",  // 80
    "Parcelamento fora da sequência",  // 81
    "Comprovante de crédito ou débito aberto",  // 82
    "Texto com sequência de ESC inválida",  // 83
    "Texto com sequência de ESC incompleta",  // 84
    "Venda com valor nulo",  // 85
    "Estorno de valor nulo",  // 86
    "Forma de pagamento diferente do total da sangria",  // 87
    "Redução não permitida em intervenção técnica",  // 88
    "Aguardando RZ para entrada em intervenção técnica",  // 89
    "Forma de pagamento com valor nulo não permitido",  // 90
    "Acréscimo e desconto maior que valor do item",  // 91
    "Autenticação não permitida",  // 92
    "Timeout na validação",  // 93
    "Comando não executado em impressora bilhete de passagem",  // 94
    "Comando não executado em impressora de Cupom Fiscal",  // 95
    "Cupom Não Fiscal fechado",  // 96
    "Parâmetro não ASCII em campo ASCII",  // 97
    "Parâmetro não ASCII num em campo ASCII num",  // 98
    "Tipo de transporte inválido",  // 99
    "Data e hora inválida",  // 100
    "Sem relatório gerencial",  // 101
    "Número do totalizador não fiscal inválido",  // 102
    "Parâmetro de acréscimo ou desconto inválido",  // 103
    "Acréscimo ou desconto em sangria ou suprimento não permitido",  // 104
    "Número do relatório gerencial inválido",  // 105
    "Forma de pagamento fonte não programada",  // 106
    "Forma de pagamento destino não programada",  // 107
    "Estorno maior que forma pagamento",  // 108
    "Caracter numérico na codificação GT não permitido",  // 109
    "Erro na inicialização da MF",  // 110
    "Nome do totalizador em branco não permitido",  // 111
    "Data e hora anteriores ao último doc armazenado",  // 112
    "Parâmetro de acréscimo ou desconto inválido",  // 113
    "Item anterior aos trezentos últimos",  // 114
    "Item não existe ou já cancelado",  // 115
    "Código com espaços não permitido",  // 116
    "Descrição sem caracter alfabético não permitido",  // 117
    "Acréscimo maior que valor do item",  // 118
    "Desconto maior que valor do item",  // 119
    "Desconto em iss não permitido",  // 120
    "Acréscimo em item já efetuado",  // 121
    "Desconto em item já efetuado",  // 122
    "Erro na Memória Fiscal chamar credenciado",  // 123
    "Aguardando gravação na Memória Fiscal",  // 124
    "Caracter repetido na codificação do GT",  // 125
    "Versão já gravada na memória fiscal",  // 126
    "Estouro de capacidade no cheque",  // 127
    "Timeout na leitura do cheque",  // 128
    "Mês inválido",  // 129
    "Coordenada inválida",  // 130
    "Sobreposição de texto",  // 131
    "Sobreposição de texto no valor",  // 132
    "Sobreposição de texto no extenso",  // 133
    "Sobreposição de texto no favorecido",  // 134
    "Sobreposição de texto na localidade",  // 135
    "Sobreposição de texto no opcional",  // 136
    "Sobreposição de texto no dia",  // 137
    "Sobreposição de texto no mês",  // 138
    "Sobreposição de texto no ano",  // 139
    "Usando MFD de outro ECF",  // 140
    "Primeiro dado diferente de ESC ou 1C",  // 141
    "Não permitido alterar sem intervenção técnica",  // 142
    "Dados da última RZ corrompidos",  // 143
    "Comando não permitido no modo inicialização",  // 144
    "Aguardando acerto de relógio",  // 145
    "MFD já inicializada para outra memória fiscal",  // 146
    "Aguardando acerto do relógio ou desbloqueio pelo teclado",  // 147
    "Valor forma de pagamento maior que máximo permitido",  // 148
    "Razão social em branco",  // 149
    "Nome de fantasia em branco",  // 150
    "Endereço em branco",  // 151
    "Estorno de CDC não permitido",  // 152
    "Dados do proprietário iguais ao atual",  // 153
    "Estorno de forma de pagamento não permitido",  // 154
    "Descrição forma de pagamento igual já programada",  // 155
    "Acerto de horário de verão só imediatamente após Redução Z",  // 156
    "Intervenção técnica não permitida MF reservada para Redução Z",  // 157
    "Senha CNPJ inválida",  // 158
    "Timeout na inicialização de nova MF",  // 159
    "Dados da MFD não encontrados",  // 160
    "Sangria ou Suprimento devem ser únicos no comprovante não fiscal",  // 161
    "Índice da forma de pagamento nulo não permitido",  // 162
    "UF de destino inválida",  // 163
    "Tipo de transporte incompatível com a UF de destino",  // 164
    "Descrição do primeiro item do Bilhete de passagem diferente de “TARIFA”",  // 165
    "Aguardando impressão de cheque ou autenticação",  // 166
    "Programação de CNPJ e IE preenchido com espaços em branco não permitido",  // 167
    "Número de impressões da fita detalhe nesta intervenção técnica esgotado",  // 168
    "Cupom fiscal já sub-totalizado",  // 169
    "Cupom não sub-totalizado",  // 170
    "Acréscimo em sub-total já efetuado",  // 171
    "Desconto em sub-total já efetuado",  // 172
    "Acréscimo com valor nulo não permitido",  // 173
    "Desconto com valor nulo não permitido",  // 174
    "Cancelamento de acréscimo ou desconto em sub-total não permitido",  // 175
    "Data inválida",  // 176
    "Valor do cheque nulo não permitido",  // 177
    "Valor do cheque inválido",  // 178
    "Cheque sem a informação da localidade não permitido",  // 179
    "Cancelamento de acréscimo em item não permitido",  // 180
    "Cancelamento de desconto em item não permitido",  // 181
    "Número máximo de itens atingido",  // 182
    "Número do item nulo não permitido",  // 183
    "Mais que duas alíquotas diferentes no Bilhete de Passagem não permitido",  // 184
    "Acréscimo ou Desconto em item não permitido",  // 185
    "Cancelamento de acréscimo ou desconto em item não permitido",  // 186
    "Clichê já impresso",  // 187
    "Texto opcional do cheque excedeu o máximo de linhas permitido",  // 188
    "Impressão automática no verso não disponível neste equipamento",  // 189
    "Timeout na inserção do cheque",  // 190
    "Overflow na capacidade de texto do comprovante de débito ou crédito",  // 191
    "Programação de espaços entre cupons menor que o mínimo permitido",  // 192
    "Equipamento não possui leitor de cheque",  // 193
    "Programação de alíquota com valor nulo não permitido",  // 194
    "Erro nao documentado",  // 195
    "Parâmetro Baud Rate inválido",  // 196
    "Configuração permitida somente pela porta do fisco",  // 197
    "Valor total do item excede 11 dígitos",  // 198
    "Programação da moeda com espaços em branco não permitido",  // 199
    "Casa decimais devem ser programadas com 2 ou 3",  // 200
    "Erro não documento",  // 201
    "Identificação do consumidor não permitido para sangria ou suprimento",  // 202
    "Casas decimais em quantidade maior que permitida",  // 203
    "Casas decimais do unitário maior que a permitida",  // 204
    "Posição reservada para ICMS",  // 205
    "Posição reservada para ISSQN",  // 206
    "Todas as alíquotas com a mesma vinculação não permitida",  // 207
    "Data de embarque anterior à data de emissão",  // 208
    "Alíquota para ISSQN não permitida sem inicialização da Inscrição Municipal",  // 209
    "Pacote do clichê gráfico fora da seqüência",  // 210
    "Espaço para armazenamento do clichê gráfico esgotado",  // 211
    "Clichê gráfico não disponível para confirmação",  // 212
    "CRC do clichê gráfico diferente do informado",  // 213
    "Intervalo inválido",  // 214
    "Usuário já programado",  // 215
    "Troca de MFD não danificada não permitida",  // 216
    "Detectada abertura do equipamento",  // 217
    "Cancelamento de Acréscimo/Desconto não permitido",  // 218
};

// The information registers: reply length and form. Not listed: 2 bytes of BCD.
struct BmFormaRegistrador {
    // Data bytes only; the status bytes that follow them are not counted.
    int Bytes;
    // True when the data is packed decimal, which LeRegistrador turns into digits; false leaves
    // the raw bytes.
    bool BCD;
};

// The length must be exact. VerificaFimLeitura waits for that many bytes plus the status, and
// EnviaComando_ECF looks for ST1 right after them: too small a number would read data as status,
// too large a one would keep the reading waiting for bytes that never come.
BmFormaRegistrador BmFormaDoRegistrador(int n) {
    auto em = [n](std::initializer_list<int> l) { return std::find(l.begin(), l.end(), n) != l.end(); };
    if (em({17, 20, 21, 28, 65, 74, 75, 76, 254})) return {1, false};
    if (em({16, 29, 70})) return {2, false};
    if (em({6, 7, 27, 31, 41, 54, 55, 56, 67, 253})) return {3, true};
    if (em({23, 26, 64, 72})) return {6, true};
    if (n == 61) return {6, false};
    // Besides the five listed registers, the whole range 77 to 82 has this form.
    if (em({4, 5, 22, 30, 66}) || (n >= 77 && n <= 82)) return {7, true};
    if (em({3, 68})) return {9, true};
    if (em({62, 63})) return {10, false};
    if (n == 0) return {15, false};
    if (em({24, 73})) return {18, true};
    if (em({40, 42, 43, 44, 58})) return {20, false};
    if (n == 2) return {33, false};
    if (n == 60) return {42, false};
    if (n == 47) return {60, true};
    if (n == 25) return {171, true};
    if (n == 13) return {186, false};
    if (em({48, 51})) return {570, false};
    if (n == 34) return {600, false};
    if (n == 49) return {620, false};
    if (n == 50) return {780, false};
    if (n == 33) return {1550, false};
    if (n == 32) return {1925, false};
    return {2, true};
}

std::string BmHora() { return FormatDateTime("hh:nn:ss:zzz", Now()); }

}  // namespace

const char* TDAZaECFBematech::MensagemST1(int bit) { return bit >= 0 && bit < 8 ? BmkST1[bit] : ""; }
const char* TDAZaECFBematech::MensagemST2(int bit) { return bit >= 0 && bit < 8 ? BmkST2[bit] : ""; }
// The limit 218 goes with the 219 entries of the table, and the two must change together. A number
// outside it gives an empty text, never a null pointer.
const char* TDAZaECFBematech::MensagemST3(int numero) { return numero >= 0 && numero <= 218 ? BmkST3[numero] : ""; }

TDAZaECFBematech::TDAZaECFBematech(TDAZaECFDono* AOwner) : TDAZaECFClass(AOwner) {
    // The device may be absent, so it is tested here and again in the sending code. With one, the
    // port works with RTS/CTS flow control.
    if (fpDevice) fpDevice->SetHandShake(hsRTS_CTS);
    fpModeloStr = "Bematech";
    fpRFDID = "BE";
    fpPaginaDeCodigo = 850;
    fpIdentificaConsumidorRodape = true;
}

TDAZaECFBematech::~TDAZaECFBematech() = default;

void TDAZaECFBematech::SetChavesMFD(const std::string& Primeira, const std::string& Segunda) {
    fsChave1 = Primeira;
    fsChave2 = Segunda;
}

// The current user's number as plain text: "0002" becomes "2", and a text that is no number
// becomes "1". While inactive it answers "1" without asking the printer and stores that; Ativar
// clears the stored value so that the next call reads the real one.
std::string TDAZaECFBematech::Prop() {
    if (!fpAtivo) {
        fsProp = "1";
        return fsProp;
    }
    if (fsProp.empty()) fsProp = IntToStr(StrToIntDef(Trim(UsuarioAtual()), 1));
    return fsProp;
}

void TDAZaECFBematech::Loga(const std::string& texto) { GravaLog(ToCodePage(texto, "CP1252")); }

// ---- the frame ----

std::string TDAZaECFBematech::Prefixa(const std::string& cmd) const {
    // A command that already carries its ESC or FS is left alone, so a caller can force a
    // protocol; the others get the prefix of the protocol in use.
    if (!cmd.empty() && (cmd[0] == BmESC || cmd[0] == BmFS)) return cmd;
    return std::string(1, fs25MFD ? BmFS : BmESC) + cmd;
}

std::string TDAZaECFBematech::MontaQuadro(const std::string& D) {
    // The length counts the data and the two check bytes, but not STX or the length itself.
    // Reading register 17 in the ESC protocol has the data 1B 23 11, so L is 5 and the frame
    // starts 02 05 00 1B 23 11. The check is taken over the data alone.
    const size_t L = D.size() + 2;
    std::string q;
    q += BmSTX;
    q += char(L & 0xFF);
    q += char((L >> 8) & 0xFF);
    q += D;
    q += Soma16Bytes(D, false);
    return q;
}

// ---- a command ----

std::string TDAZaECFBematech::EnviaComando_ECF(const std::string& cmd) {
    // fsBytesResp holds for one command: the caller sets it just before sending, and this guard
    // puts it back to 0 on every way out, exceptions included. Otherwise the next command would
    // cut its reply at the wrong place. Zero means a reply of status bytes only, and a negative
    // value a reply of unknown length.
    struct ZeraBytesResp {
        int& b;
        ~ZeraBytesResp() { b = 0; }
    } zera{fsBytesResp};

    // Clearing the acknowledgement is what lets the sending loop start, and clearing the status
    // bytes keeps those of the previous command from being taken for this one's.
    fsACK = fsST1 = fsST2 = fsST3 = 0;
    fpComandoEnviado.clear();
    fpRespostaComando.clear();
    fsFalhasFimImpressao = 0;
    // Only the bare status command counts, without its prefix; it is the one command that may find
    // a coupon open without failing.
    const bool pedidoStatus = cmd == "\x13";

    const std::string quadro = MontaQuadro(Prefixa(cmd));
    if (fpDevice) fpDevice->Serial().DeadlockTimeout = 2000;

    int falhas = 0;
    // Sends the frame until it is acknowledged. The port is purged before each try, so that a late
    // byte from an earlier one is not taken for the new acknowledgement.
    while (!BmReconhecido(fsACK)) {
        fsACK = 0;
        if (fpDevice) fpDevice->Serial().Purge();
        // A send that reports false starts over without adding to the failures, which count only
        // missing or wrong acknowledgements.
        if (!TransmiteComando(quadro)) continue;
        try {
            // TimeOut() is in seconds and the device wants milliseconds.
            if (fpDevice) fsACK = fpDevice->LeByte(TimeOut() * 1000);
        } catch (const Exception&) {
            // A reading that fails becomes 0, so silence and a wrong byte go through the same
            // failure handling below.
            fsACK = 0;
        }
        Loga("   " + BmHora() + " RX <- ACK = " + IntToStr(fsACK) + " Falha: " + IntToStr(falhas));
        try {
            if (fsACK == 0)
                throw EDAZaECFSemResposta("Impressora " + ModeloStr() + " não responde (ACK = 0)");
            if (fsACK == BmNAK)
                throw EDAZaECFSemResposta("Impressora " + ModeloStr() + " não reconheceu o Comando\r\n (ACK = 21)");
            if (!BmReconhecido(fsACK))
                throw EDAZaECFSemResposta("Erro. Resposta da Impressora " + ModeloStr() + " inválida\r\n (ACK = " +
                                          IntToStr(fsACK) + ")");
        } catch (const EDAZaECFSemResposta& e) {
            if (fpDevice) fpDevice->Serial().Purge();
            ++falhas;
            // The first two failures are retried after 100 ms. From the third on the question is
            // asked at each failure, as the count is not reset, and a refusal raises the error
            // again.
            if (falhas < 3)
                Dorme(100);
            else if (!PerguntaRetentarACK(e.Message() + "\r\n"))
                throw;
        }
    }

    // Stored only after the acknowledgement, so it stays empty when the printer never accepted the
    // command.
    fpComandoEnviado = quadro;
    LeResposta();

    const std::string& r = fpRespostaComando;
    // Positions count from 1, and a position past the end of a short reply reads as 0.
    auto byte = [&](size_t pos) { return pos >= 1 && pos <= r.size() ? int(uint8_t(r[pos - 1])) : 0; };
    std::string dados;
    const int B = fsBytesResp;
    // With a known length the data comes first and the status after it. For 3 bytes in the FS
    // protocol, bytes 1 to 3 are data, 4 is ST1, 5 is ST2, and 6 and 7 are ST3.
    if (B >= 0) {
        dados = r.substr(0, std::min(r.size(), size_t(B)));
        fsST1 = byte(size_t(B) + 1);
        fsST2 = byte(size_t(B) + 2);
        // ST3 comes low byte first: 0B 00 is 11, "Impressora sem papel".
        if (fs25MFD) fsST3 = byte(size_t(B) + 4) * 256 + byte(size_t(B) + 3);
    } else {
        // With an unknown length the status comes first, as the end of the data could not tell
        // where to find it.
        fsST1 = byte(1);
        fsST2 = byte(2);
        size_t inicio = 3;
        if (fs25MFD) {
            fsST3 = byte(4) * 256 + byte(3);
            inicio = 5;
        }
        // Leaves out the last byte, the one that ends the text. For 10 bytes in the ESC protocol
        // the data is bytes 3 to 9; in the FS protocol it is bytes 5 to 9. A reply with nothing
        // but that byte after the status gives empty data.
        if (r.size() > inicio) dados = r.substr(inicio - 1, r.size() - inicio);
    }

    // Low paper is only a warning: the user is told, and the command's result does not change.
    if (fsST1 & 0x40) AvisaPoucoPapel();

    std::string erro;
    if (fs25MFD) {
        // The FS printer names its errors by ST3 alone: ST1 and ST2 only say that there is one.
        // It keeps ST1 bit 1 ("Cupom aberto") set while a coupon is open, and an ST3 of 0 or
        // above 218 names nothing, so neither is an error.
        if (fsST3 >= 1 && fsST3 <= 218 && fsST1 + fsST2 != 0) erro = std::string(BmkST3[fsST3]) + "\r\n";
    } else {
        for (int i = 0; i < 8; ++i) {
            // Bit 6, low paper, was handled above. Bit 1, an open coupon, is a normal answer to
            // the status command but an error for the others in this protocol. So an ST1 of 02h
            // passes after 13h and fails after any other command.
            if ((fsST1 & (1 << i)) && i != 6 && !(pedidoStatus && i == 1)) erro += std::string(BmkST1[i]) + "\r\n";
            if (fsST2 & (1 << i)) erro += std::string(BmkST2[i]) + "\r\n";
        }
    }
    if (!erro.empty()) {
        const std::string texto = "Erro retornado pela Impressora: " + ModeloStr() + "\r\n\r\n" + erro;
        // The end of paper, told by ST1 bit 7 or by error 11, goes to its own treatment instead of
        // raising the error. If that returns, the data read is still given to the caller.
        if ((fsST1 & 0x80) || fsST3 == 11) {
            TrataFimDePapel();
        } else {
            throw EDAZaECFSemResposta(texto);
        }
    } else {
        // The pause is made only when the command brought no error.
        PausaAposComando();
    }
    return dados;
}

bool TDAZaECFBematech::VerificaFimLeitura(std::string& Retorno, TDateTime& TempoLimite) {
    const int B = fsBytesResp;
    // Besides the data, the ESC protocol sends two status bytes and the FS protocol four, ST3
    // being two bytes. Eighteen bytes of data are complete at 20 or at 22.
    if (B >= 0) return int(Retorno.size()) >= B + (fs25MFD ? 4 : 2);
    if (Retorno.size() >= 2 && Retorno[0] == '\0' && Retorno[1] == '\0') return true;
    // Only the last six bytes are searched, so an ETX far back in the data does not count as the
    // end. With 100 bytes received the search starts at offset 94.
    const size_t desde = Retorno.size() > 6 ? Retorno.size() - 6 : 0;
    if (Retorno.find(BmETX, desde) == std::string::npos) return false;
    std::string mais;
    try {
        // An ETX near the end may still be part of the data, so one more second is given for
        // further bytes. Only silence confirms the end; whatever arrives is added to the reply and
        // the reading goes on.
        if (fpDevice) mais = fpDevice->LeString(1000, 0, "");
    } catch (const Exception&) {
        // A time-out here is the expected way to learn that nothing more is coming.
        mais.clear();
    }
    if (mais.empty()) return true;
    // A reading whose end the printer keeps feeding is bounded by the reply's whole wait (the
    // driver base's), the reading's time-out being sized to the reading.
    Retorno += mais;
    TempoLimite = SomaSegundos(TempoECF().Agora(), TimeOut());
    return false;
}

// Polls the printer once and takes printing as finished when it returns both status bytes,
// whatever they say. A false answer means that the caller has to ask again.
bool TDAZaECFBematech::VerificaFimImpressao(TDateTime& TempoLimite) {
    bool fim = false;
    if (EmLinha(1)) {
        int ack = 0;
        try {
            // The poll goes straight to the device and not through EnviaComando, which would clear
            // the acknowledgement, status bytes and reply of the command still being handled.
            const std::string quadro = MontaQuadro(Prefixa("\x13"));
            Loga("   " + BmHora() + " VerificaFimImpressao: Pedindo o Status (19)");
            fpDevice->Serial().Purge();
            fpDevice->EnviaString(quadro);
            try {
                ack = fpDevice->LeByte(1500);
            } catch (const Exception&) {
                ack = 0;
            }
            // Raised only to reach the handler below, which counts and logs the failure; it does
            // not leave the method.
            if (!BmReconhecido(ack)) throw EDAZaECFErro("ACK não válido");
            Loga("   " + BmHora() + " VerificaFimImpressao: ACK = " + IntToStr(ack) + ", OK... Aguardando ST1 e ST2");
            // A printer that acknowledges is still alive, so each acknowledged poll moves the
            // limit forward by a whole TimeOut().
            TempoLimite = SomaSegundos(TempoECF().Agora(), TimeOut());
            fsFalhasFimImpressao = 0;
            std::string st;
            try {
                st = fpDevice->LeString(2000, 2, "");
            } catch (const Exception&) {
                st.clear();
            }
            fim = st.size() >= 2;
        } catch (const Exception& e) {
            // A failure counts only when the poll was not acknowledged and the current command has
            // a reply of unknown length. Missing status bytes after a good acknowledgement just
            // mean asking again.
            if (!BmReconhecido(ack) && fsBytesResp < 0) ++fsFalhasFimImpressao;
            Loga("   " + BmHora() + " VerificaFimImpressao: ACK = " + IntToStr(ack) + " - Falhas = " +
                     IntToStr(fsFalhasFimImpressao) + " - Erro: " + e.ClassName() + " " + e.Message());
            fim = false;
        }
    } else {
        Dorme(100);
        Loga("   " + BmHora() + " VerificaFimImpressao: ECF fora de linha");
    }
    // The eleventh counted failure in a row gives up. The count goes back to 0 at each
    // acknowledged poll and at the start of each command.
    if (fsFalhasFimImpressao > 10)
        throw EDAZaECFSemResposta("VerificaFimImpressao: Impressora " + ModeloStr() + " não está em linha");
    return fim;
}

// ---- activation ----

std::string TDAZaECFBematech::SemRetentar(const std::function<std::string()>& le) {
    // Runs the reading with retrying switched off and puts the earlier setting back on both ways
    // out, so that a probe expected to fail does not leave it changed.
    const bool retentar = Retentar();
    SetRetentar(false);
    try {
        std::string r = le();
        SetRetentar(retentar);
        return r;
    } catch (...) {
        SetRetentar(retentar);
        throw;
    }
}

// The port and the base come up first, then the stored values are dropped, the protocol is found
// and the version, user and serial number are read. A failure after the base's activation
// deactivates again and goes up to the caller, so no half-active driver is left.
void TDAZaECFBematech::Ativar() {
    if (fpAtivo) return;
    ExigePortaSerial();
    TDAZaECFClass::Ativar();
    try {
        // Several methods answer from these values without asking again, so one left over from an
        // earlier activation could describe another printer.
        fsNumVersao.clear();
        fsNumECF.clear();
        fsNumLoja.clear();
        fsNumCRO.clear();
        fsSubModeloECF.clear();
        fsTotalizadoresParciais.clear();
        fsNumCOOInicial.clear();
        fsNFCodCNF.clear();
        fsNFCodFPG.clear();
        fsProp.clear();
        fpMFD = false;
        fpTermica = false;
        fsArredonda = ' ';
        fsNFValor = 0;
        // The FS protocol is tried first, with retrying off. If the status command fails that way,
        // the driver falls back to ESC and sends it again with the normal retries; a failure there
        // ends the activation.
        fs25MFD = true;
        try {
            SemRetentar([this] { return EnviaComando("\x13"); });
        } catch (const Exception&) {
            fs25MFD = false;
            EnviaComando("\x13");
        }
        if (!BmReconhecido(fsACK)) ErroInicializacao();
        // Comes after the protocol is known, as its commands need the right prefix. It also sets
        // the MFD and thermal flags, which Estado uses.
        NumVersao();
        Prop();
        // The comparison at position 0 tests whether the serial number begins with 5708; those
        // printers get 40 columns.
        if (NumSerie().rfind("5708", 0) == 0) fpColunas = 40;
    } catch (...) {
        Desativar();
        throw;
    }
}

// Reads the version once and keeps it. Register 41 is tried first, and its success also settles
// that the printer speaks the FS protocol; if it fails, register 01 is read instead.
std::string TDAZaECFBematech::NumVersao() {
    if (!fsNumVersao.empty()) return fsNumVersao;
    bool fs = false;
    std::string versao;
    {
        const bool retentar = Retentar();
        SetRetentar(false);
        try {
            versao = Trim(RetornaInfoECF("41"));
            // Reached only when the reading did not throw, so a failure leaves it false and leads
            // to register 01.
            fs = true;
        } catch (const Exception&) {
        }
        if (fs) {
            fs25MFD = true;
            try {
                const std::string modelo = Trim(RetornaInfoECF("60"));
                // The sub-model is the text from the 16th character on, 20 characters at most; a
                // shorter register gives an empty one.
                fsSubModeloECF = modelo.size() > 15 ? modelo.substr(15, 20) : std::string();
                // "TH " or "VIRTUAL " anywhere in the model text sets both flags. If this register
                // cannot be read the version still stands, and the flags keep the values they had.
                const bool mfd = modelo.find("TH ") != std::string::npos || modelo.find("VIRTUAL ") != std::string::npos;
                fpTermica = mfd;
                fpMFD = mfd;
            } catch (const Exception&) {
            }
        }
        SetRetentar(retentar);
    }
    if (!fs) {
        fpMFD = false;
        versao = Trim(RetornaInfoECF("01"));
    }
    fsNumVersao = versao;
    return fsNumVersao;
}

std::string TDAZaECFBematech::SubModeloECF() {
    // The ESC protocol has no sub-model here, so a stored one is dropped and the answer is empty.
    if (!fs25MFD) {
        fsSubModeloECF.clear();
        return {};
    }
    if (fsSubModeloECF.empty()) fsSubModeloECF = Trim(RetornaInfoECF("60"));
    return fsSubModeloECF;
}

// ---- information registers ----

std::string TDAZaECFBematech::LeRegistrador(int numero, int lTimeOut) {
    // Brings any number into 0 to 255, since it travels as one byte: 256 becomes 0 and -1 becomes
    // 255. The remainder of a negative number is negative in C++, hence the added 256.
    numero = ((numero % 256) + 256) % 256;
    const BmFormaRegistrador f = BmFormaDoRegistrador(numero);
    // Must be set right before sending, because EnviaComando_ECF clears it when it ends.
    fsBytesResp = f.Bytes;
    // The number goes as a raw byte, not as digits, and register 0 really adds a zero byte. The
    // prefix is put in front when the frame is built.
    const std::string cmd = std::string("#") + char(numero);
    // A time-out of zero or less means the driver's usual one.
    const std::string r = lTimeOut > 0 ? EnviaComando(cmd, lTimeOut) : EnviaComando(cmd);
    // Raw registers come back untouched, as callers such as Estado test the bits of the first
    // byte.
    return f.BCD ? Trim(BCDParaDigitos(r)) : r;
}

std::string TDAZaECFBematech::RetornaInfoECF(const std::string& Registrador) {
    // "01" and "1" read the same register; a text that is no number reads register 0.
    return LeRegistrador(StrToIntDef(Trim(Registrador), 0));
}

// ---- state ----

TDAZaECFEstado TDAZaECFBematech::Estado() {
    // The tests go from the most specific state to the most general, and the first that holds is
    // returned. Each call asks the printer again, so it costs up to four exchanges or more.
    if (!fpAtivo) return estNaoInicializada;
    const std::string r17 = RetornaInfoECF("17");
    const int b = r17.empty() ? 0 : uint8_t(r17[0]);
    // The payment bit is tested before the open coupon bit: with both set, 03h, the answer is
    // estPagamento and not estVenda.
    if (b & 0x02) return estPagamento;
    if (b & 0x01) return estVenda;
    if (b & 0x08) return estBloqueada;
    // Register 65 is asked only of thermal printers with MFD. If it fails the state is still
    // worked out from the dates below.
    if (fpMFD && fpTermica) {
        try {
            const std::string r65 = RetornaInfoECF("65");
            const int d = r65.empty() ? 0 : uint8_t(r65[0]);
            if (d & 0x01) return estNaoFiscal;
            // Either of the two bits is enough for estRelatorio.
            if (d & 0x06) return estRelatorio;
        } catch (const Exception&) {
        }
    }
    const TDateTime movimento = DataMovimento();
    // A movement date of zero means no movement, so no Z reduction can be due.
    if (movimento.Value > 0) {
        const TDateTime agora = DataHora();
        // The fraction of the day times 24 gives the hour. With a movement of the 10th, 01:30 on
        // the 11th is 1.5 and the printer is still free; from 02:00 on it asks for the Z
        // reduction.
        if (DateOf(agora) > DateOf(movimento) && (agora - DateOf(agora)) * 24.0 >= 2.0) return estRequerZ;
    }
    return estLivre;
}

bool TDAZaECFBematech::GavetaAberta() {
    // The answer is one data byte before the status bytes; without this it would be read as ST1.
    fsBytesResp = 1;
    const std::string r = EnviaComando("\x17");
    return !r.empty() && r[0] != '\0';
}

// Asks nothing: it tells what the last command's ST1 said, and that byte is cleared when a new
// command starts.
bool TDAZaECFBematech::PoucoPapel() { return (fsST1 & 0x40) != 0; }

bool TDAZaECFBematech::HorarioVerao() {
    const std::string r = RetornaInfoECF("17");
    // Bit 2 of the same register whose other bits Estado reads.
    return !r.empty() && (uint8_t(r[0]) & 0x04);
}

bool TDAZaECFBematech::Arredonda() {
    // A space means not read yet. Ativar puts it back, so register 28 is asked once per
    // activation.
    if (fsArredonda == ' ') {
        const std::string r = RetornaInfoECF("28");
        fsArredonda = !r.empty() && r[0] != '\0' ? 'S' : 'N';
    }
    return fsArredonda == 'S';
}

bool TDAZaECFBematech::ChequePronto() {
    fsBytesResp = 1;
    const std::string r = EnviaComando(">0");
    const int b = r.empty() ? 0 : uint8_t(r[0]);
    // The bit is set while the cheque is not in place, so a clear bit means ready.
    return (b & 0x20) == 0;
}

// Only the address of the factory goes into the table; no driver is created here.
void RegistraDriverBematech() { DefineConstrutorECF(ecfBematech, &CriaDriverECF<TDAZaECFBematech>); }

}  // namespace vantre
