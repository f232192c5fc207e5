#include "tef/screens/DialogosTEF.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

#include <memory>

#include "base/Dialogs.h"
#include "tef/DAZaTEFD.h"
#include "tef/DAZaTEFDCliDTEF.h"
#include "tef/DAZaTEFDCliSiTef.h"
#include "tef/DAZaTEFDPayGoWeb.h"
#include "tef/DAZaTEFDVeSPague.h"
#include "tef/screens/TelasDialogosTEF.h"
#include "ui/QtDialogs.h"

namespace vantre {
namespace {

bool TemTelas() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// What the PIN-pad is doing, as the operator reads it.
std::string TextoOperacaoPinPad(TDAZaTEFPGWebAPIOperacaoPinPad op) {
    using OP = TDAZaTEFPGWebAPIOperacaoPinPad;
    switch (op) {
        case OP::ppGetCard: return "Insira, passe ou aproxime o cartão no PIN-pad";
        case OP::ppGetPIN:
        case OP::ppGetPINBlock: return "Aguardando a senha no PIN-pad";
        case OP::ppGetData:
        case OP::ppGetUserData: return "Aguardando a digitação no PIN-pad";
        case OP::ppGoOnChip:
        case OP::ppFinishChip: return "Processando o cartão no PIN-pad";
        case OP::ppConfirmData:
        case OP::ppDataConfirmation: return "Aguardando a confirmação no PIN-pad";
        case OP::ppRemoveCard: return "Retire o cartão do PIN-pad";
        case OP::ppLerQRCode: return "Aguardando o pagamento pelo QR Code";
        default: return "Aguardando o PIN-pad";
    }
}

// The D-TEF card types a payment may take, with the library's operation numbers.
struct TipoCartaoPagamentoDTEF {
    const char* Descricao;
    int Numero;
};
constexpr TipoCartaoPagamentoDTEF kTiposCartaoDTEF[] = {
    {"Crédito", 1}, {"Débito", 2}, {"Voucher", 3}, {"Frota", 10}, {"QR Code", 13}};

// The dialogs' state: the windows that stay while a manager works. They are made when first
// needed and have no parent, so a closing screen disabled while the manager blocks input does not
// take them with it.
class TDialogosTEF {
public:
    ~TDialogosTEF() {
        if (!QCoreApplication::instance()) return;  // Qt is gone, and its windows with it
        delete FMensagem.data();
        delete FPinPad.data();
        delete FQRCode.data();
    }

    TfrmMensagemTEF& Mensagem() {
        if (!FMensagem) FMensagem = new TfrmMensagemTEF;
        return *FMensagem;
    }
    TfrmAguardaPinPadTEF& PinPad() {
        if (!FPinPad) FPinPad = new TfrmAguardaPinPadTEF;
        return *FPinPad;
    }
    TfrmQRCodeTEF& QRCode() {
        if (!FQRCode) FQRCode = new TfrmQRCodeTEF;
        return *FQRCode;
    }
    // A question ends the PIN-pad wait: the manager asks only when the PIN-pad is done.
    void AntesDePerguntar() {
        if (FPinPad) FPinPad->Fim();
    }

    // A menu through the program's Dialogs: the result (confirmed, cancelled, back) and the row.
    int Menu(const std::string& titulo, const std::vector<std::string>& opcoes, int inicial, bool permiteVoltar,
             int& item, const std::vector<std::string>& memo = {}) {
        if (!TemTelas()) return kTEFCancelado;
        AntesDePerguntar();
        TfrmMenuTEF f(titulo, opcoes, inicial, permiteVoltar, memo);
        DialogScreen tela(f, "TfrmMenuTEF");
        const int r = GetDialogs().ExecuteModal(tela);
        if (r == kTEFConfirmado) {
            if (f.ItemSelecionado < 0 || f.ItemSelecionado >= int(opcoes.size())) return kTEFCancelado;
            item = f.ItemSelecionado;
        }
        return r == kTEFConfirmado || r == kTEFVoltar ? r : kTEFCancelado;
    }

    // A typed field through the program's Dialogs: the result and, confirmed, the answer.
    int Campo(const TDefinicaoCampoTEF& d, std::function<std::string(std::string&)> validacao, std::string& resposta) {
        if (!TemTelas()) return kTEFCancelado;
        AntesDePerguntar();
        TfrmCampoTEF f(d);
        f.Validacao = std::move(validacao);
        DialogScreen tela(f, "TfrmCampoTEF");
        const int r = GetDialogs().ExecuteModal(tela);
        if (r == kTEFConfirmado) resposta = f.Resposta;
        return r == kTEFConfirmado || r == kTEFVoltar ? r : kTEFCancelado;
    }

private:
    QPointer<TfrmMensagemTEF> FMensagem;
    QPointer<TfrmAguardaPinPadTEF> FPinPad;
    QPointer<TfrmQRCodeTEF> FQRCode;
};

void VinculaPayGoWeb(const std::shared_ptr<TDialogosTEF>& d, TDAZaTEFPGWebAPI& api) {
    api.OnExibeMenu = [d](const std::string& titulo, const std::vector<std::string>& opcoes, int& item,
                          bool& cancelado) {
        if (d->Menu(titulo, opcoes, item, false, item) != kTEFConfirmado) cancelado = true;
    };
    TDAZaTEFPGWebAPI* pApi = &api;
    api.OnObtemCampo = [d, pApi](const TDAZaTEFPGWebAPIDefinicaoCampo& def, std::string& resposta, bool& validado,
                                 bool& cancelado) {
        TDefinicaoCampoTEF c;
        c.Titulo = def.Titulo;
        c.Mascara = def.MascaraDeCaptura;
        c.ValorInicial = resposta;
        c.TamanhoMinimo = def.TamanhoMinimo;
        c.TamanhoMaximo = def.TamanhoMaximo;
        c.SomenteDigitos = def.TiposEntradaPermitidos == PWTYP_Numerico;
        c.SomenteLeitura = def.TiposEntradaPermitidos == PWTYP_ReadOnly;
        c.Oculto = def.OcultarDadosDigitados;
        c.AceitaVazio = def.AceitaNulo;
        c.MsgDadoMenor = def.MsgDadoMenor;
        // A value typed twice is compared by the library's wrapper across two questions; every other
        // check runs while the dialog is open, so the operator corrects the answer in place.
        const bool duasVezes = def.ValidacaoDado == PWVAL_DuplaDigitacao;
        std::function<std::string(std::string&)> validacao;
        if (!duasVezes)
            validacao = [pApi, def](std::string& r) { return pApi->ValidarRespostaCampo(r, def); };
        if (d->Campo(c, std::move(validacao), resposta) != kTEFConfirmado) {
            cancelado = true;
            return;
        }
        validado = !duasVezes;
    };
    api.OnExibeMensagem = [d](const std::string& mensagem, TDAZaTEFPGWebAPITerminalMensagem terminal, int ms) {
        if (!TemTelas()) return;
        using TM = TDAZaTEFPGWebAPITerminalMensagem;
        const bool operador = terminal != TM::tmCliente, cliente = terminal != TM::tmOperador;
        if (ms > 0) {
            d->AntesDePerguntar();
            d->Mensagem().MostraPorTempo(mensagem, operador, cliente, ms);
            return;
        }
        TfrmAguardaPinPadTEF& pinpad = d->PinPad();
        if (pinpad.isVisible() && !mensagem.empty()) {
            // The PIN-pad's own display while the wait stands: shown in the wait window.
            pinpad.lMensagem->setText(QString::fromStdString(mensagem));
            ProcessMessages();
            return;
        }
        if (mensagem.empty() && operador && cliente) pinpad.Fim();
        d->Mensagem().Mostra(mensagem, operador, cliente);
    };
    api.OnAguardaPinPad = [d](TDAZaTEFPGWebAPIOperacaoPinPad op, bool& cancelar) {
        if (!TemTelas()) {
            ProcessMessages();
            return;
        }
        TfrmAguardaPinPadTEF& pinpad = d->PinPad();
        if (!pinpad.isVisible()) {
            // The PIN-pad's display came just before its wait: it moves into the wait window.
            TfrmMensagemTEF& m = d->Mensagem();
            const QString texto = m.lMensagemOperador->text();
            if (!texto.isEmpty() && m.isVisible()) {
                pinpad.lMensagem->setText(texto);
                m.Mostra("", true, true);
            }
        }
        cancelar = pinpad.Aguarda(TextoOperacaoPinPad(op));
    };
}

void VinculaCliSiTef(const std::shared_ptr<TDialogosTEF>& d, TDAZaTEFDCliSiTef& m) {
    m.OnExibeMenu = [d](const std::string& titulo, const std::vector<std::string>& opcoes, int& item, bool& voltar) {
        int escolhido = -1;
        const int r = d->Menu(titulo, opcoes, 0, true, escolhido);
        if (r == kTEFVoltar) voltar = true;
        item = r == kTEFConfirmado ? escolhido : -1;
    };
    m.OnObtemCampo = [d](const std::string& titulo, int minimo, int maximo, int /*tipoCampo*/,
                         TDAZaTEFDCliSiTefOperacaoCampo op, std::string& resposta, bool& digitado, bool& voltar) {
        using OP = TDAZaTEFDCliSiTefOperacaoCampo;
        TDefinicaoCampoTEF c;
        c.Titulo = titulo;
        c.ValorInicial = resposta;
        c.TamanhoMinimo = minimo;
        c.TamanhoMaximo = maximo;
        c.Valor = op == OP::tcDouble;
        c.SomenteDigitos = op == OP::tcCMC7 || op == OP::tcBarCode;
        c.PermiteVoltar = true;
        const int r = d->Campo(c, {}, resposta);
        if (r == kTEFVoltar) voltar = true;
        else if (r != kTEFConfirmado) digitado = false;
    };
}

void VinculaVeSPague(const std::shared_ptr<TDialogosTEF>& d, TDAZaTEFDVeSPague& m) {
    m.OnExibeMenu = [d](const std::string& titulo, const std::vector<std::string>& opcoes,
                        const std::vector<std::string>& memo, int& item) {
        int escolhido = -1;
        if (d->Menu(titulo, opcoes, item, false, escolhido, memo) == kTEFConfirmado) item = escolhido;
        else item = -1;
    };
    m.OnObtemCampo = [d](const std::string& titulo, const std::string& mascara, char tipo, std::string& resposta,
                         bool& digitado) {
        TDefinicaoCampoTEF c;
        c.Titulo = titulo;
        c.Mascara = mascara;
        c.ValorInicial = resposta;
        c.SomenteDigitos = tipo == 'N' || tipo == 'n';
        digitado = d->Campo(c, {}, resposta) == kTEFConfirmado;
        if (!digitado) resposta.clear();
    };
}

void VinculaCliDTEF(const std::shared_ptr<TDialogosTEF>& d, TDAZaTEFDCliDTEF& m) {
    m.OnExibeMenu = [d](const std::string& titulo, const std::vector<std::string>& opcoes, int& item, bool& voltar) {
        int escolhido = -1;
        if (d->Menu(titulo, opcoes, 0, false, escolhido) == kTEFConfirmado) {
            item = escolhido;
            return;
        }
        // Cancelled: the manager's "leave the menu" answer.
        voltar = true;
        item = 30;
    };
    m.OnObtemInformacao = [d](int& item) {
        // A payment asks for its card type (it comes in as -1); a confirmation (0) confirms by the
        // NSU whatever the type, so the operator is not asked again.
        if (item != -1) return;
        std::vector<std::string> opcoes;
        for (const auto& t : kTiposCartaoDTEF) opcoes.emplace_back(t.Descricao);
        int escolhido = -1;
        if (d->Menu("Tipo de cartão", opcoes, 0, false, escolhido) == kTEFConfirmado)
            item = kTiposCartaoDTEF[escolhido].Numero;
    };
}

}  // namespace

void VinculaDialogosTEF(TDAZaTEFD& tef) {
    auto d = std::make_shared<TDialogosTEF>();
    VinculaPayGoWeb(d, tef.Gerenciador<TDAZaTEFDPayGoWeb>(TDAZaTEFDTipo::gpPayGoWeb).PGWebAPI());
    VinculaCliSiTef(d, tef.Gerenciador<TDAZaTEFDCliSiTef>(TDAZaTEFDTipo::gpCliSiTef));
    VinculaVeSPague(d, tef.Gerenciador<TDAZaTEFDVeSPague>(TDAZaTEFDTipo::gpVeSPague));
    VinculaCliDTEF(d, tef.Gerenciador<TDAZaTEFDCliDTEF>(TDAZaTEFDTipo::gpCliDTEF));
    tef.OnExibeQRCode = [d](const std::string& dados) {
        if (TemTelas()) d->QRCode().Mostra(dados);
    };
}

}  // namespace vantre
