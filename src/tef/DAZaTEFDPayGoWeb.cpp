/*
 * Runs TEF operations through the PGWebLib wrapper instead of field files. An operation builds its
 * parameters in FazerRequisicao, runs in ExecutarRequisicao and has its result copied by
 * CarregarResposta into the lines of Resp(), which ConteudoToProperty turns into properties.
 * Settling a transaction goes back to the library with the references kept in that response.
 * Start-up configures the library and then settles what earlier runs left in backup files. Resp()
 * is shared by all of this and is overwritten by each new request, so values needed later must be
 * copied first.
 */
#include "tef/DAZaTEFDPayGoWeb.h"

#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "tef/DAZaTEFD.h"
#include "tef/DAZaTEFPayGoRedes.h"

#include <cmath>
#include <deque>
#include <sys/stat.h>
#include <unistd.h>

namespace vantre {

namespace {

// Gives -1 for a character that is not a hexadecimal digit, which the decoder uses as its validity
// test.
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// False for a folder as well as for a missing file.
bool ExisteArquivo(const std::string& nome) {
    struct stat st {};
    return ::stat(nome.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The amount in cents as the library wants it.
std::string Centavos(double valor) {
    // The rounding removes binary residue before the cut: 0.29 * 100 is 28.999999999999996, which
    // would be cut to 28 but rounds to 29. Real fractions of a cent are dropped: 1.239 gives
    // "123".
    return IntToStr(int64_t(std::trunc(RoundHalfAwayFromZero(valor * 100, 2))));
}

// Splits at LF and drops one CR before it. Blank lines inside a receipt survive, a final line
// break adds none, and an empty text gives an empty list.
std::vector<std::string> Linhas(const std::string& texto) {
    std::vector<std::string> r;
    size_t inicio = 0;
    while (inicio < texto.size()) {
        size_t fim = texto.find('\n', inicio);
        if (fim == std::string::npos) fim = texto.size();
        std::string l = texto.substr(inicio, fim - inicio);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        r.push_back(l);
        inicio = fim + 1;
    }
    return r;
}

// The digits the value starts with, at most `n` (a masked number shows only its first ones).
std::string DigitosIniciais(const std::string& v, size_t n) {
    // Stops at the first character that is not a digit: with n = 6, "123456****7890" gives
    // "123456" and "12**" gives "12".
    size_t i = 0;
    while (i < v.size() && i < n && v[i] >= '0' && v[i] <= '9') ++i;
    return v.substr(0, i);
}

// Values of four characters or fewer come back whole, which also avoids a negative start position.
std::string UltimosQuatro(const std::string& v) { return v.size() > 4 ? v.substr(v.size() - 4) : v; }

// A card number as the response keeps it: the first six and the last four digits.
std::string MascararNumeroCartao(const std::string& numero) {
    const std::string d = SomenteNumeros(numero);
    // With ten digits or fewer, the first six and last four would show the whole number, so only
    // asterisks are returned.
    if (d.size() <= 10) return d.empty() ? std::string() : "****";
    // Always four asterisks, whatever the length: the 16 digits 1234567890123456 become
    // "123456****3456".
    return d.substr(0, 6) + "****" + d.substr(d.size() - 4);
}

}  // namespace

// A value without an escape is returned untouched. Otherwise the escapes become bytes first and
// DecodeText converts the whole string at the end, so plain and escaped characters are decoded
// together.
std::string DecodificarValorPayGoWeb(const std::string& valor) {
    if (valor.find("\\x") == std::string::npos) return valor;
    std::string bytes;
    bytes.reserve(valor.size());
    for (size_t i = 0; i < valor.size(); ++i) {
        // Only a lower-case x with two valid digits counts; "\x0A" becomes a line feed, while an
        // incomplete escape is copied character by character.
        if (valor[i] == '\\' && i + 3 < valor.size() && valor[i + 1] == 'x' && Hex(valor[i + 2]) >= 0 &&
            Hex(valor[i + 3]) >= 0) {
            bytes += char(Hex(valor[i + 2]) * 16 + Hex(valor[i + 3]));
            i += 3;
        } else {
            bytes += valor[i];
        }
    }
    return DecodeText(bytes);
}

// --- the response ---

std::unique_ptr<TDAZaTEFResp> TDAZaTEFDRespPayGoWeb::Clone() const {
    auto r = std::make_unique<TDAZaTEFDRespPayGoWeb>();
    r->Assign(*this);
    return r;
}

// Rebuilds the properties from Conteudo in two passes: a loop over the lines, where a later line
// can override an earlier one, and then direct reads for values that depend on several fields,
// such as copies, instalments and the result text.
void TDAZaTEFDRespPayGoWeb::ConteudoToProperty() {
    ImagemComprovante1aVia.clear();
    ImagemComprovante2aVia.clear();
    // The loop only ever sets the card flags to true or adds to the fee and the cancelled date, so
    // these need a fresh start when the same object is read again.
    Debito = Credito = Digitado = false;
    TaxaServico = 0;
    DataHoraTransacaoCancelada = TDateTime();

    TDAZaInformacao inf;
    for (int i = 0; i < Conteudo.Count(); ++i) {
        const TDAZaTEFLinha& linha = Conteudo.Linha(i);
        // Library data sits in sequence 0. Other sequences belong to the component's own lines;
        // 899 also ends up in ProcessarTipoInterno, through the default case.
        if (linha.Sequencia != 0 && linha.Identificacao != 899) {
            ProcessarTipoInterno(linha);
            continue;
        }
        const std::string texto = DecodificarValorPayGoWeb(linha.Informacao.AsString());
        // One helper object is reused to convert each text to a number or date.
        inf.SetAsString(texto);
        switch (linha.Identificacao) {
            case PWINFO_POSID: SerialPOS = texto; break;
            case PWINFO_TOTAMNT: ValorTotal = inf.AsFloat(); break;
            // The library uses ISO 4217 numbers, the component its own currency codes;
            // FazerRequisicao converts the other way.
            case PWINFO_CURRENCY: Moeda = uint8_t(ISO4217ToMoeda(uint16_t(inf.AsInteger()))); break;
            case PWINFO_FISCALREF: DocumentoVinculado = texto; break;
            case PWINFO_CARDTYPE:
                switch (inf.AsInteger()) {
                    case 1: Credito = true; break;
                    case 2: Debito = true; break;
                    case 4: Voucher = true; break;
                    default: break;
                }
                break;
            case PWINFO_PRODUCTNAME: Instituicao = texto; break;
            case PWINFO_DATETIME: DataHoraTransacaoLocal = inf.AsTimeStampSQL(); break;
            case PWINFO_REQNUM:
                // Kept as a number too because it is sent back to the library when the transaction
                // is settled.
                NumeroLoteTransacao = inf.AsInt64();
                NSU_TEF = texto;
                break;
            case PWINFO_AUTHSYST:
                Rede = texto;
                // A network found in the table always sets the tax number and code, but its name
                // fills the brand only if no other line has given one.
                if (!Trim(Rede).empty())
                    if (const TDAZaTEFPayGoRede* r = TabelaRedesPayGo().FindPGWeb(Rede)) {
                        if (NFCeSAT.Bandeira.empty()) NFCeSAT.Bandeira = r->NomePGWeb;
                        NFCeSAT.CNPJCredenciadora = r->CNPJ;
                        NFCeSAT.CodCredenciadora = Format("%.3d", {r->CodSATCFe});
                    }
                break;
            case PWINFO_VIRTMERCH: Estabelecimento = texto; break;
            case PWINFO_FINTYPE:
                switch (inf.AsInteger()) {
                    case 2:
                        TipoOperacao = TDAZaTEFRespTipoOperacao::opParcelado;
                        ParceladoPor = TDAZaTEFRespParceladoPor::parcADM;
                        break;
                    case 4:
                        TipoOperacao = TDAZaTEFRespTipoOperacao::opParcelado;
                        ParceladoPor = TDAZaTEFRespParceladoPor::parcLoja;
                        break;
                    case 8:
                        TipoOperacao = TDAZaTEFRespTipoOperacao::opPreDatado;
                        ParceladoPor = TDAZaTEFRespParceladoPor::parcNenhum;
                        break;
                    case 16:
                        TipoOperacao = TDAZaTEFRespTipoOperacao::opOutras;
                        ParceladoPor = TDAZaTEFRespParceladoPor::parcNenhum;
                        break;
                    default:
                        // Any other financing type, including an unreadable one that converts to
                        // none of the values above, counts as a cash sale.
                        TipoOperacao = TDAZaTEFRespTipoOperacao::opAvista;
                        ParceladoPor = TDAZaTEFRespParceladoPor::parcNenhum;
                        break;
                }
                break;
            case PWINFO_INSTALLMDATE: DataPreDatado = inf.AsDate(); break;
            // This flag decides whether CNF and NCN do anything and whether a backup is settled at
            // the next start.
            case PWINFO_CNFREQ: Confirmar = Trim(texto) == "1"; break;
            case PWINFO_AUTLOCREF: Finalizacao = texto; break;
            case PWINFO_AUTEXTREF:
                // The external reference serves as NSU; CNF, NCN and the search in the pending
                // list identify the transaction by it.
                NSU = texto;
                CodigoPSP = texto;
                NFCeSAT.Autorizacao = texto;
                break;
            case PWINFO_AUTHCODE: CodigoAutorizacaoTransacao = texto; break;
            case PWINFO_AUTDATETIME: DataHoraTransacaoHost = inf.AsTimeStampSQL(); break;
            case PWINFO_DISCOUNTAMT: Desconto = inf.AsFloat(); break;
            case PWINFO_CASHBACKAMT: Saque = inf.AsFloat(); break;
            case PWINFO_CARDNAME:
                CodigoBandeiraPadrao = texto;
                // The plain card name only fills a gap, while PWINFO_CARDNAMESTD below replaces
                // whatever brand is there.
                if (NFCeSAT.Bandeira.empty()) NFCeSAT.Bandeira = texto;
                break;
            case PWINFO_BOARDINGTAX:
            // Both amounts go into one fee: a boarding tax of 5.00 and a tip of 2.50 give 7.50.
            case PWINFO_TIPAMOUNT: TaxaServico += inf.AsFloat(); break;
            // Date and time arrive as separate lines and are added to a zeroed value, so their
            // order does not matter.
            case PWINFO_TRNORIGDATE: DataHoraTransacaoCancelada = DataHoraTransacaoCancelada + inf.AsDate().Value; break;
            case PWINFO_TRNORIGNSU: NSUTransacaoCancelada = texto; break;
            case PWINFO_TRNORIGAMNT: ValorOriginal = inf.AsFloat(); break;
            case PWINFO_TRNORIGTIME: DataHoraTransacaoCancelada = DataHoraTransacaoCancelada + inf.AsTime().Value; break;
            case PWINFO_CARDENTMODE: Digitado = inf.AsInteger() == 1 || inf.AsInteger() == 256; break;
            case PWINFO_CARDFULLPAN:
            case PWINFO_DEFAULTCARDPARCPAN:
                // Only the bank's six digits: the middle of the number is never kept.
                BIN = DigitosIniciais(texto, 6);
                NFCeSAT.UltimosQuatroDigitos = UltimosQuatro(texto);
                break;
            case PWINFO_CARDEXPDATE: NFCeSAT.DataExpiracao = texto; break;
            case PWINFO_CARDNAMESTD:
                NomeAdministradora = texto;
                NFCeSAT.Bandeira = texto;
                break;
            case PWINFO_CARDPARCPAN:
                // The partial number does not replace digits already taken from a fuller one.
                if (NFCeSAT.UltimosQuatroDigitos.empty()) NFCeSAT.UltimosQuatroDigitos = UltimosQuatro(texto);
                break;
            case PWINFO_CHOLDERNAME: NFCeSAT.DonoCartao = texto; break;
            case PWINFO_AUTHPOSQRCODE: QRCode = texto; break;
            case PWINFO_DATETIMERCPT: DataHoraTransacaoComprovante = inf.AsTimeStampSQL(); break;
            default: ProcessarTipoInterno(linha); break;
        }
    }

    // These reads look a field up by its number, so they do not depend on the order of the lines.
    auto valor = [&](uint16_t id) { return DecodificarValorPayGoWeb(Conteudo.LeInformacao(id).AsString()); };

    // The receipt copies.
    std::string vias = Trim(valor(PWINFO_RCPTPRN));
    // Without an instruction both copies are produced.
    if (vias.empty()) vias = "3";
    const std::string completo = valor(PWINFO_RCPTFULL), lojista = valor(PWINFO_RCPTMERCH);
    const bool viaCliente = vias == "1" || vias == "3";
    // A merchant text forces the merchant copy even when the instruction is "1", customer only.
    const bool viaLojista = vias == "2" || vias == "3" || !Trim(lojista).empty();
    if (viaLojista) ImagemComprovante2aVia = Linhas(!Trim(lojista).empty() ? lojista : completo);
    if (viaCliente) {
        const std::string reduzido = valor(PWINFO_RCPTCHSHORT), cliente = valor(PWINFO_RCPTCHOLDER);
        // The wanted customer form is tried first, then the other form, and at last the full
        // receipt. If all three are blank the copy has no lines.
        std::string via = ViaClienteReduzida ? reduzido : cliente;
        if (Trim(via).empty()) via = ViaClienteReduzida ? cliente : reduzido;
        if (Trim(via).empty()) via = completo;
        ImagemComprovante1aVia = Linhas(via);
    }
    // Set to the longer copy: 12 and 30 lines give 30.
    QtdLinhasComprovante = int(std::max(ImagemComprovante1aVia.size(), ImagemComprovante2aVia.size()));

    // The instalments, carried as whole ten-thousandths so that they add up to the total.
    Parcelas.clear();
    inf.SetAsString(valor(PWINFO_INSTALLMENTS));
    // Zero leaves Parcelas empty.
    QtdParcelas = inf.AsInteger();
    if (QtdParcelas > 0) {
        inf.SetAsString(valor(PWINFO_INSTALLMDATE));
        TDateTime vencimento = inf.AsDate();
        // Without a first due date, the first instalment falls 30 days after the local transaction
        // date, with the time of day removed.
        if (vencimento.IsZero()) vencimento = DateOf(DataHoraTransacaoLocal) + 30;
        inf.SetAsString(valor(PWINFO_INSTALLMAMNT));
        double regular = inf.AsFloat();
        // A missing regular amount is worked out from the total and rounded to cents; a missing
        // first amount then equals the regular one.
        if (regular == 0) regular = RoundABNT(ValorTotal / QtdParcelas, 2);
        inf.SetAsString(valor(PWINFO_INSTALLM1AMT));
        double primeira = inf.AsFloat();
        if (primeira == 0) primeira = regular;
        auto dezMilesimos = [](double v) { return int64_t(std::llround(v * 10000)); };
        int64_t resto = dezMilesimos(ValorTotal);
        for (int n = 1; n <= QtdParcelas && n <= 999; ++n) {
            TDAZaTEFRespParcela p;
            p.Vencimento = vencimento;
            int64_t v = n == 1 ? dezMilesimos(primeira) : dezMilesimos(regular);
            // The last instalment takes what is left. For 100.00 in three: 1000000 - 333300 -
            // 333300 leaves 333400, so the amounts are 33.33, 33.33 and 33.34. With a single
            // instalment this replaces the first amount by the total.
            if (n == QtdParcelas) v = resto;
            resto -= v;
            p.Valor = double(v) / 10000;
            p.NSUParcela = NSU;
            Parcelas.push_back(p);
            // Due dates advance by 30 days, not by calendar months.
            vencimento = vencimento + 30;
        }
    }

    // The loop also stores the first instalment date here, which is only a pre-dated payment's
    // date when the type says so. The due dates above are read from the line itself and are not
    // affected.
    if (TipoOperacao != TDAZaTEFRespTipoOperacao::opPreDatado) DataPreDatado = TDateTime();
    // A transaction with a QR code is treated as awaiting confirmation even when the library did
    // not ask for one.
    if (!QRCode.empty()) Confirmar = true;

    inf.SetAsString(Conteudo.LeInformacao(PWINFO_RET).AsString());
    const int codigo = inf.AsInteger();
    Sucesso = codigo == 0;
    const std::string cancelamento = valor(PWINFO_CNCDSPMSG), resultado = valor(PWINFO_RESULTMSG);
    // The cancellation message is used only for a failed operation that has one; a success shows
    // the result message.
    TextoEspecialOperador = codigo != 0 && !Trim(cancelamento).empty() ? cancelamento : resultado;

    // For this product and network, compared without regard to case, the NSU stands in for a
    // missing authorisation code.
    if (CodigoAutorizacaoTransacao.empty() && UpperCase(Instituicao) == "BANRICOMPRAS" && UpperCase(Rede) == "VERO")
        CodigoAutorizacaoTransacao = NSU;
    if (!TextoEspecialOperador.empty() && TextoEspecialOperador[0] == '\r') TextoEspecialOperador.erase(0, 1);
    // Gives the operator a text even when the library sent none.
    if (Trim(TextoEspecialOperador).empty()) TextoEspecialOperador = "TRANSACAO FINALIZADA";
}

// --- the manager ---

TDAZaTEFDPayGoWeb::TDAZaTEFDPayGoWeb(TDAZaTEFD* owner)
    : TDAZaTEFDClass(owner), FPGWebAPI(std::make_unique<TDAZaTEFPGWebAPI>()) {
    // No files are exchanged, so the file and program names are emptied.
    SetArqReq("");
    SetArqTemp("");
    SetArqResp("");
    SetArqSTS("");
    SetGPExeName("");
    SetTipo(TDAZaTEFDTipo::gpPayGoWeb);
    SetName("PayGoWeb");
    SetResp(std::make_unique<TDAZaTEFDRespPayGoWeb>());
    // The three handlers capture this object. The library wrapper is owned by it, so they live no
    // longer than the wrapper they are attached to.
    FPGWebAPI->OnGravarLog = [this](const std::string& linha, bool& tratado) {
        GravaLog(linha);
        tratado = true;
    };
    FPGWebAPI->OnAvaliarTransacaoPendente = [this](uint32_t& status, const std::string& reqNum,
                                                   const std::string& locRef, const std::string& extRef,
                                                   const std::string& virtMerch, const std::string& authSyst) {
        AvaliarTransacaoPendenteLib(status, reqNum, locRef, extRef, virtMerch, authSyst);
    };
    FPGWebAPI->OnExibeQRCode = [this](const std::string& dados) { Owner().DoExibeQRCode(dados); };
}

TDAZaTEFDPayGoWeb::~TDAZaTEFDPayGoWeb() = default;

// Passes identity and capabilities to the library, starts it and settles old transactions. A
// second call does nothing.
void TDAZaTEFDPayGoWeb::Inicializar() {
    if (Inicializado()) return;
    TDAZaTEFD& c = Owner();
    FPGWebAPI->SetSoftwareHouse(c.Identificacao.SoftwareHouse());
    FPGWebAPI->SetNomeAplicacao(c.Identificacao.NomeAplicacao());
    FPGWebAPI->SetVersaoAplicacao(c.Identificacao.VersaoAplicacao());
    FPGWebAPI->SuportaDesconto = c.SuportaDesconto;
    FPGWebAPI->SuportaSaque = c.SuportaSaque;
    FPGWebAPI->ImprimeViaClienteReduzida = c.ImprimirViaClienteReduzida;
    // Must follow the settings above and precede the pending check, which may send confirmations
    // or a cancellation through the library.
    FPGWebAPI->SetInicializada(true);
    GravaLog(Name() + " Inicializado " + Name());
    VerificarTransacoesPendentesClass(true);
    // Set last: if the pending check throws, the manager does not count as initialised and the
    // next call tries again.
    SetInicializado(true);
}

void TDAZaTEFDPayGoWeb::DesInicializar() {
    // The library is closed before the base class resets the manager's own state.
    FPGWebAPI->SetInicializada(false);
    TDAZaTEFDClass::DesInicializar();
}

// There is no separate program to bring up, since the library is called directly.
void TDAZaTEFDPayGoWeb::AtivarGP() { throw EDAZaTEFDErro("AtivarGP não se aplica a " + Name()); }

// Prepares an operation without running it: fills Req(), starts the library transaction and resets
// Resp() for the answer. ExecutarRequisicao has to follow.
void TDAZaTEFDPayGoWeb::FazerRequisicao(uint16_t AOperacao, const std::string& AHeader,
                                        const std::vector<std::string>* AParametros, int AMoeda,
                                        const std::string& ADocumentoVinculado, double AValor) {
    GravaLog("FazerRequisicao: Oper:" + PWOPERToString(uint8_t(AOperacao)) + ", Header:" + AHeader +
             ", Valor:" + FormatFloat("0.00", AValor) + ", Documento:" + ADocumentoVinculado);
    // With several cards on one sale, the earlier transactions are confirmed before the next
    // payment starts.
    if (EhCabecalhoPagamento(AHeader) && Owner().MultiplosCartoes()) ConfirmarTransacoesAnteriores();
    Req().Clear();
    Req().SetHeader(AHeader);
    Req().SetDocumentoVinculado(ADocumentoVinculado);
    Req().SetValorTotal(AValor);

    std::vector<std::string> parametros;
    // A zero amount sends neither value nor currency. For 25.90 the amount parameter carries 2590,
    // in cents.
    if (AValor > 0) {
        parametros.push_back(IntToStr(PWINFO_CURREXP) + "=2");
        parametros.push_back(IntToStr(PWINFO_TOTAMNT) + "=" + Centavos(AValor));
        parametros.push_back(IntToStr(PWINFO_CURRENCY) + "=" + IntToStr(MoedaToISO4217(uint8_t(AMoeda))));
    }
    if (!ADocumentoVinculado.empty())
        parametros.push_back(IntToStr(PWINFO_FISCALREF) + "=" + Trim(ADocumentoVinculado));
    // The caller's parameters follow the standard ones, as in a cancellation, where the original
    // transaction's data is added.
    if (AParametros) parametros.insert(parametros.end(), AParametros->begin(), AParametros->end());
    // Done before Resp() is cleared, so if the library refuses to start by throwing, the previous
    // response is still there.
    FPGWebAPI->IniciarTransacao(uint8_t(AOperacao), &parametros);

    TDAZaTEFDResp& r = Resp();
    r.Clear();
    ++fpIDSeq;
    // Without a document number, the sequence number takes its place in the kept lines.
    const std::string documento = ADocumentoVinculado.empty() ? IntToStr(fpIDSeq) : ADocumentoVinculado;
    // These lines record the request inside the answer, because the library's data does not
    // include the component's header, sequence or document.
    r.Conteudo.GravaInformacao(899, 100, AHeader);
    r.Conteudo.GravaInformacao(899, 101, IntToStr(fpIDSeq));
    r.Conteudo.GravaInformacao(899, 102, documento);
    r.TipoGP = TDAZaTEFDTipo::gpPayGoWeb;
}

// Returns what the library reports. The answer is loaded on success, on refusal and on an
// exception alike, so that the caller can read the result text in each case.
bool TDAZaTEFDPayGoWeb::ExecutarRequisicao() {
    bool ok = false;
    try {
        ok = FPGWebAPI->ExecutarTransacao();
    } catch (...) {
        // Loaded before the exception goes on, while the library still has the data of the failed
        // operation.
        CarregarResposta();
        throw;
    }
    CarregarResposta();
    return ok;
}

// Copies the library's items into the response lines, holding back sensitive ones, and then
// derives the properties. Every path that runs an operation goes through here.
void TDAZaTEFDPayGoWeb::CarregarResposta() {
    // The data is requested only if the wrapper has not collected it yet.
    if (FPGWebAPI->DadosDaTransacao().Itens().empty()) FPGWebAPI->ObterDadosDaTransacao();
    TDAZaTEFDResp& r = Resp();
    std::string validade, titular;
    for (const auto& [id, valor] : FPGWebAPI->DadosDaTransacao().Itens()) {
        switch (id) {
            // The card holder's own data stays out of the lines (and so out of every backup).
            case PWINFO_CARDFULLPAN: r.Conteudo.GravaInformacao(id, 0, MascararNumeroCartao(valor)); break;
            // Set aside here and put straight into the properties after the conversion.
            case PWINFO_CARDEXPDATE: validade = DecodificarValorPayGoWeb(valor); break;
            case PWINFO_CHOLDERNAME: titular = DecodificarValorPayGoWeb(valor); break;
            case PWINFO_PPPPWD:
            case PWINFO_AUTHMNGTUSER:
            case PWINFO_AUTHTECHUSER: break;  // passwords are never kept
            // Values are stored still escaped; ConteudoToProperty decodes them when it reads the
            // lines.
            default: r.Conteudo.GravaInformacao(id, 0, valor); break;
        }
    }
    // Has to be set before ConteudoToProperty, which uses it to choose the customer copy.
    r.ViaClienteReduzida = Owner().ImprimirViaClienteReduzida;
    r.ConteudoToProperty();
    // Must come after the conversion, since these values are absent from the lines. They exist
    // only in memory, and a response read back from its backup will not have them.
    if (!validade.empty()) r.NFCeSAT.DataExpiracao = validade;
    if (!titular.empty()) r.NFCeSAT.DonoCartao = titular;
}

void TDAZaTEFDPayGoWeb::ATV() {
    FazerRequisicao(OperacaoATV, "ATV");
    // A refused operation skips the processing, but Resp() is already filled.
    if (ExecutarRequisicao()) ProcessarResposta();
}

bool TDAZaTEFDPayGoWeb::ADM() {
    FazerRequisicao(OperacaoADM, "ADM");
    const bool ok = ExecutarRequisicao();
    if (ok) ProcessarResposta();
    return ok;
}

// Runs a card payment. A zero value skips the validation and is sent without an amount; a refusal
// returns false before any payment is registered.
bool TDAZaTEFDPayGoWeb::CRT(double Valor, const std::string& IndiceFPG_ECF, const std::string& DocumentoVinculado,
                            int Moeda) {
    if (Valor != 0) ValidarValorPagamento(Valor);
    FazerRequisicao(OperacaoCRT, "CRT", nullptr, Moeda, DocumentoVinculado, Valor);
    if (!ExecutarRequisicao()) return false;
    return ProcessarRespostaPagamento(IndiceFPG_ECF, Valor);
}

// Only value, payment index and document are used. The unnamed cheque details are accepted to
// match the signature but are not sent.
bool TDAZaTEFDPayGoWeb::CHQ(double Valor, const std::string& IndiceFPG_ECF, const std::string& DocumentoVinculado,
                            const std::string&, char, const std::string&, TDateTime, const std::string&,
                            const std::string&, const std::string&, const std::string&, const std::string&,
                            const std::string&, const std::string&, const std::string&) {
    if (Valor != 0) ValidarValorPagamento(Valor);
    FazerRequisicao(OperacaoCHQ, "CHQ", nullptr, 0, DocumentoVinculado, Valor);
    if (!ExecutarRequisicao()) return false;
    return ProcessarRespostaPagamento(IndiceFPG_ECF, Valor);
}

// Ends in ProcessarResposta and not in the payment step, so a pre-authorisation registers no
// payment.
bool TDAZaTEFDPayGoWeb::PRE(double Valor, const std::string& DocumentoVinculado, int Moeda) {
    FazerRequisicao(OperacaoPRE, "PRE", nullptr, Moeda, DocumentoVinculado, Valor);
    const bool ok = ExecutarRequisicao();
    if (ok) ProcessarResposta();
    return ok;
}

bool TDAZaTEFDPayGoWeb::CNC() {
    TDAZaTEFDResp& r = Resp();
    // Copied because the overload takes references, and the request it starts clears the response
    // they would point into.
    const std::string rede = r.Rede, nsu = r.NSU, autorizacao = r.CodigoAutorizacaoTransacao;
    return CNC(rede, nsu, r.DataHoraTransacaoLocal, r.ValorTotal, autorizacao);
}

// Cancels by the original transaction's data. The parameters are complete before FazerRequisicao
// runs, because part of them comes from Resp(), which that call clears.
bool TDAZaTEFDPayGoWeb::CNC(const std::string& Rede, const std::string& NSU, TDateTime DataHoraTransacao,
                            double Valor, const std::string& CodigoAutorizacaoTransacao) {
    std::vector<std::string> p;
    auto add = [&](uint16_t id, const std::string& v) { p.push_back(IntToStr(id) + "=" + v); };
    add(PWINFO_AUTHSYST, Rede);
    add(PWINFO_TRNORIGNSU, NSU);
    // Date and time travel as separate digit strings: 14:07:09 is sent as "140709".
    add(PWINFO_TRNORIGDATE, FormatDateTime("ddmmyy", DataHoraTransacao));
    add(PWINFO_TRNORIGTIME, FormatDateTime("hhnnss", DataHoraTransacao));
    add(PWINFO_TRNORIGAMNT, Centavos(Valor));
    // The same code is sent under both identifiers; an empty one is left out.
    if (!CodigoAutorizacaoTransacao.empty()) {
        add(PWINFO_TRNORIGAUTH, CodigoAutorizacaoTransacao);
        add(PWINFO_TRNORIGAUTHCODE, CodigoAutorizacaoTransacao);
    }
    TDAZaTEFDResp& r = Resp();
    // Extra references are added only if the current response is the very transaction being
    // cancelled. Amounts are compared after rounding to cents, while the date and time must match
    // exactly. A caller with an older transaction therefore has to load it into Resp() first.
    if (r.Rede == Rede && r.NSU == NSU && RoundHalfEven(r.ValorTotal - Valor, 2) == 0 &&
        r.DataHoraTransacaoLocal == DataHoraTransacao) {
        add(PWINFO_TRNORIGLOCREF, r.Finalizacao);
        add(PWINFO_TRNORIGREQNUM, IntToStr(r.NumeroLoteTransacao));
        for (uint16_t id : {PWINFO_CARDTYPE, PWINFO_VIRTMERCH, PWINFO_AUTMERCHID, PWINFO_FINTYPE}) {
            // Blank fields are skipped, so no empty parameter is sent.
            const std::string v = DecodificarValorPayGoWeb(r.Conteudo.LeInformacao(id).AsString());
            if (!Trim(v).empty()) add(id, v);
        }
    }
    FazerRequisicao(OperacaoCNC, "CNC", &p, 0, "", Valor);
    const bool ok = ExecutarRequisicao();
    if (ok) ProcessarResposta();
    return ok;
}

// Finds the full response behind the three identifiers, falling back to the current one. Callers
// compare the address with Resp() to tell the cases apart. The reference points into the pending
// list and must not be kept once the list changes.
const TDAZaTEFDResp& TDAZaTEFDPayGoWeb::RespostaDaTransacao(const std::string& Rede, const std::string& NSU,
                                                            const std::string& Finalizacao) {
    TDAZaTEFDRespostasPendentes& pendentes = Owner().RespostasPendentes();
    for (int i = 0; i < pendentes.Count(); ++i) {
        auto* p = dynamic_cast<TDAZaTEFDResp*>(&pendentes.Objects(i));
        // The list can hold other managers' transactions, so the kind is compared along with all
        // three identifiers.
        if (p && p->TipoGP == TDAZaTEFDTipo::gpPayGoWeb && p->Rede == Rede && p->NSU == NSU &&
            p->Finalizacao == Finalizacao)
            return *p;
    }
    return Resp();
}

// The library recognises a transaction by five references taken together, so the response must be
// the one that was answered.
void TDAZaTEFDPayGoWeb::FinalizarTransacaoPGWeb(uint32_t Status, const TDAZaTEFDResp& r) {
    FPGWebAPI->FinalizarTransacao(Status, IntToStr(r.NumeroLoteTransacao), r.Finalizacao, r.NSU, r.Estabelecimento,
                                  r.Rede);
}

void TDAZaTEFDPayGoWeb::CNF() {
    // A transaction that does not await confirmation is left alone.
    if (Resp().Confirmar) TDAZaTEFDClass::CNF();
}

void TDAZaTEFDPayGoWeb::CNF(const std::string& Rede, const std::string& NSU, const std::string& Finalizacao,
                            const std::string&) {
    const TDAZaTEFDResp& r = RespostaDaTransacao(Rede, NSU, Finalizacao);
    // A pending transaction the library does not hold for a confirmation has nothing to confirm.
    if (&r != &Resp() && !r.Confirmar) return;
    // Request number and merchant come from the response found, the other references from the
    // caller.
    FPGWebAPI->FinalizarTransacao(PWCNF_CNF_AUTO, IntToStr(r.NumeroLoteTransacao), Finalizacao, NSU,
                                  r.Estabelecimento, Rede);
}

void TDAZaTEFDPayGoWeb::NCN() {
    if (Resp().Confirmar) TDAZaTEFDClass::NCN();
}

void TDAZaTEFDPayGoWeb::NCN(const std::string& Rede, const std::string& NSU, const std::string& Finalizacao, double,
                            const std::string&) {
    const TDAZaTEFDResp& r = RespostaDaTransacao(Rede, NSU, Finalizacao);
    // The same rule as in CNF: a pending entry that needs no confirmation cannot be undone this
    // way.
    if (&r != &Resp() && !r.Confirmar) return;
    // Settles the transaction as reversed, where CNF settles it as confirmed.
    FPGWebAPI->FinalizarTransacao(PWCNF_REV_FISC_AUT, IntToStr(r.NumeroLoteTransacao), Finalizacao, NSU,
                                  r.Estabelecimento, Rede);
}

// Asks the customer for a number on the PIN pad. The letters F, X and J choose CPF, telephone and
// CNPJ; other text is read as a prompt number. Returns false when nothing was typed.
bool TDAZaTEFDPayGoWeb::CDP(const std::string& EntidadeCliente, std::string& Resposta) {
    const std::string e = Trim(EntidadeCliente);
    int prompt;
    if (e == "F")
        prompt = PWDPIN_DIGITE_O_CPF;
    else if (e == "X")
        prompt = PWDPIN_DIGITE_O_TELEFONE;
    else if (e == "J")
        prompt = PWDPIN_DIGITE_O_CNPJ;
    else
        prompt = StrToIntDef(e, 0);
    uint8_t minimo, maximo;
    // Sets the shortest and longest input for each prompt: "11" accepts exactly 4 characters, "12"
    // from 3 to 5. A prompt outside 1 to 14 throws before the PIN pad is used.
    switch (prompt) {
        case 1: case 2: minimo = 2, maximo = 2; break;
        case 3: case 4: minimo = 8, maximo = 9; break;
        case 5: case 6: minimo = 10, maximo = 11; break;
        case 7: case 8: minimo = 11, maximo = 11; break;
        case 9: case 10: minimo = 5, maximo = 11; break;
        case 11: minimo = 4, maximo = 4; break;
        case 12: minimo = 3, maximo = 5; break;
        case 13: case 14: minimo = 14, maximo = 14; break;
        default: throw EDAZaTEFDErro(Format("Captura Tipo: %s não suportada por: %s", {EntidadeCliente, ClassName()}));
    }
    Resposta = FPGWebAPI->ObterDadoPinPad(uint16_t(prompt), minimo, maximo, 30);
    return !Resposta.empty();
}

void TDAZaTEFDPayGoWeb::ExibirMensagemPinPad(const std::string& MsgPinPad) { FPGWebAPI->ExibirMensagemPinPad(MsgPinPad); }

// Answers the library when it reports a transaction left open. Status goes in and out by
// reference, and its value on return is the decision.
void TDAZaTEFDPayGoWeb::AvaliarTransacaoPendenteLib(uint32_t& Status, const std::string& ReqNum,
                                                    const std::string& LocRef, const std::string& ExtRef,
                                                    const std::string& VirtMerch, const std::string& AuthSyst) {
    // The pending transaction as a response, for the application's handlers.
    TDAZaTEFDRespPayGoWeb pendente;
    pendente.Conteudo.GravaInformacao(PWINFO_REQNUM, 0, ReqNum);
    pendente.Conteudo.GravaInformacao(PWINFO_AUTLOCREF, 0, LocRef);
    pendente.Conteudo.GravaInformacao(PWINFO_AUTEXTREF, 0, ExtRef);
    pendente.Conteudo.GravaInformacao(PWINFO_VIRTMERCH, 0, VirtMerch);
    pendente.Conteudo.GravaInformacao(PWINFO_AUTHSYST, 0, AuthSyst);
    // Marks the response as awaiting confirmation, as the library's own line would.
    pendente.Conteudo.GravaInformacao(PWINFO_CNFREQ, 0, "1");
    // Turns the lines into properties, which the handlers read.
    pendente.ConteudoToProperty();
    const bool confirmar = Owner().ResolverPendente(pendente, ConfirmarTransacoesPendentes());
    // Set before the handler runs, so the handler sees the default decision and may replace it.
    Status = confirmar ? PWCNF_CNF_MANU_AUT : PWCNF_REV_MANU_AUT;
    if (OnAvaliarTransacaoPendente)
        OnAvaliarTransacaoPendente(Status, Format("Transação Pendente.\r\n%s\r\nNSU: %s", {AuthSyst, ExtRef}), pendente);
}

// Settles at start-up what backup files of earlier runs describe. Each file is read into Resp(),
// decided on, settled and deleted; a file that fails stays and does not stop the rest. The
// parameter is ignored.
void TDAZaTEFDPayGoWeb::VerificarTransacoesPendentesClass(bool) {
    TDAZaTEFD& c = Owner();
    // The backup files are the source here, so entries held in memory are dropped.
    c.RespostasPendentes().Clear();
    GravaLog(Name() + " VerificarTransacoesPendentesClass");

    // The reports, the cancellations and the ones without a confirmation first, then the others,
    // each group in the order of the files.
    const std::vector<std::string> backups = ListarBackups();
    std::deque<std::string> primeiros, outros;
    // Going backwards and inserting at the front keeps the file order in each group. With files 1,
    // 2 and 3, where only 2 is an already confirmed payment, the result is 1, 3, 2.
    for (auto it = backups.rbegin(); it != backups.rend(); ++it) {
        // A file that cannot be read keeps this value and joins the first group; the main loop
        // then reports its error.
        bool primeiro = true;
        try {
            Resp().LeArquivo(*it);
            primeiro = Resp().Header == "CNC" || Resp().Header == "ADM" || !Resp().CNFEnviado();
        } catch (const EDAZaTEFArquivo&) {
        }
        (primeiro ? primeiros : outros).push_front(*it);
    }
    std::deque<std::string> lista = primeiros;
    lista.insert(lista.end(), outros.begin(), outros.end());

    TDAZaTEFDRespostasPendentes confirmadas, canceladas;
    std::string nsusConfirmadas, nsusCanceladas;
    for (; !lista.empty(); lista.pop_front()) {
        const std::string arq = lista.front();
        // Handling an earlier file may have removed this one since the list was made.
        if (!ExisteArquivo(arq)) continue;
        try {
            Resp().LeArquivo(arq);
            Resp().TipoGP = TDAZaTEFDTipo::gpPayGoWeb;
            // A transaction that awaits no confirmation needs no message to the library; its file
            // is simply deleted.
            if (Resp().Confirmar) {
                // A separate copy is needed because a cancellation below overwrites Resp().
                auto copia = CriarResposta(Tipo());
                copia->Assign(Resp());
                copia->SetArqBackup(arq);
                const bool confirmarPadrao = ConfirmarTransacoesPendentes();
                const bool confirmar = c.ResolverPendente(*copia, confirmarPadrao);
                // The default decision, which the handler below can change through the reference.
                uint32_t status = confirmar ? PWCNF_CNF_MANU_AUT : PWCNF_REV_PWR_AUT;
                if (OnAvaliarTransacaoPendente) {
                    const std::string msg =
                        Format("Transação Pendente.\r\n%s\r\nR$ %s\r\n%s\r\nNSU: %s - Autorização: %s",
                               {FormatDateTime("dd/mm/yyyy hh:nn:ss", copia->DataHoraTransacaoLocal),
                                FormatFloat("#,##0.00", copia->ValorTotal), copia->Rede, copia->NSU,
                                copia->CodigoAutorizacaoTransacao});
                    OnAvaliarTransacaoPendente(status, msg, *copia);
                }
                // Judged from the final status, after the handler: any value other than these two
                // counts as a cancellation.
                bool confirmada = status == PWCNF_CNF_AUTO || status == PWCNF_CNF_MANU_AUT;
                // Three outcomes: if no confirmation was sent yet, the status goes to the library;
                // if one was sent and the decision is to confirm, nothing is left to do; if one
                // was sent and the decision is to undo, a new cancellation is needed.
                if (confirmada || !copia->CNFEnviado()) {
                    if (!copia->CNFEnviado()) FinalizarTransacaoPGWeb(status, *copia);
                } else {
                    // Lets CNC recognise the transaction as the current one and add its extra
                    // references. If the cancellation is refused, the transaction stays listed as
                    // confirmed.
                    Resp().Assign(*copia);
                    if (!CNC(copia->Rede, copia->NSU, copia->DataHoraTransacaoLocal, copia->ValorTotal,
                             copia->CodigoAutorizacaoTransacao))
                        confirmada = true;
                }
                // Taken before the copy is moved into one of the lists.
                const std::string nsu = copia->NSU;
                if (confirmada) {
                    if (!Trim(nsu).empty()) nsusConfirmadas += nsu + "\r\n";
                    confirmadas.Add(std::move(copia));
                } else {
                    if (!Trim(nsu).empty()) nsusCanceladas += nsu + "\r\n";
                    canceladas.Add(std::move(copia));
                }
            }
            ::unlink(arq.c_str());
        } catch (const std::exception& e) {
            // Caught inside the loop, so the remaining files are still handled.
            GravaLog(Name() + " VerificarTransacoesPendentesClass: " + arq + " Erro: " + e.what());
            // The case is recognised by the exact message, so a change to that text in the library
            // wrapper would send it to the other branch and keep the file.
            if (std::string(e.what()) ==
                "A transação informada para confirmação não existe ou já foi confirmada anteriormente") {
                // The library holds nothing for it any more: settled already.
                ::unlink(arq.c_str());
            } else {
                // Kept on disk for the next start; the operator knows which one it is.
                c.DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmOK,
                             "Não foi possível resolver a transação TEF pendente.\r\n" + std::string(e.what()) +
                                 "\r\nEla será tratada na próxima inicialização.");
            }
        }
    }
    // Otherwise the last backup read would remain as the current response.
    Resp().Clear();

    // An application handler replaces the message. Without one, the operator sees the NSUs, and
    // nothing is shown if none was known.
    if (confirmadas.Count() > 0) {
        if (c.OnDepoisConfirmarTransacoes)
            c.OnDepoisConfirmarTransacoes(confirmadas);
        else if (!nsusConfirmadas.empty())
            c.DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmOK,
                         "Transação TEF Confirmada.\r\nFavor reimprimir último Comprovante.\r\n" + nsusConfirmadas);
    }
    // Reported separately, since one start can both confirm and cancel transactions.
    if (canceladas.Count() > 0) {
        if (c.OnDepoisCancelarTransacoes)
            c.OnDepoisCancelarTransacoes(canceladas);
        else if (!nsusCanceladas.empty())
            c.DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmOK, "Transação TEF Cancelada.\r\n" + nsusCanceladas);
    }
}

}  // namespace vantre
