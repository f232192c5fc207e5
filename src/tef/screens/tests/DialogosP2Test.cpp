// The dialogs of the library and socket managers against their stand-ins: CliSiTef's menu and
// field (with "Voltar"), V&SPague's menu and its typed field, D-TEF's card
// type of a payment (asked once; its confirmation asks nothing) and its administrative menu.

#include "TEFDialogosTeste.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tef/DAZaTEFDCliDTEF.h"
#include "tef/DAZaTEFDCliSiTef.h"
#include "tef/DAZaTEFDVeSPague.h"
#include "support/tef/CliSiTefSimuladoTeste.h"
#include "support/tef/PeerVeSPague.h"

using namespace vantre;
using namespace vantre::test;

namespace {

// Answers the next menu with the row, or with "Voltar" when the row is -1.
void RespondeMenu(ScriptedDialogs& d, int linha, std::vector<std::string>* opcoes = nullptr,
                  std::string* memo = nullptr) {
    // The handler runs later, when the dialog opens, so it captures by copy. The pointers are
    // copied too, and what they point to must live until the menu has been answered.
    d.OnModal("TfrmMenuTEF", [=](ModalScreen& s) {
        auto& f = Tela<TfrmMenuTEF>(s);
        if (opcoes)
            for (int i = 0; i < f.lbOpcoes->count(); ++i) opcoes->push_back(f.lbOpcoes->item(i)->text().toStdString());
        if (memo && f.mMemo) *memo = f.mMemo->toPlainText().toStdString();
        if (linha < 0) {
            // isVisibleTo asks whether the button would show if its dialog did, so it works on a
            // dialog that was not put on screen.
            EXPECT_TRUE(f.btVoltar->isVisibleTo(&f));
            f.Volta();
        } else {
            f.lbOpcoes->setCurrentRow(linha);
            f.Confirma();
        }
        return f.result();
    });
}

// Answers the next typed field. The limit is read before the text is set; if Confirma refuses the
// text, the result stays 0 and the dialog counts as not confirmed.
void RespondeCampo(ScriptedDialogs& d, const std::string& texto, int* maximo = nullptr) {
    d.OnModal("TfrmCampoTEF", [=](ModalScreen& s) {
        auto& f = Tela<TfrmCampoTEF>(s);
        if (maximo) *maximo = f.edResposta->maxLength();
        f.edResposta->setText(QString::fromStdString(texto));
        f.Confirma();
        return f.result();
    });
}

struct ComDialogos {
    // Declared before the component, and so destroyed after it: the scripted answers outlast
    // whatever the component still does while going away.
    ScriptedDialogs dialogs;
    ComponenteTEFTeste c;
    ComDialogos() {
        AppTEF();
        c.t.OnAguardaResp = [](const std::string&, int, bool&) {};
        VinculaDialogosTEF(c.t);
    }
};

// Drops empty lines, and gives an empty list when the file can't be opened, so a log not yet
// written reads as no calls.
std::vector<std::string> Linhas(const std::string& arquivo) {
    std::vector<std::string> r;
    std::ifstream f(arquivo, std::ios::binary);
    std::string l;
    while (std::getline(f, l))
        if (!l.empty()) r.push_back(l);
    return r;
}

}  // namespace

// Each ADM call plays one "---" section of the script. In the first, row 1 is "2:Debito" and the
// library receives "0|2", the option's own number and not its row; the typed "12" arrives as
// "0|12", and the script's 4 shows up as the field's length limit.
TEST(DialogosCliSiTef, MenuAndFieldAnswersReachTheLibraryAndVoltarGoesBack) {
    ComDialogos p;
    CliSiTefSimulado sim{p.c.pasta.Path()};
    auto& g = p.c.t.Gerenciador<TDAZaTEFDCliSiTef>(TDAZaTEFDTipo::gpCliSiTef);
    g.SetPathDLL(CliSiTefSimulado::PastaCompleta());
    sim.Roteiro("---\n4|0|0|0|Forma de pagamento\n21|0|0|0|1:Credito;2:Debito;3:Voucher\n30|500|1|4|Codigo\nFIM 0\n"
                "---\n21|0|0|0|1:A;2:B\n21|0|0|0|1:A;2:B\nFIM 0\n");
    p.c.t.Inicializar(TDAZaTEFDTipo::gpCliSiTef);

    std::vector<std::string> opcoes;
    int maximo = 0;
    // Answers are used up in the order they are queued, so they have to be in place before ADM
    // runs.
    RespondeMenu(p.dialogs, 1, &opcoes);
    RespondeCampo(p.dialogs, "12", &maximo);
    EXPECT_TRUE(p.c.t.ADM());
    EXPECT_EQ(opcoes, (std::vector<std::string>{"1:Credito", "2:Debito", "3:Voucher"}));
    EXPECT_EQ(maximo, 4);
    auto continuacoes = sim.Chamadas("CONTINUA ");
    EXPECT_NE(std::find(continuacoes.begin(), continuacoes.end(), "0|2"), continuacoes.end());
    EXPECT_NE(std::find(continuacoes.begin(), continuacoes.end(), "0|12"), continuacoes.end());

    // The second section holds the same menu twice: going back answers the first, and row 0 of the
    // second sends option 1, the last continuation checked below.
    RespondeMenu(p.dialogs, -1);  // Voltar: the library's continue code 1
    RespondeMenu(p.dialogs, 0);
    EXPECT_TRUE(p.c.t.ADM());
    continuacoes = sim.Chamadas("CONTINUA ");
    EXPECT_NE(std::find(continuacoes.begin(), continuacoes.end(), "1|"), continuacoes.end());
    EXPECT_EQ(continuacoes.back(), "0|1");
}

TEST(DialogosVeSPague, MenuChoiceAndTypedNumberAreSentToTheClient) {
    ComDialogos p;
    PeerVeSPague peer{p.c.pasta.File("vespague")};
    auto& vs = p.c.t.Gerenciador<TDAZaTEFDVeSPague>(TDAZaTEFDTipo::gpVeSPague);
    vs.Aplicacao = "Vantre";
    vs.AplicacaoVersao = "2.4";
    p.c.t.SetAutoFinalizarCupom(false);
    peer.SetModo("coleta");
    peer.Iniciar();
    // The port is read from the peer after it has started and handed over before Inicializar.
    vs.Porta = std::to_string(peer.Porta());
    p.c.t.Inicializar(TDAZaTEFDTipo::gpVeSPague);

    // Answers the yes/no question that comes before the menu; it does not pass through the
    // scripted dialogs but through the component's bridge.
    p.c.ponte.Respostas = {mrNo};
    std::vector<std::string> opcoes;
    RespondeMenu(p.dialogs, 1, &opcoes);
    RespondeCampo(p.dialogs, "3");
    ASSERT_TRUE(p.c.t.CRT(30, "01"));
    EXPECT_EQ(opcoes, (std::vector<std::string>{"A vista", "Parcelado Loja", "Parcelado Adm"}));
    // Checks the three answers in order: the refusal, the text of row 1 and the typed number. \xE3
    // is "ã" as a single Latin-1 byte, where UTF-8 would take two.
    EXPECT_EQ(peer.Respostas(), (std::vector<std::string>{"1 N\xE3o", "2 Parcelado Loja", "3 3"}));
    p.c.t.ConfirmarTransacoesPendentes();
}

TEST(DialogosCliDTEF, APaymentAsksItsCardTypeOnceAndTheConfirmationAsksNothing) {
    ComDialogos p;
    const std::string pasta = p.c.pasta.File("dpos");
    ::mkdir(pasta.c_str(), 0755);
    ::setenv("VANTRE_DPOS_PASTA", pasta.c_str(), 1);
    auto& dt = p.c.t.Gerenciador<TDAZaTEFDCliDTEF>(TDAZaTEFDTipo::gpCliDTEF);
    dt.SetArqResp(pasta + "/cupons/");
    dt.NumeroTerminal = "001";
    p.c.t.SetAutoFinalizarCupom(false);
    p.c.t.Identificacao.SetNomeAplicacao("Vantre");
    p.c.t.Inicializar(TDAZaTEFDTipo::gpCliDTEF);
    // Reads the log again on each call, so sizes taken before and after a step can be compared. 8
    // is the length of "CHAMADA ".
    auto chamadas = [&] {
        std::vector<std::string> l;
        for (const auto& s : Linhas(pasta + "/razao.txt"))
            if (s.rfind("CHAMADA ", 0) == 0) l.push_back(s.substr(8));
        return l;
    };

    std::vector<std::string> tipos;
    RespondeMenu(p.dialogs, 1, &tipos);  // Débito
    ASSERT_TRUE(p.c.t.CRT(10.50, "01", "987"));
    EXPECT_EQ(tipos, (std::vector<std::string>{"Crédito", "Débito", "Voucher", "Frota", "QR Code"}));
    // The debit call carries the amount in cents, padded to 12 digits (10.50 becomes
    // 000000001050), and the document padded to 6 (987 becomes 000987).
    EXPECT_EQ(chamadas().back().rfind("TransacaoCartaoDebito 000000001050 000987 ", 0), 0u) << chamadas().back();
    p.c.t.ConfirmarTransacoesPendentes();
    EXPECT_EQ(p.dialogs.Shown().size(), 1u) << "the confirmation asked the operator nothing";
    // Kept in a variable because begin() and end() must come from the same vector, and each call
    // to chamadas() builds a new one.
    const auto ch = chamadas();
    EXPECT_TRUE(std::any_of(ch.begin(), ch.end(), [](const std::string& c) { return c.rfind("ConfirmaCartao ", 0) == 0; }));

    // The card type left unanswered: nothing is charged.
    const size_t antes = chamadas().size();
    // No answer is queued here, so the menu closes without a choice and CRT must throw with this
    // exact text. The unchanged log size afterwards shows that the library was not called.
    try {
        p.c.t.CRT(10, "01");
        ADD_FAILURE() << "a payment without a card type went on";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Tipo de cartão não informado");
    }
    EXPECT_EQ(chamadas().size(), antes);

    // The administrative menu: its choice runs, its cancel leaves the menu at once.
    RespondeMenu(p.dialogs, 2);  // Reimpressão
    p.c.t.ADM();
    const auto adm = chamadas();
    // Starts at `antes`, so a call logged by the earlier payment can't satisfy the check.
    EXPECT_TRUE(std::any_of(adm.begin() + long(antes), adm.end(),
                            [](const std::string& c) { return c.rfind("TransacaoReimpressaoCupom", 0) == 0; }));
    const size_t depois = adm.size();
    // Again no answer is queued: ADM returns false and adds nothing to the log.
    EXPECT_FALSE(p.c.t.ADM());
    EXPECT_EQ(chamadas().size(), depois);
    ::unsetenv("VANTRE_DPOS_PASTA");
}
