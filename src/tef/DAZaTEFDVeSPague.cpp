/*
 * Carries out card operations as a numbered conversation of name="value" frames over TCP. An
 * operation opens a session, fills FReqVS and calls EnviarComando, which leaves the answer in
 * FRespVS. While the answer is a question, ColetarDados puts it to the operator and sends the
 * reply; the final parameters are then copied into the current response. Both sides must agree on
 * the sequence number, so much of the code keeps it in step. An approved payment leaves the
 * session open until CNF or NCN settles it.
 */
#include "tef/DAZaTEFDVeSPague.h"

#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "tef/DAZaTEFD.h"
#include "tef/DAZaTEFDEscapes.h"
#include "tef/DAZaTEFDPagamentoDireto.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vantre {

// Marks the end of a frame in both directions. Sending appends it and Receber cuts the stream at
// it.
const char* const kTerminadorVeSPague = "\r\n\t\t\r\n\t\t\t\r\n\t\t\r\n\t";

namespace {

using M = TDAZaTEFDOperacaoMensagem;
// The length of the terminator in bytes: 4 + 5 + 4 + 3 for its four line breaks with their tabs.
// It has to change together with the text above.
constexpr size_t kTamTerminador = 16;
// These are Winsock numbers. ErroWindows translates errno into them, so the exchange compares and
// reports one set of codes.
constexpr int kErroTimeOut = 10060, kErroRecusada = 10061, kErroReset = 10054, kErroNaoConectado = 10057,
              kErroFrameGrande = 10040;

// Removes at most one quote from each end, each independently of the other, so the halves of a
// split list item come out right too. Spaces inside the quotes are kept.
std::string Desaspar(std::string v) {
    v = Trim(v);
    if (!v.empty() && v.front() == '"') v.erase(0, 1);
    if (!v.empty() && v.back() == '"') v.pop_back();
    return v;
}

// With a comma present, points are thousands separators: "1.234,56" gives 1234.56. Without one the
// point is the decimal sign, so "1.234" gives 1.234. On failure v is left untouched.
bool LerNumero(std::string t, double& v) {
    t = Trim(t);
    if (t.empty()) return false;
    if (t.find(',') != std::string::npos) {
        t.erase(std::remove(t.begin(), t.end(), '.'), t.end());
        std::replace(t.begin(), t.end(), ',', '.');
    }
    char* fim = nullptr;
    errno = 0;
    const double r = std::strtod(t.c_str(), &fim);
    // The text must be consumed whole. The errno test rejects values out of range, and isfinite
    // rejects the words "inf" and "nan", which strtod accepts.
    if (!fim || *fim != '\0' || errno != 0 || !std::isfinite(r)) return false;
    v = r;
    return true;
}

double NumeroOuZero(const std::string& t) {
    double v = 0;
    return LerNumero(t, v) ? v : 0;
}

// 1: a card number; 2: the card's expiry or holder.
int DadoSigiloso(const std::string& nome) {
    // Names are compared in lower case and by fragment, so prefixed ones such as
    // "transacao_cartao_numero" match as well.
    const std::string n = LowerCase(nome);
    if (n.find("cartao_numero") != std::string::npos || n.find("numero_cartao") != std::string::npos ||
        n.find("cartao_pan") != std::string::npos)
        return 1;
    for (const char* s : {"cartao_validade", "cartao_vencimento", "validade_cartao", "cartao_portador", "portador",
                          "titular", "cartao_nome"})
        if (n.find(s) != std::string::npos) return 2;
    return 0;
}

// Keeps the first six and the last four digits: 1234567890123456 becomes 123456******3456.
// Separators are not counted and stay in place, and a value of ten digits or fewer is returned
// unchanged.
std::string MascararNumero(std::string v) {
    int digitos = 0;
    for (char c : v) digitos += c >= '0' && c <= '9';
    if (digitos <= 10) return v;
    int i = 0;
    for (char& c : v) {
        if (c < '0' || c > '9') continue;
        ++i;
        if (i > 6 && i <= digitos - 4) c = '*';
    }
    return v;
}

std::string MascararValor(const std::string& nome, const std::string& valor) {
    switch (DadoSigiloso(nome)) {
        case 1: return MascararNumero(valor);
        // A fixed number of asterisks does not give away the length of the value. An empty value
        // stays empty, so the log still shows that nothing was sent.
        case 2: return valor.empty() ? valor : "****";
        default: return valor;
    }
}

// Splits a parameter line at blanks outside quotes: "a b" 10 gives two arguments, the first being
// a b. Quotes are dropped and there is no way to escape one.
std::vector<std::string> SepararArgumentos(const std::string& texto) {
    std::vector<std::string> args;
    std::string atual;
    // The flag tem tells an argument written as empty quotes, which is kept, from a run of blanks,
    // which adds nothing.
    bool aspas = false, tem = false;
    for (char c : texto) {
        if (c == '"') {
            aspas = !aspas;
            tem = true;
        } else if ((c == ' ' || c == '\t') && !aspas) {
            if (tem) args.push_back(atual);
            atual.clear();
            tem = false;
        } else {
            atual += c;
            tem = true;
        }
    }
    if (tem) args.push_back(atual);
    return args;
}

// Translates errno to the Winsock number. Codes without a counterpart here pass through unchanged,
// which Descricao relies on when it asks strerror for their text.
int ErroWindows(int e) {
    switch (e) {
        case 0: return 0;
        case ECONNREFUSED: return kErroRecusada;
        case ETIMEDOUT: case EAGAIN: return kErroTimeOut;
        case ECONNRESET: case EPIPE: return kErroReset;
        case ENOTCONN: case EBADF: return kErroNaoConectado;
        case ECONNABORTED: return 10053;
        case ENETUNREACH: return 10051;
        case EHOSTUNREACH: return 10065;
        case EADDRNOTAVAIL: return 10049;
        case EINVAL: return 10022;
        case EMSGSIZE: return kErroFrameGrande;
        default: return e;
    }
}

// The steady clock does not jump when the system time is set, so the deadline in Receber holds.
int64_t AgoraReal() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// --- value helpers ---

std::string EscaparBytesVeSPague(const std::string& bytes) { return EscaparBytesTEF(bytes); }

std::string DecodificarEscapesVeSPague(const std::string& texto) { return DecodificarEscapesTEF(texto); }

// The outer quotes come off before the escapes are decoded, so a quote that results from decoding
// stays part of the value.
std::string LerValorParamVeSPague(const std::string& bruto) { return TextoDeBytesTEF(DecodificarEscapesVeSPague(Desaspar(bruto))); }

// Splits a value such as ""a";"b"" into a and b. Removing the outer quotes leaves "a";"b", the cut
// at ";" gives "a and b", and Desaspar takes the remaining quote off each item.
std::vector<std::string> LerListaParamVeSPague(const std::string& bruto) {
    std::string v = Desaspar(bruto);
    std::vector<std::string> itens;
    // A blank value means no items, whereas a single unlisted value yields a list of one.
    if (Trim(v).empty()) return itens;
    size_t inicio = 0;
    for (;;) {
        const size_t p = v.find("\";\"", inicio);
        const std::string item = v.substr(inicio, p == std::string::npos ? std::string::npos : p - inicio);
        itens.push_back(TextoDeBytesTEF(DecodificarEscapesVeSPague(Desaspar(item))));
        if (p == std::string::npos) break;
        inicio = p + 3;
    }
    return itens;
}

// Accepts yyyy-mm-dd or dd/mm/yyyy, with or without a time, and also a time alone. A part that
// does not fit yields an empty TDateTime instead of an error.
TDateTime LerDataHoraVeSPague(const std::string& texto) {
    const std::string t = Trim(texto);
    // Reads exactly n digits at a fixed position and fails on a short text or another character.
    auto numero = [&](size_t pos, size_t n, int& out) {
        if (pos + n > t.size()) return false;
        out = 0;
        for (size_t i = pos; i < pos + n; ++i) {
            if (t[i] < '0' || t[i] > '9') return false;
            out = out * 10 + (t[i] - '0');
        }
        return true;
    };
    DateParts p;
    bool temData = false;
    if (t.find('-') != std::string::npos) {
        if (!numero(0, 4, p.Year) || !numero(5, 2, p.Month) || !numero(8, 2, p.Day)) return TDateTime();
        temData = true;
    } else if (t.find('/') != std::string::npos) {
        if (!numero(0, 2, p.Day) || !numero(3, 2, p.Month) || !numero(6, 4, p.Year)) return TDateTime();
        temData = true;
    }
    const size_t dp = t.find(':');
    if (dp != std::string::npos) {
        // The time is found by its first colon, with the hour in the two characters before it. The
        // test for dp below 2 keeps the unsigned subtraction from wrapping around.
        if (dp < 2 || !numero(dp - 2, 2, p.Hour) || !numero(dp + 1, 2, p.Minute)) return TDateTime();
        // Seconds and milliseconds may be absent, but once there is text for them it must be
        // valid. In 10:20:30.123 the colon is at 2, the seconds start at 6 and the milliseconds at
        // 9.
        if (dp + 4 < t.size() && !numero(dp + 4, 2, p.Second)) return TDateTime();
        if (dp + 7 < t.size() && !numero(dp + 7, 3, p.Millisecond)) return TDateTime();
    } else if (!temData) {
        return TDateTime();
    }
    TDateTime r;
    // Digits that form no real date, such as 31/02, are turned down here.
    if (!TryEncodeDateTime(p, r)) return TDateTime();
    return r;
}

// Produces the copy of a frame that goes to the log, with the sensitive values masked and every
// other byte kept, line ends included.
std::string MascararFrameVeSPague(const std::string& frame) {
    std::string saida;
    size_t inicio = 0;
    while (inicio < frame.size()) {
        size_t fim = frame.find('\n', inicio);
        // A last line without a line break ends at the final byte, which also brings the loop to
        // its end.
        if (fim == std::string::npos) fim = frame.size() - 1;
        std::string linha = frame.substr(inicio, fim - inicio + 1);
        const size_t igual = linha.find('=');
        if (igual != std::string::npos && DadoSigiloso(linha.substr(0, igual))) {
            const size_t a = linha.find('"', igual);
            const size_t b = a == std::string::npos ? std::string::npos : linha.rfind('"');
            if (a != std::string::npos && b > a)
                linha = linha.substr(0, a + 1) + MascararValor(linha.substr(0, igual), linha.substr(a + 1, b - a - 1)) +
                        linha.substr(b);
        }
        saida += linha;
        inicio = fim + 1;
    }
    return saida;
}

// --- TDAZaTEFDVeSPagueCmd ---

void TDAZaTEFDVeSPagueCmd::Clear() {
    // FSequencialServico is deliberately not reset here: after a Clear, Sequencial falls back on
    // it, so the numbering goes on from the last service.
    FParams.clear();
    FSequencial = -1;
    IsColeta = false;
}

int TDAZaTEFDVeSPagueCmd::AchaParam(const std::string& nome) const {
    // Including the equals sign makes the whole name match, so "retorno" is not confused with a
    // longer name that starts the same way.
    const std::string prefixo = nome + "=";
    for (size_t i = 0; i < FParams.size(); ++i)
        if (FParams[i].compare(0, prefixo.size(), prefixo) == 0) return int(i);
    return -1;
}

// Starts a new service command: numbered one above the previous command, with return code 1 and
// the service name. After number 7 the new command carries 8.
void TDAZaTEFDVeSPagueCmd::SetServico(const std::string& nome) {
    // Has to be read before the parameters are cleared, because the number may come from one of
    // them.
    const int anterior = Sequencial();
    FParams.clear();
    // Must precede SetSequencial and SetRetorno, which choose their parameter names by this flag.
    IsColeta = false;
    SetSequencial(anterior + 1);
    SetRetorno(1);
    AddParamString("servico", nome);
}

int TDAZaTEFDVeSPagueCmd::Sequencial() const {
    // The number set in code comes first, then the one in the frame, then that of the last
    // service. SetFrameEnvio clears the first, so a received frame is read by its own number.
    if (FSequencial >= 0) return FSequencial;
    const char* nome = IsColeta ? "automacao_coleta_sequencial" : "sequencial";
    if (TemParam(nome)) return int(GetParamInteger(nome));
    return FSequencialServico;
}

void TDAZaTEFDVeSPagueCmd::SetSequencial(int v) {
    FSequencial = v;
    // Questions and answers have their own numbers. Leaving the service's number alone meanwhile
    // lets VerificarRetorno return to it after a failed collection.
    if (!IsColeta) FSequencialServico = v;
    AddParamInteger(IsColeta ? "automacao_coleta_sequencial" : "sequencial", v);
}

// A missing or unreadable code counts as 0, which the callers take as "still in progress".
int TDAZaTEFDVeSPagueCmd::Retorno() const {
    return int(GetParamInteger(IsColeta ? "automacao_coleta_retorno" : "retorno"));
}

void TDAZaTEFDVeSPagueCmd::SetRetorno(int v) { AddParamInteger(IsColeta ? "automacao_coleta_retorno" : "retorno", v); }

// One parameter a line, without the terminator, which TransmitirComando adds.
std::string TDAZaTEFDVeSPagueCmd::FrameEnvio() const {
    std::string f;
    for (const std::string& l : FParams) f += l + "\r\n";
    return f;
}

// Rebuilds the parameter lines from received bytes. A line break may end a parameter or belong to
// a value, such as a receipt, so the quotes decide. Breaks inside a value are stored escaped,
// which keeps each parameter on one line.
void TDAZaTEFDVeSPagueCmd::SetFrameEnvio(const std::string& bytes) {
    Clear();
    std::string t;
    t.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Each CR LF pair is reduced to its LF. A CR on its own stays and is escaped further down.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        t += bytes[i];
    }
    std::string linha;
    auto fechar = [&] {
        if (!Trim(linha).empty()) FParams.push_back(linha);
        linha.clear();
    };
    for (unsigned char c : t) {
        if (c == '\n') {
            const size_t n = linha.size();
            // A line that ends in =" has only just opened its value, so its last quote must not be
            // taken for the closing one.
            const bool abreValor = n >= 2 && linha[n - 2] == '=' && linha[n - 1] == '"';
            const size_t aspa = linha.find("=\"");
            // A value was opened and the last character is not a quote, so the text continues on
            // the next line.
            const bool dentroDoValor = aspa != std::string::npos && (n == 0 || linha[n - 1] != '"');
            if (abreValor || dentroDoValor)
                linha += EscaparBytesTEF(std::string(1, char(c)));
            else
                fechar();
        } else if (c < 32 || c > 127) {
            // Control characters and bytes above 127 are kept as escapes until a value is read,
            // when LerValorParamVeSPague turns them into text.
            linha += EscaparBytesTEF(std::string(1, char(c)));
        } else {
            linha += char(c);
        }
    }
    // The last parameter may come without a line break after it.
    fechar();
    // Decides which pair of names Sequencial and Retorno read from now on, so it has to be settled
    // before either is asked.
    IsColeta = GetParamInteger("automacao_coleta_sequencial") > 0;
}

// Replaces an existing parameter in its place, so the order of the frame does not change when a
// number or a return code is set again. The value is stored as given, without escaping.
void TDAZaTEFDVeSPagueCmd::AddParamString(const std::string& nome, const std::string& valor) {
    const std::string linha = nome + "=\"" + valor + "\"";
    const int i = AchaParam(nome);
    if (i >= 0)
        FParams[size_t(i)] = linha;
    else
        FParams.push_back(linha);
}

void TDAZaTEFDVeSPagueCmd::AddParamInteger(const std::string& nome, int64_t valor) {
    AddParamString(nome, std::to_string(valor));
}

void TDAZaTEFDVeSPagueCmd::AddParamDouble(const std::string& nome, double valor) {
    AddParamString(nome, DecimalCurtoTEF(valor));
}

void TDAZaTEFDVeSPagueCmd::AddParamDateTime(const std::string& nome, TDateTime valor, char tipo) {
    // 'D' writes the date alone, 'H' or 'T' the time with milliseconds, and any other type both.
    const char* mascara = tipo == 'D' ? "yyyy-mm-dd" : (tipo == 'H' || tipo == 'T') ? "hh:nn:ss.zzz"
                                                                                     : "yyyy-mm-dd hh:nn:ss.zzz";
    AddParamString(nome, FormatDateTime(mascara, valor));
}

void TDAZaTEFDVeSPagueCmd::AddParamStrings(const std::string& nome, const std::vector<std::string>& valores) {
    std::string v;
    // Quotes each item and joins them with semicolons; AddParamString then adds the outer quotes.
    // The values a and b become ""a";"b"", the form LerListaParamVeSPague takes apart.
    for (size_t i = 0; i < valores.size(); ++i) v += (i ? ";\"" : "\"") + valores[i] + "\"";
    AddParamString(nome, v);
}

// Returns the value with its quotes and escapes. An absent parameter gives an empty text, so
// through the typed getters it cannot be told from an empty one.
std::string TDAZaTEFDVeSPagueCmd::GetParamBruto(const std::string& nome) const {
    const int i = AchaParam(nome);
    return i < 0 ? std::string() : FParams[size_t(i)].substr(nome.size() + 1);
}

std::string TDAZaTEFDVeSPagueCmd::GetParamString(const std::string& nome) const {
    return LerValorParamVeSPague(GetParamBruto(nome));
}

int64_t TDAZaTEFDVeSPagueCmd::GetParamInteger(const std::string& nome) const {
    int64_t v = 0;
    // Absent, empty or non-numeric values all give 0.
    return TryStrToInt64(Trim(GetParamString(nome)), v) ? v : 0;
}

double TDAZaTEFDVeSPagueCmd::GetParamDouble(const std::string& nome) const { return NumeroOuZero(GetParamString(nome)); }

TDateTime TDAZaTEFDVeSPagueCmd::GetParamDateTime(const std::string& nome) const {
    return LerDataHoraVeSPague(GetParamString(nome));
}

std::vector<std::string> TDAZaTEFDVeSPagueCmd::GetParamStrings(const std::string& nome) const {
    return LerListaParamVeSPague(GetParamBruto(nome));
}

// --- TDAZaTEFDRespVeSPague ---

void TDAZaTEFDRespVeSPague::GravaInformacaoVS(const std::string& PalavraChave, const std::string& Informacao) {
    // Decoding comes before masking so that the digits are counted in the real value. The masked
    // result is escaped again, which keeps it on one line of Conteudo.
    const std::string bytes = MascararValor(PalavraChave, DecodificarEscapesVeSPague(Desaspar(Informacao)));
    Conteudo.GravaInformacao(PalavraChave, EscaparBytesVeSPague(bytes));
}

std::unique_ptr<TDAZaTEFResp> TDAZaTEFDRespVeSPague::Clone() const {
    auto r = std::make_unique<TDAZaTEFDRespVeSPague>();
    r->Assign(*this);
    return r;
}

// Fills the properties from the stored lines. It runs once when the transaction is accepted and
// again with the full answer, so the fields that gather content are emptied first. Keys that start
// with a digit are numbered fields; the others are parameter names from the answer.
void TDAZaTEFDRespVeSPague::ConteudoToProperty() {
    ValorTotal = 0;
    Finalizacao.clear();
    ImagemComprovante1aVia.clear();
    ImagemComprovante2aVia.clear();
    Parcelas.clear();
    // The two instalment lists come on separate lines in either order, so they are kept and paired
    // after the loop.
    std::vector<std::string> valores, vencimentos;
    bool temValores = false, temVencimentos = false;
    for (const std::string& l : Conteudo.Conteudo()) {
        const size_t igual = l.find(" = ");
        if (igual == std::string::npos) continue;
        const std::string nome = LowerCase(l.substr(0, igual));
        const std::string bruto = l.substr(igual + 3);
        const std::string texto = TextoDeBytesTEF(DecodificarEscapesVeSPague(bruto));
        if (!nome.empty() && nome[0] >= '0' && nome[0] <= '9') {
            TDAZaTEFLinha linha;
            linha.SetLinha(l);
            // Field 27 carries the name and number of the transaction, which CNF and NCN need to
            // refer to it. An empty field 27 leaves Finalizacao empty, meaning that nothing
            // remains to be settled.
            if (linha.Identificacao == 27)
                Finalizacao = TextoDeBytesTEF(DecodificarEscapesVeSPague(linha.Informacao.AsString()));
            else
                ProcessarTipoInterno(linha);
            continue;
        }
        if (nome == "transacao_administradora") {
            NFCeSAT.Bandeira = bruto;
            NomeAdministradora = bruto;
            Rede = bruto;
        } else if (nome == "transacao_autorizacao") {
            NFCeSAT.Autorizacao = bruto;
            CodigoAutorizacaoTransacao = bruto;
        } else if (nome == "transacao_codigo_vespague" || nome == "transacao_codigo_vspague") {
            int64_t v = 0;
            NumeroLoteTransacao = TryStrToInt64(Trim(texto), v) ? v : 0;
        } else if (nome == "transacao_comprovante_1via") {
            ImagemComprovante1aVia = LinhasTEF(texto);
        } else if (nome == "transacao_comprovante_2via") {
            ImagemComprovante2aVia = LinhasTEF(texto);
        } else if (nome == "transacao_data") {
            DataHoraTransacaoComprovante = LerDataHoraVeSPague(texto);
        } else if (nome == "transacao_financiado") {
            // Only "estabelecimento" gives 0; any other text gives 1.
            TipoParcelamento = SameText(Trim(texto), "estabelecimento") ? 0 : 1;
        } else if (nome == "transacao_nsu") {
            NSU = bruto;
        } else if (nome == "transacao_pagamento") {
            ModalidadePagto = texto;
        } else if (nome == "transacao_parcela") {
            QtdParcelas = StrToIntDef(Trim(texto), 0);
        } else if (nome == "transacao_parcela_valor") {
            valores = LerListaParamVeSPague(bruto);
            temValores = true;
        } else if (nome == "transacao_parcela_vencimento") {
            vencimentos = LerListaParamVeSPague(bruto);
            temVencimentos = true;
        } else if (nome == "transacao_produto") {
            ModalidadePagtoDescrita = bruto;
        } else if (nome == "transacao_tipo_cartao") {
            const std::string tipo = LowerCase(Trim(texto));
            Debito = tipo == "debito";
            Credito = tipo == "credito";
            // A type that is neither debit nor credit leaves both flags false and still gets 10.
            TipoTransacao = Debito ? 20 : 10;
        } else if (nome == "transacao_valor") {
            ValorTotal = NumeroOuZero(texto);
        } else if (nome == "transacao_valor_ajuste") {
            Desconto = NumeroOuZero(texto);
        } else if (nome == "transacao_valor_saque") {
            Saque = NumeroOuZero(texto);
        } else if (nome == "transacao_vencimento") {
            DataVencimento = LerDataHoraVeSPague(texto);
        } else if (nome == "estabelecimento") {
            Estabelecimento = bruto;
        } else if (nome == "transacao_rede_cnpj") {
            NFCeSAT.CNPJCredenciadora = bruto;
        } else if (nome == "transacao_cartao_numero") {
            NFCeSAT.UltimosQuatroDigitos = bruto;
        }
    }
    // Counts the first copy, or the second if there is no first. ProcessarResposta takes zero to
    // mean that there is nothing to print.
    QtdLinhasComprovante = int(!ImagemComprovante1aVia.empty() ? ImagemComprovante1aVia.size()
                                                                : ImagemComprovante2aVia.size());
    // Values and due dates are paired by position, so lists of different lengths are not used at
    // all. The pairing starts at index 1: three entries produce two instalments.
    if (temValores && temVencimentos && valores.size() == vencimentos.size()) {
        for (size_t i = 1; i < valores.size(); ++i) {
            TDAZaTEFRespParcela p;
            p.Vencimento = LerDataHoraVeSPague(vencimentos[i]);
            p.Valor = NumeroOuZero(valores[i]);
            Parcelas.push_back(p);
        }
    }
}

// --- TSocketVeSPague ---

int TSocketVeSPague::Conectar(const std::string& endereco, const std::string& porta, int timeoutMs) {
    // A previous connection is closed first, along with what was left unread from it.
    Fechar();
    addrinfo dicas{};
    dicas.ai_family = AF_UNSPEC;
    dicas.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    // An empty address means the local machine. A name that cannot be resolved gives 11001, which
    // Descricao reports as address not found.
    if (::getaddrinfo(endereco.empty() ? "127.0.0.1" : endereco.c_str(), porta.c_str(), &dicas, &lista) != 0 || !lista)
        return 11001;
    int erro = kErroRecusada;
    // Tries each resolved address in turn, each with the full time limit. If none answers, the
    // error of the last one is returned.
    for (addrinfo* a = lista; a; a = a->ai_next) {
        // Non-blocking for the connection alone, so that poll can limit the wait instead of the
        // system's much longer default.
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            erro = ErroWindows(errno);
            continue;
        }
        int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
        int e = r == 0 ? 0 : errno;
        if (r != 0 && e == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            const int n = ::poll(&p, 1, timeoutMs);
            if (n == 0) {
                e = ETIMEDOUT;
            } else if (n < 0) {
                e = errno;
            } else {
                socklen_t len = sizeof e;
                // A socket ready for writing may have connected or failed; SO_ERROR tells which,
                // with 0 for success.
                if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &e, &len) != 0) e = errno;
            }
        }
        if (e == 0) {
            // Back to blocking mode: Enviar has no wait of its own and would report a full send
            // buffer as a time-out.
            const int flags = ::fcntl(fd, F_GETFL);
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
            // Sends each frame at once instead of holding small packets back, which suits an
            // exchange of short questions and answers.
            int um = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
            // From here on the object owns the descriptor and Fechar releases it. Descriptors of
            // failed tries are closed within the loop.
            FFd = fd;
            erro = 0;
            break;
        }
        ::close(fd);
        erro = ErroWindows(e);
    }
    ::freeaddrinfo(lista);
    return erro;
}

// Drops unread bytes and the discarding state as well, so a new connection does not begin in the
// middle of an old frame. Calling it on a closed socket does no harm.
void TSocketVeSPague::Fechar() {
    if (FFd >= 0) ::close(FFd);
    FFd = -1;
    FPendente.clear();
    FDescartando = false;
}

int TSocketVeSPague::Enviar(const std::string& bytes) {
    if (FFd < 0) return kErroNaoConectado;
    size_t feito = 0;
    // A single send may take only part of the bytes, so it is repeated from where the last one
    // stopped.
    while (feito < bytes.size()) {
        // MSG_NOSIGNAL makes a broken connection return EPIPE instead of ending the process with a
        // signal. It becomes kErroReset, on which TransmitirComando reconnects.
        const ssize_t n = ::send(FFd, bytes.data() + feito, bytes.size() - feito, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return ErroWindows(errno);
        }
        feito += size_t(n);
    }
    return 0;
}

// Delivers one frame without its terminator. Bytes beyond it wait in FPendente for the next call,
// and so does a partial frame when the time runs out, so calling again after a time-out loses
// nothing.
int TSocketVeSPague::Receber(std::string& frame, int timeoutMs, size_t limite) {
    frame.clear();
    if (FFd < 0) return kErroNaoConectado;
    const int64_t fimEspera = AgoraReal() + timeoutMs;
    for (;;) {
        // Looks at what is already held before reading, because one read may have brought more
        // than one frame.
        const size_t p = FPendente.find(kTerminadorVeSPague, 0, kTamTerminador);
        if (p != std::string::npos) {
            // Either the frame is too long or this is the tail of one whose beginning was dropped.
            // It is consumed up to its terminator, so the next call starts at a frame boundary.
            const bool grande = FDescartando || p > limite;
            std::string f = FPendente.substr(0, p);
            FPendente.erase(0, p + kTamTerminador);
            FDescartando = false;
            if (grande) return kErroFrameGrande;
            frame = std::move(f);
            return 0;
        }
        // The last 15 bytes are kept, because the 16-byte terminator may be split between two
        // reads and would otherwise go unnoticed.
        if (FPendente.size() > limite + kTamTerminador) {
            // Too big to be taken: dropped up to its terminator.
            FPendente.erase(0, FPendente.size() - (kTamTerminador - 1));
            FDescartando = true;
        }
        // The time limit covers the whole frame, not each read, so data that trickles in cannot
        // extend it.
        const int64_t resta = fimEspera - AgoraReal();
        if (resta <= 0) return kErroTimeOut;
        pollfd pf{FFd, POLLIN, 0};
        const int n = ::poll(&pf, 1, int(resta));
        if (n == 0) return kErroTimeOut;
        if (n < 0) {
            if (errno == EINTR) continue;
            return ErroWindows(errno);
        }
        char buf[8192];
        const ssize_t lidos = ::recv(FFd, buf, sizeof buf, 0);
        // Zero bytes mean that the other side closed the connection. It is reported like a reset.
        if (lidos == 0) return kErroReset;
        if (lidos < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return ErroWindows(errno);
        }
        FPendente.append(buf, size_t(lidos));
    }
}

std::string TSocketVeSPague::Descricao(int erro) {
    switch (erro) {
        case 0: return "Sem erro";
        case kErroRecusada: return "Conexão recusada";
        case kErroTimeOut: return "Tempo de espera esgotado";
        case kErroReset: return "Conexão encerrada pelo V&SPague";
        case kErroNaoConectado: return "Socket não conectado";
        case kErroFrameGrande: return "Mensagem maior que o limite de 64 KiB, desprezada";
        case 10053: return "Conexão interrompida";
        case 10051: return "Rede inacessível";
        case 10065: return "Endereço inacessível";
        case 10049: return "Endereço não disponível";
        case 10022: return "Argumento inválido";
        case 11001: return "Endereço não encontrado";
        // Numbers not listed came through ErroWindows unchanged, so they are plain errno values
        // that strerror can describe.
        default: return MotivoSocket(erro);
    }
}

std::string TSocketVeSPague::MotivoSocket(int erro) { return std::string(std::strerror(erro)); }

// --- TDAZaTEFDVeSPague ---

TDAZaTEFDVeSPague::TDAZaTEFDVeSPague(TDAZaTEFD* owner) : TDAZaTEFDClass(owner) {
    SetTipo(TDAZaTEFDTipo::gpVeSPague);
    SetName("VeSPague");
    // The exchange goes through a socket, so the request, answer and status files of the other
    // managers have no path here.
    SetArqReq("");
    SetArqResp("");
    SetArqSTS("");
    SetArqTemp("");
    SetGPExeName("");
    SetResp(std::make_unique<TDAZaTEFDRespVeSPague>());
}

TDAZaTEFDVeSPague::~TDAZaTEFDVeSPague() = default;

// The value is in milliseconds. It limits each attempt to connect and each wait in EnviarComando.
void TDAZaTEFDVeSPague::SetTimeOut(int v) {
    if (v == FTimeOut) return;
    if (v < 100) throw EDAZaTEFDErro("Valor mínimo deve ser 100");
    FTimeOut = v;
}

// Creates the socket object on first use and returns an error number instead of throwing, so that
// Inicializar can tell a refusal from other failures.
int TDAZaTEFDVeSPague::AbrirConexao() {
    if (!FSocket) FSocket = std::make_unique<TSocketVeSPague>();
    FSocket->Fechar();
    return FSocket->Conectar(EnderecoIP, Porta, FTimeOut);
}

void TDAZaTEFDVeSPague::FecharConexao() {
    if (FSocket) FSocket->Fechar();
    // A session does not outlive its connection in this object's view, so the next IniciarSessao
    // opens a new one.
    FFinalizado = true;
}

std::string TDAZaTEFDVeSPague::TextoErroSocket(const std::string& titulo, int erro) const {
    return titulo + "\nEndereço: " + EnderecoIP + "\nPorta: " + Porta + "\nErro: " + IntToStr(erro) + "-" +
           TSocketVeSPague::Descricao(erro);
}

void TDAZaTEFDVeSPague::Inicializar() {
    if (Inicializado()) return;
    // ColetarDados calls both handlers without testing them, so they are required before anything
    // else is started.
    if (!OnExibeMenu) throw EDAZaTEFDErro("Evento \"OnExibeMenu\" não programado");
    if (!OnObtemCampo) throw EDAZaTEFDErro("Evento \"OnObtemCampo\" não programado");
    int erro = AbrirConexao();
    // Starts the client program only on a refused connection, which means that nothing is
    // listening. A time-out or an unknown address points to the configuration, and a new process
    // would not help.
    if (erro == kErroRecusada && AutoAtivarGP && !GPExeNameConfigurado().empty() && !Trim(GPExeParams).empty()) {
        AtivarGP();
        // The program needs time before it listens: up to ten more tries, a second apart, ending
        // early on success or on a different error.
        for (int i = 0; i < 10 && erro == kErroRecusada; ++i) {
            Dormir(1000);
            GravaLog("Tentativa de conexão " + IntToStr(i));
            FecharConexao();
            erro = AbrirConexao();
        }
    }
    if (erro != 0) throw EDAZaTEFDErro(TextoErroSocket("Erro ao conectar no V&SPague", erro));
    GravaLog(Name() + " Inicializado VeSPague");
    // Makes IniciarSessao really open a session, since it returns at once when the flag says one
    // is open.
    FFinalizado = true;
    IniciarSessao();
    VerificarTransacoesPendentesClass(true);
    // Set last, so a failure in the session or in the pending transactions leaves the manager
    // uninitialised and VerificaAtivo starts over.
    SetInicializado(true);
}

void TDAZaTEFDVeSPague::DesInicializar() {
    FecharConexao();
    TDAZaTEFDClass::DesInicializar();
}

void TDAZaTEFDVeSPague::AtivarGP() {
    if (GPExeNameConfigurado().empty())
        throw EDAZaTEFDErro("Linha de comando de execuçao do V&SPague Cliente não definida");
    if (Trim(GPExeParams).empty())
        throw EDAZaTEFDErro("Parametros de Execução para o V&SPague Cliente não informados\n"
                            "Informe o endereço IP e a porta do servidor V&SPague\n"
                            "Exemplo: 192.168.0.10 60906");
    const std::string exe = GPExeName();
    GravaLog("Ativando V&SPague Client: " + exe + " " + GPExeParams);
    // The parameters are split at blanks, so one that contains a blank has to be quoted.
    ExecutarPrograma(exe, SepararArgumentos(GPExeParams));
    Dormir(2000);
    Owner().RestaurarFocoAplicacao();
}

void TDAZaTEFDVeSPague::VerificaAtivo() {
    if (Inicializado())
        TDAZaTEFDClass::VerificaAtivo();
    else
        Inicializar();
}

// Settles the transactions left in backup files by an earlier run. An open coupon means that the
// sale did not finish, so they are undone; in the other states they are confirmed.
void TDAZaTEFDVeSPague::VerificarTransacoesPendentesClass(bool /*aVerificarCupom*/) {
    std::string estado;
    try {
        estado = Owner().EstadoECF();
    } catch (...) {
        // A printer that does not answer counts as "O", which leads to undoing rather than to
        // confirming a sale nobody can vouch for.
        estado = "O";
    }
    if (estado == "N" || estado == "O" || estado == "P" || estado == "V") {
        if (!ListarBackups().empty()) {
            Owner().DoExibeMsg(M::opmOK,
                               "Há pelo menos uma transação PENDENTE.\n"
                               "Favor realizar o DESFAZIMENTO no menu Administrativo -> pedende.\n"
                               "Cancelar o cupom fiscal!");
            CancelarTransacoesPendentesClass();
        }
    } else {
        ConfirmarBackupsPendentes();
    }
}

// --- the exchange ---

namespace {

// The bytes sent for a frame held in memory: the single-byte code page, "\x" escapes as the bytes.
std::string BytesDoFrame(const std::string& frame) {
    // Conversion to the code page comes first: the escapes are plain ASCII and pass through it
    // unchanged. Decoding first would expose their raw bytes to a conversion not meant for them.
    return DecodificarEscapesVeSPague(ToCodePage(frame, "CP1252"));
}

}  // namespace

// Sends the command held in FReqVS and reconnects once if the connection turns out to be lost.
// Only the masked form of the frame is written to the log.
void TDAZaTEFDVeSPague::TransmitirComando() {
    const std::string frame = FReqVS.FrameEnvio() + kTerminadorVeSPague;
    GravaLog("TRANSMITINDO ->\n" + MascararFrameVeSPague(frame));
    int erro = FSocket->Enviar(BytesDoFrame(frame));
    GravaLog("  TRANSMITIDO, (" + IntToStr(erro) + ") " + TSocketVeSPague::Descricao(erro) + "\n");
    // Other errors are not retried, because only these two say that the connection is gone.
    if (erro == kErroReset || erro == kErroNaoConectado) {
        GravaLog("** Tentando Re-conexao");
        FecharConexao();
        // FecharConexao has just marked the session as closed. The command belongs to a running
        // session, which is to go on over the new connection, so the mark is taken back.
        FFinalizado = false;
        Dormir(1000);
        erro = AbrirConexao();
        if (erro == 0) {
            erro = FSocket->Enviar(BytesDoFrame(frame));
            GravaLog("  TRANSMITIDO, (" + IntToStr(erro) + ") " + TSocketVeSPague::Descricao(erro) + "\n");
        }
    }
    if (erro != 0) throw EDAZaTEFDErro(TextoErroSocket("Erro ao Transmitir Comando para V&SPague", erro));
}

// Tells the other side to abandon the current collection, using the next number and return code 9.
// It replaces the contents of FReqVS and does not wait for an answer.
void TDAZaTEFDVeSPague::EnviarDesfazimentoColeta() {
    const int seq = FReqVS.Sequencial();
    FReqVS.Clear();
    FReqVS.IsColeta = true;
    FReqVS.SetSequencial(seq + 1);
    FReqVS.SetRetorno(9);
    TransmitirComando();
}

// Sends FReqVS and waits until FRespVS holds the answer. A normal return does not mean approval:
// callers still look at Retorno. Errors that come with a text leave as exceptions through
// VerificarRetorno.
void TDAZaTEFDVeSPague::EnviarComando() {
    if (!FSocket) throw EDAZaTEFDErro("TEF " + Name() + " não inicializado");
    FRespVS.Clear();
    TransmitirComando();
    GravaLog("Aguardando Resposta do V&SPague");
    bool interrompido = false;
    int reenvios = 0;
    for (;;) {
        std::string frame;
        const int erro = FSocket->Receber(frame, FTimeOut, kTamanhoMaximoFrame);
        // The time limit is not the end of the wait, because the customer may take long at the
        // card reader. It sets how often the application is asked whether to interrupt.
        if (erro == kErroTimeOut || erro == kErroFrameGrande) {
            GravaLog("<- ERRO, (" + IntToStr(erro) + ") " + TSocketVeSPague::Descricao(erro));
            bool interromper = false;
            if (Owner().OnAguardaResp) Owner().OnAguardaResp("23", 0, interromper);
            if (interromper) {
                // A second interruption with still no answer gives up the wait.
                if (interrompido) throw EDAZaTEFDErro(TextoErroSocket("Erro ao Receber resposta do V&SPague", erro));
                // The first interruption sends the abandonment and goes on waiting, as the other
                // side still has to answer it.
                interrompido = true;
                GravaLog("** Interrompido pelo usuário **");
                EnviarDesfazimentoColeta();
            }
            continue;
        }
        if (erro != 0) {
            GravaLog("<- ERRO, (" + IntToStr(erro) + ") " + TSocketVeSPague::Descricao(erro));
            throw EDAZaTEFDErro(TextoErroSocket("Erro ao Receber resposta do V&SPague", erro));
        }
        GravaLog("<- RECEBIDO\n" + MascararFrameVeSPague(frame));
        FRespVS.SetFrameEnvio(frame);
        const int retorno = FRespVS.Retorno();
        // Code 2 rejects the sequence number, so the command is sent again with the number from
        // the answer. After kTentativasSessao repeats the code falls through to VerificarRetorno,
        // which raises it.
        if (retorno == 2 && ++reenvios <= kTentativasSessao) {
            FReqVS.SetSequencial(FRespVS.Sequencial());
            TransmitirComando();
            continue;
        }
        if (retorno == 9) {
            GravaLog("** Erro de dados inválidos **");
            EnviarDesfazimentoColeta();
        }
        VerificarRetorno();
        return;
    }
}

// Codes 0, 1 and 3 pass. Any other is raised with its text, or with a standard one for 2, 5, 8 and
// 9. A code without text from either source returns normally, so callers must test for 2 and above
// themselves.
void TDAZaTEFDVeSPague::VerificarRetorno() {
    const int retorno = FRespVS.Retorno();
    if (retorno <= 1 || retorno == 3) return;
    std::string texto = FRespVS.GetParamString(FRespVS.IsColeta ? "automacao_coleta_mensagem" : "mensagem");
    if (texto.empty()) {
        if (retorno == 2)
            texto = "Sequencial Inválido";
        else if (retorno == 5 || retorno == 9)
            texto = "Parâmetros insuficientes ou inválidos";
        else if (retorno == 8)
            texto = "Tempo limite de espera excedido";
    }
    if (texto.empty()) return;
    if (retorno == 9) {
        // The collection has moved the number on, so the service's own number is put back before
        // the session is closed; the closing command then carries the one after it.
        FReqVS.SetSequencial(FReqVS.SequencialServico());
        // Closing the session overwrites FRespVS. The rejected answer is put back because handlers
        // further up, such as that of NCN, still examine its code.
        const TDAZaTEFDVeSPagueCmd resposta = FRespVS;
        try {
            FinalizarSessao();
        } catch (const std::exception& e) {
            GravaLog(Name() + " FinalizarSessao: " + e.what());
        }
        FRespVS = resposta;
    }
    throw EDAZaTEFDSTSInvalido(texto);
}

// Opens a session unless one is already open, so each operation can call it first without
// checking.
void TDAZaTEFDVeSPague::IniciarSessao() {
    if (!FFinalizado) return;
    for (int i = 0; i < kTentativasSessao; ++i) {
        FFinalizado = false;
        FReqVS.SetServico("iniciar");
        FReqVS.AddParamString("aplicacao", Aplicacao);
        FReqVS.AddParamString("versao", AplicacaoVersao);
        FReqVS.AddParamString("aplicacao_tela", AplicacaoTela);
        FReqVS.AddParamString("terminal", Terminal);
        try {
            EnviarComando();
        } catch (...) {
            // A session that failed to open must not count as open, or the next operation would
            // skip this step.
            FFinalizado = true;
            throw;
        }
        const int seq = FRespVS.Sequencial();
        // If the other side counts lower, its number is adopted: with 8 sent and 3 answered, the
        // next command carries 4.
        if (seq > 0 && seq < FReqVS.Sequencial()) FReqVS.SetSequencial(seq);
        // Both the code and the echoed service name must match; otherwise another attempt is made
        // with a new number.
        if (FRespVS.Retorno() == 1 && FRespVS.Servico() == "iniciar") return;
    }
    FFinalizado = true;
    const std::string msg = FRespVS.GetParamString("mensagem");
    throw EDAZaTEFDErro(msg.empty() ? "O V&SPague não abriu a conversa após " + IntToStr(kTentativasSessao) + " tentativas."
                                    : msg);
}

void TDAZaTEFDVeSPague::FinalizarSessao() {
    if (FFinalizado) return;
    // Marked before sending. If the closing itself is answered with code 9, VerificarRetorno calls
    // this method again, and the mark ends the recursion at once.
    FFinalizado = true;
    FReqVS.SetServico("finalizar");
    EnviarComando();
    const int seq = FRespVS.Sequencial();
    if (seq > 0 && seq < FReqVS.Sequencial()) FReqVS.SetSequencial(seq);
}

// Repeats the closing until it is confirmed with code 1, up to kTentativasSessao times. After that
// the last message is raised, and the session counts as closed either way.
void TDAZaTEFDVeSPague::FecharConversaAteConfirmar() {
    if (FFinalizado) return;
    std::string ultima;
    for (int i = 0; i < kTentativasSessao; ++i) {
        // FinalizarSessao sets the mark before it sends, so without this reset every repeat would
        // return without doing anything.
        FFinalizado = false;
        try {
            FinalizarSessao();
            if (FRespVS.Retorno() == 1) return;
            ultima = FRespVS.GetParamString("mensagem");
        } catch (const std::exception& e) {
            ultima = e.what();
            GravaLog(Name() + " FinalizarSessao: " + ultima);
        }
    }
    FFinalizado = true;
    throw EDAZaTEFDErro(ultima.empty() ? "O V&SPague não encerrou a conversa após " + IntToStr(kTentativasSessao) +
                                             " tentativas."
                                       : ultima);
}

std::vector<std::string> TDAZaTEFDVeSPague::LinhasRequisicao() { return Req().Conteudo.Conteudo(); }

// Sends a transaction request and prepares Resp() and Req() for the steps that follow. It returns
// the answer's code: 0 means that more is to come through ConcluirTransacao, and 2 or above means
// refusal, with Resp() left empty.
int TDAZaTEFDVeSPague::SolicitarTransacao(const std::string& nome, const std::string& header,
                                          const std::vector<std::string>& extras, const std::string& documento,
                                          double valor) {
    if (AguardandoResposta()) throw EDAZaTEFDErro("Requisição anterior não concluida");
    // ColetarDados and ProcessarResposta treat a cancellation differently, so it is noted before
    // the first question can arrive.
    FCancelandoTransacao = UpperCase(nome) == "ADMINISTRACAO CANCELAR";
    IniciarSessao();
    FReqVS.SetServico("executar");
    FReqVS.AddParamString("transacao", nome);
    // A zero value is left out, as for administrative transactions, which have none.
    if (valor > 0) FReqVS.AddParamDouble("transacao_valor", valor);
    if (!TransacaoOpcao.empty()) FReqVS.AddParamString("transacao_opcao", TransacaoOpcao);
    if (nome == TransacaoCRT) FReqVS.AddParamString("transacao_valor_ajuste", "0");
    for (const std::string& l : extras) FReqVS.AddLinha(l);
    EnviarComando();

    TDAZaTEFDResp& resp = Resp();
    resp.Clear();
    const int retorno = FRespVS.Retorno();
    if (retorno >= 2) return retorno;
    const int seq = FReqVS.Sequencial();
    resp.Conteudo.GravaInformacao(899, 100, header);
    resp.Conteudo.GravaInformacao(899, 101, IntToStr(seq));
    resp.Conteudo.GravaInformacao(899, 102, documento.empty() ? IntToStr(fpIDSeq) : documento);
    // The value in cents. Rounding is needed because a product such as 0.29 * 100 falls just below
    // 29 and would otherwise be cut to 28.
    resp.Conteudo.GravaInformacao(899, 103, IntToStr(int64_t(RoundHalfAwayFromZero(valor * 100, 0))));
    // The name and number are joined with a bar, to be taken apart by CNF and NCN when the
    // transaction is confirmed or undone.
    resp.Conteudo.GravaInformacao(27, 0, nome + "|" + IntToStr(seq));
    resp.TipoGP = TDAZaTEFDTipo::gpVeSPague;
    resp.ConteudoToProperty();
    // Req() may have supplied the extra parameters, so it is rewritten only after they have been
    // sent.
    Req().Clear();
    Req().SetHeader(header);
    Req().SetID(seq);
    Req().SetDocumentoVinculado(documento);
    Req().SetValorTotal(valor);
    return retorno;
}

// Runs the questions to their end and copies the final answer into the response. Input stays
// blocked meanwhile and is released on the error path too.
int TDAZaTEFDVeSPague::ConcluirTransacao() {
    SetAguardandoResposta(true);
    Owner().BloquearMouseTeclado(true);
    auto terminar = [&] {
        SetAguardandoResposta(false);
        Owner().BloquearMouseTeclado(false);
    };
    int retorno = 0;
    try {
        if (FRespVS.IsColeta) ColetarDados();
        retorno = FRespVS.Retorno();
        if (retorno < 2) {
            TDAZaTEFDRespVeSPague& resp = RespVeSPague();
            resp.Conteudo.GravaInformacao(899, 101, IntToStr(FRespVS.Sequencial()));
            bool comprovante = false;
            for (const std::string& p : FRespVS.Params()) {
                const size_t igual = p.find('=');
                if (igual == std::string::npos) continue;
                const std::string nome = p.substr(0, igual);
                // These three steer the conversation and say nothing about the transaction, so
                // they do not go into the response.
                if (nome == "retorno" || nome == "sequencial" || nome == "servico") continue;
                resp.GravaInformacaoVS(nome, p.substr(igual + 1));
                if (nome.rfind("transacao_comprovante_", 0) == 0) comprovante = true;
            }
            // A receipt that comes with code 1 is already final. Emptying field 27 clears
            // Finalizacao, so CNF sends no confirmation and NCN has nothing to undo.
            if (comprovante && retorno == 1) resp.Conteudo.GravaInformacao(27, 0, "");
            resp.ConteudoToProperty();
        }
    } catch (...) {
        terminar();
        throw;
    }
    terminar();
    return retorno;
}

// Answers questions for as long as the other side asks them with code 0. Each round puts the
// question to the operator, sends the reply under the question's number and reads the next answer
// into FRespVS. Afterwards FReqVS gets its former number back, on errors too.
void TDAZaTEFDVeSPague::ColetarDados() {
    const int seqAntes = FReqVS.Sequencial();
    std::map<int, std::string> respostas;
    bool perguntouSolicitando = false, perguntouValor = false;
    // Earlier answers are looked up by question number so that the cancellation boxes can quote
    // them. An unanswered question gives an empty text.
    auto resposta = [&](int n) {
        auto it = respostas.find(n);
        return it == respostas.end() ? std::string() : it->second;
    };
    auto restaurar = [&] {
        FReqVS.Clear();
        FReqVS.IsColeta = false;
        FReqVS.SetSequencial(seqAntes);
    };
    try {
        while (FRespVS.IsColeta && FRespVS.Retorno() == 0) {
            std::string msg = FRespVS.GetParamString("automacao_coleta_mensagem");
            const std::string mascara = FRespVS.GetParamString("automacao_coleta_mascara");
            const std::string tipoTexto = FRespVS.GetParamString("automacao_coleta_tipo");
            // A blank type means that nothing is to be typed: the message, if there is one, is
            // only displayed.
            const char tipo = tipoTexto.empty() ? ' ' : tipoTexto[0];
            const std::vector<std::string> opcoes = FRespVS.GetParamStrings("automacao_coleta_opcao");
            const std::vector<std::string> video = LinhasTEF(FRespVS.GetParamString("automacao_coleta_video_mensagem"));
            std::string informacao;

            // Asked at most once in a collection, since the same notice may arrive more than once.
            if (FCancelandoTransacao && !perguntouSolicitando && UpperCase(msg).find("SOLICITANDO") != std::string::npos) {
                perguntouSolicitando = true;
                const int r = Owner().DoExibeMsg(
                    M::opmYesNo, "Data da Venda: " + resposta(3) + "\nValor da Venda: " + resposta(5) +
                                     "\nDocto: " + resposta(4) + "\n\nConfirma o cancelamento desta transação?");
                if (r != mrYes)
                    msg.clear();
                else
                    fpSalvarArquivoBackup = false;
            }

            if (opcoes.empty()) {
                if (tipo != ' ') {
                    bool digitado = false;
                    // Input is blocked during the transaction, so it has to be released while the
                    // operator types, and blocked again even if the handler throws.
                    Owner().BloquearMouseTeclado(false);
                    try {
                        OnObtemCampo(msg, mascara, tipo, informacao, digitado);
                    } catch (...) {
                        Owner().BloquearMouseTeclado(true);
                        throw;
                    }
                    Owner().BloquearMouseTeclado(true);
                } else if (!msg.empty()) {
                    Owner().DoExibeMsg(M::opmExibirMsgOperador, msg);
                }
            } else if (opcoes.size() == 1) {
                // With a single option there is nothing to choose, so it is sent without asking.
                informacao = opcoes[0];
            } else if (opcoes.size() == 2 && opcoes[0] == "Sim" && opcoes[1] == "Não") {
                // A box closed with neither yes nor no leaves the answer empty.
                const int r = Owner().DoExibeMsg(M::opmYesNo, msg);
                if (r == mrYes)
                    informacao = "Sim";
                else if (r == mrNo)
                    informacao = "Não";
            } else {
                // Starting at -1, a menu closed without a choice leaves the index out of range and
                // the answer empty.
                int item = -1;
                Owner().BloquearMouseTeclado(false);
                try {
                    OnExibeMenu(msg, opcoes, video, item);
                } catch (...) {
                    Owner().BloquearMouseTeclado(true);
                    throw;
                }
                Owner().BloquearMouseTeclado(true);
                if (item >= 0 && item < int(opcoes.size())) informacao = opcoes[size_t(item)];
            }

            const int seqPergunta = FRespVS.Sequencial();
            FReqVS.Clear();
            FReqVS.IsColeta = true;
            // The reply carries the number of the question, not a new one.
            FReqVS.SetSequencial(seqPergunta);
            // An empty answer is sent without the information field and is not remembered.
            if (!informacao.empty()) {
                if (tipo == 'N')
                    FReqVS.AddParamDouble("automacao_coleta_informacao", NumeroOuZero(informacao));
                else
                    FReqVS.AddParamString("automacao_coleta_informacao", informacao);
                respostas[seqPergunta] = informacao;
            }

            // Comes after the answer has been stored, so the box can quote the amount just typed.
            if (FCancelandoTransacao && !perguntouValor && UpperCase(Trim(msg)) == "VALOR CANCELAMENTO") {
                perguntouValor = true;
                const int r = Owner().DoExibeMsg(
                    M::opmYesNo, "Data da Venda: " + resposta(3) + "\nValor da Venda: " + resposta(5) +
                                     "\nValor a Cancelar: " + resposta(7) + "\nDocto: " + resposta(4) +
                                     "\n\nConfirma o cancelamento desta transação?");
                if (r != mrNo) fpSalvarArquivoBackup = false;
            }

            FReqVS.SetRetorno(0);
            EnviarComando();
        }
    } catch (...) {
        restaurar();
        throw;
    }
    restaurar();
}

// Ends a request that leads to no registered payment: answers any open question, closes the
// session and shows the final message.
void TDAZaTEFDVeSPague::FinalizarRequisicao() {
    if (FRespVS.Retorno() == 0 && FRespVS.IsColeta) ColetarDados();
    // Taken before the closing, which replaces FRespVS with its own answer.
    const std::string msg = FRespVS.GetParamString(FRespVS.IsColeta ? "automacao_coleta_mensagem" : "mensagem");
    FecharConversaAteConfirmar();
    if (!msg.empty()) Owner().DoExibeMsg(M::opmOK, msg);
}

void TDAZaTEFDVeSPague::FinalizarDesfazimento() {
    // Read first for the same reason: the closing puts another code in FRespVS.
    const int antes = FRespVS.Retorno();
    FinalizarRequisicao();
    if (antes == 9) throw EDAZaTEFDErro("A operação de desfazimento será reiniciada.");
}

// --- the operations ---

void TDAZaTEFDVeSPague::ATV() {
    // Opening and closing a session is the whole check: either step throws if the other side does
    // not respond properly.
    IniciarSessao();
    FinalizarSessao();
}

// Runs the transaction named in TransacaoADM or, if that is empty, one chosen from the list the
// other side offers. When nothing is chosen it returns true without having sent a transaction.
bool TDAZaTEFDVeSPague::ADM() {
    std::string nome = Trim(TransacaoADM);
    if (nome.empty()) {
        IniciarSessao();
        FReqVS.SetServico("consultar");
        EnviarComando();
        if (FRespVS.Retorno() == 1) {
            std::vector<std::string> lista;
            // Leaves out names that begin with Cartao or Cheque, which belong to the payment
            // methods. An empty name is left out too, because an empty text is found in any
            // string.
            for (const std::string& t : FRespVS.GetParamStrings("transacao"))
                if (std::string("Cartao|Cheque").find(t.substr(0, 6)) == std::string::npos) lista.push_back(t);
            std::sort(lista.begin(), lista.end());
            if (!lista.empty()) {
                Owner().BloquearMouseTeclado(false);
                // Starts one past the end, so a handler that sets nothing selects nothing.
                int item = int(lista.size());
                OnExibeMenu("Escolha a Transação", lista, {}, item);
                if (item >= 0 && item < int(lista.size())) nome = lista[size_t(item)];
            }
        }
    }
    if (nome.empty()) return true;
    int retorno = SolicitarTransacao(nome, "ADM", LinhasRequisicao(), "", 0);
    if (retorno < 2) retorno = ConcluirTransacao();
    if (retorno < 2)
        ProcessarResposta();
    else
        FinalizarRequisicao();
    FinalizarSessao();
    return retorno < 2;
}

bool TDAZaTEFDVeSPague::CRT(double Valor, const std::string& IndiceFPG_ECF, const std::string& DocumentoVinculado,
                            int /*Moeda*/) {
    ValidarValorPagamento(Valor);
    // Only this one name, in any letter case, selects the digital payment; any other setting leads
    // to the card transaction.
    const std::string nome = SameText(Trim(TransacaoPix), "digital pagar") ? "Digital Pagar" : TransacaoCRT;
    int retorno = SolicitarTransacao(nome, "CRT", LinhasRequisicao(), DocumentoVinculado, Valor);
    // Code 1 means that the answer is already complete, so the collection step runs for code 0
    // alone.
    if (retorno == 0) retorno = ConcluirTransacao();
    // After an approval the session is left open, because the confirmation or the undoing follows
    // in it.
    if (retorno < 2)
        ProcessarRespostaPagamento(IndiceFPG_ECF, Valor);
    else
        FinalizarRequisicao();
    return retorno < 2;
}

bool TDAZaTEFDVeSPague::CHQ(double Valor, const std::string& IndiceFPG_ECF, const std::string& DocumentoVinculado,
                            const std::string&, char, const std::string&, TDateTime, const std::string&,
                            const std::string&, const std::string&, const std::string&, const std::string&,
                            const std::string&, const std::string&, const std::string&) {
    ValidarValorPagamento(Valor);
    // Only the amount and the linked document are used; the cheque's own data, whose parameters
    // are unnamed here, is not sent along.
    int retorno = SolicitarTransacao(TransacaoCHQ, "CHQ", {}, DocumentoVinculado, Valor);
    if (retorno == 0) retorno = ConcluirTransacao();
    if (retorno < 2)
        ProcessarRespostaPagamento(IndiceFPG_ECF, Valor);
    else
        FinalizarRequisicao();
    return retorno < 2;
}

bool TDAZaTEFDVeSPague::CNC(const std::string& /*Rede*/, const std::string& NSU, TDateTime DataHoraTransacao,
                            double Valor, const std::string& /*CodigoAutorizacaoTransacao*/) {
    // NSU and date go into Req(), from where LinhasRequisicao hands them on as extra parameters.
    // An empty NSU or a zero date is left out.
    if (!Trim(NSU).empty()) Req().Conteudo.GravaInformacao("transacao_nsu", "\"" + Trim(NSU) + "\"");
    if (DataHoraTransacao.Value > 0)
        Req().Conteudo.GravaInformacao("transacao_data", "\"" + FormatDateTime("dd/mm/yyyy", DataHoraTransacao) + "\"");
    int retorno = SolicitarTransacao(TransacaoCNC, "CNC", LinhasRequisicao(), "", Valor);
    if (retorno == 0) retorno = ConcluirTransacao();
    if (retorno < 2)
        ProcessarResposta();
    else
        FinalizarRequisicao();
    return retorno < 2;
}

// Confirms a transaction by repeating its name and number with code 0. The session is closed only
// with the last pending payment, so a sale paid in parts is confirmed within a single session.
void TDAZaTEFDVeSPague::CNF(const std::string& /*Rede*/, const std::string& NSU, const std::string& Finalizacao,
                            const std::string& /*DocumentoVinculado*/) {
    if (!Finalizacao.empty()) {
        const size_t barra = Finalizacao.find('|');
        // For a text such as "Venda|12" this gives "Venda" and 12. Without a bar the whole text is
        // the name and the number is 0.
        const std::string nome = Finalizacao.substr(0, barra);
        const int seq = barra == std::string::npos ? 0 : StrToIntDef(Trim(Finalizacao.substr(barra + 1)), 0);
        IniciarSessao();
        FReqVS.SetServico("executar");
        FReqVS.AddParamString("transacao", nome);
        FReqVS.SetRetorno(0);
        // Must come after SetServico, which assigns the next number of the session; the
        // confirmation has to carry the number of the original transaction.
        FReqVS.SetSequencial(seq);
        EnviarComando();
    }
    TDAZaTEFDRespostasPendentes& pendentes = Owner().RespostasPendentes();
    // Closes when this is the only pending payment or the last in the list, recognised by its NSU.
    // Earlier ones leave the session open for those that follow.
    if (pendentes.Count() == 1 || (pendentes.Count() > 0 && pendentes.Objects(pendentes.Count() - 1).NSU == NSU))
        FinalizarRequisicao();
}

void TDAZaTEFDVeSPague::NCN(const std::string& /*Rede*/, const std::string& NSU, const std::string& Finalizacao,
                            double Valor, const std::string& /*DocumentoVinculado*/) {
    // An empty Finalizacao means that the transaction awaits nothing, so only the conversation is
    // ended.
    if (Finalizacao.empty()) {
        FinalizarRequisicao();
        return;
    }
    const size_t barra = Finalizacao.find('|');
    const std::string nome = Finalizacao.substr(0, barra);
    const int seq = barra == std::string::npos ? 0 : StrToIntDef(Trim(Finalizacao.substr(barra + 1)), 0);
    try {
        IniciarSessao();
        FReqVS.SetServico("executar");
        FReqVS.AddParamString("transacao", nome);
        // Code 9 asks for the undoing, where CNF sends 0 to confirm.
        FReqVS.SetRetorno(9);
        FReqVS.SetSequencial(seq);
        EnviarComando();
        FinalizarRequisicao();
    } catch (const EDAZaTEFDErro&) {
        // Code 5 says that the request by name and number was not accepted. The transaction is
        // then looked for among the pending ones, by NSU and value; other errors go on to the
        // caller.
        if (FRespVS.Retorno() != 5) throw;
        ResolverPendencia(NSU, Valor);
    }
}

void TDAZaTEFDVeSPague::ResolverPendencia(const std::string& NSU, double Valor) {
    std::vector<std::string> extras;
    if (!Trim(NSU).empty()) extras.push_back("transacao_nsu=\"" + Trim(NSU) + "\"");
    if (TemPendencias) TransacaoOpcao = "Confirmar";
    int retorno = SolicitarTransacao(TransacaoPendente, "ADM", extras, "", Valor);
    if (retorno == 0) ConcluirTransacao();
    if (TemPendencias) {
        // Reset before the closing, which may throw, so the flag does not carry over to the next
        // call.
        TemPendencias = false;
        FinalizarDesfazimento();
    } else {
        ProcessarResposta();
    }
}

// Prints the receipt of an operation that is not a payment. Without receipt lines it only ends the
// request. Otherwise a copy of the response joins the pending list just for the printing and
// leaves it again, whether that succeeds or fails.
void TDAZaTEFDVeSPague::ProcessarResposta() {
    ExigirRequisicaoIniciada();
    GravaLog(Name() + " ProcessarResposta: " + Req().Header());
    Owner().SetEstadoResp(TDAZaTEFDRespEstado::respProcessando);
    TDAZaTEFDResp& resp = Resp();
    if (resp.QtdLinhasComprovante <= 0) {
        FinalizarRequisicao();
        return;
    }
    // The receipt's copy joins the pending list while it is printed; the payments pending before
    // it stay in the list.
    TDAZaTEFDRespostasPendentes& pendentes = Owner().RespostasPendentes();
    auto copia = CriarResposta(Tipo());
    copia->Assign(resp);
    // The address identifies the copy later on, since its position may change and another entry
    // may hold the same data.
    TDAZaTEFResp* adicionada = &pendentes.Add(std::move(copia));
    // Also switches the saving of backups on again, which a confirmed cancellation had turned off.
    // If printing has already removed the copy, the search finds nothing and the list stays as it
    // is.
    auto retirar = [&] {
        fpSalvarArquivoBackup = true;
        for (int i = pendentes.Count() - 1; i >= 0; --i)
            if (&pendentes.Objects(i) == adicionada) {
                pendentes.Delete(i);
                break;
            }
    };
    try {
        // A cancellation is confirmed before its receipt is printed, so a printing failure no
        // longer affects it.
        if (FCancelandoTransacao) Owner().CNF(resp.Rede, resp.NSU, resp.Finalizacao, resp.DocumentoVinculado);
        ImprimirRelatorio();
        fpSalvarArquivoBackup = true;
        if (Owner().OnDepoisConfirmarTransacoes) Owner().OnDepoisConfirmarTransacoes(pendentes);
    } catch (...) {
        retirar();
        throw;
    }
    retirar();
}

bool TDAZaTEFDVeSPague::ProcessarRespostaPagamento(const std::string& IndiceFPG_ECF, double Valor) {
    return RegistrarPagamentoDireto(*this, IndiceFPG_ECF, Valor);
}

// Gets data typed at the card reader in two steps: the first collects it, and the second sends it
// back for the customer to confirm. The result stays empty unless both are answered with code 1.
std::string TDAZaTEFDVeSPague::ObtemDadosPinPad(const std::string& pTipoDocumento) {
    std::string resultado;
    IniciarSessao();
    FReqVS.SetServico("coletar");
    FReqVS.AddParamString("mensagem", pTipoDocumento + "E");
    EnviarComando();
    if (FRespVS.Retorno() == 1) {
        const std::string informacao = FRespVS.GetParamString("transacao_informacao");
        FReqVS.SetServico("perguntar");
        FReqVS.AddParamString("mensagem", pTipoDocumento + "C+" + informacao);
        EnviarComando();
        if (FRespVS.Retorno() == 1) resultado = FRespVS.GetParamString("transacao_informacao");
    }
    // The typed data is dropped from both commands before the session closes. The service number
    // survives Clear, so the closing command continues the sequence.
    FReqVS.Clear();
    FRespVS.Clear();
    FinalizarSessao();
    return resultado;
}

}  // namespace vantre
