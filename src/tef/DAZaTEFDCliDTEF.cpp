/*
 * Runs card, cheque, QR code and administrative operations through the functions of the D-TEF
 * library, called by pointers bound by name. Inicializar must come first: it binds them,
 * identifies the application and checks pending transactions. ExecutarFuncaoDPOS then picks and
 * calls one function and reads the receipt the library left as a file. An administrative receipt
 * is printed and confirmed on the spot; a payment becomes field lines built from the receipt and
 * two fixed-position logs, which the response turns into properties before the payment is
 * registered. CNF and NCN later close the transaction in the library.
 */
#include "tef/DAZaTEFDCliDTEF.h"

#include "base/Clock.h"
#include "base/Format.h"
#include "base/PastaExterna.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "tef/DAZaTEFD.h"
#include "tef/DAZaTEFDClassArqProprio.h"
#include "tef/DAZaTEFDEscapes.h"
#include "tef/DAZaTEFDPagamentoDireto.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>

namespace vantre {

namespace {

using M = TDAZaTEFDOperacaoMensagem;

// The library's functions, bound in this order.
enum FuncaoDPOS {
    // Each value indexes both kNomes and FPontos, so the two lists must keep the same order.
    // kTotalFuncoes stays last because it gives the size of both.
    fIdentificacaoAutomacaoComercial, fTransacaoResgatePremio, fTransacaoRecargaCelular, fTransacaoCheque,
    fTransacaoCartaoCredito, fConfirmaCartaoCredito, fTransacaoCartaoDebito, fConfirmaCartaoDebito,
    fTransacaoCartaoVoucher, fTransacaoQRCode, fConfirmaCartaoVoucher, fTransacaoCartaoFrota, fConfirmaCartaoFrota,
    fTransacaoCancelamentoPagamento, fTransacaoPreAutorizacaoCartaoCredito, fTransacaoConsultaParcelas,
    fTransacaoResumoVendas, fTransacaoReimpressaoCupom, fConfirmaCartao, fFinalizaTransacao,
    fObtemLogUltimaTransacao, fInicializaDPOS, fFinalizaDPOS, fTransacaoCancelamentoPagamentoCompleta, kTotalFuncoes
};

// Entry i is the exported name of the function with value i above. Two names swapped would bind a
// pointer that is later called with another function's arguments, and a name left out would leave
// a null at the end without a compile error.
const char* const kNomes[kTotalFuncoes] = {
    "IdentificacaoAutomacaoComercial", "TransacaoResgatePremio", "TransacaoRecargaCelular", "TransacaoCheque",
    "TransacaoCartaoCredito", "ConfirmaCartaoCredito", "TransacaoCartaoDebito", "ConfirmaCartaoDebito",
    "TransacaoCartaoVoucher", "TransacaoQRCode", "ConfirmaCartaoVoucher", "TransacaoCartaoFrota",
    "ConfirmaCartaoFrota", "TransacaoCancelamentoPagamento", "TransacaoPreAutorizacaoCartaoCredito",
    "TransacaoConsultaParcelas", "TransacaoResumoVendas", "TransacaoReimpressaoCupom", "ConfirmaCartao",
    "FinalizaTransacao", "ObtemLogUltimaTransacao", "InicializaDPOS", "FinalizaDPOS",
    "TransacaoCancelamentoPagamentoCompleta"};

// True only for a regular file: a directory, or a path that stat cannot read, counts as absent.
bool ExisteArquivo(const std::string& nome) {
    struct stat st {};
    return ::stat(nome.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Positions `de` to `ate` (from 1) of a fixed-position log; what the log lacks is left out.
std::string Pos(const std::string& log, size_t de, size_t ate) {
    // The start is tested first because substr throws when it lies beyond the end; an end beyond
    // the text is simply cut. With "ABCDE", 2 to 3 gives "BC", 4 to 9 gives "DE" and 7 to 9 gives
    // an empty text.
    if (de < 1 || de > log.size()) return "";
    return log.substr(de - 1, ate - de + 1);
}

// The value with its escapes turned back into bytes, as UTF-8 text.
std::string Decodificar(const std::string& v) { return DesescaparTextoTEF(v); }

// A number of the library's logs: digits with an optional decimal point; blank is none.
bool NumeroDoLog(const std::string& texto, double& v) {
    // Blank succeeds with zero, so a caller cannot tell it from a written 0. strtod alone would
    // also take forms such as "1e5", "0x1F" or "nan"; the final character test refuses them.
    // "12.50" gives 12.5, while "12,50" fails because parsing stops at the comma.
    const std::string t = Trim(texto);
    v = 0;
    if (t.empty()) return true;
    char* fim = nullptr;
    errno = 0;
    v = std::strtod(t.c_str(), &fim);
    return fim && *fim == '\0' && errno == 0 && std::isfinite(v) && t.find_first_not_of("+-0123456789.") == std::string::npos;
}

// Turns a malformed number into an error that quotes the text and names the field, so a corrupt
// log never passes as a zero amount. Blank still gives 0.
double NumeroObrigatorioDoLog(const std::string& texto, const char* oque) {
    double v = 0;
    if (!NumeroDoLog(texto, v))
        throw EDAZaTEFDErro(std::string("O log do D-TEF trouxe ") + oque + " inválido: \"" + Trim(texto) + "\"");
    return v;
}

}  // namespace

// --- tables and helpers ---

TipoCartaoDTEF TipoCartaoDoLogDTEF(const std::string& sigla) {
    // The code returned here is the first half of field 100 and also decides which optional fields
    // MontarRespostaDPOS writes. An unknown or blank abbreviation does not fail: it falls to "99".
    static const std::map<std::string, TipoCartaoDTEF> t = {
        {"CHQ", {"00", "Cheque"}},          {"CDB", {"01", "Cartão de Débito"}}, {"CCR", {"02", "Cartão de Crédito"}},
        {"CCV", {"03", "Cartão tipo Voucher"}}, {"CEL", {"04", "Recarga Celular"}}, {"QRC", {"05", "QR Code"}},
        {"CCD", {"06", "Crediário"}},       {"CPR", {"07", "Private Label"}}};
    const auto it = t.find(sigla);
    return it == t.end() ? TipoCartaoDTEF{"99", "Outros Cartões"} : it->second;
}

// Supplies the second half of field 100: a credit card ("02") with "PD" gives "0201". An unknown
// abbreviation adds nothing, leaving the card code alone.
std::string TipoParcelamentoDoLogDTEF(const std::string& sigla) {
    if (sigla == "AV") return "00";
    if (sigla == "PD") return "01";
    if (sigla == "PS") return "02";
    if (sigla == "PC") return "03";
    return "";
}

// The amount in cents, zero-filled to 12 digits. Either decimal separator is removed, so the
// result does not depend on which one FormatFloat writes: 12.5 becomes "12.50", then "1250", then
// "000000001250".
std::string Valor12DTEF(double valor) {
    std::string t = FormatFloat("0.00", valor);
    t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return c == ',' || c == '.'; }), t.end());
    if (t.size() < 12) t.insert(0, 12 - t.size(), '0');
    return t.substr(0, 12);
}

// Fills with zeros on the left up to six characters and keeps the first six of a longer text: "42"
// gives "000042", an empty document gives "000000" and "1234567" gives "123456".
std::string Doc6DTEF(const std::string& documento) {
    std::string t = documento;
    if (t.size() < 6) t.insert(0, 6 - t.size(), '0');
    return t.substr(0, 6);
}

// The line holding "NSU D-TEF" closes the first copy and belongs to it; what follows is the
// second. Both outputs are cleared before reading, so neither may be the same vector as the input.
void SepararViasDTEF(const std::vector<std::string>& linhas, std::vector<std::string>& via1,
                     std::vector<std::string>& via2) {
    via1.clear();
    via2.clear();
    bool primeira = true;
    for (const std::string& l : linhas) {
        if (primeira) {
            via1.push_back(l);
            if (l.find("NSU D-TEF") != std::string::npos) primeira = false;
        } else {
            via2.push_back(l);
        }
    }
    // No line with "NSU D-TEF": everything is the first copy and the second is empty.
}

// --- TDAZaTEFDRespCliDTEF ---

void TDAZaTEFDRespCliDTEF::GravaInformacaoDTEF(int Identificacao, const std::string& Informacao) {
    // Escaped before storing because a receipt holds line breaks, while each field has to stay on
    // one line of the record. ConteudoToProperty undoes the escapes when it reads the text fields.
    Conteudo.GravaInformacao(Identificacao, 0, EscaparBytesTEF(Informacao));
}

// The copy is made as this same class, so that it keeps this field mapping when its properties are
// rebuilt through a base pointer.
std::unique_ptr<TDAZaTEFResp> TDAZaTEFDRespCliDTEF::Clone() const {
    auto r = std::make_unique<TDAZaTEFDRespCliDTEF>();
    r->Assign(*this);
    return r;
}

// Rebuilds the properties from the stored lines. The total, the receipt copies and the instalments
// are reset first because they accumulate or are replaced as a whole; without that, a second run
// would count amounts and instalments twice. Identifiers not handled here go to
// ProcessarTipoInterno, among them the internal 899 lines that ExecutarFuncaoDPOS adds.
void TDAZaTEFDRespCliDTEF::ConteudoToProperty() {
    ValorTotal = 0;
    ImagemComprovante1aVia.clear();
    ImagemComprovante2aVia.clear();
    Parcelas.clear();
    for (int i = 0; i < Conteudo.Count(); ++i) {
        const TDAZaTEFLinha& l = Conteudo.Linha(i);
        const std::string& bruto = l.Informacao.AsString();
        switch (l.Identificacao) {
            case 100: ModalidadePagto = Decodificar(bruto); break;
            case 101: ModalidadePagtoExtenso = Decodificar(bruto); break;
            case 102: ModalidadePagtoDescrita = Decodificar(bruto); break;
            case 105:
                DataHoraTransacaoComprovante = l.Informacao.AsTimeStampSQL();
                DataHoraTransacaoHost = DataHoraTransacaoComprovante;
                break;
            case 120: Autenticacao = Decodificar(bruto); break;
            case 121: ImagemComprovante1aVia = LinhasTEF(Decodificar(bruto)); break;
            case 122: ImagemComprovante2aVia = LinhasTEF(Decodificar(bruto)); break;
            // Kept in the record but mapped to no property; listed so that they do not reach the
            // default branch.
            case 123: case 124: break;
            case 125: NumeroRecargaCelular = Decodificar(bruto); break;
            case 126: {
                double v = 0;
                std::string t = Decodificar(bruto);
                // NumeroDoLog accepts only a decimal point, so a comma is turned into one first:
                // "15,00" is read as 15. Text that still fails stops the whole conversion with an
                // error.
                std::replace(t.begin(), t.end(), ',', '.');
                if (!NumeroDoLog(t, v)) throw EDAZaTEFDErro("Valor de recarga inválido: \"" + Trim(t) + "\"");
                ValorRecargaCelular = v;
                break;
            }
            case 127: CodigoOperadoraCelular = Decodificar(bruto); break;
            case 128: NomeOperadoraCelular = Decodificar(bruto); break;
            case 130:
                Saque = l.Informacao.AsFloat();
                // Cash withdrawn adds to the total and the discount in field 135 subtracts from
                // it, so the order of the two lines does not matter: 50.00 withdrawn with a 5.00
                // discount contributes 45.00.
                ValorTotal += Saque;
                break;
            case 131: Instituicao = Decodificar(bruto); break;
            case 132: CodigoBandeiraPadrao = Decodificar(bruto); break;
            case 133: CodigoAutorizacaoTransacao = bruto; break;
            case 134: NSU = bruto; break;
            case 135:
                Desconto = l.Informacao.AsFloat();
                ValorTotal -= Desconto;
                break;
            case 140: NFCeSAT.CNPJCredenciadora = bruto; break;
            case 158: CodigoRedeAutorizada = Decodificar(bruto); break;
            case 501: TipoPessoa = l.Informacao.AsInteger() != 0 ? 'F' : 'J'; break;
            case 502: DocumentoPessoa = Decodificar(bruto); break;
            case 505: QtdParcelas = l.Informacao.AsInteger(); break;
            case 506: DataPreDatado = l.Informacao.AsDate(); break;
            case 527: DataVencimento = l.Informacao.AsDate(); break;
            case 613:
                CMC7 = Decodificar(bruto);
                // The cheque number is taken from characters 21 to 26 of the CMC7. The length test
                // is needed because substr throws when its start lies beyond the end; a text of 20
                // characters or fewer gives an empty number.
                Cheque = CMC7.size() > 20 ? CMC7.substr(20, 6) : std::string();
                break;
            case 626: Banco = Decodificar(bruto); break;
            case 627: Agencia = Decodificar(bruto); break;
            case 628: AgenciaDC = Decodificar(bruto); break;
            case 629: Conta = Decodificar(bruto); break;
            case 630: ContaDC = Decodificar(bruto); break;
            default: ProcessarTipoInterno(l); break;
        }
    }
    QtdLinhasComprovante = int(ImagemComprovante1aVia.size());
    // Done after the loop because the count comes from field 505, which may stand anywhere among
    // the lines. Instalment n takes its due date from 141 and its value from 142, both with
    // sequence n; a count of zero builds none.
    for (int n = 1; n <= QtdParcelas; ++n) {
        TDAZaTEFRespParcela p;
        p.Vencimento = LeInformacao(141, n).AsDate();
        p.Valor = LeInformacao(142, n).AsFloat();
        Parcelas.push_back(p);
    }
}

// --- TDAZaTEFDCliDTEF ---

TDAZaTEFDCliDTEF::TDAZaTEFDCliDTEF(TDAZaTEFD* owner) : TDAZaTEFDClass(owner), FPontos(kTotalFuncoes, nullptr) {
    SetTipo(TDAZaTEFDTipo::gpCliDTEF);
    SetName("CliDTEF");
    // The file paths of the common exchange are left blank, since requests go through library
    // calls. Naming the base class calls its setters directly, past any override.
    TDAZaTEFDClass::SetArqReq("");
    TDAZaTEFDClass::SetArqResp("");
    TDAZaTEFDClass::SetArqSTS("");
    TDAZaTEFDClass::SetArqTemp("");
    TDAZaTEFDClass::SetGPExeName("");
    SetResp(std::make_unique<TDAZaTEFDRespCliDTEF>());
}

// This is a folder rather than a file: ExecutarFuncaoDPOS appends the receipt's file name straight
// to it, so the path has to end with a separator.
std::string TDAZaTEFDCliDTEF::ArqResp() const { return CaminhoSobPastaDoPrograma(FArqRespDTEF); }

// Fills only the pointers still null, so a repeated call keeps what is already bound. Ponto uses
// these pointers, hence this has to run before any library call.
void TDAZaTEFDCliDTEF::CarregarFuncoesDPOS() {
    for (int i = 0; i < kTotalFuncoes; ++i)
        if (!FPontos[size_t(i)]) FPontos[size_t(i)] = FBiblioteca.Funcao(kBiblioteca, kNomes[i]);
}

void TDAZaTEFDCliDTEF::Inicializar() {
    // A repeated call does nothing. The two events are then required before the library is
    // touched, because the later operations call them without testing whether they are set.
    if (Inicializado()) return;
    if (!OnExibeMenu) throw EDAZaTEFDErro("Evento \"OnExibeMenu\" não programado");
    if (!OnObtemInformacao) throw EDAZaTEFDErro("Evento \"OnObtemInformacao\" não programado");
    CarregarFuncoesDPOS();
    Ponto<FnSemArgs>(fInicializaDPOS)();
    // Local strings are used because the library takes writable character pointers; they live
    // until the call returns.
    std::string nome = Owner().Identificacao.NomeAplicacao(), versao = Owner().Identificacao.VersaoAplicacao(),
                onze = "11";
    Ponto<Fn3>(fIdentificacaoAutomacaoComercial)(nome.data(), versao.data(), onze.data());
    // Set before the pending check, because resolving a pending transaction may come back through
    // CNF or NCN, and both refuse to run on a manager that is not initialised.
    SetInicializado(true);
    GravaLog(Name() + " Inicializado CliDTEF");
    VerificarTransacoesPendentesClass(true);
}

void TDAZaTEFDCliDTEF::DesInicializar() {
    // The pointer is tested because this may be called before Inicializar has bound anything.
    if (FPontos[fFinalizaDPOS]) Ponto<FnSemArgs>(fFinalizaDPOS)();
    SetInicializado(false);
    GravaLog(Name() + " DesInicializado");
}

void TDAZaTEFDCliDTEF::AtivarGP() { throw EDAZaTEFDErro("CliDTEF não pode ser ativado localmente"); }

// The same buffer carries the request and the answer: the word "LOGESTENDIDO" placed in it selects
// the extended log, zeros select the normal one. At most 258 characters are read back, so the last
// byte stays as terminator. Only the right side is trimmed, because removing leading blanks would
// shift every position read by Pos.
std::string TDAZaTEFDCliDTEF::ObterLog(bool estendido) {
    char buf[259] = {};
    if (estendido) std::memcpy(buf, "LOGESTENDIDO", 12);
    Ponto<Fn1>(fObtemLogUltimaTransacao)(buf);
    return TrimRight(std::string(buf, ::strnlen(buf, 258)));
}

// Read in binary so that the bytes arrive unchanged before being split into lines. Blank lines at
// the end are dropped; a file made only of them gives an empty list, which ImprimirComprovanteDPOS
// treats as nothing to print. A file that cannot be opened raises an error.
std::vector<std::string> TDAZaTEFDCliDTEF::LerComprovante(const std::string& arquivo) const {
    std::ifstream f(arquivo, std::ios::binary);
    if (!f) throw EDAZaTEFArquivo("Arquivo: " + arquivo + " não encontrado");
    std::stringstream s;
    s << f.rdbuf();
    std::vector<std::string> l = LinhasTEF(s.str());
    while (!l.empty() && l.back().empty()) l.pop_back();
    return l;
}

// Returns 0 when the operation went through and -1 when the operator left the administrative menu;
// every refusal by the library is an exception. Numero is replaced for "CRT" and "ADM", where the
// operator chooses, and used as given for other headers, such as the 5 that CHQ passes.
int TDAZaTEFDCliDTEF::ExecutarFuncaoDPOS(int Numero, const std::string& Header, std::string Documento, double Valor) {
    if (AguardandoResposta()) throw EDAZaTEFDErro("Requisição anterior não concluida");
    VerificaInicializado();
    if (Header == "CRT") {
        // Starts at -1 so that a handler that leaves it untouched ends in the error below instead
        // of choosing a card type.
        int item = -1;
        OnObtemInformacao(item);
        if (item <= 0) throw EDAZaTEFDErro("Tipo de cartão não informado");
        Numero = item;
    }
    if (Header == "ADM") {
        static const std::vector<std::string> opcoes = {"Cancelamento",      "Consulta de Parcelas", "Reimpressão",
                                                        "Resumo das Vendas", "Resgate de Prêmios",  "Recarga de Celular",
                                                        "Cancelamento via Qr Code"};
        // Parallel to opcoes: the chosen position gives the operation number used in the switch,
        // so the third option, "Reimpressão", is position 2 and gives 7. Adding or moving an
        // option means changing both lists.
        static const int numeros[] = {6, 9, 7, 8, 11, 12, 14};
        for (;;) {
            bool voltar = false;
            int item = -1;
            OnExibeMenu("Selecione a operação desejada", opcoes, item, voltar);
            // Going back leaves the menu only when the handler also sets the item to 30; otherwise
            // the menu is shown again.
            if (voltar) {
                if (item == 30) return -1;
                continue;
            }
            // A position outside the list gives 0, which matches no case below, so the result
            // stays -1 and the call ends with the "Retorno DTEF" error.
            Numero = item >= 0 && item < int(opcoes.size()) ? numeros[item] : 0;
            break;
        }
    }

    int resultado = -1;
    const TDateTime agora = Clock::Now();
    const std::string data = FormatDateTime("yyyymmdd", agora);
    // The time serves as the identifier handed to the library. It matters after the call too: it
    // names the receipt file, becomes the NSU of the record and is what the administrative
    // confirmation sends.
    std::string identificador = FormatDateTime("hhnnss", agora);
    std::string valor12 = Valor12DTEF(Valor), doc6 = Doc6DTEF(Documento);
    GravaLog("*** IniciaFuncaoDPOS. Modalidade: " + Header + " Valor: " + valor12 + " Documento: " + Documento +
             " Data: " + data + " Hora: " + identificador);

    // Fixed arguments are kept in named strings because the library receives writable pointers,
    // which a literal could not provide.
    std::string vazio, c00 = "00", c000 = "000", c00000000 = "00000000";
    switch (Numero) {
        case 1: resultado = Ponto<Fn3>(fTransacaoCartaoCredito)(valor12.data(), doc6.data(), identificador.data()); break;
        case 2: resultado = Ponto<Fn3>(fTransacaoCartaoDebito)(valor12.data(), doc6.data(), identificador.data()); break;
        case 3: resultado = Ponto<Fn3>(fTransacaoCartaoVoucher)(valor12.data(), doc6.data(), identificador.data()); break;
        case 10: resultado = Ponto<Fn3>(fTransacaoCartaoFrota)(valor12.data(), doc6.data(), identificador.data()); break;
        case 5: {
            // A second buffer with the same text, so that two parameters of the call do not point
            // at the same memory.
            std::string c000b = "000";
            resultado = Ponto<Fn7>(fTransacaoCheque)(valor12.data(), doc6.data(), identificador.data(), c00.data(),
                                                     c000.data(), c00000000.data(), c000b.data());
            break;
        }
        case 13:
            resultado = Ponto<Fn4>(fTransacaoQRCode)(valor12.data(), doc6.data(), identificador.data(), vazio.data());
            break;
        case 6: {
            // Here the library writes the identifier of the cancellation into the buffer, and it
            // replaces the time taken above. At most six characters are read and right-hand blanks
            // removed, since the text goes into a file name.
            char buf[8] = {};
            resultado = Ponto<Fn1>(fTransacaoCancelamentoPagamento)(buf);
            identificador = TrimRight(std::string(buf, ::strnlen(buf, 6)));
            break;
        }
        case 14: {
            char b14[15] = {}, b8a[9] = {}, b8b[9] = {}, s[3] = {'S', 0, 0}, q[3] = {'Q', 0, 0};
            resultado = Ponto<Fn5>(fTransacaoCancelamentoPagamentoCompleta)(b14, b8a, b8b, s, q);
            identificador = TrimRight(std::string(b8b, ::strnlen(b8b, 8)));
            break;
        }
        case 7: resultado = Ponto<FnSemArgs>(fTransacaoReimpressaoCupom)(); break;
        case 9: resultado = Ponto<Fn1>(fTransacaoConsultaParcelas)(identificador.data()); break;
        case 8: resultado = Ponto<Fn1>(fTransacaoResumoVendas)(identificador.data()); break;
        case 11: resultado = Ponto<Fn2>(fTransacaoResgatePremio)(doc6.data(), identificador.data()); break;
        case 12: {
            // This function takes its first two texts as 16-bit characters, unlike the others,
            // hence the separate function type and the u"" literals.
            std::u16string operadora = u"00", numero = u"000000000";
            resultado = Ponto<FnRecarga>(fTransacaoRecargaCelular)(operadora.data(), numero.data(), identificador.data());
            break;
        }
        default: break;
    }
    if (resultado != 0) throw EDAZaTEFDErro("Retorno DTEF -> " + IntToStr(resultado));
    // Leaves before the response is cleared: no receipt is looked for and no confirmation is sent
    // for this operation.
    if (Numero == 11) return 0;

    TDAZaTEFDResp& resp = Resp();
    resp.Clear();
    ++fpIDSeq;
    // Only the record gets the sequence number as its document: the library was already given the
    // six-character form, "000000" for an empty one.
    if (Documento.empty()) Documento = IntToStr(fpIDSeq);
    const std::string pasta = ArqResp();
    const std::string arquivo = pasta + identificador + "." + NumeroTerminal;
    // These operations leave nothing to register on a coupon, so they are printed and confirmed
    // inside this method; a payment stays open until CNF or NCN.
    const bool administrativa = Numero == 6 || Numero == 7 || Numero == 8 || Numero == 9 || Numero == 12 || Numero == 14;
    auto confirmarAdministrativa = [&] {
        if (!administrativa) return;
        Ponto<Fn1>(fConfirmaCartaoCredito)(identificador.data());
        Ponto<FnSemArgs>(fFinalizaTransacao)();
    };
    try {
        // Reprint and instalment query use the fixed name ULTIMO.PRN instead of one made from the
        // identifier. If it is absent nothing is printed and the operation is still confirmed.
        if (Numero == 7 || Numero == 9) {
            const std::string ultimo = pasta + "ULTIMO.PRN";
            if (ExisteArquivo(ultimo)) {
                const std::vector<std::string> linhas = LerComprovante(ultimo);
                // Deleted before printing, since the lines are already in memory; a printing
                // failure then cannot leave an old receipt to be taken for the answer to the next
                // query.
                ApagarArquivoTEF(ultimo);
                ImprimirComprovanteDPOS(linhas);
                ApagarArquivoTEF(resp.ArqBackup());
            }
        } else if (administrativa) {
            const std::vector<std::string> linhas = LerComprovante(arquivo);
            ImprimirComprovanteDPOS(linhas);
            ApagarArquivoTEF(arquivo);
            ApagarArquivoTEF(resp.ArqBackup());
        } else {
            const std::vector<std::string> linhas = LerComprovante(arquivo);
            auto& r = static_cast<TDAZaTEFDRespCliDTEF&>(resp);
            r.Conteudo.Clear();
            // The lines are loaded first and the internal 899 fields added after them, because
            // Clear empties the record; ConteudoToProperty comes last so that it sees both groups.
            for (const std::string& l : MontarRespostaDPOS(identificador, linhas)) r.Conteudo.AdicionaLinha(l);
            r.Conteudo.GravaInformacao(899, 100, Header);
            r.Conteudo.GravaInformacao(899, 101, IntToStr(fpIDSeq));
            r.Conteudo.GravaInformacao(899, 102, Documento);
            // Stored in whole cents. Rounding is needed before the conversion to integer: 19.99 *
            // 100 is slightly below 1999 in binary and would otherwise be cut to 1998.
            r.Conteudo.GravaInformacao(899, 103, IntToStr(int64_t(RoundHalfAwayFromZero(Valor * 100, 0))));
            r.Conteudo.GravaInformacao(899, 104, IntToStr(Numero));
            r.Conteudo.GravaInformacao(899, 130, "IMPRIMINDO...");
            r.TipoGP = TDAZaTEFDTipo::gpCliDTEF;
            r.ConteudoToProperty();
        }
    } catch (...) {
        // The library has already carried out the administrative operation, so a failure to read
        // or print its receipt does not stop the confirmation; the error still goes on to the
        // caller.
        if (administrativa) {
            confirmarAdministrativa();
        } else {
            // An approval whose receipt or logs cannot be read has no record here: the library
            // undoes it rather than keep a charge nobody can see.
            GravaLog(Name() + " Resposta do D-TEF ilegível; transação desfeita");
            // A failure here is swallowed so that the caller receives the original error, the one
            // that explains why the receipt could not be used.
            try {
                Ponto<FnSemArgs>(fFinalizaTransacao)();
            } catch (...) {
            }
        }
        throw;
    }
    confirmarAdministrativa();
    return 0;
}

// Builds the record as "field-sequence = value" lines, taking most values from fixed positions of
// the normal log and a few from the extended one. Both logs describe the last transaction, so this
// has to run before another library operation.
std::vector<std::string> TDAZaTEFDCliDTEF::MontarRespostaDPOS(const std::string& identificador,
                                                              const std::vector<std::string>& comprovante) {
    std::vector<std::string> via1, via2;
    SepararViasDTEF(comprovante, via1, via2);
    const std::string log = ObterLog(false), ext = ObterLog(true);
    const TipoCartaoDTEF tipo = TipoCartaoDoLogDTEF(Pos(log, 11, 13));
    const std::string codigo = tipo.Codigo;
    std::vector<std::string> l;
    l.push_back("134-000 = " + identificador);
    l.push_back("100-000 = " + codigo + TipoParcelamentoDoLogDTEF(Pos(log, 112, 113)));
    l.push_back("101-000 = " + EscaparBytesTEF(ToCodePage(tipo.Descricao, "CP1252")));
    l.push_back("102-000 = T.E.F.");
    // Reorders the date held at 14 to 21 so that the year comes first, then adds the time:
    // "31122024" followed by "101530" becomes "20241231101530".
    l.push_back("105-000 = " + Pos(log, 18, 21) + Pos(log, 16, 17) + Pos(log, 14, 15) + Pos(log, 22, 27));
    // Joins a copy into one value, with CR LF after each line, and escapes it so that the breaks
    // do not split the field; ConteudoToProperty turns it back into lines.
    auto juntar = [](const std::vector<std::string>& v) {
        std::string t;
        for (const std::string& s : v) t += s + "\r\n";
        return EscaparBytesTEF(t);
    };
    l.push_back("121-000 = " + juntar(via1));
    l.push_back("122-000 = " + juntar(via2));
    if (codigo == "04") {
        l.push_back("123-000 = " + Trim(Pos(log, 14, 21)));
        l.push_back("124-000 = " + Trim(Pos(log, 22, 27)));
        l.push_back("125-000 = " + Trim(Pos(log, 47, 58)));
        l.push_back("126-000 = " + Trim(Pos(log, 62, 73)));
        l.push_back("127-000 = " + Trim(Pos(log, 74, 78)));
        l.push_back("128-000 = " + EscaparBytesTEF(Trim(Pos(log, 81, 120))));
    }
    if (codigo == "01")
        l.push_back("130-000 = " + DecimalCurtoTEF(NumeroObrigatorioDoLog(Pos(log, 215, 226), "um valor de saque")));
    // The institution stands at different positions depending on the card type; types outside
    // these two branches get no field 131.
    if (codigo == "06")
        l.push_back("131-000 = " + Pos(log, 50, 51));
    else if (codigo == "01" || codigo == "02" || codigo == "03")
        l.push_back("131-000 = " + Pos(log, 60, 61));
    l.push_back("132-000 = " + Pos(ext, 75, 78));
    l.push_back("133-000 = " + (codigo == "05" ? Pos(log, 147, 152) : Pos(log, 167, 172)));
    const double desconto = NumeroObrigatorioDoLog(Pos(ext, 51, 62), "um valor de desconto");
    // Written only when positive, so a blank or zero discount leaves no line and the total
    // untouched.
    if (desconto > 0) l.push_back("135-000 = " + DecimalCurtoTEF(desconto));
    l.push_back("140-000 = " + Pos(ext, 120, 133));
    // Blank values make no line, as the record keeps them.
    std::vector<std::string> saida;
    // The prefix, as in "134-000 = ", is 10 characters long, so what follows it is the value; a
    // line with only blanks there is dropped.
    for (const std::string& s : l)
        if (s.size() > 10 && !Trim(s.substr(10)).empty()) saida.push_back(s);
    return saida;
}

// Asks the application for the card type again, because each type has its own confirmation
// function. Confirma decides only whether the transaction is also finalised after a successful
// confirmation; when false, the card is confirmed and the transaction left open for further
// payments.
void TDAZaTEFDCliDTEF::FinalizarTransacaoDPOS(const std::string& Rede, bool Confirma, const std::string& NSU,
                                              const std::string& Documento) {
    VerificaInicializado();
    FRespostas.clear();
    int item = 0;
    OnObtemInformacao(item);
    if (item < 0) item = -1;
    FDocumentosProcessados += Documento + "|";
    const TDateTime agora = Clock::Now();
    GravaLog(std::string("*** FinalizaTransacaoDPOS. Confirma: ") + (Confirma ? "SIM" : "NAO") + " Documento: " +
             Documento + " Data: " + FormatDateTime("yyyymmdd", agora) + " Hora: " + FormatDateTime("hhnnss", agora));
    // ADM passes "0": the administrative confirmation was already sent by ExecutarFuncaoDPOS, so
    // no library function is called from here.
    if (Rede == "0") return;
    std::string nsu = NSU;
    int resultado = -1;
    switch (item) {
        case -1: resultado = Ponto<FnSemArgs>(fFinalizaTransacao)(); break;
        case 0: case 13: resultado = Ponto<Fn1>(fConfirmaCartao)(nsu.data()); break;
        case 1: resultado = Ponto<Fn1>(fConfirmaCartaoCredito)(nsu.data()); break;
        case 2: resultado = Ponto<Fn1>(fConfirmaCartaoDebito)(nsu.data()); break;
        case 3: resultado = Ponto<Fn1>(fConfirmaCartaoVoucher)(nsu.data()); break;
        case 10: resultado = Ponto<Fn1>(fConfirmaCartaoFrota)(nsu.data()); break;
        default: break;
    }
    if (resultado == 0 && Confirma) Ponto<FnSemArgs>(fFinalizaTransacao)();
    // This result means the transaction did not go through: the operator is told and NCN finalises
    // it without a confirmation.
    if (resultado == 11) {
        Owner().DoExibeMsg(M::opmOK, "Transação não efetuada.");
        NCN(Rede, NSU, "", 0, "");
    }
}

// The finalisation argument is ignored and worked out from the pending list instead. With two or
// more payments still unconfirmed, this one is confirmed without finalising; with one or none, the
// transaction is finalised too. Finalising earlier would close it while other cards still wait for
// their confirmation.
void TDAZaTEFDCliDTEF::CNF(const std::string& Rede, const std::string& NSU, const std::string& /*Finalizacao*/,
                           const std::string& DocumentoVinculado) {
    TDAZaTEFDRespostasPendentes& pendentes = Owner().RespostasPendentes();
    int abertas = 0;
    for (int i = 0; i < pendentes.Count(); ++i) abertas += !pendentes.Objects(i).CNFEnviado();
    const std::string finalizacao = abertas > 1 ? "I" : "";
    FinalizarTransacaoDPOS(Rede, finalizacao != "I", NSU, DocumentoVinculado);
}

// Finalises with no card confirmation before it, which is how the library undoes what is open. The
// call names no transaction, so the arguments are not used.
void TDAZaTEFDCliDTEF::NCN(const std::string&, const std::string&, const std::string&, double, const std::string&) {
    VerificaInicializado();
    Ponto<FnSemArgs>(fFinalizaTransacao)();
}

bool TDAZaTEFDCliDTEF::CNC(const std::string&, const std::string&, TDateTime, double, const std::string&) {
    // Undoing a confirmed card is the library's own administrative function; confirming it
    // here would count a standing charge as undone.
    Owner().DoExibeMsg(M::opmOK, "Use a função administrativa Cancelamento do D-TEF.");
    return false;
}

bool TDAZaTEFDCliDTEF::ADM() {
    // When the operator leaves the menu nothing was run, so there is nothing to finalise and the
    // answer is false. Library errors pass through as exceptions.
    if (ExecutarFuncaoDPOS(0, "ADM", "0", 0) != 0) return false;
    FinalizarTransacaoDPOS("0", true, "", "");
    return true;
}

bool TDAZaTEFDCliDTEF::CRT(double Valor, const std::string& IndiceFPG_ECF, const std::string& DocumentoVinculado, int) {
    // Checked before the library is called, so an invalid amount never reaches the card. A refusal
    // raises an exception in ExecutarFuncaoDPOS, so the registration below runs only after an
    // approval.
    ValidarValorPagamento(Valor);
    const int r = ExecutarFuncaoDPOS(0, "CRT", DocumentoVinculado, Valor);
    ProcessarRespostaPagamento(IndiceFPG_ECF, Valor);
    return r == 0;
}

bool TDAZaTEFDCliDTEF::CHQ(double Valor, const std::string& IndiceFPG_ECF, const std::string& DocumentoVinculado,
                           const std::string&, char, const std::string&, TDateTime, const std::string&,
                           const std::string&, const std::string&, const std::string&, const std::string&,
                           const std::string&, const std::string&, const std::string&) {
    // Only the amount and the linked document are passed on; the cheque data in the other
    // parameters are not used. The fixed number 5 selects the cheque function without asking the
    // operator for a type.
    ValidarValorPagamento(Valor);
    const int r = ExecutarFuncaoDPOS(5, "CHQ", DocumentoVinculado, Valor);
    ProcessarRespostaPagamento(IndiceFPG_ECF, Valor);
    return r == 0;
}

bool TDAZaTEFDCliDTEF::ProcessarRespostaPagamento(const std::string& IndiceFPG_ECF, double Valor) {
    return RegistrarPagamentoDireto(*this, IndiceFPG_ECF, Valor);
}

// Prints the lines as one managerial report, repeating while the printer fails and the operator
// agrees. Declining returns normally, so the caller goes on to delete the receipt and confirm the
// operation. Keyboard and mouse are released on every way out, including an exception.
void TDAZaTEFDCliDTEF::ImprimirComprovanteDPOS(const std::vector<std::string>& linhas) {
    CopiarResposta();
    TDAZaTEFD& c = Owner();
    c.BloquearMouseTeclado(true);
    auto liberar = [&] { c.BloquearMouseTeclado(false); };
    try {
        bool impresso = false, repeticao = false;
        while (!impresso) {
            // Only a repeated attempt frees the printer, since the failed one may have left a
            // document open. The open document decides the command: a linked one or a report is
            // closed, a coupon is cancelled. If the state is still not "L", the error is raised
            // outside the inner try, so it ends the printing without another question.
            if (repeticao) {
                const std::string estado = c.EstadoECF();
                if (estado == "C")
                    c.ComandarECF(TDAZaTEFDOperacaoECF::opeFechaVinculado);
                else if (estado == "G" || estado == "R")
                    c.ComandarECF(TDAZaTEFDOperacaoECF::opeFechaGerencial);
                else if (estado == "P" || estado == "V")
                    c.ComandarECF(TDAZaTEFDOperacaoECF::opeCancelaCupom);
                if (c.EstadoECF() != "L") throw EDAZaTEFDECF("ECF não está LIVRE");
            }
            repeticao = true;
            const int64_t inicio = c.AgoraMs();
            c.DoExibeMsg(M::opmExibirMsgOperador, "IMPRIMINDO...");
            try {
                if (linhas.empty()) {
                    impresso = true;  // nothing to print
                } else {
                    // Remembers whether the report was opened, so that a failure while opening it
                    // does not send a closing command. A failure of that closing is swallowed,
                    // leaving the first error to decide what happens.
                    bool aberto = false;
                    try {
                        c.ComandarECF(TDAZaTEFDOperacaoECF::opeAbreGerencial);
                        aberto = true;
                        c.ECFImprimeVia(TDAZaTEFDTipoRelatorio::trGerencial, 1, linhas);
                        impresso = true;
                    } catch (...) {
                        if (aberto) {
                            try {
                                c.ComandarECF(TDAZaTEFDOperacaoECF::opeFechaGerencial);
                            } catch (...) {
                            }
                        }
                        throw;
                    }
                    c.ComandarECF(TDAZaTEFDOperacaoECF::opeFechaGerencial);
                }
                // Reached only after success; a failed attempt removes the message at once and
                // goes to the question.
                c.AguardarTempoMinimoDeExibicao(inicio, 5);
                c.DoExibeMsg(M::opmRemoverMsgOperador, "");
            } catch (const EDAZaTEFDECF&) {
                // Needed because the closing command may fail after the lines were printed, when
                // impresso is already true; the report then counts as not printed. Only printer
                // errors are caught here, others leave the loop.
                impresso = false;
                c.DoExibeMsg(M::opmRemoverMsgOperador, "");
            }
            if (!impresso &&
                c.DoExibeMsg(M::opmYesNo, "Impressora não responde\nDeseja imprimir novamente ?") != mrYes)
                break;
        }
    } catch (...) {
        liberar();
        throw;
    }
    liberar();
}

void TDAZaTEFDCliDTEF::ConfirmarEReimprimirTransacoesPendentes() {
    std::vector<std::string> lista = ListarBackups();
    const bool havia = !lista.empty();
    std::string nsus;
    std::map<std::string, int> tentativas;
    while (!lista.empty()) {
        const std::string arq = lista.front();
        // The list was read at the start, so a backup may have gone since; it is dropped without
        // being counted as an error.
        if (!ExisteArquivo(arq)) {
            lista.erase(lista.begin());
            continue;
        }
        Resp().LeArquivo(arq);
        try {
            const std::string doc = Resp().DocumentoVinculado;
            if (FDocumentosProcessados.find(doc) == std::string::npos)
                CNF(Resp().Rede, Resp().NSU, lista.size() > 1 ? "I" : "", "");
            if (!Resp().NSU.empty()) nsus += "\nNSU: " + Resp().NSU;
            // Deleted only after the steps above succeeded. If one of them throws, the file stays
            // on disk and at the front of the list, so the next turn tries the same backup again.
            ApagarArquivoTEF(arq);
            lista.erase(lista.begin());
        } catch (const std::exception& e) {
            GravaLog(Name() + " ConfirmarEReimprimirTransacoesPendentes: " + arq + " Erro: " + e.what());
            // Left for the next start-up after a few attempts.
            if (++tentativas[arq] >= TDAZaTEFD::kTentativasPendente) lista.erase(lista.begin());
        }
    }
    // The list is empty by now, so the flag taken at the start tells whether there was any backup
    // to report.
    if (havia)
        Owner().DoExibeMsg(M::opmOK, "Transação TEF efetuada.\nFavor Re-Imprimir Ultimo Cupom " + nsus);
}

}  // namespace vantre
