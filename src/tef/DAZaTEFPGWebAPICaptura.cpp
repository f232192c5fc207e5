// The capture step of the PayGo Web wrapper: the answers to the data the library asks for while a
// transaction executes (menus, typed fields, the card, PIN-pad steps, checkout messages and the
// PIX QR code), first from the settings and the extra parameters, otherwise through the
// application's events.

#include "tef/DAZaTEFPGWebAPI.h"

#include "base/Clock.h"
#include "base/Format.h"
#include "base/TaxNumbers.h"
#include "base/Text.h"
#include "base/TextUtils.h"

#include <cstring>

namespace vantre {

using namespace pgweb;
using TM = TDAZaTEFPGWebAPITerminalMensagem;
using OP = TDAZaTEFPGWebAPIOperacaoPinPad;

namespace {

// A text field of a capture (the library's 8-bit text) as the program's text.
template <size_t N>
std::string Texto(const char (&campo)[N]) {
    // The search for the terminator stops at N, so a field filled to its last byte without a zero
    // is still read within its bounds.
    std::string s(campo, strnlen(campo, N));
    // Text made only of ASCII bytes is returned as it is; one byte of 128 or more sends the whole
    // string through DecodeText.
    for (unsigned char c : s)
        if (c >= 128) return DecodeText(s);
    return s;
}

std::string SimNao(bool v) { return v ? "True" : "False"; }

// Checks the last digit against the ones before it. From right to left the digits are multiplied
// by 2, 3 and so on up to 9, then from 2 again, and a product above 9 is replaced by the sum of
// its two digits. For "1234" the sum is 3*2 + 2*3 + 1*4 = 16, the remainder is 6 and the expected
// digit is 10 - 6 = 4, so it passes. The argument must hold digits only, which
// ValidarRespostaCampo ensures before calling.
bool ValidarModulo10(const std::string& digitos) {
    if (digitos.size() < 2) return false;
    const std::string base = digitos.substr(0, digitos.size() - 1);
    int soma = 0, peso = 2;
    for (auto it = base.rbegin(); it != base.rend(); ++it) {
        int p = (*it - '0') * peso;
        if (p > 9) p = p / 10 + p % 10;
        soma += p;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 10;
    // A remainder of 0 needs its own case, because 10 - 0 would give a value that no single digit
    // can match.
    const int dv = resto == 0 ? 0 : 10 - resto;
    return digitos.back() - '0' == dv;
}

bool DataDDMMAAValida(const std::string& d) {
    if (d.size() != 6) return false;
    // The two-digit year is placed in the century of the current clock: during 2025 this gives
    // 2000, so "311299" is read as 31 December 2099.
    const int seculo = DecodeDateTime(Clock::Now()).Year / 100 * 100;
    TDateTime dt;
    // The pieces are taken as year, month and day from positions 4, 2 and 0. TryEncodeDate returns
    // false for an impossible date such as "310225" instead of raising an error.
    return TryEncodeDate(seculo + StrToInt(d.substr(4, 2)), StrToInt(d.substr(2, 2)), StrToInt(d.substr(0, 2)), dt);
}

// A refused answer always carries a message (an empty one would let the answer pass).
std::string Recusa(const std::string& msg) { return msg.empty() ? "VALOR INVÁLIDO" : msg; }

}  // namespace

// Passes one message to the application. The log gets the text as received, while the event gets
// it without a single leading carriage return. With no handler assigned the message is only
// logged.
void TDAZaTEFPGWebAPI::ExibirMensagem(const std::string& Msg, TM Terminal, int TempoMs) {
    GravarLog("  OnExibeMensagem( " + Msg + ", " + NomeTerminalMensagem(Terminal) + ", " + IntToStr(TempoMs) + " )", true);
    std::string m = Msg;
    if (!m.empty() && m[0] == '\r') m.erase(0, 1);
    if (OnExibeMensagem) OnExibeMensagem(m, Terminal, TempoMs);
}

void TDAZaTEFPGWebAPI::ExibirQRCode(const std::string& Dados) {
    GravarLog("  OnExibeQRCode( " + Dados + " )");
    if (OnExibeQRCode) OnExibeQRCode(Dados);
}

// Lets the application interrupt a wait and returns true when it asked for that. Without a handler
// the flag stays false, so the operation simply goes on.
bool TDAZaTEFPGWebAPI::AguardarPinPad(OP op) {
    bool cancelado = false;
    GravarLog("  OnAguardaPinPad( " + NomeOperacaoPinPad(op) + " )");
    if (OnAguardaPinPad) OnAguardaPinPad(op, cancelado);
    GravarLog("    Cancelado: " + SimNao(cancelado));
    return cancelado;
}

void TDAZaTEFPGWebAPI::RegistrarDadosCaptura(const PW_GetData& c, int indice) {
    // One line per field, the control characters of the texts by name.
    GravarLog(" PW_GetData: " + IntToStr(indice));
    // Every field value goes through this helper so that GravarLog gets the same flag for all of
    // them; these texts can hold line breaks that would split a log line.
    auto linha = [&](const std::string& nome, const std::string& valor) { GravarLog("  " + nome + ": " + valor, true); };
    linha("wIdentificador", PWINFOToString(c.wIdentificador));
    linha("bTipoDeDado", PWDATToString(c.bTipoDeDado));
    linha("szPrompt", Texto(c.szPrompt));
    linha("bNumOpcoesMenu", IntToStr(c.bNumOpcoesMenu));
    // The option count is a byte and could report up to 255, so the loop is held to 40 entries
    // here and in the other methods that walk the menu tables.
    const int opcoes = c.bNumOpcoesMenu > 40 ? 40 : c.bNumOpcoesMenu;
    for (int i = 0; i < opcoes; ++i) {
        linha("vszTextoMenu_" + IntToStr(i), Texto(c.vszTextoMenu[i]));
        linha("vszValorMenu_" + IntToStr(i), Texto(c.vszValorMenu[i]));
    }
    linha("szMascaraDeCaptura", Texto(c.szMascaraDeCaptura));
    linha("bTiposEntradaPermitidos", PWTYPToString(c.bTiposEntradaPermitidos));
    linha("bTamanhoMinimo", IntToStr(c.bTamanhoMinimo));
    linha("bTamanhoMaximo", IntToStr(c.bTamanhoMaximo));
    linha("ulValorMinimo", IntToStr(c.ulValorMinimo));
    linha("ulValorMaximo", IntToStr(c.ulValorMaximo));
    linha("bOcultarDadosDigitados", IntToStr(c.bOcultarDadosDigitados));
    linha("bValidacaoDado", PWVALToString(c.bValidacaoDado));
    linha("bAceitaNulo", IntToStr(c.bAceitaNulo));
    // The initial value may already hold an answer, so it goes through ValorParaLog with its id
    // instead of being written directly.
    linha("szValorInicial", ValorParaLog(c.wIdentificador, Texto(c.szValorInicial)));
    linha("bTeclasDeAtalho", IntToStr(c.bTeclasDeAtalho));
    linha("szMsgValidacao", Texto(c.szMsgValidacao));
    linha("szMsgConfirmacao", Texto(c.szMsgConfirmacao));
    linha("szMsgDadoMaior", Texto(c.szMsgDadoMaior));
    linha("szMsgDadoMenor", Texto(c.szMsgDadoMenor));
    linha("bCapturarDataVencCartao", IntToStr(c.bCapturarDataVencCartao));
    linha("ulTipoEntradaCartao", IntToStr(c.ulTipoEntradaCartao));
    linha("bItemInicial", IntToStr(c.bItemInicial));
    linha("bNumeroCapturas", IntToStr(c.bNumeroCapturas));
    linha("szMsgPrevia", Texto(c.szMsgPrevia));
    linha("bTipoEntradaCodigoBarras", IntToStr(c.bTipoEntradaCodigoBarras));
    linha("bOmiteMsgAlerta", IntToStr(c.bOmiteMsgAlerta));
    linha("bIniciaPelaEsquerda", IntToStr(c.bIniciaPelaEsquerda));
    linha("bNotificarCancelamento", IntToStr(c.bNotificarCancelamento));
    linha("bAlinhaPelaDireita", IntToStr(c.bAlinhaPelaDireita));
}

// Answers the captures in order, trying ObterDadoAutomatico first and asking the application only
// when that gives nothing. The first result other than PWRET_OK ends both loops and is returned;
// answers already given by then have been passed to AdicionarParametro and are not withdrawn here.
int16_t TDAZaTEFPGWebAPI::ObterDados(PW_GetData* capturas, int16_t quantidade) {
    GravarLog("TDAZaTEFPGWebAPI.ObterDados( " + IntToStr(quantidade) + " )");
    int16_t r = PWRET_OK;
    for (int i = 0; i < quantidade && r == PWRET_OK; ++i) {
        const PW_GetData& c = capturas[i];
        RegistrarDadosCaptura(c, i);
        // An automatic answer settles the whole capture, so neither the preliminary message nor
        // the repetitions below take place.
        if (ObterDadoAutomatico(c)) continue;
        const std::string previa = Trim(Texto(c.szMsgPrevia));
        if (!previa.empty()) ExibirMensagem(previa, TM::tmOperador, 5000);
        // A count of 0 or 1 means a single pass; a count of 3 runs the same capture three times,
        // unless one of them fails.
        const int vezes = c.bNumeroCapturas > 1 ? c.bNumeroCapturas : 1;
        for (int n = 0; n < vezes && r == PWRET_OK; ++n) {
            // The PIN-pad kinds receive the position i rather than the structure, because the
            // library's functions identify the capture by its index in the array it filled. The
            // array must therefore keep its order.
            switch (c.bTipoDeDado) {
                case 0: break;
                case PWDAT_MENU: r = CapturarMenu(c); break;
                case PWDAT_TYPED:
                case PWDAT_USERAUTH: r = CapturarDadoDigitado(c); break;
                case PWDAT_CARDINF: r = CapturarCartao(c, i); break;
                case PWDAT_PPENTRY: r = ExecutarOperacaoPinPad(i, OP::ppGetData); break;
                case PWDAT_PPENCPIN: r = ExecutarOperacaoPinPad(i, OP::ppGetPIN); break;
                case PWDAT_CARDOFF: r = ExecutarOperacaoPinPad(i, OP::ppGoOnChip); break;
                case PWDAT_CARDONL: r = ExecutarOperacaoPinPad(i, OP::ppFinishChip); break;
                case PWDAT_PPCONF: r = ExecutarOperacaoPinPad(i, OP::ppConfirmData); break;
                case PWDAT_BARCODE: r = CapturarCodigoBarras(c); break;
                case PWDAT_PPREMCRD:
                    if (FPinPadUsado) {
                        ExibirMensagem("REMOVER O CARTAO", TM::tmTodas, -1);
                        FPinPadUsado = false;
                    }
                    r = ExecutarOperacaoPinPad(i, OP::ppRemoveCard);
                    break;
                case PWDAT_PPGENCMD: r = ExecutarOperacaoPinPad(i, OP::ppGenericCMD); break;
                case PWDAT_PPDATAPOSCNF: r = ExecutarOperacaoPinPad(i, OP::ppDataConfirmation); break;
                case PWDAT_DSPCHECKOUT: r = CapturarMensagemCheckout(c); break;
                case PWDAT_TSTKEY: r = ExecutarOperacaoPinPad(i, OP::ppTestKey); break;
                case PWDAT_DSPQRCODE: r = CapturarQRCode(c); break;
                default: GerarErro(Format("Não sei tratar Tipo de Dado: %d", {int(c.bTipoDeDado)}));
            }
        }
    }
    return r;
}

// Tries to answer without the user and returns true when it did. Only menus, typed fields and user
// authentication qualify; the other kinds need a device or a display step. An extra parameter for
// the id takes precedence over the settings, and if it is present but empty the settings are not
// consulted either, so the question goes to the application.
bool TDAZaTEFPGWebAPI::ObterDadoAutomatico(const PW_GetData& c) {
    if (c.bTipoDeDado != PWDAT_MENU && c.bTipoDeDado != PWDAT_TYPED && c.bTipoDeDado != PWDAT_USERAUTH) return false;
    const uint16_t id = c.wIdentificador;
    std::string resposta;
    const auto& itens = FParametrosAdicionais.Itens();
    if (auto it = itens.find(id); it != itens.end()) {
        resposta = it->second;
    } else {
        switch (id) {
            case PWINFO_POSID: resposta = FPontoCaptura; break;
            case PWINFO_DESTTCPIP:
                if (!FEnderecoIP.empty()) {
                    // The default port is stored in the field, not just used in this answer, so
                    // later reads of FPortaTCP see it too. Without an address nothing is answered
                    // and the port stays as it was.
                    if (FPortaTCP.empty()) FPortaTCP = "17502";
                    resposta = FEnderecoIP + ":" + FPortaTCP;
                }
                break;
            case PWINFO_MERCHCNPJCPF: resposta = SomenteNumeros(FCNPJEstabelecimento); break;
            case PWINFO_MERCHNAMEPDC: resposta = FNomeEstabelecimento; break;
            // A negative port means that no PIN-pad is in use; port 0 already answers "1".
            case PWINFO_USINGPINPAD: resposta = PortaPinPad < 0 ? "0" : "1"; break;
            case PWINFO_PPCOMMPORT: resposta = IntToStr(PortaPinPad); break;
            default: break;
        }
    }
    if (resposta.empty()) return false;
    GravarLog("  ParametrosAdicionais");
    // For a menu the prepared answer must equal one of the option values, not the text shown to
    // the user. Otherwise it is reported as an error naming the id, with the value passed through
    // ValorParaLog.
    if (c.bNumOpcoesMenu > 0) {
        bool achou = false;
        const int opcoes = c.bNumOpcoesMenu > 40 ? 40 : c.bNumOpcoesMenu;
        for (int i = 0; i < opcoes && !achou; ++i) achou = Texto(c.vszValorMenu[i]) == resposta;
        if (!achou)
            GerarErro(Format("ParametrosAdicionais: Valor %s é inválido para %s",
                             {ValorParaLog(id, resposta), PWINFOToString(id)}));
    }
    AdicionarParametro(id, resposta);
    return true;
}

// Shows the options and answers with the value paired with the chosen one. The index exchanged
// with the handler counts from zero, even when the texts carry shortcut numbers from 1.
int16_t TDAZaTEFPGWebAPI::CapturarMenu(const PW_GetData& c) {
    std::vector<std::string> opcoes;
    const int n = c.bNumOpcoesMenu > 40 ? 40 : c.bNumOpcoesMenu;
    for (int i = 0; i < n; ++i) {
        std::string t = Trim(Texto(c.vszTextoMenu[i]));
        // The first option, index 0, is shown as "1 - ..." so that the number matches the key the
        // user presses.
        if (c.bTeclasDeAtalho == 1) t = IntToStr(i + 1) + " - " + t;
        opcoes.push_back(t);
    }
    // The handler starts from the library's suggested option, so leaving the index untouched
    // selects that one.
    int item = c.bItemInicial;
    bool cancelado = false;
    const std::string titulo = Trim(Texto(c.szPrompt));
    GravarLog("  OnExibeMenu( " + titulo + " )", true);
    // The event is called without a test for a handler, so one must be assigned before a menu can
    // be captured.
    OnExibeMenu(titulo, opcoes, item, cancelado);
    GravarLog("    Resposta: " + IntToStr(item) + ", Cancelado: " + SimNao(cancelado));
    // An index outside the options counts as a cancellation. The limit of 40 is tested besides the
    // reported count, so that the read of vszValorMenu below stays within the entries that were
    // shown.
    if (cancelado || item < 0 || item >= c.bNumOpcoesMenu || item >= 40) return PWRET_CANCEL;
    AdicionarParametro(c.wIdentificador, Texto(c.vszValorMenu[item]));
    return PWRET_OK;
}

// Translates the library's structure into the definition given to OnObtemCampo. Texts are decoded
// and trimmed, and the flags become true only for the value 1.
void TDAZaTEFPGWebAPI::PreencherDefinicaoCampo(const PW_GetData& c, TDAZaTEFPGWebAPIDefinicaoCampo& d) {
    d.Titulo = Trim(Texto(c.szPrompt));
    d.MascaraDeCaptura = Trim(Texto(c.szMascaraDeCaptura));
    // Values above the known range fall back to the widest entry type, 7, while an unknown
    // validation kind below becomes 0, no validation.
    d.TiposEntradaPermitidos = c.bTiposEntradaPermitidos > 7 ? 7 : c.bTiposEntradaPermitidos;
    d.TamanhoMinimo = c.bTamanhoMinimo;
    d.TamanhoMaximo = c.bTamanhoMaximo;
    d.ValorMinimo = c.ulValorMinimo;
    d.ValorMaximo = c.ulValorMaximo;
    d.OcultarDadosDigitados = c.bOcultarDadosDigitados == 1;
    // This limit also keeps a 100 or 101 sent by the library from being taken for our own password
    // kinds; those are set only by the id test further down.
    d.ValidacaoDado = c.bValidacaoDado > 6 ? 0 : c.bValidacaoDado;
    d.AceitaNulo = c.bAceitaNulo == 1;
    d.ValorInicial = Trim(Texto(c.szValorInicial));
    d.bTeclasDeAtalho = c.bTeclasDeAtalho == 1;
    d.MsgValidacao = Trim(Texto(c.szMsgValidacao));
    d.MsgConfirmacao = Trim(Texto(c.szMsgConfirmacao));
    d.MsgDadoMaior = Trim(Texto(c.szMsgDadoMaior));
    d.MsgDadoMenor = Trim(Texto(c.szMsgDadoMenor));
    d.TipoEntradaCodigoBarras = c.bTipoEntradaCodigoBarras;
    d.OmiteMsgAlerta = c.bOmiteMsgAlerta == 1;
    // For the two password ids the library's own choice of validation, entry type and visibility
    // is replaced, so the field is hidden whatever the capture said. A title is supplied only when
    // the library sent none.
    if (c.wIdentificador == PWINFO_AUTHMNGTUSER || c.wIdentificador == PWINFO_AUTHTECHUSER) {
        const bool gerente = c.wIdentificador == PWINFO_AUTHMNGTUSER;
        d.ValidacaoDado = gerente ? PWVAL_SenhaGerente : PWVAL_SenhaTecnica;
        d.TiposEntradaPermitidos = PWTYP_AlfaNumEsp;
        d.OcultarDadosDigitados = true;
        if (d.Titulo.empty()) d.Titulo = gerente ? "INFORME A SENHA DO GERENTE" : "INFORME A SENHA TÉCNICA";
    }
}

// Repeats OnObtemCampo until the handler cancels, declares the answer valid, or the checks here
// find no objection. Returns false only on cancellation. The definition is not const because
// double typing changes its title between rounds.
bool TDAZaTEFPGWebAPI::ObterCampoDigitado(const PW_GetData& c, TDAZaTEFPGWebAPIDefinicaoCampo& d,
                                          std::string& resposta) {
    resposta = d.ValorInicial;
    // What the log may show of the answer: never a password or a hidden field, card data masked.
    auto paraLog = [&](const std::string& r) {
        if (r.empty()) return r;
        if (d.OcultarDadosDigitados || d.ValidacaoDado == PWVAL_SenhaGerente || d.ValidacaoDado == PWVAL_SenhaTecnica)
            return std::string("****");
        return ValorParaLog(c.wIdentificador, r);
    };
    bool primeira = true;
    std::string lembrada;
    for (;;) {
        bool validado = false, cancelado = false;
        GravarLog("  OnObtemCampo");
        OnObtemCampo(d, resposta, validado, cancelado);
        GravarLog("    Resposta: " + paraLog(resposta) + ", Valido: " + SimNao(validado) + ", Cancelado: " +
                  SimNao(cancelado));
        if (cancelado) return false;
        // A handler that sets this flag takes over the validation: the answer is accepted exactly
        // as given, without trimming, the second typing or ValidarRespostaCampo.
        if (validado) return true;
        resposta = Trim(resposta);
        std::string msg;
        if (d.ValidacaoDado == PWVAL_DuplaDigitacao) {
            // The first entry is only remembered. The field is then asked again under the
            // confirmation title and reset to its initial value, so the user does not see what was
            // typed before. Later rounds are compared with this first entry.
            if (primeira) {
                primeira = false;
                lembrada = resposta;
                d.Titulo = Trim(Texto(c.szMsgConfirmacao));
                resposta = d.ValorInicial;
                continue;
            }
            if (resposta != lembrada) msg = d.MsgValidacao;
        } else {
            msg = ValidarRespostaCampo(resposta, d);
        }
        if (msg.empty()) return true;
        // The refused answer stays in resposta, so the next round offers it for correction. The
        // definition can suppress the warning, but the question is still repeated.
        if (!d.OmiteMsgAlerta) ExibirMensagem(msg, TM::tmOperador, 5000);
    }
}

// Returns an empty string when the answer is accepted and the message to show when it is refused.
// For the numeric kinds it also rewrites the caller's answer to digits only, so "12/27" comes back
// as "1227".
std::string TDAZaTEFPGWebAPI::ValidarRespostaCampo(std::string& AResposta,
                                                   const TDAZaTEFPGWebAPIDefinicaoCampo& ADefinicaoCampo) {
    const TDAZaTEFPGWebAPIDefinicaoCampo& d = ADefinicaoCampo;
    const std::string msg = Trim(d.MsgValidacao);
    bool valido = true;
    // The range test relies on kinds 2 to 5 having consecutive numbers; a kind inserted between
    // them would also have its answer stripped to digits.
    if (d.ValidacaoDado >= PWVAL_Modulo10 && d.ValidacaoDado <= PWVAL_DDMMAA) {
        AResposta = SomenteNumeros(AResposta);
        const std::string& r = AResposta;
        switch (d.ValidacaoDado) {
            case PWVAL_Modulo10: valido = ValidarModulo10(r); break;
            // A CPF has 11 digits and a CNPJ 14, so anything longer than 11 is checked as a CNPJ.
            case PWVAL_CPF_CNPJ: valido = r.size() > 11 ? ValidaCNPJ(r) : ValidaCPF(r); break;
            // Month and year are checked as a full date by adding the first day: "1227" becomes
            // "011227", a real date, while "1327" fails on month 13.
            case PWVAL_MMAA: valido = r.size() == 4 && DataDDMMAAValida("01" + r); break;
            case PWVAL_DDMMAA: valido = DataDDMMAAValida(r); break;
            default: break;
        }
        return valido ? std::string() : Recusa(msg);
    }
    if (d.ValidacaoDado == PWVAL_NaoVazio && AResposta.empty()) return Recusa(msg);
    if (d.TiposEntradaPermitidos == PWTYP_Numerico) {
        // Text that is not a number becomes -1, which lies below any minimum other than zero. A
        // limit of 0 means no limit, and both limits are widened to 64 bits so that the comparison
        // with -1 stays signed.
        const int64_t v = StrToInt64Def(Trim(AResposta), -1);
        if (d.ValorMaximo != 0 && int64_t(d.ValorMaximo) < v) return Recusa(Trim(d.MsgDadoMaior));
        if (d.ValorMinimo != 0 && int64_t(d.ValorMinimo) > v) return Recusa(Trim(d.MsgDadoMenor));
    }
    return std::string();
}

int16_t TDAZaTEFPGWebAPI::CapturarDadoDigitado(const PW_GetData& c) {
    TDAZaTEFPGWebAPIDefinicaoCampo d;
    PreencherDefinicaoCampo(c, d);
    std::string resposta;
    if (!ObterCampoDigitado(c, d, resposta)) return PWRET_CANCEL;
    // The handler may return the number with its punctuation, so it is reduced to digits here, as
    // ObterDadoAutomatico does for the configured one.
    if (c.wIdentificador == PWINFO_MERCHCNPJCPF) resposta = SomenteNumeros(resposta);
    AdicionarParametro(c.wIdentificador, resposta);
    return PWRET_OK;
}

// Chooses between reading and typing the card. Type 1 goes straight to typing. Type 2 reads and
// turns to typing only on PWRET_FALLBACK. Any other type does so on a fallback too, and also after
// a cancelled reading when PerguntarCartaoDigitadoAposCancelarLeitura is set. Other results, such
// as a timeout, are returned unchanged.
int16_t TDAZaTEFPGWebAPI::CapturarCartao(const PW_GetData& c, int indice) {
    if (c.ulTipoEntradaCartao == 1) return CapturarCartaoDigitado(c);
    const int16_t r = ExecutarOperacaoPinPad(indice, OP::ppGetCard);
    const bool digitar = c.ulTipoEntradaCartao == 2
                             ? r == PWRET_FALLBACK
                             : r == PWRET_FALLBACK || (r == PWRET_CANCEL && PerguntarCartaoDigitadoAposCancelarLeitura);
    return digitar ? CapturarCartaoDigitado(c) : r;
}

int16_t TDAZaTEFPGWebAPI::CapturarCartaoDigitado(const PW_GetData& c) {
    // The capture is copied so that the id can be changed to the card number's; ObterCampoDigitado
    // passes that id to ValorParaLog when it logs the answer.
    PW_GetData cartao = c;
    cartao.wIdentificador = PWINFO_CARDFULLPAN;
    TDAZaTEFPGWebAPIDefinicaoCampo d;
    PreencherDefinicaoCampo(cartao, d);
    // The capture may describe a field that accepts no typing, as the card was to be read by the
    // device; numeric entry makes it usable.
    if (d.TiposEntradaPermitidos == PWTYP_ReadOnly) d.TiposEntradaPermitidos = PWTYP_Numerico;
    std::string numero;
    if (!ObterCampoDigitado(cartao, d, numero)) return PWRET_CANCEL;
    AdicionarParametro(PWINFO_CARDFULLPAN, numero);
    // Zero is the value that asks for the expiry date. By then the card number has already been
    // added, and cancelling the date still returns PWRET_CANCEL.
    if (c.bCapturarDataVencCartao == 0) {
        PW_GetData venc = cartao;
        venc.wIdentificador = PWINFO_CARDEXPDATE;
        TDAZaTEFPGWebAPIDefinicaoCampo dv;
        PreencherDefinicaoCampo(venc, dv);
        if (dv.TiposEntradaPermitidos == PWTYP_ReadOnly) dv.TiposEntradaPermitidos = PWTYP_Numerico;
        dv.Titulo = "VENCIMENTO CARTAO";
        dv.MascaraDeCaptura = "@@/@@";
        dv.ValidacaoDado = PWVAL_MMAA;
        // The definition comes from the card capture, so its initial value is cleared to keep it
        // out of the date field.
        dv.ValorInicial.clear();
        std::string validade;
        if (!ObterCampoDigitado(venc, dv, validade)) return PWRET_CANCEL;
        // A handler that validates by itself may return the text with its mask, so "12/27" is
        // reduced to "1227" here.
        AdicionarParametro(PWINFO_CARDEXPDATE, SomenteNumeros(validade));
    }
    return PWRET_OK;
}

int16_t TDAZaTEFPGWebAPI::CapturarCodigoBarras(const PW_GetData& c) {
    TDAZaTEFPGWebAPIDefinicaoCampo d;
    PreencherDefinicaoCampo(c, d);
    std::string codigo;
    if (!ObterCampoDigitado(c, d, codigo)) return PWRET_CANCEL;
    AdicionarParametro(PWINFO_BARCODE, codigo);
    // The code alone is not the full answer: the way it was entered goes with it under a second
    // id, taken from the capture and not from the handler.
    AdicionarParametro(PWINFO_BARCODENTMODE, IntToStr(c.bTipoEntradaCodigoBarras));
    return PWRET_OK;
}

// Starts one PIN-pad operation and then waits for its end in AguardarEventoPinPad. The operation
// selects the library function and the name to log; all take the capture's index except card
// removal, which takes none and is called separately.
int16_t TDAZaTEFPGWebAPI::ExecutarOperacaoPinPad(int indice, OP op) {
    FPinPadUsado = true;
    TPW_iPPIndice f = nullptr;
    const char* nome = nullptr;
    bool opcional = false;
    switch (op) {
        case OP::ppGetCard: f = F->PPGetCard, nome = "PW_iPPGetCard"; break;
        case OP::ppGetPIN: f = F->PPGetPIN, nome = "PW_iPPGetPIN"; break;
        case OP::ppGetData: f = F->PPGetData, nome = "PW_iPPGetData"; break;
        case OP::ppGoOnChip: f = F->PPGoOnChip, nome = "PW_iPPGoOnChip"; break;
        case OP::ppFinishChip: f = F->PPFinishChip, nome = "PW_iPPFinishChip"; break;
        case OP::ppConfirmData: f = F->PPConfirmData, nome = "PW_iPPConfirmData"; break;
        case OP::ppGenericCMD: f = F->PPGenericCMD, nome = "PW_iPPGenericCMD"; break;
        case OP::ppDataConfirmation: f = F->PPDataConfirmation, nome = "PW_iPPDataConfirmation", opcional = true; break;
        case OP::ppTestKey: f = F->PPTestKey, nome = "PW_iPPTestKey", opcional = true; break;
        case OP::ppRemoveCard: break;
        default: GerarErro("Parâmetros obrigatórios não informados");
    }
    int16_t r;
    if (op == OP::ppRemoveCard) {
        ExigirCarregada(reinterpret_cast<const void*>(F->PPRemoveCard));
        GravarLog("PW_iPPRemoveCard");
        r = F->PPRemoveCard();
    } else {
        if (!f) {
            // The two functions marked optional may be absent from the loaded library; the step
            // then ends as a cancellation instead of an error.
            if (opcional) return PWRET_CANCEL;
            Recusar("Biblioteca PGWebLib não foi inicializada");
        }
        GravarLog(std::string(nome) + "( " + IntToStr(indice) + " )");
        r = f(uint16_t(indice));
    }
    GravarLog("  " + PWRETToString(r));
    if (r == PWRET_INVPARAM) Recusar("O valor de uiIndex informado não corresponde a uma captura de dados deste tipo.");
    if (r == PWRET_DLLNOTINIT) Recusar("Biblioteca PGWebLib não foi inicializada");
    if (r != PWRET_OK) {
        GerarErro(ObterMensagemResultado());
        return r;
    }
    // PWRET_OK here only means that the operation was started; its outcome comes from the event
    // loop.
    return AguardarEventoPinPad(op);
}

// Polls the library until the operation ends. OK, cancel, timeout and fallback go back to the
// caller to decide on; a display event or an idle turn keeps the loop going, and the remaining
// results go to Recusar.
int16_t TDAZaTEFPGWebAPI::AguardarEventoPinPad(OP op) {
    ExigirCarregada(reinterpret_cast<const void*>(F->PPEventLoop));
    for (;;) {
        // The buffer is cleared on each turn, so text from an earlier event cannot be shown again.
        char buf[512] = {};
        GravarLog("PW_iPPEventLoop");
        const int16_t r = F->PPEventLoop(buf, 512);
        GravarLog("  " + PWRETToString(r));
        switch (r) {
            case PWRET_OK:
            case PWRET_CANCEL:
            case PWRET_TIMEOUT:
            case PWRET_FALLBACK: return r;
            case PWRET_DISPLAY: ExibirMensagem(Texto(buf), TM::tmTodas, -1); break;
            // The pause keeps the loop from taking the processor while the customer acts, yet the
            // application is still asked about cancelling about three times a second.
            case PWRET_NOTHING: Dormir(300); break;
            case PWRET_INVCALL: Recusar("Não há captura de dados no PIN-pad em curso.");
            case PWRET_DLLNOTINIT: Recusar("Biblioteca PGWebLib não foi inicializada");
            case PWRET_PPCOMERR: Recusar("Falha na comunicação com o PIN-pad.");
            default: Recusar(ObterMensagemResultado());
        }
        // Reached only after a message or an idle turn. If the application cancels, the
        // transaction is aborted and that result becomes the operation's.
        if (AguardarPinPad(op)) return AbortarTransacao();
    }
}

// Shows the text to the customer, gives the application one chance to cancel, and then answers the
// id with an empty value, as there is no data to return.
int16_t TDAZaTEFPGWebAPI::CapturarMensagemCheckout(const PW_GetData& c) {
    const std::string msg = Trim(Texto(c.szPrompt));
    if (!msg.empty()) ExibirMensagem(msg, TM::tmCliente, -1);
    if (AguardarPinPad(OP::ppLerQRCode)) return AbortarTransacao();
    AdicionarParametro(c.wIdentificador, "");
    return PWRET_OK;
}

int16_t TDAZaTEFPGWebAPI::CapturarQRCode(const PW_GetData& c) {
    const std::string qr = ObterInfo(PWINFO_AUTHPOSQRCODE);
    // When the capture comes again with the same code, the event is not raised again; only a
    // changed code is displayed. The checkout step that follows runs either way.
    if (qr != FQRCodeExibido) {
        FQRCodeExibido = qr;
        ExibirQRCode(qr);
    }
    return CapturarMensagemCheckout(c);
}

}  // namespace vantre
