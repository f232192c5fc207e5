/*
 * Runs card, cheque and administrative operations as a step-by-step dialogue with the CliSiTef
 * library, reached through FAPI. Each operation goes through Transacao: IniciarFuncaoInterativa
 * opens the request, ContinuarFuncaoInterativa loops while the library returns 10000, and the
 * fields gathered in the response's Conteudo then become properties through ConteudoToProperty.
 * Answers known beforehand wait in Respostas, keyed by field number, until FinalizarTransacao
 * clears them. FinalizarTransacao confirms or undoes by document number, and it relies on the
 * reprint and cancellation flags that the dialogue sets. Inicializar must succeed before a
 * dialogue can start.
 */
#include "tef/DAZaTEFDCliSiTef.h"

#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "tef/DAZaTEFD.h"
#include "tef/DAZaTEFDPagamentoDireto.h"

#include <algorithm>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace vantre {

namespace {

using M = TDAZaTEFDOperacaoMensagem;

// An empty name counts as absent, so a cleared FArqBackUp needs no separate test by the callers.
// Anything stat can reach counts as present, folders included.
bool Existe(const std::string& nome) {
    struct stat st {};
    return !nome.empty() && ::stat(nome.c_str(), &st) == 0;
}

std::string SoDigitos(const std::string& s) { return SomenteNumeros(s); }

// Readings of the library's field values: the field-file encodings (amount in cents without
// separators, date DDMMYYYY, time stamp YYYYMMDDHHNNSS, integer; 0 when they do not convert).
TDAZaInformacao Informacao(const std::string& v) {
    TDAZaInformacao i;
    i.SetAsString(v);
    return i;
}
double LerValor(const std::string& v) { return Informacao(v).AsFloat(); }
int LerInteiro(const std::string& v) { return Informacao(v).AsInteger(); }
TDateTime LerData(const std::string& v) { return Informacao(v).AsDate(); }
TDateTime LerDataHora(const std::string& v) { return Informacao(v).AsTimeStampSQL(); }

// Splits a receipt at CR, LF or CR LF, taking the pair as one break. Blank lines inside the text
// are kept, since they are part of the layout: "A", CR LF, CR LF, "B" gives "A", "" and "B". A
// break at the very end adds no extra empty line.
std::vector<std::string> LinhasDoComprovante(const std::string& v) {
    std::vector<std::string> linhas;
    std::string atual;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\r' || v[i] == '\n') {
            linhas.push_back(atual);
            atual.clear();
            if (v[i] == '\r' && i + 1 < v.size() && v[i + 1] == '\n') ++i;
        } else {
            atual += v[i];
        }
    }
    if (!atual.empty()) linhas.push_back(atual);
    return linhas;
}

// "@" and "/n" are the library's line breaks in the texts it shows.
std::string TratarQuebrasDeLinha(const std::string& s) {
    return StringReplaceAll(StringReplaceAll(s, "@", "\n"), "/n", "\n");
}

// Cheque fields: trimmed, digits only, padded on the left with zeros or cut to the width.
std::string FormatarCampoCheque(const std::string& campo, size_t tamanho) {
    // Example: "12-3" with width 4 becomes "0123", while "12345" is cut on the right to "1234".
    // The result always has exactly the asked width, which the fixed positions of the cheque
    // answer in CHQ depend on.
    std::string d = SoDigitos(Trim(campo));
    if (d.size() > tamanho) return d.substr(0, tamanho);
    return std::string(tamanho - d.size(), '0') + d;
}

// Looks for a document in a list where each entry is closed by "|", as FinalizarTransacao writes
// it. Whole entries are compared: in "12|345|" the document "345" is found but "34" is not. Text
// after the last "|" is ignored.
bool Contem(const std::string& lista, const std::string& documento) {
    size_t inicio = 0;
    while (inicio < lista.size()) {
        const size_t fim = lista.find('|', inicio);
        if (fim == std::string::npos) break;
        if (lista.compare(inicio, fim - inicio, documento) == 0) return true;
        inicio = fim + 1;
    }
    return false;
}

}  // namespace

// --- TDAZaTEFDListaValores ---

std::string TDAZaTEFDListaValores::Valor(const std::string& nome) const {
    // The name must match everything before the first "=", case included, and the first matching
    // line wins. The value may itself hold "=": "A=1=2" gives "1=2". A missing name and an empty
    // value both come back as "".
    for (const std::string& l : Linhas) {
        const size_t igual = l.find('=');
        if (igual != std::string::npos && l.compare(0, igual, nome) == 0) return l.substr(igual + 1);
    }
    return "";
}

void TDAZaTEFDListaValores::DefinirValor(const std::string& nome, const std::string& valor) {
    // Replaces the first entry of that name in place, so the list keeps its order and setting the
    // same name again does not add a second line. Only an unknown name is appended.
    for (std::string& l : Linhas) {
        const size_t igual = l.find('=');
        if (igual != std::string::npos && l.compare(0, igual, nome) == 0) {
            l = nome + "=" + valor;
            return;
        }
    }
    Linhas.push_back(nome + "=" + valor);
}

// --- TDAZaTEFDRespCliSiTef ---

bool TDAZaTEFDRespCliSiTef::CampoRepetido(int id) {
    // The instalment dates, intervals and values (140, 508, 524, 525) repeat too: one per instalment.
    return id == 140 || id == 141 || id == 142 || (id >= 600 && id <= 607) || (id >= 611 && id <= 624) || id == 508 ||
           id == 524 || id == 525;
}

// Keeps a value on one line of the field file: a line feed becomes the four characters "\x0A". The
// loop variable is unsigned so that bytes above 127 compare as large values and give valid indexes
// into the hex table; a signed char would be negative there.
std::string TDAZaTEFDRespCliSiTef::Escapar(const std::string& valor) {
    static const char* hex = "0123456789ABCDEF";
    std::string r;
    r.reserve(valor.size());
    for (unsigned char c : valor) {
        if (c < 32 || c > 127) {
            r += "\\x";
            r += hex[c >> 4];
            r += hex[c & 15];
        } else {
            r += char(c);
        }
    }
    return r;
}

// Turns "\x" and two hex digits back into the byte, so "\x0A" becomes a line feed (0 * 16 + 10). A
// sequence that is cut short or has a non-hex digit is copied as it stands, and the bounds test
// comes first so that the look-ahead never reads past the end.
std::string TDAZaTEFDRespCliSiTef::DesEscapar(const std::string& valor) {
    auto digito = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string r;
    r.reserve(valor.size());
    for (size_t i = 0; i < valor.size(); ++i) {
        if (valor[i] == '\\' && i + 3 < valor.size() && valor[i + 1] == 'x' && digito(valor[i + 2]) >= 0 &&
            digito(valor[i + 3]) >= 0) {
            r += char(digito(valor[i + 2]) * 16 + digito(valor[i + 3]));
            i += 3;
        } else {
            r += valor[i];
        }
    }
    return r;
}

// A field that repeats takes the first sequence from 1 whose stored value is blank, so the third
// value of field 601 lands in sequence 3. ConteudoToProperty depends on this numbering to put the
// parts of one title or instalment together. Other fields use sequence 0, where a second write
// goes to the same place as the first. The search stops at 999.
void TDAZaTEFDRespCliSiTef::GravaInformacao(int Identificacao, const std::string& Informacao) {
    int seq = 0;
    if (CampoRepetido(Identificacao)) {
        seq = 1;
        while (seq < 999 && !Trim(Conteudo.LeInformacao(Identificacao, seq).AsString()).empty()) ++seq;
    }
    Conteudo.GravaInformacao(Identificacao, seq, Escapar(Informacao));
}

std::unique_ptr<TDAZaTEFResp> TDAZaTEFDRespCliSiTef::Clone() const {
    // The copy has to be of this class, because its ConteudoToProperty reads the library's own
    // field numbers.
    auto r = std::make_unique<TDAZaTEFDRespCliSiTef>();
    r->Assign(*this);
    return r;
}

// Rebuilds the properties from the stored lines in one pass, then derives the success flags and
// the instalments from what the pass found. The total, the receipts and the card type flags are
// reset first because the lines below add to them or set them only when present; without that, a
// second run on the same content would count amounts twice.
void TDAZaTEFDRespCliSiTef::ConteudoToProperty() {
    ValorTotal = 0;
    ImagemComprovante1aVia.clear();
    ImagemComprovante2aVia.clear();
    Debito = Credito = Voucher = Digitado = false;
    auto valorDe = [this](int id, int seq) { return DesEscapar(Conteudo.LeInformacao(id, seq).AsString()); };

    for (int i = 0; i < Conteudo.Count(); ++i) {
        const TDAZaTEFLinha linha = Conteudo.Linha(i);  // a copy: the record's line is reused by later reads
        const std::string v = DesEscapar(linha.Informacao.AsString());
        switch (linha.Identificacao) {
            case 29: Digitado = v == "True"; break;
            case 100: {
                ModalidadePagto = v;
                // The first two digits give the card type and the next two the form of payment.
                // With "0203" tipo is 2, so Credito is set, and forma is 3, so the sale is in
                // instalments by parcADM. A value that is too short or not numeric gives -1, which
                // leaves all three flags false and the form at opOutras.
                const int tipo = v.size() >= 2 ? StrToIntDef(v.substr(0, 2), -1) : -1;
                Debito = tipo == 1;
                Credito = tipo == 2;
                Voucher = tipo == 3;
                const int forma = v.size() >= 4 ? StrToIntDef(v.substr(2, 2), -1) : -1;
                ParceladoPor = TDAZaTEFRespParceladoPor::parcNenhum;
                switch (forma) {
                    case 0: TipoOperacao = TDAZaTEFRespTipoOperacao::opAvista; break;
                    case 1: TipoOperacao = TDAZaTEFRespTipoOperacao::opPreDatado; break;
                    case 2:
                        TipoOperacao = TDAZaTEFRespTipoOperacao::opParcelado;
                        ParceladoPor = TDAZaTEFRespParceladoPor::parcLoja;
                        break;
                    case 3:
                        TipoOperacao = TDAZaTEFRespTipoOperacao::opParcelado;
                        ParceladoPor = TDAZaTEFRespParceladoPor::parcADM;
                        break;
                    default: TipoOperacao = TDAZaTEFRespTipoOperacao::opOutras; break;
                }
                break;
            }
            case 101: ModalidadePagtoExtenso = v; break;
            case 102: ModalidadePagtoDescrita = v; break;
            case 105:
                // The library's single time stamp serves as the receipt, host and local time
                // alike. The host time is the base of the instalment due dates computed at the
                // end.
                DataHoraTransacaoComprovante = DataHoraTransacaoHost = DataHoraTransacaoLocal = LerDataHora(v);
                break;
            case 106: IdCarteiraDigital = v; break;
            case 107: NomeCarteiraDigital = v; break;
            case 120: Autenticacao = v; break;
            case 121: ImagemComprovante1aVia = LinhasDoComprovante(v); break;
            case 122: ImagemComprovante2aVia = LinhasDoComprovante(v); break;
            case 123: TipoTransacao = LerInteiro(v); break;
            case 130:
                Saque = LerValor(v);
                ValorTotal += Saque;
                break;
            case 131: Instituicao = v; break;
            case 132: CodigoBandeiraPadrao = v; break;
            case 133: NSU_TEF = v; break;
            case 134: NSU = v; break;
            case 135: CodigoAutorizacaoTransacao = v; break;
            case 136: BIN = v; break;
            case 139: ValorEntradaCDC = LerValor(v); break;
            case 140:
                // Repeats with the instalments; the down payment's date is the first.
                if (linha.Sequencia <= 1) DataEntradaCDC = LerData(v);
                break;
            case 156: Rede = v; break;
            case 157: Estabelecimento = v; break;
            case 158: CodigoRedeAutorizada = v; break;
            case 161: IdPagamento = LerInteiro(v); break;
            case 501: TipoPessoa = LerInteiro(v) != 0 ? 'F' : 'J'; break;
            case 502: DocumentoPessoa = v; break;
            case 504: TaxaServico = LerValor(v); break;
            case 505:
            case 511: QtdParcelas = LerInteiro(v); break;
            case 506: DataPreDatado = LerData(v); break;
            case 515: DataHoraTransacaoCancelada = LerData(v); break;
            case 516: NSUTransacaoCancelada = v; break;
            case 527: DataVencimento = LerData(v); break;
            case 584: QRCode = v; break;
            case 589: CodigoOperadoraCelular = v; break;
            case 590: NomeOperadoraCelular = v; break;
            case 591: ValorRecargaCelular = LerValor(v); break;
            case 592: NumeroRecargaCelular = v; break;
            case 607: {
                // The value of this field is the title's number n, and it doubles as the sequence
                // under which that title's other fields are read. They can be fetched by number
                // wherever they stand in the content. Number 1 starts the list afresh, so reading
                // the same content again does not duplicate the titles.
                const int n = LerInteiro(v);
                if (n == 1) CorrespBancarios.Itens.clear();
                TDAZaTEFRespCB cb;
                cb.DataVencimento = LerData(valorDe(600, n));
                cb.ValorPago = LerValor(valorDe(601, n));
                cb.ValorOriginal = LerValor(valorDe(602, n));
                cb.Acrescimo = LerValor(valorDe(603, n));
                cb.Desconto = LerValor(valorDe(604, n));
                cb.DataPagamento = LerData(valorDe(605, n));
                cb.NSUTransacaoCB = Trim(valorDe(611, n));
                cb.TipoDocumento = LerInteiro(valorDe(612, n));
                cb.NSUCancelamento = Trim(valorDe(623, n));
                cb.Documento = Trim(valorDe(624, n));
                CorrespBancarios.Itens.push_back(cb);
                break;
            }
            case 609: CorrespBancarios.TotalTitulos = LerValor(v); break;
            case 610: CorrespBancarios.TotalTitulosNaoPago = LerValor(v); break;
            case 613:
                CMC7 = v;
                // The cheque number is the six characters from position 21 of the CMC7 text. The
                // length test is needed because substr throws when its start lies beyond the end
                // of the string.
                Cheque = v.size() > 20 ? v.substr(20, 6) : std::string();
                break;
            case 626: Banco = v; break;
            case 627: Agencia = v; break;
            case 628: AgenciaDC = v; break;
            case 629: Conta = v; break;
            case 630: ContaDC = v; break;
            case 950: NFCeSAT.CNPJCredenciadora = v; break;
            case 951: NFCeSAT.Bandeira = v; break;
            case 952: NFCeSAT.Autorizacao = v; break;
            case 953: NFCeSAT.CodCredenciadora = v; break;
            case 1002: NFCeSAT.DataExpiracao = v; break;
            case 1003: NFCeSAT.DonoCartao = v; break;
            case 1190: NFCeSAT.UltimosQuatroDigitos = v; break;
            case 4029:
                Desconto = LerValor(v);
                ValorTotal -= Desconto;
                break;
            case 4153: CodigoPSP = v; break;
            // Lines this class does not interpret itself, such as the 899 entries written when the
            // request starts, go to the inherited handling.
            default: ProcessarTipoInterno(linha); break;
        }
    }

    // The receipts decide the outcome: a transaction with at least one receipt line has to be
    // confirmed and counts as successful. Without a receipt, an NSU_TEF is enough for success but
    // Confirmar stays false.
    QtdLinhasComprovante = int(std::max(ImagemComprovante1aVia.size(), ImagemComprovante2aVia.size()));
    Confirmar = QtdLinhasComprovante > 0;
    Sucesso = !NSU_TEF.empty() || Confirmar;

    Parcelas.clear();
    if (QtdParcelas > 0) {
        // Instalments without a value of their own get the rounded share, and the last one takes
        // what is left so that the sum equals the total. For 100.00 in 3 the share is 33.33, dadas
        // reaches 66.66 and the last instalment is 33.34.
        const double parcela = RoundABNT(ValorTotal / QtdParcelas, 2);
        double dadas = 0;
        for (int n = 1; n <= QtdParcelas; ++n) {
            TDAZaTEFRespParcela p;
            const TDateTime data = LerData(valorDe(140, n));
            if (n == 1) {
                p.Vencimento = data;
                p.Valor = LerValor(valorDe(524, 1));
            } else {
                // A date without its own entry takes the fallback below, whatever the interval.
                if (data.Value > 0) p.Vencimento = data + double(LerInteiro(valorDe(508, n)));
                p.Valor = LerValor(valorDe(525, n));
            }
            p.NSUParcela = NSU;
            // Without a usable date the due date falls 30 days per instalment after the host time:
            // 30 days for the first, 60 for the second.
            if (p.Vencimento.Value <= 0) p.Vencimento = DataHoraTransacaoHost + 30.0 * n;
            if (p.Valor <= 0) p.Valor = n == QtdParcelas ? RoundHalfEven(ValorTotal - dadas, 2) : parcela;
            // Rounding the running sum at each step keeps binary fractions from building up and
            // shifting the last instalment by a cent.
            dadas = RoundHalfEven(dadas + p.Valor, 2);
            Parcelas.push_back(p);
        }
    }
}

// --- TDAZaTEFDCliSiTef ---

TDAZaTEFDCliSiTef::TDAZaTEFDCliSiTef(TDAZaTEFD* owner) : TDAZaTEFDClass(owner) {
    SetTipo(TDAZaTEFDTipo::gpCliSiTef);
    SetName("CliSiTef");
    // The exchange runs through calls on FAPI rather than request and response files, so the file
    // names and the program name are left empty.
    SetArqReq("");
    SetArqTemp("");
    SetArqResp("");
    SetArqSTS("");
    SetGPExeName("");
    FAPI = std::make_unique<TDAZaTEFCliSiTefAPI>();
    // The response must be of this class: the dialogue casts Resp() to it with static_cast, which
    // makes no check at run time.
    SetResp(std::make_unique<TDAZaTEFDRespCliSiTef>());
}

TDAZaTEFDCliSiTef::~TDAZaTEFDCliSiTef() = default;

std::string TDAZaTEFDCliSiTef::DocumentoFiscal() const {
    // Without a document set by the caller the time of day stands in, so 14:05:09 gives "140509".
    // Two calls can therefore differ, which is why IniciarFuncaoInterativa takes the value once
    // and keeps it in the response.
    return FDocumentoFiscal.empty() ? FormatDateTime("hhnnss", Now()) : FDocumentoFiscal;
}

TDateTime TDAZaTEFDCliSiTef::DataHoraFiscal() const { return FDataHoraFiscal.IsZero() ? Now() : FDataHoraFiscal; }

bool TDAZaTEFDCliSiTef::SuportaTratamento4() const {
    // All three conditions must hold: a software house name, a handler for
    // OnComandaECFSubtotaliza, and payments that are not registered automatically. Both the
    // start-up parameters and the restrictions of CRT and CHQ depend on this answer.
    return !Owner().Identificacao.SoftwareHouse().empty() && bool(Owner().OnComandaECFSubtotaliza) &&
           !Owner().AutoEfetuarPagamento();
}

std::string TDAZaTEFDCliSiTef::LinhaSemDadosCartao(const std::string& linha) {
    // Works on one line of the field file, "number-sequence = value". Fields 1002 and 1003 are
    // blanked whole: "1002-000 = 1230" becomes "1002-000 = ****". Other values are unescaped
    // before masking, so that hex digits of an escape are not taken for card digits, and escaped
    // again so the line stays a valid field line. A line without " = " is masked as a whole.
    const size_t igual = linha.find(" = ");
    if (igual == std::string::npos) return MascararDadosCartao(linha);
    const std::string chave = linha.substr(0, igual);
    const std::string valor = linha.substr(igual + 3);
    const int id = StrToIntDef(chave.substr(0, chave.find('-')), 0);
    if ((id == 1002 || id == 1003) && !valor.empty()) return chave + " = ****";
    return chave + " = " +
           TDAZaTEFDRespCliSiTef::Escapar(MascararDadosCartao(TDAZaTEFDRespCliSiTef::DesEscapar(valor)));
}

void TDAZaTEFDCliSiTef::Inicializar() {
    if (Inicializado()) return;
    // Both handlers are required here because the dialogue calls them without testing; an empty
    // std::function would throw in the middle of a transaction.
    if (!OnExibeMenu) throw EDAZaTEFDErro("Evento \"OnExibeMenu\" não programado");
    if (!OnObtemCampo) throw EDAZaTEFDErro("Evento \"OnObtemCampo\" não programado");
    FAPI->SetInicializada(true);

    if (PortaPinPad > 0) ParametrosAdicionais.DefinirValor("PortaPinPad", IntToStr(PortaPinPad));
    // A version entry already in the list is kept, which also stops a repeated initialisation from
    // adding a second one.
    if (ParametrosAdicionais.Valor("VersaoAutomacaoCielo").empty() && SuportaTratamento4()) {
        std::string sh = Owner().Identificacao.SoftwareHouse().substr(0, 8);
        // The name is cut or padded to exactly 8 characters before the closing "10": "ACME" gives
        // "ACME", four spaces and "10". Since the entry ends in digits, the Trim below cannot
        // remove the padding.
        sh.resize(8, ' ');
        ParametrosAdicionais.Linhas.push_back("VersaoAutomacaoCielo=" + sh + "10");
    }
    // The entries are joined by ";" inside one pair of brackets, and the two CNPJs follow in a
    // group of their own. With PortaPinPad 3 and both CNPJs the text has the form
    // "[PortaPinPad=3];[ParmsClient=1=...;2=...]". With no entries there are no empty brackets and
    // no leading ";".
    std::string adicionais;
    for (const std::string& l : ParametrosAdicionais.Linhas) {
        if (!adicionais.empty()) adicionais += ";";
        adicionais += Trim(l);
    }
    if (!adicionais.empty()) adicionais = "[" + adicionais + "]";
    if (!CNPJEstabelecimento.empty() && !CNPJSoftwareHouse.empty())
        adicionais += (adicionais.empty() ? "" : ";") + std::string("[ParmsClient=1=") + CNPJEstabelecimento +
                      ";2=" + CNPJSoftwareHouse + "]";

    GravaLog("*** ConfiguraIntSiTefInterativoEx. EnderecoIP: " + EnderecoIP + " CodigoLoja: " + CodigoLoja +
             " NumeroTerminal: " + NumeroTerminal + " Resultado: 0" + " ParametrosAdicionais: " + adicionais);
    const int sts = FAPI->ConfiguraIntSiTefInterativo(EnderecoIP, CodigoLoja, NumeroTerminal, 0, adicionais);
    const std::string erro = TDAZaTEFCliSiTefAPI::TraduzirErroInicializacao(sts);
    if (!erro.empty()) throw EDAZaTEFDErro(erro);

    GravaLog(Name() + " Inicializado CliSiTEF");
    // Pending transactions are settled before the manager counts as initialised. If this step or
    // the configuration throws, Inicializado() stays false and a later call runs the whole
    // sequence again.
    VerificarTransacoesPendentesClass(true);
    SetInicializado(true);
}

void TDAZaTEFDCliSiTef::DesInicializar() {
    FAPI->SetInicializada(false);
    TDAZaTEFDClass::DesInicializar();
}

void TDAZaTEFDCliSiTef::AtivarGP() { throw EDAZaTEFDErro("CliSiTef não pode ser ativado localmente"); }

void TDAZaTEFDCliSiTef::ExigirRequisicaoIniciada() {
    // The flag is raised when a dialogue starts or continues and lowered by FinalizarTransacao, so
    // this passes only between those two points.
    if (!FIniciouRequisicao) throw EDAZaTEFDErro("Nenhuma Requisição Iniciada");
}

// --- the dialogue ---

int TDAZaTEFDCliSiTef::IniciarFuncaoInterativa(int Funcao, const std::string& Header, double Valor,
                                               std::string Documento, std::string Restr) {
    // Opens a request and returns the library's status; 10000 means that ContinuarFuncaoInterativa
    // has to follow. The checks come before Req() and the response are touched, so a refused start
    // leaves the earlier data as it was.
    FDesfeitaAposDialogo = false;
    if (!FAPI->Inicializada()) throw EDAZaTEFDErro("CliSiTEF não inicializado");
    // A transaction started while another one waits for its answer leaves that one's request alone.
    if (AguardandoResposta()) throw EDAZaTEFDErro("Requisição anterior não concluida");
    if (Documento.empty()) Documento = DocumentoFiscal();
    Req().Clear();
    Req().SetHeader(Header);
    Req().SetDocumentoVinculado(Documento);
    Req().SetValorTotal(Valor);
    // The marker is added only when the caller's restrictions do not already hold it, so it never
    // appears twice.
    if (Restr.find("{TipoTratamento=4}") == std::string::npos && (Header == "CRT" || Header == "CHQ") &&
        SuportaTratamento4())
        Restr += "{TipoTratamento=4}";

    FIniciouRequisicao = true;
    // Date and time are formatted from one reading of the clock. Two readings around midnight
    // could pair the old date with the new time.
    const TDateTime dh = DataHoraFiscal();
    const std::string data = FormatDateTime("yyyymmdd", dh), hora = FormatDateTime("hhnnss", dh);
    const std::string valor = FormatFloat("#,##0.00", Valor);
    // The list of finished documents covers one request only. Clearing it here lets a document
    // number that was used before be confirmed or undone again.
    FDocumentosProcessados.clear();
    GravaLog("*** IniciaFuncaoSiTefInterativo. Modalidade: " + IntToStr(Funcao) + " Valor: " + valor +
             " Documento: " + Documento + " Data: " + data + " Hora: " + hora + " Operador: " + Operador +
             " Restricoes: " + Restr);
    const int sts = FAPI->IniciaFuncaoSiTefInterativo(Funcao, valor, Documento, data, hora, Operador, Restr);

    auto& resp = static_cast<TDAZaTEFDRespCliSiTef&>(Resp());
    resp.Clear();
    ++fpIDSeq;
    // These entries identify the request inside the response: operation, sequence number, document
    // and amount in cents. They are written after Clear, which would otherwise discard them. The
    // document in sequence 102 is read back when an interrupted dialogue has to be undone.
    resp.Conteudo.GravaInformacao(899, 100, Header);
    resp.Conteudo.GravaInformacao(899, 101, IntToStr(fpIDSeq));
    resp.Conteudo.GravaInformacao(899, 102, Documento);
    // Rounding after the multiplication matters: 12.34 * 100 may fall just below 1234 in binary,
    // and plain truncation would then store 1233.
    resp.Conteudo.GravaInformacao(899, 103, IntToStr(std::llround(RoundHalfAwayFromZero(Valor, 2) * 100)));
    resp.TipoGP = TDAZaTEFDTipo::gpCliSiTef;
    return sts;
}

// Carries the dialogue to its end and returns the last status. Each turn hands the library the
// previous answer and a continuation code, then serves the command that comes back: store a field,
// show a message, ask the operator or wait. The flags reset here describe this dialogue only, and
// FinalizarTransacao reads two of them later.
int TDAZaTEFDCliSiTef::ContinuarFuncaoInterativa() {
    auto& resp = static_cast<TDAZaTEFDRespCliSiTef&>(Resp());
    TDAZaTEFD& c = Owner();
    FIniciouRequisicao = true;
    FCancelamento = false;
    FReimpressao = false;
    FArqBackUp.clear();
    FDesfeitaAposDialogo = false;
    std::string resposta, titulo, buffer;
    int continua = 0, sts = 0;
    bool interromper = false, carteira = false, desfazerDepois = false;
    SetAguardandoResposta(true);
    c.BloquearMouseTeclado(true);

    // Closing steps shared by the normal end and the exception path. The backup goes first, since
    // it is needed only while the dialogue is open. An undo finds its document in the response,
    // because the caller may have passed none and had one generated. The waiting flag is lowered
    // last, so no new request can start while the response is still being converted.
    auto concluir = [&] {
        if (Existe(FArqBackUp)) ::unlink(FArqBackUp.c_str());
        if (desfazerDepois) {
            FDesfeitaAposDialogo = true;
            FinalizarTransacao(false, Trim(resp.LeInformacao(899, 102).AsString()));
        }
        c.BloquearMouseTeclado(false);
        if (LogDebug)
            for (const std::string& l : resp.Conteudo.Conteudo()) GravaLog(LinhaSemDadosCartao(l));
        resp.ConteudoToProperty();
        FUltimoSTS = sts;
        SetAguardandoResposta(false);
    };

    try {
        do {
            GravaLog("ContinuaFuncaoSiTefInterativo, Chamando: Continua = " + IntToStr(continua));
            int comando = 0, tipoCampo = 0, minimo = 0, maximo = 0;
            // The buffer works in both directions: it carries the last answer in and comes back
            // with the text or value of the next command. The answer is cleared right after the
            // call so that it is not sent twice.
            buffer = resposta;
            sts = FAPI->ContinuaFuncaoSiTefInterativo(comando, tipoCampo, minimo, maximo, buffer, continua);
            continua = 0;
            resposta.clear();
            bool digitado = true, voltarMenu = false;
            GravaLog("ContinuaFuncaoSiTefInterativo, Retornos: STS = " + IntToStr(sts) + " ProximoComando = " +
                     IntToStr(comando) + " TipoCampo = " + IntToStr(tipoCampo) + " Tam.Min = " + IntToStr(minimo) +
                     " Tam.Max = " + IntToStr(maximo));

            if (sts == 10000) {
                // An answer prepared by CHQ, CNC or the caller is picked up by field number. For
                // commands that ask the operator it is the starting value handed to OnObtemCampo;
                // for commands that set no answer it goes back to the library as it is.
                if (tipoCampo > 0) resposta = Respostas.Valor(IntToStr(tipoCampo));
                const bool final = tipoCampo == 5005;
                // Lets the application interrupt a wait through OnAguardaResp. With desfaz the
                // transaction is also undone once the dialogue has ended, because by then it may
                // have been approved.
                auto aguardar = [&](const char* qual, bool desfaz) {
                    bool parar = false;
                    if (c.OnAguardaResp) c.OnAguardaResp(qual, 0, parar);
                    if (parar) {
                        interromper = true;
                        if (desfaz) desfazerDepois = true;
                    }
                };
                // Keyboard and mouse are released only while the operator answers, and locked
                // again even when the handler throws, so the rest of the dialogue runs under the
                // same lock as before.
                auto campo = [&](TDAZaTEFDCliSiTefOperacaoCampo op) {
                    c.BloquearMouseTeclado(false);
                    try {
                        OnObtemCampo(TratarQuebrasDeLinha(buffer), minimo, maximo, tipoCampo, op, resposta, digitado,
                                     voltarMenu);
                    } catch (...) {
                        c.BloquearMouseTeclado(true);
                        throw;
                    }
                    c.BloquearMouseTeclado(true);
                };
                switch (comando) {
                    case 0:
                        resp.GravaInformacao(tipoCampo, buffer);
                        switch (tipoCampo) {
                            case 1:
                            case 133:
                            // At these fields a backup of the response so far is written.
                            // CopiarResposta removes the previous one, so a single file exists,
                            // holding the latest state. It disappears when the dialogue closes,
                            // which means that only an abrupt end leaves it behind.
                            case 952: FArqBackUp = CopiarResposta(); break;
                            case 15:
                            case 25:
                            // The second write replaces the library's text in sequence 0, since
                            // these fields do not repeat. ConteudoToProperty tests field 29
                            // against exactly "True".
                            case 29: resp.GravaInformacao(tipoCampo, "True"); break;
                            case 56:
                            case 57:
                            // Marks the dialogue as a reprint, which makes FinalizarTransacao
                            // return without calling the library.
                            case 58: FReimpressao = true; break;
                            case 107: carteira = true; break;
                            // A cancellation is finished as confirmed even when the caller asks to
                            // undo it; see FinalizarTransacao.
                            case 110: FCancelamento = true; break;
                            default: break;
                        }
                        break;
                    case 1: c.DoExibeMsg(M::opmExibirMsgOperador, TratarQuebrasDeLinha(buffer), final); break;
                    case 2: c.DoExibeMsg(M::opmExibirMsgCliente, TratarQuebrasDeLinha(buffer), final); break;
                    case 3:
                        c.DoExibeMsg(M::opmExibirMsgOperador, TratarQuebrasDeLinha(buffer), final);
                        c.DoExibeMsg(M::opmExibirMsgCliente, TratarQuebrasDeLinha(buffer), final);
                        // After a digital wallet field has arrived, messages for both displays
                        // also act as a wait that the operator can break off.
                        if (carteira) aguardar("52", true);
                        break;
                    case 4: titulo = TratarQuebrasDeLinha(buffer); break;
                    case 11: c.DoExibeMsg(M::opmRemoverMsgOperador, ""); break;
                    case 12: c.DoExibeMsg(M::opmRemoverMsgCliente, ""); break;
                    case 13:
                        c.DoExibeMsg(M::opmRemoverMsgOperador, "");
                        c.DoExibeMsg(M::opmRemoverMsgCliente, "");
                        break;
                    case 14: titulo.clear(); break;
                    case 20: {
                        const std::string pergunta = buffer.empty() ? "CONFIRMA ?" : TratarQuebrasDeLinha(buffer);
                        resposta = c.DoExibeMsg(M::opmYesNo, pergunta, final) == mrYes ? "0" : "1";
                        // A "no" to this question withdraws an interruption asked for earlier, so
                        // the next turn sends 0 instead of -1 and the dialogue goes on.
                        if (tipoCampo == 5013 && resposta == "1") interromper = false;
                        break;
                    }
                    case 21: {
                        std::vector<std::string> opcoes;
                        size_t inicio = 0;
                        // Splits the options at ";" and skips empty pieces, so a trailing
                        // separator adds no blank entry. For "1:A;2:B;" the menu shows "1:A" and
                        // "2:B".
                        while (inicio <= buffer.size()) {
                            size_t fim = buffer.find(';', inicio);
                            if (fim == std::string::npos) fim = buffer.size();
                            if (fim > inicio) opcoes.push_back(buffer.substr(inicio, fim - inicio));
                            inicio = fim + 1;
                        }
                        int item = -1;
                        c.BloquearMouseTeclado(false);
                        try {
                            OnExibeMenu(titulo, opcoes, item, voltarMenu);
                        } catch (...) {
                            c.BloquearMouseTeclado(true);
                            throw;
                        }
                        c.BloquearMouseTeclado(true);
                        // The handler returns an index, but the library expects the text before
                        // ":"; index 1 of "1:A" and "2:B" answers "2". An option without ":" is
                        // sent whole. An index out of range, including the initial -1, counts as
                        // giving up unless the handler asked to go back.
                        if (!voltarMenu) {
                            if (item >= 0 && item < int(opcoes.size()))
                                resposta = opcoes[size_t(item)].substr(0, opcoes[size_t(item)].find(':'));
                            else
                                digitado = false;
                        }
                        break;
                    }
                    case 22:
                        c.DoExibeMsg(M::opmOK, buffer.empty() ? "PRESSIONE <ENTER>" : TratarQuebrasDeLinha(buffer),
                                     final);
                        break;
                    case 23: aguardar("23", false); break;
                    case 30:
                        campo(TDAZaTEFDCliSiTefOperacaoCampo::tcString);
                        // Typed text is also kept in the response under its field number, as if
                        // the library had sent it.
                        resp.GravaInformacao(tipoCampo, resposta);
                        break;
                    case 31: campo(TDAZaTEFDCliSiTefOperacaoCampo::tcCMC7); break;
                    case 34:
                        campo(TDAZaTEFDCliSiTefOperacaoCampo::tcDouble);
                        // Brings the amount to two decimals, the format also used for the value at
                        // the start of the request. Text that does not convert becomes zero.
                        resposta = FormatFloat("#,##0.00", StrToFloatDef(resposta, 0));
                        break;
                    case 35: campo(TDAZaTEFDCliSiTefOperacaoCampo::tcBarCode); break;
                    case 41: campo(TDAZaTEFDCliSiTefOperacaoCampo::tcStringMask); break;
                    case 50: c.DoExibeQRCode(buffer); break;
                    case 51: c.DoExibeQRCode(""); break;
                    case 52: aguardar("52", true); break;
                    default: break;
                }
            } else {
                GravaLog("*** ContinuaFuncaoSiTefInterativo, Finalizando: STS = " + IntToStr(sts));
            }

            // Chooses the code for the next turn: 1 goes back one step, -1 gives up and 0 goes on.
            // Going back wins over giving up. An interruption stays in force over later turns, so
            // -1 is repeated until the library ends the dialogue or the operator withdraws it.
            if (voltarMenu)
                continua = 1;
            else if (!digitado || interromper)
                continua = -1;
            else
                continua = 0;
            // Going back or giving up leaves the current step, so its messages are taken off both
            // displays.
            if ((voltarMenu && sts == 10000) || !digitado) {
                c.DoExibeMsg(M::opmRemoverMsgOperador, "");
                c.DoExibeMsg(M::opmRemoverMsgCliente, "");
            }
        } while (sts == 10000);
    } catch (...) {
        // The closing steps run for a failed dialogue as well, to release the keyboard and remove
        // the backup. An error raised by them is only logged, so that the throw below passes on
        // the first exception, the one that explains the failure.
        try {
            concluir();
        } catch (const std::exception& e) {
            GravaLog(Name() + " ContinuarFuncaoInterativa: " + e.what());
        }
        throw;
    }
    concluir();
    return sts;
}

void TDAZaTEFDCliSiTef::ExibirErroRetornoTransacao(int Status) {
    if (!ExibirErroRetorno) return;
    // A status without a translated text shows nothing.
    const std::string texto = TDAZaTEFCliSiTefAPI::TraduzirErroTransacao(Status);
    if (!texto.empty()) Owner().DoExibeMsg(M::opmOK, texto);
}

bool TDAZaTEFDCliSiTef::Transacao(int Funcao, const std::string& Header, double Valor, const std::string& Documento,
                                  const std::string& Restr, bool Pagamento, const std::string& IndiceFPG_ECF) {
    // Common path of all operations. A start that returns anything but 10000 skips the dialogue
    // and is judged by that status. For payments the result is that of the payment registration,
    // so an approved transaction can still return false here; other operations return true once
    // the response has been processed.
    int sts = IniciarFuncaoInterativa(Funcao, Header, Valor, Documento, Restr);
    if (sts == 10000) sts = ContinuarFuncaoInterativa();
    // A dialogue undone right after it ended (an interrupted wait) is no approval, whatever its status.
    if (sts == 0 && FDesfeitaAposDialogo) return false;
    if (sts != 0) {
        ExibirErroRetornoTransacao(sts);
        return false;
    }
    if (Pagamento) return ProcessarRespostaPagamento(IndiceFPG_ECF, Valor);
    ProcessarResposta();
    return true;
}

// The test sends no restrictions, even when Restricoes is set, and its result is not passed on
// because the method returns nothing.
void TDAZaTEFDCliSiTef::ATV() { Transacao(OperacaoATV, "ATV", 0, "", "", false); }

bool TDAZaTEFDCliSiTef::ADM() { return Transacao(OperacaoADM, "ADM", 0, "", Restricoes, false); }

bool TDAZaTEFDCliSiTef::CRT(double Valor, const std::string& IndiceFPG_ECF, const std::string& DocumentoVinculado,
                            int /*Moeda*/) {
    // A zero amount skips the check against the sale, which leaves the value to be settled in the
    // dialogue.
    if (Valor != 0) ValidarValorPagamento(Valor);
    return Transacao(OperacaoCRT, "CRT", Valor, DocumentoVinculado.empty() ? DocumentoFiscal() : DocumentoVinculado,
                     Restricoes.empty() ? "[10]" : Restricoes, true, IndiceFPG_ECF);
}

bool TDAZaTEFDCliSiTef::CHQ(double Valor, const std::string& IndiceFPG_ECF, const std::string& DocumentoVinculado,
                            const std::string& CMC7, char TipoPessoa, const std::string& DocumentoPessoa,
                            TDateTime DataCheque, const std::string& Banco, const std::string& Agencia,
                            const std::string& AgenciaDC, const std::string& Conta, const std::string& ContaDC,
                            const std::string& Cheque, const std::string& ChequeDC, const std::string& Compensacao) {
    // The amount is checked only when the caller names a document and gives a value, so a cheque
    // can also be handled apart from a sale.
    if (!DocumentoVinculado.empty() && Valor != 0) ValidarValorPagamento(Valor);
    Respostas.DefinirValor("501", TipoPessoa == 'J' ? "1" : "0");
    if (!Trim(DocumentoPessoa).empty()) Respostas.DefinirValor("502", SoDigitos(Trim(DocumentoPessoa)));
    if (!DataCheque.IsZero()) Respostas.DefinirValor("506", FormatDateTime("ddmmyyyy", DataCheque));
    // Field 517 takes either the CMC7 text after "1:" or the typed data after "0:". The typed form
    // is positional, with widths 3, 3, 4, 1, 10, 1, 6 and 1, 29 digits in all. A missing part
    // becomes zeros of the same width, so the parts after it keep their places.
    if (!CMC7.empty())
        Respostas.DefinirValor("517", "1:" + CMC7);
    else
        Respostas.DefinirValor("517", "0:" + FormatarCampoCheque(Compensacao, 3) + FormatarCampoCheque(Banco, 3) +
                                          FormatarCampoCheque(Agencia, 4) + FormatarCampoCheque(AgenciaDC, 1) +
                                          FormatarCampoCheque(Conta, 10) + FormatarCampoCheque(ContaDC, 1) +
                                          FormatarCampoCheque(Cheque, 6) + FormatarCampoCheque(ChequeDC, 1));
    return Transacao(OperacaoCHQ, "CHQ", Valor, DocumentoVinculado.empty() ? DocumentoFiscal() : DocumentoVinculado,
                     Restricoes.empty() ? "[15;25]" : Restricoes, true, IndiceFPG_ECF);
}

bool TDAZaTEFDCliSiTef::CNC() {
    const TDAZaTEFDResp& r = Resp();
    // The texts are copied first because the call receives them by reference while
    // IniciarFuncaoInterativa clears the response they come from.
    const std::string rede = r.Rede, nsu = r.NSU, autorizacao = r.CodigoAutorizacaoTransacao;
    return CNC(rede, nsu, r.DataHoraTransacaoComprovante, r.ValorTotal, autorizacao);
}

bool TDAZaTEFDCliSiTef::CNC(const std::string& /*Rede*/, const std::string& NSU, TDateTime DataHoraTransacao,
                            double Valor, const std::string& /*CodigoAutorizacaoTransacao*/) {
    // The data of the original sale are stored as ready answers, so the dialogue finds amount,
    // date and NSU under the fields it asks for. The NSU is stored before the response is cleared.
    const std::string valor = FormatFloat("0.00", Valor), nsu = NSU;
    Respostas.DefinirValor("146", valor);
    Respostas.DefinirValor("147", valor);
    Respostas.DefinirValor("515", FormatDateTime("ddmmyyyy", DataHoraTransacao));
    Respostas.DefinirValor("516", nsu);
    return Transacao(OperacaoCNC, "CNC", Valor, "", Restricoes.empty() ? "[10]" : Restricoes, false);
}

bool TDAZaTEFDCliSiTef::PRE(double Valor, const std::string& /*DocumentoVinculado*/, int /*Moeda*/) {
    return Transacao(OperacaoPRE, "PRE", Valor, "", Restricoes, false);
}

void TDAZaTEFDCliSiTef::CNF(const std::string& /*Rede*/, const std::string& /*NSU*/, const std::string& Finalizacao,
                            const std::string& DocumentoVinculado) {
    // The library finishes a transaction by document number, date and time, so network and NSU are
    // not passed on. Finalizacao travels as the additional parameter.
    FinalizarTransacao(true, DocumentoVinculado, Finalizacao);
}

void TDAZaTEFDCliSiTef::NCN(const std::string& /*Rede*/, const std::string& /*NSU*/, const std::string& Finalizacao,
                            double /*Valor*/, const std::string& DocumentoVinculado) {
    FinalizarTransacao(false, DocumentoVinculado, Finalizacao);
}

bool TDAZaTEFDCliSiTef::CDP(const std::string& EntidadeCliente, std::string& Resposta) {
    // "F" asks for document type 1, "J" for type 2 and anything else for type 3. An empty answer
    // is reported as failure.
    const int tipo = EntidadeCliente == "F" ? 1 : EntidadeCliente == "J" ? 2 : 3;
    Resposta = FAPI->ObtemDadoPinPadDiretoEx(tipo, PinPadChaveAcesso, PinPadIdentificador);
    return !Resposta.empty();
}

void TDAZaTEFDCliSiTef::ExibirMensagemPinPad(const std::string& MsgPinPad) {
    // Throws only when the status is non-zero and has a translated text; other statuses return
    // quietly.
    const int sts = DefineMensagemPermanentePinPad(MsgPinPad);
    if (sts == 0) return;
    const std::string erro = TDAZaTEFCliSiTefAPI::TraduzirErroTransacao(sts);
    if (!erro.empty()) throw EDAZaTEFDErro(erro);
}

std::string TDAZaTEFDCliSiTef::CopiarResposta() {
    // The old backup must be gone before a new one is written. The file is looked up again after
    // the deletion, since unlink reports failure only through its return value, and a file that is
    // still there stops the dialogue with an exception.
    if (Existe(FArqBackUp)) {
        ::unlink(FArqBackUp.c_str());
        if (Existe(FArqBackUp))
            throw EDAZaTEFArquivo("Não foi possivel apagar o arquivo \"" + FArqBackUp + "\" de backup!");
    }
    FArqBackUp.clear();
    // The backup keeps what undoing or confirming needs; the card holder's data stays out of it.
    TDAZaTEFDResp& resp = Resp();
    // The inherited copy works from the response itself, so the masked content is swapped in for
    // the time of the call. The full content is put back on both paths; otherwise the rest of the
    // dialogue would carry on with masked values.
    TDAZaTEFArquivo completo = resp.Conteudo;
    TDAZaTEFArquivo seguro;
    for (const std::string& l : completo.Conteudo()) seguro.AdicionaLinha(LinhaSemDadosCartao(l));
    resp.Conteudo = seguro;
    std::string nome;
    try {
        nome = TDAZaTEFDClass::CopiarResposta();
    } catch (...) {
        resp.Conteudo = completo;
        throw;
    }
    resp.Conteudo = completo;
    return nome;
}

bool TDAZaTEFDCliSiTef::ProcessarRespostaPagamento(const std::string& IndiceFPG_ECF, double Valor) {
    return RegistrarPagamentoDireto(*this, IndiceFPG_ECF, Valor, "Erro na impressão.\r\nDeseja tentar novamente ?");
}

void TDAZaTEFDCliSiTef::FinalizarTransacao(bool Confirma, const std::string& DocumentoVinculado,
                                           const std::string& ParamAdic) {
    // The prepared answers and the started flag are dropped before any early return, so answers
    // meant for one transaction cannot reach the next.
    Respostas.Linhas.clear();
    FIniciouRequisicao = false;
    // Nothing is sent for a reprint or for a document already finished in this request. Because
    // the undo inside ContinuarFuncaoInterativa records its document too, a later CNF or NCN for
    // the same one has no effect.
    if (FReimpressao || Contem(FDocumentosProcessados, DocumentoVinculado)) return;
    FDocumentosProcessados += DocumentoVinculado + "|";

    TDateTime dh;
    // Picks the fiscal time stamp. One set by the caller is used once and then cleared. Next comes
    // the receipt's time, provided it is later than midnight three days ago; an empty date fails
    // that test, so the current time is used.
    if (!FDataHoraFiscal.IsZero()) {
        dh = FDataHoraFiscal;
        FDataHoraFiscal = TDateTime();
    } else if (Resp().DataHoraTransacaoComprovante > Date() - 3.0) {
        dh = Resp().DataHoraTransacaoComprovante;
    } else {
        dh = Now();
    }
    const std::string data = FormatDateTime("yyyymmdd", dh), hora = FormatDateTime("hhnnss", dh);
    // A cancellation that the library has carried out is not reversed: an undo request is sent as
    // a confirmation, and the message below then tells the operator that the transaction did go
    // through.
    const bool confirmar = Confirma || FCancelamento;
    GravaLog(std::string("*** FinalizaTransacaoSiTefInterativo. Confirma: ") + (confirmar ? "SIM" : "NAO") +
             " Documento: " + DocumentoVinculado + " Data: " + data + " Hora: " + hora);
    FAPI->FinalizaFuncaoSiTefInterativo(confirmar ? 1 : 0, DocumentoVinculado, data, hora, ParamAdic);

    // Tests the caller's wish, not the value sent, so a cancellation that was to be undone still
    // shows its message.
    if (Confirma) return;
    std::string msg;
    if (FCancelamento) {
        msg = "Transação TEF efetuada.\r\nFavor reimprimir último Cupom.\r\n" + Resp().NSU +
              "\r\n(Para Cielo utilizar os 6 últimos dígitos.)";
    } else {
        std::string estado;
        // The printer's state selects the text: "O" gives the short message, any other state also
        // asks to keep the coupon. If the state cannot be read it is taken as "O", so a printer
        // failure does not prevent the message.
        try {
            estado = Owner().EstadoECF();
        } catch (...) {
            estado = "O";
        }
        msg = estado == "O" ? "Transação não efetuada." : "Transação não efetuada.\r\nFavor reter o Cupom";
    }
    Owner().DoExibeMsg(M::opmOK, msg);
}

// --- pass-throughs ---

int TDAZaTEFDCliSiTef::DefineMensagemPermanentePinPad(const std::string& Mensagem) {
    return FAPI->DefineMensagemPermanentePinPad(Mensagem);
}

int TDAZaTEFDCliSiTef::ObtemQuantidadeTransacoesPendentes(TDateTime DataFiscal, const std::string& Documento) {
    return FAPI->ObtemQuantidadeTransacoesPendentes(DataFiscal, Documento);
}

int TDAZaTEFDCliSiTef::EnviaRecebeSiTefDireto(int16_t RedeDestino, int16_t FuncaoSiTef, int16_t OffsetCartao,
                                              const std::string& DadosTx, int32_t& CodigoResposta,
                                              int16_t TempoEsperaRx, const std::string& Documento, bool Confirmar,
                                              std::string& Recebido) {
    // The log line leaves out both DadosTx and the received data.
    GravaLog("EnviaRecebeSiTefDireto -> Rede:" + IntToStr(RedeDestino) + ", Funcao:" + IntToStr(FuncaoSiTef) +
             ", OffSetCartao:" + IntToStr(OffsetCartao) + ", TimeOut" + IntToStr(TempoEsperaRx) +
             " Cupom:" + Documento + (Confirmar ? "Confirmar" : "NAO Confirmar"));
    // Operador comes from the object rather than from the caller, and the confirmation flag is
    // turned into the 1 or 0 the library takes.
    return FAPI->EnviaRecebeSiTefDireto(RedeDestino, FuncaoSiTef, OffsetCartao, DadosTx, CodigoResposta,
                                        TempoEsperaRx, Documento, Operador, Confirmar ? 1 : 0, Recebido);
}

int TDAZaTEFDCliSiTef::ValidaCampoCodigoEmBarras(const std::string& Dados, int16_t& Tipo) {
    GravaLog("ValidaCampoCodigoEmBarras -> Dados:" + Dados);
    return FAPI->ValidaCampoCodigoEmBarras(Dados, Tipo);
}

bool TDAZaTEFDCliSiTef::VerificaPresencaPinPad() {
    GravaLog("VerificaPresencaPinpad");
    return FAPI->VerificaPresencaPinPad();
}

std::string TDAZaTEFDCliSiTef::ObtemDadoPinPadDiretoEx(int TipoDocumento, const std::string& ChaveAcesso,
                                                       const std::string& Identificador) {
    return FAPI->ObtemDadoPinPadDiretoEx(TipoDocumento, ChaveAcesso, Identificador);
}

}  // namespace vantre
