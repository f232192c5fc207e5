// The Sweda STX driver: construction and activation, the block protocol with its sequence
// numbers and acknowledgements, the end of a reply and of printing, the codes' texts, and the
// information registers with their cache.
#include "ecf/drivers/sweda/DAZaECFSwedaSTX.h"

#include <algorithm>
#include <cctype>

#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "devices/DAZaDevice.h"
#include "devices/SerialPort.h"
#include "ecf/DAZaECFTempo.h"
#include "ecf/componente/DAZaECFModelos.h"

namespace vantre {

namespace {


// Characters de..ate (1-based) of a text; what lies past its end reads as empty.
std::string PosSTX(const std::string& s, int de, int ate) {
    // Positions are 1-based as in the register layouts, so anything below 1 is raised to 1. The
    // end may lie past the text, because substr stops there: positions 2 to 9 of "ABC" give "BC".
    if (de < 1) de = 1;
    if (ate < de || size_t(de) > s.size()) return {};
    return s.substr(size_t(de - 1), size_t(ate - de + 1));
}

// Single-character form of PosSTX. A position outside the text gives '\0', which matches no type,
// flag or state letter, so callers can compare the result without checking the length first.
char LetraSTX(const std::string& s, int pos) { return pos >= 1 && size_t(pos) <= s.size() ? s[size_t(pos - 1)] : '\0'; }

std::string HoraSTX() { return FormatDateTime("hh:nn:ss:zzz", Now()); }
std::string Log1252STX(const std::string& texto) { return ToCodePage(texto, "CP1252"); }

// The block's code (characters 6-9) as a number; `seNao` when it is not one.
int CodigoBlocoSTX(const std::string& bloco, int seNao) {
    // A block is laid out as STX, sequence number, two characters of task, one of type and four
    // digits of code, then the text, ETX and the check byte.
    const std::string c = PosSTX(bloco, 6, 9);
    // Testing for four digits first means stoi cannot throw here. Callers choose what a malformed
    // code means: VerificaFimLeitura passes 0, EnviaComando_ECF passes -1 so that it becomes an
    // error.
    if (c.size() != 4 || !std::all_of(c.begin(), c.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        return seNao;
    return std::stoi(c);
}

// Status codes that tell the printer is still working: acknowledged and passed over.
bool CodigoProgressoSTX(int codigo) {
    // Code 0 is in the list too: a "!" block with no code, or one whose code is not numeric,
    // therefore does not end a reply.
    static const int codigos[] = {0, 40, 54, 74, 98, 99, 103, 104, 105, 109, 127, 159, 172, 198, 200, 207, 217, 220, 228};
    return std::find(std::begin(codigos), std::end(codigos), codigo) != std::end(codigos);
}

// One row of the text table. DescricaoErroSTX searches it from the top and returns the first
// match, so a code should have a single row.
struct TextoCodigoSTX {
    int Codigo;
    const char* Texto;
};

// The codes with a text of their own.
const TextoCodigoSTX kTextosSTX[] = {
    {2, "Documento já Cancelado"},
    {3, "Documento já foi Totalmente Pago"},
    {4, "Documento ainda não foi Totalmente Pago"},
    {5, "Documento já foi Totalizado"},
    {6, "Item Inválido"},
    {7, "Item Cancelado"},
    {8, "Total apurado igual a Zero"},
    {9, "Acréscimo já aplicado sobre este Item"},
    {10, "Não há Acréscimo sobre este Item"},
    {11, "Desconto já aplicado sobre este Item"},
    {12, "Não há Desconto sobre este Item"},
    {13, "Valor de Desconto superior ao Total do Item"},
    {14, "Acréscimo já aplicado em Subtotal"},
    {15, "Não há Acréscimo aplicado no Subtotal"},
    {16, "Desconto já aplicado em Subtotal"},
    {17, "Não há Desconto aplicado no Subtotal"},
    {18, "Valor de Desconto superior ao Total do Documento"},
    {19, "Meio de Pagamento não programado"},
    {20, "Atingido Limite de Itens por Cupom"},
    {21, "Alíquota de Imposto não programada"},
    {22, "Alteração de Estilo de Fonte não permitida nesse comando"},
    {23, "Erro na Sintaxe do Comando Enviado"},
    {25, "Informado Valor Nulo"},
    {27, "Data com formato inválido"},
    {28, "Hora com formato inválido"},
    {29, "Comando não reconhecido"},
    {30, "Tabela Cheia"},
    {31, "Faixa Informada é Inválida"},
    {32, "Tentativa de registro em um mesmo comprovante de operações não fiscais cadastradas com sinais distintos"},
    {33, "Informado Sinal Inválido"},
    {34, "Excedida capacidade de pagamento por meio de CCD"},
    {35, "Operação de TEF informada pelo comando de abertura do comprovante não encontrada"},
    {36, "Classificação do meio de pagamento inválida"},
    {37, "Título informado na abertura de Relatório Gerencial não encontrado"},
    {40, "Mensagem: Abertura do Movimento"},
    {41, "Denominação informada no Registro de Operação não fiscal não encontrada "},
    {42, "Valor total do Item excedido"},
    {43, "Valor do estorno excede a soma dos pagamentos registrados no meio indicado"},
    {44, "Valor efetivado é insuficiente para o pagamento!"},
    {50, "Campo de Descrição não informado"},
    {54, "Emitindo Leitura de Memória Fiscal, aguarde..."},
    {58, "Comando ou operação inválida!"},
    {59, "As operação de circulação de mercadoria e operações não fiscais na data atual já estão encerradas!"},
    {60, "É necessária a emissão do documento de Redução Z!"},
    {61, "O ECF está em Modo de Intervenção Técnica!"},
    {62, "O ECF está inativo!"},
    {67, "Permitida uma única reimpressão!"},
    {68, "Erro físico de gravação na memória fiscal!"},
    {74, "Ejetando folha solta..."},
    {80, "Esgotamento de Dispositivo: Memória Fiscal"},
    {87, "Leiaute de cheque não programado!"},
    {92, "Já emitida a 2ª via!"},
    {93, "Excede o limite de 24 parcelas!"},
    {94, "Informado número incorreto da parcela!"},
    {95, "Informado valor unitário inválido!"},
    {96, "Não foram estornados os Comprovantes de Crédito ou Débito emitidos!"},
    {98, "Processando..."},
    {99, "Confirme"},
    {103, "Inserir a frente para preenchimento!"},
    {104, "Inserir o verso para preenchimento!"},
    {105, "Inserir o cheque para preenchimento!"},
    {109, "Inserir cheque."},
    {110, "Resultado de leitura MICR-CMC7"},
    {111, "Resultado de leitura MICR-E13B"},
    {112, "Não foi detectado nenhum caracter!"},
    {113, "Um dos caracteres não foi reconhecido!"},
    {114, "As dimensões do cheque estão fora das especificações! "},
    {115, "Erro na impressora durante o processamento!"},
    {116, "A tampa foi aberta durante a leitura!"},
    {117, "Fonte inválida!"},
    {120, "Erro de gravação no dispositivo de memória de fita-detalhe!"},
    {121, "Erro mecânico na impressora!"},
    {122, "Erro na guilhotina!"},
    {123, "Erro recuperável!"},
    {124, "Tampa Aberta"},
    {125, "Sem Papel"},
    {126, "Avançando Papel"},
    {127, "Substituir Bobina"},
    {128, "Falha de comunicação com o mecanismo de impressão!"},
    {130, "Não emitida redução Z!"},
    {131, "Totalizador desabilitado!"},
    {132, "Esgotamento de Dispositivo: Memória de Fita-Detalhe"},
    {133, "O ECF está emitindo a Redução Z para entrada em Intervenção Técnica..."},
    {134, "Transmissão de leitura via porta de comunicação serial abortada"},
    {135, "Já emitido o Cupom Adicional!"},
    {136, "Indicado CDC Inválido"},
    {139, "A cabeça de impressão térmica está levantada!"},
    {140, "Status da cabeça de impressão térmica: Temperatura elevada!"},
    {141, "Status da cabeça de impressão térmica: Tensão inadequada!"},
    {142, "Informado código de barras Inválido!"},
    {148, "Quantidade inválida!"},
    {149, "Desconto sobre serviço desabilitado"},
    {151, "Divergência de relógio!"},
    {156, "Função MICR não disponível!"},
    {157, "Função de preenchimento de cheques não disponível!"},
    {159, "Preenchendo..."},
    {160, "Não há acréscimo ou desconto aplicado sobre o item"},
    {161, "Não há acréscimo ou desconto aplicado sobre o subtotal"},
    {162, "Não cancelado a operação de acréscimo aplicada sobre o item após o desconto"},
    {163, "Não cancelado a operação de desconto aplicada sobre o item após o acréscimo"},
    {164, "Não cancelado a operação de acréscimo aplicada sobre o subotal após o desconto"},
    {165, "Não cancelado a operação de desconto aplicada sobre o subotal após o acréscimo"},
    {166, "O mecanismo de impressão detectado não pertence a este modelo de ECF"},
    {170, "Código de barras não disponível!"},
    {171, "Erro MICR: Falha de acionamento do leitor!"},
    {172, "Mensagem: preenchimento de cheque concluído!"},
    {187, "Identificar-se!"},
    {193, "Falha de comunicação na transmissão das informações"},
    {195, "Enviar imagem"},
    {196, "Dimensões inválidas!"},
    {197, "Falha no envio da imagem!"},
    {198, "Processando...."},
    {200, "Efetuando leitura MICR..."},
    {201, "Preço unitário inválido!"},
    {202, "Já foi impressa a identificação do consumidor!"},
    {203, "Erro no formato do logotipo!"},
    {204, "Função de autenticação não disponível!"},
    {205, "Autenticação cancelada!"},
    {206, "Inserir documento!"},
    {207, "Autenticando..."},
    {208, "Limitado a 5 autenticações!"},
    {209, "Erro nos parâmetros do comando de repetição"},
    {215, "Centavos não habilitados!"},
    {216, "A data está avançada em mais de 30 dias em relação ao último documento emitido pelo ECF. Envie o comando "
          "de programação do relógio para verificação."},
    {217, "Preparando a impressão da fita-detalhe..."},
    {220, "Mensagem de progressão durante a emissão da Redução Z!"},
    {228, "Iniciando transmissão da leitura."},
    {243, "Redução não encontrada!"},
    {249, "Totalizadores de ISSQN desabilitados, Inscrição Municipal não programada!"},
    {250, "Totalizadores de ICMS desabilitados, CNPJ não programado!"},
};

// The codes that call for the technical service, as ranges.
const std::pair<int, int> kAssistenciaTecnicaSTX[] = {
    {24, 24},   {38, 39},   {45, 47},   {65, 66},   {69, 73},   {75, 79},   {81, 86},   {88, 91},
    {97, 97},   {100, 102}, {106, 106}, {118, 119}, {129, 129}, {137, 138}, {145, 147}, {150, 150},
    {152, 155}, {158, 158}, {173, 183}, {185, 186}, {188, 191}, {199, 199}, {210, 210}, {219, 219},
    {221, 221}, {225, 225}, {230, 230}, {235, 237}, {241, 242}, {244, 248},
};

// Drops what arrived and was not read (a late block of an earlier command). Only the input: the
// acknowledgement of the last block may still be on its way out, and must reach the printer.
void DescartaRecebidosSTX(TSerialPort& porta) {
    // The count of 64 bounds the loop, so a printer that keeps sending cannot hold the driver
    // here.
    for (int i = 0; i < 64 && porta.WaitingDataEx() > 0; ++i) porta.RecvPacket(0);
}

}  // namespace

// ---- the cache ----

int TDAZaECFSwedaCache::AchaSecao(const std::string& Secao) const {
    // The name is compared exactly and the first match wins. RetornaInfoECF adds an entry only
    // after this returned -1, which keeps the names in the cache distinct.
    for (int i = 0; i < Count(); ++i)
        if ((*this)[i].Secao == Secao) return i;
    return -1;
}

// ---- construction ----

TDAZaECFSwedaSTX::TDAZaECFSwedaSTX(TDAZaECFDono* AOwner) : TDAZaECFClass(AOwner) {
    fpModeloStr = "SWEDA";
    fpRFDID = "SW";
    // Descriptions read from the printer are decoded with this page later, when the tables of
    // payment forms, reports and non-fiscal receipts are loaded.
    SetPaginaDeCodigo(1252);
    fpIdentificaConsumidorRodape = true;
    if (fpDevice) fpDevice->SetHandShake(hsDTR_DSR);
}

// An exception leaving a destructor would end the program, so a failure while deactivating is
// swallowed.
TDAZaECFSwedaSTX::~TDAZaECFSwedaSTX() {
    try {
        Desativar();
    } catch (...) {
    }
}

// ---- the protocol's pieces ----

std::string TDAZaECFSwedaSTX::MontaBlocoSTX(const std::string& cmd) {
    // An empty command yields no frame and leaves the sequence number alone.
    if (cmd.empty()) return {};
    // The number advances with each frame: 253 is followed by 254, and 254 by 43, so 255 is not
    // used. VerificaFimLeitura compares replies with fsSEQ, so building a frame makes it the one
    // whose answer is expected.
    fsSEQ = fsSEQ + 1 == 255 ? 43 : uint8_t(fsSEQ + 1);
    std::string q(1, kSTX);
    q += char(fsSEQ);
    q += cmd;
    q += kETX;
    // The check byte covers everything before it, STX and ETX included. VerificaFimLeitura sums
    // the same span when it checks a received block.
    q += char(SomaVerificacaoSTX(q));
    return q;
}

// Walks the gathered reply block by block and leaves out the "!" notices, so that fixed positions
// in the result refer to real answer blocks. Texts of up to four characters come back as they are,
// a longer one without STX becomes empty, and bytes found between blocks are kept.
std::string TDAZaECFSwedaSTX::RemoveBlocosStatus(const std::string& Texto) {
    if (Texto.size() <= 4) return Texto;
    const size_t inicio = Texto.find(kSTX);
    if (inicio == std::string::npos) return {};
    std::string r;
    size_t p = inicio;
    while (p < Texto.size()) {
        if (Texto[p] != kSTX) {
            const size_t proximo = Texto.find(kSTX, p);
            r += Texto.substr(p, proximo == std::string::npos ? std::string::npos : proximo - p);
            if (proximo == std::string::npos) break;
            p = proximo;
            continue;
        }
        const size_t etx = Texto.find(kETX, p);
        // The block runs two past the ETX position to take in the check byte. When the ETX or the
        // check byte is missing, the block is whatever remains.
        const size_t fim = etx == std::string::npos ? Texto.size() : std::min(Texto.size(), etx + 2);
        const std::string bloco = Texto.substr(p, fim - p);
        // Code 110 is the exception because its block carries the result of a cheque reading,
        // which the caller needs.
        if (!(LetraSTX(bloco, 5) == '!' && CodigoBlocoSTX(bloco, -1) != 110)) r += bloco;
        p = fim;
    }
    return r;
}

// Joins the text of the ">" blocks, which is how a long reading arrives. The text starts at the
// block's seventh character: with ETX at offset 9 from STX, offsets 6 to 8 are taken, three
// characters. Blocks of other types add nothing, and a last block without ETX ends the walk.
std::string TDAZaECFSwedaSTX::ExtraiTextoBlocos(const std::string& Texto) {
    std::string r;
    size_t p = Texto.find(kSTX);
    while (p != std::string::npos) {
        const size_t etx = Texto.find(kETX, p);
        if (etx == std::string::npos) break;
        if (etx > p + 4 && Texto[p + 4] == '>' && etx > p + 6) r += Texto.substr(p + 6, etx - p - 6);
        // The block ends with its check byte, which may be 02h: the next one starts after it.
        p = Texto.find(kSTX, etx + 2);
    }
    // Byte 97h is the long dash in code page 1252; a plain hyphen takes its place, one character
    // for one, so column widths stay the same.
    std::replace(r.begin(), r.end(), char(0x97), '-');
    return r;
}

// Undoes the printer's run-length packing: ESC and a count byte stand for further copies of the
// character before them. The count is the byte less 31, so "A", ESC and byte 36 become "A"
// followed by five more, six in all. Fixed positions in a reply are valid only after this step.
std::string TDAZaECFSwedaSTX::ExpandeRepeticoes(const std::string& Texto) {
    std::string s = Texto;
    size_t p = s.find(kESC);
    while (p != std::string::npos) {
        // An ESC straight after ETX is a check byte that happens to have that value, not a packing
        // mark, and is left alone. So is an ESC at the very start or end, which lacks a character
        // to repeat or a count.
        if (p > 0 && s[p - 1] != kETX && p + 1 < s.size()) {
            const size_t n = size_t((uint8_t(s[p + 1]) - 31) & 0xFF);
            s.replace(p, 2, std::string(n, s[p - 1]));
        }
        p = s.find(kESC, p + 1);
    }
    return s;
}

// An empty result means success, and EnviaComando_ECF relies on that to tell errors apart. The
// text table is tried first, then the service ranges: 24 asks for technical assistance, while 26
// is in neither and falls through to the manual.
std::string TDAZaECFSwedaSTX::DescricaoErroSTX(int Codigo) {
    if (Codigo == 0) return {};
    if (Codigo == -1) return "Erro na Interpretação da Resposta do ECF";
    for (const TextoCodigoSTX& t : kTextosSTX)
        if (t.Codigo == Codigo) return t.Texto;
    for (const auto& [de, ate] : kAssistenciaTecnicaSTX)
        if (Codigo >= de && Codigo <= ate) return "Chamar Assistência Técnica";
    return "Consulte o manual";
}

// Prepares a register for reading by position. Everything from ETX on is cut, and NUL bytes become
// blanks rather than being removed, so that the fields after them keep their columns.
std::string TDAZaECFSwedaSTX::TextoSecao(const std::string& Texto) {
    std::string r = Texto.substr(0, Texto.find(kETX));
    std::replace(r.begin(), r.end(), '\0', ' ');
    return r;
}

std::string TDAZaECFSwedaSTX::FormataNumeroSTX(int Decimais, double Valor) {
    const double v = RoundHalfEven(Valor, Decimais);
    return FormatFloat(Decimais <= 0 ? std::string("0") : "0." + std::string(size_t(Decimais), '0'), v);
}

// A code without a text still gives "Cod.: " and its number, so the result is not empty.
std::string TDAZaECFSwedaSTX::DescricaoRetornoDLL(int Codigo) {
    std::string r = "Cod.: " + IntToStr(Codigo);
    switch (Codigo) {
        case 0: return r + " - Erro de comunicação.";
        case -1: return r + " - Falta movimento em um dos arquivos binários.";
        case -2: return r + " - Parâmetro inválido na função.";
        case -3: return r + " - Não existe movimento";
        case -27: return r + " - Status do ECF diferente de 6,0,0,0 (Ack,St1,St2,St3).";
        case -30: return r + " - Não implementado no modelo conectado.";
        default: return r;
    }
}

// ---- a command ----

std::string TDAZaECFSwedaSTX::EnviaComando_ECF(const std::string& cmd) {
    // Sends one command, waits for its acknowledgement, reads the whole reply and turns an error
    // code into an exception. What the previous command left is cleared first, because
    // VerificaFimLeitura appends to fsRespostasComando and counts bad blocks in fsFalhasRX.
    fpComandoEnviado.clear();
    fpRespostaComando.clear();
    fsRespostasComando.clear();
    fsFalhasRX = 0;
    fsPoucoPapel = false;
    // Only the bare query returns the status byte examined at the end; "34|" and a register name
    // returns that register instead.
    const bool consultaStatus = cmd == "34";
    // Any command other than a query may change what the registers hold, so the cache is dropped
    // before it goes out. Queries leave it in place, which lets a run of getters share one
    // reading.
    if (cmd.compare(0, 2, "34") != 0) fsCache34.Clear();

    // The frame is built once, outside the loop, so a retry repeats the same sequence number.
    // Building it again would advance fsSEQ.
    const std::string quadro = MontaBlocoSTX(cmd);
    TSerialPort& porta = fpDevice->Serial();
    porta.DeadlockTimeout = 2000;
    int falhas = 0;
    for (;;) {
        try {
            // Leftover bytes must go before the frame does, or the first of them would be taken
            // for the acknowledgement.
            DescartaRecebidosSTX(porta);
            if (!TransmiteComando(quadro)) continue;
            unsigned char ack = 0;
            try {
                ack = porta.RecvByte(TimeOut() * 1000);
            } catch (const Exception&) {
                // A timeout is treated like a received zero, so both take the "não responde" path
                // below.
                ack = 0;
            }
            GravaLog("   " + HoraSTX() + " RX <- ACK = " + IntToStr(ack) + " Falha: " + IntToStr(falhas));
            if (ack == kACK) break;
            if (ack == 0) throw EDAZaECFSemResposta("Impressora " + ModeloStr() + " não responde (ACK = 0)");
            if (ack == kNAK)
                throw EDAZaECFSemResposta("Impressora " + ModeloStr() + " não reconheceu o Comando\r\n (ACK = 21). Falha: " +
                                          IntToStr(falhas));
            throw EDAZaECFSemResposta("Erro. Resposta da Impressora " + ModeloStr() + " inválida\r\n (ACK = " +
                                      IntToStr(ack) + ")");
        } catch (const EDAZaECFSemResposta& e) {
            // The line is emptied again before a retry. An error while doing so is ignored,
            // because the failure to report is the missing acknowledgement.
            try {
                DescartaRecebidosSTX(porta);
            } catch (const Exception&) {
            }
            // The first two failures are retried silently after a short pause. From the third on
            // the question is put each time, since the count is not reset, and a refusal passes
            // the original exception to the caller.
            ++falhas;
            if (falhas < 3) {
                Dorme(100);
                continue;
            }
            if (!PerguntaRetentarACK(e.Message() + "\r\n")) throw;
        }
    }

    fpComandoEnviado = quadro;
    LeResposta();

    // The code must be taken before the next line replaces fpRespostaComando with the gathered
    // blocks.
    const std::string codigo = PosSTX(fpRespostaComando, 6, 9);
    fpRespostaComando = RemoveBlocosStatus(fsRespostasComando);
    // Five blanks put the code at positions 6 to 9, where CodigoBlocoSTX looks for it. A code that
    // is not four digits becomes -1 and so an error text.
    const std::string texto = DescricaoErroSTX(CodigoBlocoSTX("     " + codigo, -1));
    if (!texto.empty()) {
        // Code 0125, out of paper, is the one error that does not raise here; it goes to the paper
        // handling instead.
        if (Trim(codigo) != "0125")
            throw EDAZaECFSemResposta("Erro retornado pela Impressora: " + ModeloStr() + "\r\n\r\nErro (" + codigo +
                                      ") " + texto);
        TrataFimDePapel();
    } else {
        if (consultaStatus) {
            // The twelfth character of the status answer is a set of bits: 40h calls the
            // end-of-paper handling, and 20h only marks the paper as low. A shorter answer counts
            // as no bits set.
            const uint8_t b = fpRespostaComando.size() >= 12 ? uint8_t(fpRespostaComando[11]) : 0;
            if (b & 0x40)
                TrataFimDePapel();
            else
                fsPoucoPapel = (b & 0x20) != 0;
        }
        if (fsPoucoPapel) AvisaPoucoPapel();
        PausaAposComando();
    }
    // Packing is undone last: the check bytes and block limits were worked out on the bytes as
    // they were sent.
    return ExpandeRepeticoes(fpRespostaComando);
}

// Takes complete blocks off the front of Retorno, answers each one and gathers the accepted ones
// in fsRespostasComando. True means the closing block arrived, and it is left at the front of
// Retorno for the caller to read its code. False means more bytes are needed, so the method is
// called again with the same buffer once it has grown.
bool TDAZaECFSwedaSTX::VerificaFimLeitura(std::string& Retorno, TDateTime& TempoLimite) {
    for (;;) {
        if (Retorno.size() < 5) return false;
        const size_t stx = Retorno.find(kSTX);
        if (stx == std::string::npos) return false;
        // Bytes before STX belong to no block. Dropping them makes the block start at position 1,
        // which the fixed positions below depend on.
        Retorno.erase(0, stx);
        const size_t etx = Retorno.find(kETX);
        // ETX alone does not complete a block: the check byte after it must have arrived as well.
        if (etx == std::string::npos || etx + 1 >= Retorno.size()) return false;

        const std::string bloco = Retorno.substr(0, etx + 2);
        const uint8_t seq = uint8_t(LetraSTX(bloco, 2));
        const std::string tarefa = PosSTX(bloco, 3, 4);
        const char tipo = LetraSTX(bloco, 5);
        const int codigo = CodigoBlocoSTX(bloco, 0);
        std::string nota;

        TempoLimite = SomaSegundos(Agora(), TimeOut());
        GravaLog("                TimeOut estendido");

        bool aceito = true;
        // A block with another sequence number answers another command and is not gathered. "!"
        // notices are exempt, since they report the printer's state whatever the number.
        if (seq != fsSEQ && tipo != '!') {
            aceito = false;
            nota = "Sequencia diferente da enviada (" + IntToStr(fsSEQ) + ")";
        }
        if (aceito && tipo == '!') {
            // A progress notice is passed over and reading goes on. Any other code in a "!" block,
            // such as 125, stays accepted and ends the reply below.
            if (CodigoProgressoSTX(codigo) || codigo < 0) aceito = false;
            if (codigo == 217) fsPoucoPapel = true;
            GravaLog(Log1252STX("                Alteração de Estado: " + IntToStr(codigo) + "-" +
                             DescricaoErroSTX(codigo)));
        }
        // Acceptance and acknowledgement are separate matters: a block refused for its number or
        // as progress still gets ACK, so only a wrong check byte is answered with NAK.
        char resposta = kACK;
        if (aceito && uint8_t(bloco.back()) != SomaVerificacaoSTX(bloco.substr(0, bloco.size() - 1))) {
            // With the count starting at zero, four bad blocks are answered with NAK and the fifth
            // raises.
            if (fsFalhasRX > 3)
                throw EDAZaECFErro("Erro no digito Verificador da Resposta.\r\nFalha: " + IntToStr(fsFalhasRX));
            nota = "Erro no CheckSum, NACK retornado";
            ++fsFalhasRX;
            aceito = false;
            resposta = kNAK;
        }
        fpDevice->Serial().SendByte(uint8_t(resposta));
        GravaLog("   " + HoraSTX() + " RX <- (Bloco) = " + bloco, true);
        GravaLog("                TX -> ACK = " + IntToStr(uint8_t(resposta)) + " Falha: " + IntToStr(fsFalhasRX));
        if (aceito) {
            // Each block moves the deadline, so the reply's whole wait counts only the text of a
            // reading as its progress: a text block other than the one before it. The same block
            // again and again, other commands' blocks and the printer's progress notices leave it
            // running out; the blocks gathered stay within the longest reply.
            const bool repetido = fsRespostasComando.size() >= bloco.size() &&
                                  fsRespostasComando.compare(fsRespostasComando.size() - bloco.size(), bloco.size(), bloco) == 0;
            if (tipo == '>' && !repetido) RespostaAvancou();
            if (fsRespostasComando.size() + bloco.size() > kMaiorResposta) {
                // A deadline already one second past tells the caller to stop waiting, which false
                // alone would not do.
                TempoLimite = SomaSegundos(Agora(), -1);
                return false;
            }
            fsRespostasComando += bloco;
        }

        bool fim = false;
        if (aceito) {
            // The type decides whether the reply is over. "-" and "+" both close it, but only "-"
            // also clears the wait for printing; ">" is text with more to follow.
            if (tipo == '-') {
                SetAguardaImpressao(false);
                fim = true;
            } else if (tipo == '!') {
                nota = "Bloco \"!\" considerado";
                fim = true;
            } else {
                fim = tipo == '+';
            }
        }
        if (!fim) {
            // Blocks that do not end the reply leave the buffer, so the next turn starts at the
            // following block.
            Retorno.erase(0, bloco.size());
            if (tipo == '+' || tipo == '-') nota += " - Bloco removido:";
        }
        if (!nota.empty())
            GravaLog("         VerificaFimLeitura, " + nota + " Seq:" + IntToStr(seq) + " Tipo:" + std::string(1, tipo) +
                         " Tarefa:" + tarefa + " Erro:" + IntToStr(codigo) + " - Bloco:" + bloco,
                     true);
        if (fim) return true;
        // Blocks that came together are taken one after the other.
    }
}

// Asks the printer once whether printing is over, with a status query of its own instead of
// EnviaComando_ECF, so the earlier command's fpRespostaComando survives unless an error is found.
// False means not yet, or no usable answer, and covers an offline printer, a missing ACK and an
// exception.
bool TDAZaECFSwedaSTX::VerificaFimImpressao(TDateTime& TempoLimite) {
    try {
        if (!EmLinha(1)) {
            Dorme(100);
            GravaLog("         VerificaFimImpressao: ECF fora de linha");
            return false;
        }
        TSerialPort& porta = fpDevice->Serial();
        // This takes a new sequence number, so from here on late blocks of the previous command no
        // longer match fsSEQ.
        const std::string quadro = MontaBlocoSTX("34");
        DescartaRecebidosSTX(porta);
        fpDevice->EnviaString(quadro);
        GravaLog("   " + HoraSTX() + " TX -> (Status) " + quadro, true);
        unsigned char ack = 0;
        try {
            ack = porta.RecvByte(TimeOut() * 1000);
        } catch (const Exception&) {
            ack = 0;
        }
        GravaLog("   " + HoraSTX() + " RX <- ACK = " + IntToStr(ack));
        if (ack != kACK) return false;
        GravaLog("                OK... Aguardando Bloco");
        std::string buffer;
        int vazias = 0;
        bool completa = false;
        // Three things end the wait: thirty empty reads in a row, a complete answer, or the
        // reply's overall deadline. One read with data resets the count, and a failed read counts
        // as empty.
        while (vazias < 30 && !completa && !PrazoRespostaEsgotado()) {
            TempoLimite = SomaSegundos(Agora(), TimeOut());
            std::string lido;
            try {
                lido = porta.RecvPacket(200);
            } catch (const Exception&) {
            }
            if (lido.empty()) {
                ++vazias;
            } else {
                vazias = 0;
                buffer += lido;
            }
            completa = VerificaFimLeitura(buffer, TempoLimite);
        }
        if (!completa) return false;
        // VerificaFimLeitura left the closing block at the front of the buffer, so the status byte
        // is again the twelfth character.
        const uint8_t b = buffer.size() >= 12 ? uint8_t(buffer[11]) : 0;
        fsPoucoPapel = (b & 0x20) != 0;
        // An error code also ends the wait. The block is kept in fpRespostaComando so that the
        // error can be read from there.
        if (CodigoBlocoSTX(buffer, 0) != 0) {
            fpRespostaComando = buffer;
            return true;
        }
        // Without an error, the letter at position 11 decides, the same one Estado reads as its
        // second state letter. A letter outside this list, or none, means the wait goes on.
        const char estado = LetraSTX(buffer, 11);
        return estado != '\0' && std::string("ACDGI").find(estado) != std::string::npos;
    } catch (const Exception& e) {
        GravaLog(Log1252STX("         VerificaFimImpressao: Exception:" + e.Message()));
        return false;
    }
}

// ---- activation ----

void TDAZaECFSwedaSTX::Ativar() {
    // Activating twice does nothing. Otherwise the base class is activated first, because the
    // register queries below need the connection, and what was kept from an earlier session is
    // cleared before the first of them.
    if (fpAtivo) return;
    ExigePortaSerial();
    TDAZaECFClass::Ativar();
    fsVerProtocolo.clear();
    fsSubModelo.clear();
    fsApplicationPath = ProgramFolder::Path() + "/";
    fsCache34.Clear();
    fsRespostasComando.clear();
    fsFalhasRX = 0;
    fsPoucoPapel = false;
    // These 56 columns stay in force when the R2 register cannot give a better number.
    fpColunas = 56;
    fpMFD = true;
    fpTermica = true;
    try {
        TDAZaECFComponente& c = Componente();
        // The first exchange with the printer doubles as a test of the connection: without a
        // character at position 82 of I1, activation fails.
        fsVerProtocolo = Trim(PosSTX(c.RetornaInfoECF("I1"), 82, 82));
        if (fsVerProtocolo.empty()) ErroInicializacao();
        const std::string h2 = c.RetornaInfoECF("H2");
        // Two flags add up to the decimals of a price: "SS" gives 3, "SN" gives 2, "NS" gives 1
        // and anything else 0.
        fpDecimaisPreco = (LetraSTX(h2, 10) == 'S' ? 2 : 0) + (LetraSTX(h2, 11) == 'S' ? 1 : 0);
        const std::string u2 = c.RetornaInfoECF("U2");
        // A reply that does not start with a digit leaves the earlier number of decimals for
        // quantities.
        if (!u2.empty() && std::isdigit(static_cast<unsigned char>(u2[0]))) fpDecimaisQtd = u2[0] - '0';
        try {
            const std::string r2 = c.RetornaInfoECF("R2");
            // The columns are the number at positions 45 to 48 divided by a width, whose place
            // depends on the letter at 36. With "0576" and a width of 12 the result is 48;
            // fractions are cut off. A width of zero skips the division, and an error here does
            // not stop the activation.
            const int largura = StrToInt(LetraSTX(r2, 36) == 'A' ? PosSTX(r2, 37, 38) : PosSTX(r2, 41, 42));
            const int colunas = largura > 0 ? int(StrToFloat(PosSTX(r2, 45, 48)) / largura) : 0;
            if (colunas > 0) fpColunas = colunas;
        } catch (const Exception&) {
        }
    } catch (...) {
        // Any other failure undoes the activation before the exception goes on, so the driver is
        // not left half active.
        Desativar();
        throw;
    }
}

// ---- registers ----

std::string TDAZaECFSwedaSTX::RetornaInfoECF(const std::string& Registrador) {
    // Answers from the cache when the register was already read and no other kind of command has
    // been sent since; otherwise it queries the printer and stores the answer, even an empty one.
    const int i = fsCache34.AchaSecao(Registrador);
    if (i >= 0) return fsCache34[i].Dados;
    const std::string r = EnviaComando(Registrador.empty() ? std::string("34") : "34|" + Registrador);
    std::string dados;
    // The data starts at the tenth character and ends before the closing ETX and check byte: a
    // reply of 15 characters yields the four at positions 10 to 13. A reply to another command, or
    // one too short, gives an empty register.
    if (PosSTX(r, 3, 4) == "34" && r.size() > 11) dados = r.substr(9, r.size() - 11);
    GravaLog("   Registrador: " + Registrador + " Retorno: " + dados, true);
    // I8 holds the printer's clock, which a cached copy would freeze, so it is read anew each
    // time.
    if (Registrador.find("I8") == std::string::npos) {
        auto entrada = std::make_unique<TDAZaECFSwedaInfo34>();
        entrada->Secao = Registrador;
        entrada->Dados = dados;
        fsCache34.Add(std::move(entrada));
    }
    return dados;
}

std::string TDAZaECFSwedaSTX::Secao(const std::string& nome) { return RetornaInfoECF(nome); }

// With `apara` the register is trimmed first, so positions count from its first visible character;
// without it they count from the raw start and only the result is trimmed. For "  AB12", positions
// 1 to 2 give "AB" in the first case and an empty text in the second.
std::string TDAZaECFSwedaSTX::Campo(const std::string& secao, int de, int ate, bool apara) {
    const std::string dados = Secao(secao);
    return apara ? PosSTX(Trim(dados), de, ate) : Trim(PosSTX(dados, de, ate));
}

double TDAZaECFSwedaSTX::CampoValorSecao(const std::string& secao, int de, int ate) {
    return LeCampoValor(Trim(Campo(secao, de, ate, true)));
}

// Day at `dia`, month at dia+3, four-digit year at dia+6 and, `comHora`, hour, minute and second
// after them ("dd/mm/yyyy hh:nn:ss"), in the register trimmed; not a number raises.
TDateTime TDAZaECFSwedaSTX::DataHoraSecao(const std::string& secao, int dia, bool comHora) {
    const std::string d = Trim(Secao(secao));
    // Turns a start and a length into the inclusive limits PosSTX expects: start 7 and length 4
    // read positions 7 to 10.
    auto n = [&](int de, int tam) { return StrToInt(PosSTX(d, de, de + tam - 1)); };
    TDateTime r = EncodeDate(n(dia + 6, 4), n(dia + 3, 2), n(dia, 2));
    if (comHora) r = r + EncodeTime(n(dia + 11, 2), n(dia + 14, 2), n(dia + 17, 2)).Value;
    return r;
}

// The counters from here to NumCFC are slices of the single register A4. The first one asked for
// queries the printer, and the others come from the cache until a command other than a query
// clears it.
std::string TDAZaECFSwedaSTX::NumCRO() { return Campo("A4", 1, 4); }
std::string TDAZaECFSwedaSTX::NumCRZ() { return Campo("A4", 5, 8); }
std::string TDAZaECFSwedaSTX::NumGNF() { return Campo("A4", 9, 14); }
std::string TDAZaECFSwedaSTX::NumGRG() { return Campo("A4", 15, 20); }
std::string TDAZaECFSwedaSTX::NumCCF() { return Campo("A4", 21, 26); }
std::string TDAZaECFSwedaSTX::NumCFD() { return Campo("A4", 27, 32); }
std::string TDAZaECFSwedaSTX::NumCupom() { return Campo("A4", 33, 38); }
std::string TDAZaECFSwedaSTX::NumCDC() { return Campo("A4", 39, 42); }
std::string TDAZaECFSwedaSTX::NumNCN() { return Campo("A4", 43, 46); }
std::string TDAZaECFSwedaSTX::NumGNFC() { return Campo("A4", 47, 50); }
std::string TDAZaECFSwedaSTX::NumCFC() { return Campo("A4", 51, 54); }
std::string TDAZaECFSwedaSTX::NumLoja() { return Campo("H2", 1, 5); }
std::string TDAZaECFSwedaSTX::NumECF() { return Campo("H2", 6, 9); }
bool TDAZaECFSwedaSTX::ParamDescontoISSQN() { return LetraSTX(Secao("H2"), 13) == 'S'; }
std::string TDAZaECFSwedaSTX::NumSerie() { return Campo("I1", 51, 72); }
std::string TDAZaECFSwedaSTX::NumVersao() { return Campo("I1", 73, 81); }

std::string TDAZaECFSwedaSTX::SubModeloECF() {
    // Kept in a field of its own, so it outlives the clearing of the cache; Ativar empties it. An
    // empty answer is not remembered and is asked for again.
    if (fsSubModelo.empty()) fsSubModelo = Campo("I1", 22, 42);
    return fsSubModelo;
}

std::string TDAZaECFSwedaSTX::NumSerieMFD() { return fpMFD ? Campo("I32", 3, 23) : std::string(); }
std::string TDAZaECFSwedaSTX::UsuarioAtual() { return PosSTX(TextoSecao(Secao("I32")), 1, 2); }
TDateTime TDAZaECFSwedaSTX::DataHora() { return DataHoraSecao("I8", 1, true); }

// The summer-time mark directly follows the 19 characters of date and time in I8; either case of
// the letter is accepted.
bool TDAZaECFSwedaSTX::HorarioVerao() { return std::toupper(static_cast<unsigned char>(LetraSTX(Trim(Secao("I8")), 20))) == 'V'; }

// In J1 the date starts at position 10, which puts the year at 16 and the hour at 21.
TDateTime TDAZaECFSwedaSTX::DataHoraSB() { return DataHoraSecao("J1", 10, true); }
TDateTime TDAZaECFSwedaSTX::DataHoraUltimaReducaoZ() { return DataHoraSecao("A2", 1, true); }
// A2 begins with the date and time of the last Z in positions 1 to 19; the movement date, without
// a time, comes after it at 22.
TDateTime TDAZaECFSwedaSTX::DataMovimento() { return DataHoraSecao("A2", 22, false); }
double TDAZaECFSwedaSTX::GrandeTotal() { return CampoValorSecao("A1", 1, 18); }
double TDAZaECFSwedaSTX::VendaBruta() { return CampoValorSecao("A1", 33, 46); }
double TDAZaECFSwedaSTX::Subtotal() { return LeCampoValor(Campo("L1", 26, 38)); }
double TDAZaECFSwedaSTX::TotalPago() { return LeCampoValor(Campo("L1", 52, 64)); }
int TDAZaECFSwedaSTX::NumUltItem() { return int(LeCampoInteiro(Campo("L2", 1, 4, true))); }
// D1, E1 and C1 open with the same three fields of 13 characters: surcharges, discounts and
// cancellations. In D1 and E1 the untaxed totals follow from position 40, read by
// LerTotaisTotalizadoresNaoTributados.
double TDAZaECFSwedaSTX::TotalAcrescimos() { return CampoValorSecao("D1", 1, 13); }
double TDAZaECFSwedaSTX::TotalDescontos() { return CampoValorSecao("D1", 14, 26); }
double TDAZaECFSwedaSTX::TotalCancelamentos() { return CampoValorSecao("D1", 27, 39); }
double TDAZaECFSwedaSTX::TotalAcrescimosISSQN() { return CampoValorSecao("E1", 1, 13); }
double TDAZaECFSwedaSTX::TotalDescontosISSQN() { return CampoValorSecao("E1", 14, 26); }
double TDAZaECFSwedaSTX::TotalCancelamentosISSQN() { return CampoValorSecao("E1", 27, 39); }
double TDAZaECFSwedaSTX::TotalAcrescimosOPNF() { return CampoValorSecao("C1", 1, 13); }
double TDAZaECFSwedaSTX::TotalDescontosOPNF() { return CampoValorSecao("C1", 14, 26); }
double TDAZaECFSwedaSTX::TotalCancelamentosOPNF() { return CampoValorSecao("C1", 27, 39); }
double TDAZaECFSwedaSTX::TotalTroco() { return CampoValorSecao("B1", 1, 14); }
std::string TDAZaECFSwedaSTX::Cliche() { return TextoSecao(Secao("H4")); }
std::string TDAZaECFSwedaSTX::PAF() { return TextoSecao(Secao("N2")); }

// The register holds the CNPJ in a formatted CNPJ's 18 characters from position 3, the state
// registration from 21 and the municipal one from 42.
std::string TDAZaECFSwedaSTX::CNPJ() { return PosSTX(TextoSecao(Secao("G64")), 3, 20); }
std::string TDAZaECFSwedaSTX::IE() { return PosSTX(TextoSecao(Secao("G64")), 21, 41); }
std::string TDAZaECFSwedaSTX::IM() { return PosSTX(TextoSecao(Secao("G64")), 42, 62); }

// This getter and the five after it refresh the table's totals before adding up one group. The
// registers D1 and E1 behind them are shared through the cache, so asking for several in a row
// queries the printer once.
double TDAZaECFSwedaSTX::TotalSubstituicaoTributaria() {
    LerTotaisTotalizadoresNaoTributados();
    return SomaTotalizadorNaoTributadoIndice("F");
}
double TDAZaECFSwedaSTX::TotalIsencao() {
    LerTotaisTotalizadoresNaoTributados();
    return SomaTotalizadorNaoTributadoIndice("I");
}
double TDAZaECFSwedaSTX::TotalNaoTributado() {
    LerTotaisTotalizadoresNaoTributados();
    return SomaTotalizadorNaoTributadoIndice("N");
}
double TDAZaECFSwedaSTX::TotalSubstituicaoTributariaISSQN() {
    LerTotaisTotalizadoresNaoTributados();
    return SomaTotalizadorNaoTributadoIndice("FS");
}
double TDAZaECFSwedaSTX::TotalIsencaoISSQN() {
    LerTotaisTotalizadoresNaoTributados();
    return SomaTotalizadorNaoTributadoIndice("IS");
}
double TDAZaECFSwedaSTX::TotalNaoTributadoISSQN() {
    LerTotaisTotalizadoresNaoTributados();
    return SomaTotalizadorNaoTributadoIndice("NS");
}

std::string TDAZaECFSwedaSTX::NumReducoesZRestantes() {
    // The result has four digits with leading zeros: a CRZ of 0693 gives "3000".
    return Format("%4.4d", {int(3693 - LeCampoInteiro(NumCRZ()))});
}

std::string TDAZaECFSwedaSTX::NumCOOInicial() {
    // This is not a query, so it also clears the register cache. The first 16 characters of the
    // reply are skipped, and positions 210 to 215 are counted from there, as in
    // DadosUltimaReducaoZ.
    const std::string r = TextoSecao(EnviaComando("65|0000"));
    return PosSTX(r.size() > 16 ? r.substr(16) : std::string(), 210, 215);
}

bool TDAZaECFSwedaSTX::ChequePronto() { return true; }

bool TDAZaECFSwedaSTX::GavetaAberta() {
    // The status is asked for directly rather than through RetornaInfoECF, whose cached copy could
    // be out of date. Bit 04h of the twelfth character is the drawer.
    const std::string r = EnviaComando("34");
    return PosSTX(r, 3, 4) == "34" && r.size() >= 12 && (uint8_t(r[11]) & 0x04);
}

bool TDAZaECFSwedaSTX::PoucoPapel() {
    const std::string r = EnviaComando("34");
    return PosSTX(r, 3, 4) == "34" && r.size() >= 12 && (uint8_t(r[11]) & 0x20);
}

TDAZaECFEstado TDAZaECFSwedaSTX::Estado() {
    if (!fpAtivo) {
        fpEstado = estNaoInicializada;
        return fpEstado;
    }
    // Set before the query, so that an exception, a short reply or an unlisted letter leaves the
    // state as unknown and not as the previous one.
    fpEstado = estDesconhecido;
    const std::string r = EnviaComando("34");
    if (PosSTX(r, 3, 4) != "34" || r.size() < 18) return fpEstado;
    // The letters at positions 10 and 11 give the state; the bits at 13 only matter when the
    // letters are "A" and "C".
    const char c1 = r[9], c2 = r[10];
    const uint8_t b13 = uint8_t(r[12]);
    switch (c1) {
        case 'A':
            switch (c2) {
                case 'A': fpEstado = estLivre; break;
                case 'C':
                    // The payment bit is tested before the sale bit, so a value of 30h, with both
                    // set, counts as payment.
                    fpEstado = (b13 & 0x20) ? estPagamento : (b13 & 0x10) ? estVenda : estDesconhecido;
                    break;
                case 'D': fpEstado = estNaoFiscal; break;
                case 'E':
                case 'G':
                case 'I': fpEstado = estRelatorio; break;
                default: break;
            }
            break;
        case 'B': fpEstado = estBloqueada; break;
        case 'C': fpEstado = estRequerZ; break;
        default: break;
    }
    return fpEstado;
}

// ---- tables ----

void TDAZaECFSwedaSTX::CarregaAliquotas() {
    // Both registers are read before the table is touched, so a failed query leaves the rates
    // loaded earlier as they were.
    const std::string d4 = TextoSecao(Secao("D4"));
    const std::string e4 = TextoSecao(Secao("E4"));
    TDAZaECFClass::CarregaAliquotas();
    CarregaTabela(fpAliquotas, [&](TDAZaECFAliquotas& lista) {
        auto adiciona = [&](const std::string& tabela, char tipo) {
            // Each rate takes four characters: "17001200" in D4 makes T01 from "1700" and T02 from
            // "1200". An incomplete entry at the end is ignored, and numbering starts again at 1
            // for the "S" rates.
            for (int i = 1; i <= int(tabela.size() / 4); ++i) {
                auto a = std::make_unique<TDAZaECFAliquota>();
                a->Indice = std::string(1, tipo) + CampoNumerico(i, 2);
                a->SetTipo(tipo);
                a->Aliquota = LeCampoValor(PosSTX(tabela, 4 * i - 3, 4 * i));
                lista.Add(std::move(a));
                // Set through the list, because the pointer was handed over on the line before and
                // can no longer be used.
                lista[lista.Count() - 1].Sequencia = uint8_t(i);
            }
        };
        adiciona(d4, 'T');
        adiciona(e4, 'S');
    });
}

void TDAZaECFSwedaSTX::LerTotaisAliquota() {
    if (!fpAliquotas) CarregaAliquotas();
    // The totals of the "T" rates and then the "S" rates form one text, in the order
    // CarregaAliquotas filled the table, so entry k reads 13 characters from 13 * k + 1. This
    // holds only while D2 has exactly 13 characters for each "T" rate.
    std::string t = TextoSecao(Secao("D2"));
    t += TextoSecao(Secao("E2"));
    for (int k = 0; k < fpAliquotas->Count(); ++k)
        (*fpAliquotas)[k].Total = LeCampoValor(PosSTX(t, 13 * k + 1, 13 * k + 13));
}

// Brings a short index to the form the base class is given: "T1" becomes "TT01" and "S02" becomes
// "SS02". The argument is a reference, so the caller sees the rewritten text. Values starting with
// another letter pass through unchanged.
TDAZaECFAliquota* TDAZaECFSwedaSTX::AchaICMSAliquota(std::string& AliquotaICMS) {
    const char l = AliquotaICMS.empty() ? '\0' : AliquotaICMS[0];
    if (l == 'T' || l == 't' || l == 'S' || l == 's') {
        std::string num = PosSTX(AliquotaICMS, 2, 3);
        if (num.size() < 2) num.insert(0, 2 - num.size(), '0');
        AliquotaICMS = std::string(2, l) + num;
    }
    return TDAZaECFClass::AchaICMSAliquota(AliquotaICMS);
}

void TDAZaECFSwedaSTX::CarregaTotalizadoresNaoTributados() {
    const std::string h8 = Componente().RetornaInfoECF("H8");
    CarregaTabela(fpTotalizadoresNaoTributados, [&](TDAZaECFTotalizadoresNaoTributados& lista) {
        static const char* const letras[] = {"F", "I", "N", "FS", "IS", "NS"};
        for (int k = 0; k < 6; ++k) {
            const char c = LetraSTX(h8, k + 1);
            // Each of the six characters of H8 says how many totalizers a group has. Without a
            // digit, the three ICMS groups get one and the ISS groups none: "211100" creates F1,
            // F2, I1, N1 and FS1, and an empty register F1, I1 and N1.
            const int n = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (k < 3 ? 1 : 0);
            for (int i = 1; i <= n; ++i) {
                TDAZaECFTotalizadorNaoTributado& t = lista.New();
                t.Indice = letras[k] + IntToStr(i);
                t.SetTipo(k < 3 ? 'T' : 'S');
            }
        }
    });
}

void TDAZaECFSwedaSTX::LerTotaisTotalizadoresNaoTributados() {
    if (!fpTotalizadoresNaoTributados) CarregaTotalizadoresNaoTributados();
    struct Posicao {
        const char* Indice;
        int Inicio;
    };
    // The register lists the groups in the order F, N, I, unlike the table, so the positions are
    // written out. They start at 40, after three fields of 13, and go up by 13.
    static const Posicao icms[] = {{"F1", 40}, {"F2", 53}, {"F3", 66},  {"N1", 79}, {"N2", 92},
                                   {"N3", 105}, {"I1", 118}, {"I2", 131}, {"I3", 144}};
    static const Posicao iss[] = {{"FS1", 40}, {"FS2", 53}, {"FS3", 66},   {"NS1", 79}, {"NS2", 92},
                                  {"NS3", 105}, {"IS1", 118}, {"IS2", 131}, {"IS3", 144}};
    auto le = [&](const std::string& secao, const Posicao (&tabela)[9]) {
        // The positions count from the trimmed register. A totalizer missing from the table is
        // skipped, since the printer may have fewer than three in a group.
        const std::string d = Trim(Secao(secao));
        for (const Posicao& p : tabela)
            if (TDAZaECFTotalizadorNaoTributado* t = AchaTotalizadorNaoTributadoIndice(p.Indice))
                t->Total = LeCampoValor(PosSTX(d, p.Inicio, p.Inicio + 12));
    };
    le("D1", icms);
    le("E1", iss);
}

void TDAZaECFSwedaSTX::CarregaFormasPagamento() {
    TDAZaECFClass::CarregaFormasPagamento();
    CarregaTabela(fpFormasPagamentos, [&](TDAZaECFFormasPagamento& lista) {
        const std::string b4 = TextoSecao(Secao("B4"));
        const std::string b2 = Secao("B2");
        // B4 has 21 characters per payment form, so the second occupies 22 to 42, while B2 has one
        // character for each in the same order. There "2" marks a form that allows a linked
        // receipt.
        for (int i = 1; i <= int(b4.size() / 21); ++i) {
            TDAZaECFFormaPagamento& f = lista.New();
            f.Indice = CampoNumerico(i, 2);
            f.Descricao = DecodificarPaginaDeCodigoECF(PosSTX(b4, 21 * i - 20, 21 * i));
            f.PermiteVinculado = LetraSTX(b2, i) == '2';
        }
    });
}

void TDAZaECFSwedaSTX::LerTotaisFormaPagamento() {
    if (!fpFormasPagamentos) CarregaFormasPagamento();
    const std::string t = TextoSecao(Secao("B8"));
    // B8 follows the order of the table: 13 characters per payment form, the first at 1 to 13 and
    // the second at 14 to 26.
    for (int k = 0; k < fpFormasPagamentos->Count(); ++k)
        (*fpFormasPagamentos)[k].Total = LeCampoValor(PosSTX(t, 13 * k + 1, 13 * k + 13));
}

void TDAZaECFSwedaSTX::CarregaRelatoriosGerenciais() {
    TDAZaECFClass::CarregaRelatoriosGerenciais();
    CarregaTabela(fpRelatoriosGerenciais, [&](TDAZaECFRelatoriosGerenciais& lista) {
        const std::string f1 = TextoSecao(Secao("F1"));
        const std::string f2 = TextoSecao(Secao("F2"));
        for (int i = 1; i <= int(f1.size() / 26); ++i) {
            TDAZaECFRelatorioGerencial& r = lista.New();
            r.Indice = CampoNumerico(i, 2);
            // Entries in F1 are 26 characters wide but the last one is not part of the name: the
            // first report reads 1 to 25, the second 27 to 51. The counters in F2 run in parallel,
            // four characters each.
            r.Descricao = DecodificarPaginaDeCodigoECF(PosSTX(f1, 26 * i - 25, 26 * i - 1));
            r.Contador = int(LeCampoInteiro(PosSTX(f2, 4 * i - 3, 4 * i)));
        }
    });
}

// The counter is filled in while the table is being built, so refreshing it means loading the
// table again.
void TDAZaECFSwedaSTX::LerTotaisRelatoriosGerenciais() { CarregaRelatoriosGerenciais(); }

void TDAZaECFSwedaSTX::CarregaComprovantesNaoFiscais() {
    const std::string c4 = TextoSecao(Secao("C4"));
    TDAZaECFClass::CarregaComprovantesNaoFiscais();
    CarregaTabela(fpComprovantesNaoFiscais, [&](TDAZaECFComprovantesNaoFiscais& lista) {
        for (int i = 1; i <= int(c4.size() / 20); ++i) {
            TDAZaECFComprovanteNaoFiscal& c = lista.New();
            c.Indice = CampoNumerico(i, 2);
            // Entries in C4 are 20 characters wide and the first one is left out of the
            // description: receipt 1 reads 2 to 20, receipt 2 reads 22 to 40.
            c.Descricao = DecodificarPaginaDeCodigoECF(PosSTX(c4, 20 * i - 18, 20 * i));
        }
    });
}

void TDAZaECFSwedaSTX::LerTotaisComprovanteNaoFiscal() {
    if (!fpComprovantesNaoFiscais) CarregaComprovantesNaoFiscais();
    // Two parallel registers, both in the order of the table: 13 characters per total in C2 and 4
    // per counter in C8.
    const std::string c2 = Secao("C2");
    const std::string c8 = Secao("C8");
    for (int k = 0; k < fpComprovantesNaoFiscais->Count(); ++k) {
        TDAZaECFComprovanteNaoFiscal& c = (*fpComprovantesNaoFiscais)[k];
        c.Total = LeCampoValor(PosSTX(c2, 13 * k + 1, 13 * k + 13));
        c.Contador = int(LeCampoInteiro(PosSTX(c8, 4 * k + 1, 4 * k + 4)));
    }
}

// ---- the last Z ----

std::string TDAZaECFSwedaSTX::DadosUltimaReducaoZ() {
    // Builds the report of the last Z from one reply: fixed positions for the identification, then
    // tagged totals. The earlier contents are reset first, since the structure is a member used
    // again by each call.
    IniciaDadosReducaoZ();
    // The rates are needed to form the tags looked up further down. They are read before command
    // 65, which clears the cache.
    if (!fpAliquotas) LerTotaisAliquota();
    const std::string t = TextoSecao(EnviaComando("65|9999"));
    const std::string r = t.size() > 16 ? t.substr(16) : std::string();
    TDAZaECFDadosRZ& z = fpDadosReducaoZClass;
    // "dd/mm/yyyy" and, when given, " hh:nn:ss"; 0 when it is not a date.
    auto data = [&](const std::string& texto) {
        DateParts p;
        auto n = [&](int de, int tam, int& v) { return TryStrToInt(PosSTX(texto, de, de + tam - 1), v); };
        const bool hora = texto.size() > 10;
        if (!n(1, 2, p.Day) || !n(4, 2, p.Month) || !n(7, 4, p.Year)) return TDateTime();
        if (hora && (!n(12, 2, p.Hour) || !n(15, 2, p.Minute) || !n(18, 2, p.Second))) return TDateTime();
        TDateTime d;
        return TryEncodeDateTime(p, d) ? d : TDateTime();
    };
    z.NumeroDeSerie = PosSTX(r, 51, 72);
    z.NumeroDoECF = PosSTX(r, 73, 75);
    z.NumeroDeSerieMFD = PosSTX(r, 76, 96);
    z.CRZ = int(LeCampoInteiro(PosSTX(r, 168, 171)));
    // Date and time are joined with a blank into the 19 characters `data` expects. The movement
    // date below has only 10, so its time is not looked for.
    z.DataHoraEmissao = data(PosSTX(r, 172, 181) + " " + PosSTX(r, 183, 190));
    z.COO = int(LeCampoInteiro(PosSTX(r, 193, 198)));
    z.SetDataDoMovimento(data(PosSTX(r, 199, 208)));
    z.NumeroCOOInicial = PosSTX(r, 210, 215);
    z.CRO = int(LeCampoInteiro(PosSTX(r, 216, 219)));
    z.VendaLiquida = LeCampoValor(PosSTX(r, 272, 289));
    z.TotalOperacaoNaoFiscal = LeCampoValor(PosSTX(r, 344, 361));

    auto total = [&](const std::string& tag) {
        // Tags occupy five characters and the value the next 18. Searching for the tag instead of
        // using a fixed position copes with a varying set of rates; a tag that is absent counts as
        // zero.
        const size_t p = r.find(CampoTexto(tag, 5));
        return p == std::string::npos ? 0.0 : LeCampoValor(Trim(r.substr(p + 5, 18)));
    };
    if (fpAliquotas) {
        for (int k = 0; k < fpAliquotas->Count(); ++k) {
            // Works on a copy, so the total from the last Z does not overwrite the current one in
            // fpAliquotas. The type letter and the four-character rate fill the five of the tag.
            auto a = std::make_unique<TDAZaECFAliquota>();
            a->Assign((*fpAliquotas)[k]);
            a->Total = total(std::string(1, a->Tipo()) + CampoValor(a->Aliquota, 2, 4, kCampoAliquota));
            z.AdicionaAliquota(std::move(a));
        }
    }
    z.ValorGrandeTotal = total("GT");
    z.ValorVendaBruta = total("VB");
    z.DescontoICMS = total("DT");
    z.DescontoISSQN = total("DS");
    z.AcrescimoICMS = total("AT");
    z.AcrescimoISSQN = total("AS");
    z.CancelamentoICMS = total("CT");
    z.CancelamentoISSQN = total("CS");
    auto soma3 = [&](const std::string& prefixo) {
        // Adds the three totalizers a group can have; those missing from the reply add zero.
        // Rounding to two decimals removes the residue of binary addition.
        return RoundHalfEven(total(prefixo + "1") + total(prefixo + "2") + total(prefixo + "3"), 2);
    };
    z.SubstituicaoTributariaICMS = soma3("F");
    z.NaoTributadoICMS = soma3("N");
    z.IsentoICMS = soma3("I");
    z.SubstituicaoTributariaISSQN = soma3("FS");
    z.NaoTributadoISSQN = soma3("NS");
    z.IsentoISSQN = soma3("IS");
    // The derived values are worked out from the fields above, so this comes after all of them and
    // before the text is assembled.
    z.CalculaValoresVirtuais();
    return z.MontaDadosReducaoZ();
}

}  // namespace vantre
