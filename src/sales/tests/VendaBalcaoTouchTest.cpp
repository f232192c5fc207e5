// The touch counter sale and its touch dialogs: the screen's cases as one table (a touch opens the
// sale, the seller picker, options and observation with the next line, weighed products typed or
// weighed in the dialog, a fraction group deleted with its supervisor and reason, queue numbers,
// the pad's comma), the pseudo-terminal scale, the fractional dialogs side by side on the same
// examples, the options and weight dialogs' refusals, and screenshots under the real windows.

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "EncerraVendaTeste.h"
#include "base/Rounding.h"
#include "sales/TelasSales.h"
#include "sales/uObservacaoTouch.h"
#include "sales/uVendaBalcaoTouch.h"
#include "sales/uVendaComplementoTouch.h"
#include "sales/uVendaItemFracionado.h"
#include "sales/uVendaItemFracionadoTouch.h"
#include "sales/uVendaSelecaoTamanho.h"
#include "sales/uVendaSelecaoVendedor.h"
#include "sales/uVendabalcaotouchbalanca.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uMemo.h"
#include "support/PtyPeer.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"
#include "ui/GradeBotoes.h"
#include "ui/tests/UiTestSupport.h"

using namespace vantre;
using namespace vantre::test;

namespace {

// Pending events run first so that layout and painting are done before the grab. The PNG goes
// under artifacts/sales in VANTRE_BINARY_DIR, or in the current directory when that is unset. A
// failed ASSERT here leaves only this helper: the calling test is marked failed but goes on.
void SalvaTela(QWidget& w, const char* nome) {
    QApplication::processEvents();
    const QImage shot = w.grab().toImage();
    const char* binario = std::getenv("VANTRE_BINARY_DIR");
    const QString pasta = QString::fromUtf8(binario ? binario : ".") + "/artifacts/sales";
    ASSERT_TRUE(QDir().mkpath(pasta));
    ASSERT_TRUE(shot.save(pasta + "/" + nome, "PNG"));
}

// Fixture for the touch counter. It adds two options to the base data, drives the screen through
// the same handlers its controls use, and reads the result back from the database rather than from
// the screen.
class VendaBalcaoTouch : public EncerraVendaTeste {
protected:
    void SetUp() override {
        EncerraVendaTeste::SetUp();
        RegistraTelasSales();
        Chave("CKBALCAOMODOTOUCH", true);
        Chave("CKEXIBECODPRODUTOBALCAOTOUCH", true);
        // Both options belong to material 1, the X-BURGUER: BACON adds 3 and OVO adds 2, so one
        // unit at 20 with BACON comes to 23.
        Sql("insert into opcional (id_opcional, id_empresa, descricao, valor, tipo) values (1, 1, 'BACON', 3, 3),"
            " (2, 1, 'OVO', 2, 3);"
            "insert into materiais_opcional (id_material, id_opcional, id_empresa) values (1, 1, 1), (1, 2, 1)");
    }
    // The key goes to the configuration file, not to the database, so deleting the sales does not
    // undo it. A test that turns a key on for one case must turn it off again.
    void Chave(const char* nome, bool valor) { GravaLogicoXML(nome, valor, ArquivoConfiguracao()); }
    std::unique_ptr<TfrmVendaBalcaoTouch> Tela() { return std::make_unique<TfrmVendaBalcaoTouch>(nullptr); }
    // Touches the category of this name and then the product of that name in its grid.
    static void Toca(TfrmVendaBalcaoTouch& t, const std::string& categoria, const std::string& produto) {
        // -1 means no category has that name. The loop does not stop at a match, so with equal
        // names the last one is touched.
        int c = -1;
        for (int i = 0; i < t.grdCategorias->Count(); ++i)
            if (t.grdCategorias->ItemAt(i).texto.toStdString() == categoria) c = i;
        ASSERT_GE(c, 0) << categoria;
        // The category comes first because the product grid is filled by it; searching the
        // products before this click would look at an empty or older list.
        t.CategoriaClick(c);
        for (int i = 0; i < t.grdProdutos->Count(); ++i)
            if (t.grdProdutos->ItemAt(i).texto.toStdString() == produto) return t.DBCtrlGridProdutoClick(i);
        // Reached only when no product matched, since the match above returns. Like the ASSERT, it
        // ends Toca and not the test, so the caller's next steps still run without a product
        // prepared.
        FAIL() << produto;
    }
    // One text per sale, lines in ite_001 order, so a whole sale is compared at once:
    // "1:3.000:4:-" is material 1, three units, status 4, no observation. The cast fixes three
    // decimals, and the outer coalesce turns a sale without lines into "" instead of null.
    std::string Linhas(int id_venda) {
        return Texto("select coalesce(string_agg(mat_001 || ':' || ite_002::numeric(15,3) || ':' || sit_001 || ':' ||"
                     " coalesce(ite_006, '-'), ' ' order by ite_001), '') from vendaitem where ven_001=" +
                     std::to_string(id_venda));
    }
};

// One row of the table. prepara may be left empty; when given, it runs before the screen is built.
// linhas is compared only if the sale is still open after faz, while mensagem is compared in each
// case.
struct CasoTouch {
    const char* nome;
    std::function<void()> prepara;
    std::function<void(TfrmVendaBalcaoTouch&, ScriptedDialogs&)> faz;
    const char* linhas;    // mat:quantity:status:observation of each line
    const char* mensagem;  // the last message ("" none)
};

TEST_F(VendaBalcaoTouch, TheScreensCasesAsOneTable) {
    const CasoTouch casos[] = {
        {"the first touch opens a sale and prepares one unit", {},
         [](TfrmVendaBalcaoTouch& t, ScriptedDialogs&) {
             Toca(t, "LANCHES", "X-BURGUER");
             EXPECT_TRUE(t.VendaAberta());
             EXPECT_DOUBLE_EQ(t.ProdutoAtual().quantidade, 1);
             t.btInserirClick();
             // After each line the product grid is empty until a category is touched again.
             EXPECT_EQ(t.grdProdutos->Count(), 0);
         },
         "1:1.000:4:-", ""},
        {"the seller picker cancelled: no sale", [this] { Chave("CKEXIGEVENDEDORBALCAO", true); },
         [](TfrmVendaBalcaoTouch& t, ScriptedDialogs& d) {
             // The handler is set before the touch because the picker opens inside it. The result
             // 2 stands for the cancelled picker.
             d.OnModal("TfrmVendaSelecaoVendedor", [](ModalScreen&) { return 2; });
             Toca(t, "LANCHES", "X-BURGUER");
             EXPECT_FALSE(t.VendaAberta());
             EXPECT_FALSE(t.ProdutoPreparado());
         },
         "", "Para iniciar uma nova venda, é necessário informar o vendedor!"},
        {"options and observation prepared go with the next line, whatever its product", {},
         [this](TfrmVendaBalcaoTouch& t, ScriptedDialogs& d) {
             Toca(t, "LANCHES", "X-BURGUER");
             // The observation is typed in lower case and expected in capitals on the line, so the
             // conversion is part of what this case checks.
             d.OnModal("TfrmObservacaoTouch", [](ModalScreen& s) {
                 auto& o = TelaDe<TfrmObservacaoTouch>(s);
                 o.edObservacaoItem->setPlainText("sem cebola");
                 o.btConfirmarClick();
                 return 1;
             });
             t.btObservacaoClick();
             d.OnModal("TfrmVendaComplementoTouch", [](ModalScreen& s) {
                 auto& c = TelaDe<TfrmVendaComplementoTouch>(s);
                 c.CarregaOpcionais();
                 c.btAdicionarClick();  // BACON
                 // The selection has not moved, so this adds BACON a second time. It must leave
                 // one record and give the message the case ends with.
                 c.btAdicionarClick();
                 EXPECT_EQ(c.cdsOpcionaisSelecionados.RecordCount(), 1);
                 c.btConfirmarClick();
                 return 1;
             });
             t.btOpcionaisClick();
             // 20 for the X-BURGUER plus 3 for BACON, counted once despite the two clicks.
             EXPECT_DOUBLE_EQ(t.ProdutoAtual().valor_total(), 23);
             // The product changes while the option and the observation stay. The line is then
             // recorded as product 6 with the BACON and the text prepared while the X-BURGUER was
             // showing.
             Toca(t, "BEBIDAS", "SUCO NATURAL");
             t.btInserirClick();
             // Recording the line must empty both, or the following line would take the same
             // option and observation again.
             EXPECT_EQ(t.cdsOpcionais.RecordCount(), 0);
             EXPECT_TRUE(t.observacao_item.empty());
             EXPECT_EQ(Texto("select string_agg(id_vendaitem || ':' || id_opcional, ' ') from vendaitemopcional"), "1:1");
         },
         "6:1.000:4:SEM CEBOLA", "Opcional já adicionado!"},
        {"a weighed product typed by its code gets 0 and is refused", {},
         [](TfrmVendaBalcaoTouch& t, ScriptedDialogs&) {
             // Without a weight the product is still prepared, but with quantity 0, and it is the
             // insert that refuses it.
             t.edCodProdutoExit("60");
             EXPECT_DOUBLE_EQ(t.ProdutoAtual().quantidade, 0);
             t.btInserirClick();
         },
         "", "Quantidade inválida!"},
        {"its scale label is recorded at once and refused, the quantity focused", {},
         [](TfrmVendaBalcaoTouch& t, ScriptedDialogs&) { t.edCodProdutoExit("2006000012349"); }, "",
         "Quantidade inválida!"},
        {"without the scale the weight dialog gives the net weight and records it", {},
         [](TfrmVendaBalcaoTouch& t, ScriptedDialogs& d) {
             d.OnModal("TfrmVendabalcaotouchbalanca", [](ModalScreen& s) {
                 auto& p = TelaDe<TfrmVendabalcaotouchbalanca>(s);
                 // 0.3 is the gross weight. The product's tare of 0.05 comes off, so the line gets
                 // 0.250. The touch alone records it, with no insert click afterwards.
                 p.edPeso->SetValue(0.3);
                 return p.btConfirmaClick() ? 1 : 2;
             });
             Toca(t, "LANCHES", "QUEIJO PRATO");
         },
         "4:0.250:4:-", ""},
        {"the pad's comma passes the decimal comma only right before it", {},
         [](TfrmVendaBalcaoTouch& t, ScriptedDialogs&) {
             Toca(t, "LANCHES", "X-BURGUER");
             t.edQuantidade->setFocus();
             // With everything selected, the first digit replaces the initial quantity instead of
             // being added to it.
             t.edQuantidade->selectAll();
             t.PressionaTeclaQuantidadeValor("2");
             // The field already holds its decimal comma, so this key only moves the cursor over
             // it. The 5 then lands in the first decimal and the quantity becomes 2.5.
             t.PressionaTeclaQuantidadeValor(",");
             t.PressionaTeclaQuantidadeValor("5");
             EXPECT_DOUBLE_EQ(t.ProdutoAtual().quantidade, 2.5);
             t.PressionaTeclaQuantidadeValor(",");  // after the comma: nothing
             t.PressionaTeclaQuantidadeValor("LIMPAR");
             EXPECT_DOUBLE_EQ(t.ProdutoAtual().quantidade, 1);
             // After LIMPAR the quantity is 1 and the next digit replaces it: the line is recorded
             // with 3, not 13 or 31.
             t.PressionaTeclaQuantidadeValor("3");
             t.btInserirClick();
         },
         "1:3.000:4:-", ""},
    };
    for (const CasoTouch& c : casos) {
        SCOPED_TRACE(c.nome);
        // Messages of the previous case must go, or a case that expects none would read the old
        // one as its last message.
        dialogs.Clear();
        // The configuration is written before the screen exists, so the screen is built under the
        // case's own keys.
        if (c.prepara) c.prepara();
        auto t = Tela();
        c.faz(*t, dialogs);
        // The cases that end without a sale have no id to look up, so their linhas stays
        // unchecked.
        if (t->VendaAberta()) {
            EXPECT_EQ(Linhas(t->IdVenda()), c.linhas);
        }
        EXPECT_EQ(dialogs.LastMessage(), c.mensagem);
        // A new screen takes up a sale left open at this terminal. Without the delete, the next
        // case would start on this case's sale instead of opening its own.
        Sql("delete from venda");
        // Reset after each case, not only after the one that sets it; left on, it would make later
        // sales ask for a seller.
        Chave("CKEXIGEVENDEDORBALCAO", false);
    }
}

TEST_F(VendaBalcaoTouch, AFractionGroupIsDeletedWholeWithTheSupervisorAndTheReasonAsked) {
    Chave("CKEXIGIRSENHACANCELAMENTOITENSBALCAO", true);
    Chave("CKEXIGEJUSTIFICATIVACANCITEMBALCAO", true);
    // The lines come to 20 + 0.5 x 40 + 0.5 x 50 = 65. Once the two halves are deleted, 20 must
    // remain.
    const int id = NovaVenda({{kXBurguer, 1, 20}, {kPizza, 0.5, 40}, {kPizza, 0.5, 50}});
    Sql("update venda set terminal_abertura = '" + NomeComputador() + "' where ven_001 = " + std::to_string(id) +
        "; update vendaitem set item_fracionado = 1 where ite_001 in (2, 3)");
    auto t = Tela();
    ASSERT_EQ(t->IdVenda(), id);
    // The answers are set up before the call because ExcluiItem runs its dialogs before it
    // returns.
    dialogs.Answer(DialogResult::Yes);
    Supervisor("gerente", "g2");
    Justificativa("PIZZA ERRADA");
    t->ExcluiItem(2, 1);
    EXPECT_EQ(dialogs.Shown()[0].Text,
              "Este item faz parte de uma composição (item fracionado), todos os itens serão removidos. Deseja "
              "continuar?");
    EXPECT_EQ(Texto("select string_agg(ite_001 || ':' || sit_001 || ':' || coalesce(id_usuario_cancelamento, 0) || ':'"
                    " || coalesce(justificativa_cancelamento, '-') || ':' || coalesce(ite_006, '-'), ' ' order by ite_001)"
                    " from vendaitem where ven_001 = " + std::to_string(id)),
              "1:4:0:-:- 2:2:2:PIZZA ERRADA:Cancelamento item  - Balcão Touch 3:2:2:PIZZA ERRADA:Cancelamento item  -"
              " Balcão Touch");
    EXPECT_DOUBLE_EQ(t->VendaAtual().total_venda, 20);
    // A refused supervisor deletes nothing.
    dialogs.Answer(DialogResult::Yes);
    dialogs.OnModal("TfrmConfirmacaoSenha", [](ModalScreen&) { return 2; });
    t->ExcluiItem(1, 0);
    EXPECT_EQ(Inteiro("select sit_001 from vendaitem where ite_001 = 1 and ven_001 = " + std::to_string(id)), 4);
}

TEST_F(VendaBalcaoTouch, ALineAndItsOptionsAreWrittenTogetherOrNotAtAll) {
    // The trigger fails the insert of the option, so the line's own insert must be undone with it
    // for the test to pass.
    Sql("create or replace function fn_teste_falha() returns trigger language plpgsql as $$ begin"
        " raise exception 'falha de teste'; end $$;"
        "create trigger teste_falha before insert on vendaitemopcional for each row execute function fn_teste_falha()");
    auto t = Tela();
    Toca(*t, "LANCHES", "X-BURGUER");
    // The option is put straight into the prepared set, without going through its dialog.
    t->cdsOpcionais.Append();
    t->cdsOpcionais.SetValue("id_opcional", 1);
    t->cdsOpcionais.SetValue("valor", 3.0);
    EXPECT_THROW(t->btInserirClick(), std::exception);
    // EXPECT_THROW does not end the test, so the trigger is dropped even when that check fails.
    // Left in place, it would break later inserts of options.
    Sql("drop trigger teste_falha on vendaitemopcional; drop function fn_teste_falha()");
    EXPECT_EQ(Linhas(t->IdVenda()), "");
    EXPECT_EQ(t->cdsOpcionais.RecordCount(), 1);  // kept for the next try
}

// Trace of the numbers: the first turn takes 1; the second takes 2, cancels it and finds a new
// sale open with 3; the third takes 4. A cancelled number is not given out again.
TEST_F(VendaBalcaoTouch, QueueNumbersCountEveryCounterSale) {
    auto t = Tela();
    std::vector<int> numeros;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(t->NovoRegistro());
        numeros.push_back(t->VendaAtual().nro_venda);
        t->edCodProdutoExit("789");
        t->btInserirClick();
        // The second is cancelled: the numbers go on.
        if (i == 1) {
            Supervisor("gerente", "g2");
            t->acCancelarVendaExecute();
            // Cancelling opens the next sale by itself, so its number is read here without another
            // NovoRegistro.
            ASSERT_TRUE(t->VendaAberta());
            numeros.push_back(t->VendaAtual().nro_venda);
            t->edCodProdutoExit("789");
            t->btInserirClick();
        }
        // Answers the question asked when the sale is parked.
        dialogs.Answer(DialogResult::Yes);
        t->acMenuExecute();  // parked: a new sale follows
        t->FormClose();
    }
    EXPECT_EQ(numeros, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(VendaBalcaoTouch, AProductTouchedWeighsOnThePseudoTerminalScale) {
    PtyPeer scale;
    // The literal is split after \x02 because a hex escape takes in all the hex digits that
    // follow; joined, the zeros and the 3 would become part of the escape. The reading 00300
    // stands for 0.300 and ends as 0.250 once the tare is off.
    scale.RespondForever("\x05", "\x02" "00300\x03");
    scale.Start();
    // The peer is running and the station points to its path before the screen is built. Being
    // declared first, the peer also outlives the screen.
    BalancaDaEstacao(scale.Path(), 1500);
    auto t = Tela();
    ASSERT_NE(t->Balanca(), nullptr);
    Toca(*t, "LANCHES", "QUEIJO PRATO");
    // The weight comes from the scale, so the quantity cannot be typed over.
    EXPECT_FALSE(t->edQuantidade->isEnabled());
    // Compared with a tolerance because the net weight is the result of a subtraction in binary
    // floating point.
    EXPECT_NEAR(t->ProdutoAtual().quantidade, 0.250, 1e-9);
    t->btInserirClick();
    EXPECT_EQ(Linhas(t->IdVenda()), "4:0.250:4:-");
    EXPECT_FALSE(t->Balanca()->Ativo());
}

// ---------------------------------------------------------------- the fractional dialogs

class FracionadoTouch : public VendaBalcaoTouch {
protected:
    void SetUp() override {
        VendaBalcaoTouch::SetUp();
        // FRANGO is in category 1 and the other four in category 3, so 201 with 202 makes an item
        // of different categories. Five products are needed to try a fifth part.
        Sql("insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, cat_001, uni_001, id_setor) values"
            " (20, 1, 'MUSSARELA', '201', 50.00, 3, 1, 1), (21, 1, 'FRANGO', '202', 40.00, 1, 1, 1),"
            " (22, 1, 'ATUM', '203', 45.00, 3, 1, 1), (23, 1, 'PALMITO', '204', 48.00, 3, 1, 1),"
            " (24, 1, 'PORTUGUESA', '205', 42.00, 3, 1, 1)");
    }
    // The search finds the product and a separate click adds it, so a test can stop between the
    // two, as the options check does.
    static void ParteTouch(TfrmVendaItemFracionadoTouch& d, const char* codigo) {
        d.edCodProduto->setText(codigo);
        d.btBuscarClick();
        d.btAdicionarClick();
    }
    // The same step in the keyboard dialog, where leaving the code field does the search.
    static void ParteTeclado(TfrmVendaItemFracionado& d, const char* codigo) {
        d.edCodProduto->setText(codigo);
        d.edCodProdutoExit();
        d.btInserirItemClick();
    }
    // Writes each part as unit price/share, in the order added. It moves the set's cursor and
    // leaves it past the last record.
    static std::string Partes(TMemDataSet& p) {
        std::string s;
        for (p.First(); !p.Eof(); p.Next())
            s += (s.empty() ? "" : " ") + FormatFloat("0.00", p.FieldByName("valor_unit").AsFloat()) + "/" +
                 FormatFloat("0.00", p.FieldByName("valor_fracionado").AsFloat());
        return s;
    }
};

TEST_F(FracionadoTouch, BothDialogsShareTheirPriceOnTheWorkedExamples) {
    struct Caso {
        const char* nome;
        bool maior, setenta;
        const char* partes;  // unit price / share of each part
        double item;
    };
    // Parts of 50 and 40, half each. Plain: 25 + 20 = 45. Dearest: both are priced at 50, so 25 +
    // 25 = 50. With the 70 % rule each share is 70 % of the part's price, 35 + 28 = 63, and the
    // unit price shown is twice the share. In the last two rules adding the second part can change
    // a price already set, so both parts are checked.
    const Caso casos[] = {{"neither rule", false, false, "50,00/25,00 40,00/20,00", 45},
                          {"the dearest part", true, false, "50,00/25,00 50,00/25,00", 50},
                          {"70 % for different categories", false, true, "70,00/35,00 56,00/28,00", 63}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TfrmVendaItemFracionadoTouch touch(nullptr, c.maior, c.setenta);
        TfrmVendaItemFracionado teclado(nullptr, false, c.maior, c.setenta);
        for (const char* codigo : {"201", "202"}) {
            ParteTouch(touch, codigo);
            ParteTeclado(teclado, codigo);
        }
        EXPECT_EQ(Partes(touch.cdsItens), c.partes);
        EXPECT_EQ(Partes(teclado.cdsItens), c.partes);
        EXPECT_DOUBLE_EQ(touch.valor_item, c.item);
        EXPECT_DOUBLE_EQ(teclado.valor_item, c.item);
        EXPECT_EQ(touch.lbValorItem->text().toStdString(), "Valor total do item: R$ " + FormatFloat("0.00", c.item));
        EXPECT_TRUE(dialogs.Messages().empty()) << dialogs.LastMessage();
    }
}

TEST_F(FracionadoTouch, RefusalsOptionsAndTheInterface) {
    TfrmVendaItemFracionadoTouch d(nullptr, false, false);
    // One part is not an item.
    ParteTouch(d, "201");
    d.btConfirmarClick();
    EXPECT_EQ(dialogs.LastMessage(), "É necessário informar pelo menos dois itens!");
    // The same product twice; a fifth part.
    ParteTouch(d, "201");
    EXPECT_EQ(dialogs.LastMessage(), "Item já informado!");
    // With 201 already in, these make four parts, the most an item takes; 205 is then refused and
    // the count stays at 4.
    for (const char* codigo : {"202", "203", "204"}) ParteTouch(d, codigo);
    ParteTouch(d, "205");
    EXPECT_EQ(dialogs.LastMessage(), "Não é possível informar mais itens!");
    EXPECT_EQ(d.cdsItens.RecordCount(), 4);
    // A code found nowhere changes nothing.
    dialogs.Clear();
    d.edCodProduto->setText("999");
    d.btBuscarClick();
    EXPECT_EQ(dialogs.LastMessage(), "Produto não encontrado!");
    EXPECT_EQ(d.cdsItens.RecordCount(), 4);
    // The options of the product touched after the last part: their total goes with the item.
    Sql("insert into materiais_opcional (id_material, id_opcional, id_empresa) values (20, 1, 1), (20, 2, 1)");
    // The product is searched but not added again: the search alone loads its options, which were
    // inserted just before.
    d.edCodProduto->setText("201");
    d.btBuscarClick();
    d.OpcionalClick(0);
    d.OpcionalClick(1);
    // A second click on the same option takes it off, so only BACON counts and the sum is 3.
    d.OpcionalClick(1);
    EXPECT_DOUBLE_EQ(d.SomaOpcionais(), 3);
    d.btConfirmarClick();
    EXPECT_EQ(d.Tag, 1);
    const TResultadoFracionadoTouch& r = d;
    EXPECT_EQ(r.ItensFracionado().RecordCount(), 4);
    EXPECT_DOUBLE_EQ(r.SomaOpcionais(), 3);
    // Two records although one option is chosen: the set also keeps the one taken off, so its
    // count is not the number of options chosen.
    EXPECT_EQ(r.OpcionaisFracionado().RecordCount(), 2);
    // Registered under its class name for the screens that open it by name.
    EXPECT_TRUE(TelaRegistrada(kTelaFracionadoTouch));
    // The first argument reaches b_item_maior_valor, as it does in the constructor. The pointer
    // cast is asserted first because the reference cast below would throw on a wrong type.
    auto aberta = CriaTela(kTelaFracionadoTouch, nullptr, {true, false});
    ASSERT_NE(dynamic_cast<TResultadoFracionadoTouch*>(aberta.get()), nullptr);
    EXPECT_TRUE(dynamic_cast<TfrmVendaItemFracionadoTouch&>(*aberta).b_item_maior_valor);
}

TEST_F(FracionadoTouch, TheHappyHourFollowsTheKindOfTheSaleUnderneath) {
    // A happy hour for tabs only: a tab's fraction takes it, a table's does not.
    Sql("update materiais set hh_ativar = true, hh_valor = 30, hh_inicial = '00:00', hh_final = '23:59',"
        " hh_dia_dom = true, hh_dia_seg = true, hh_dia_ter = true, hh_dia_qua = true, hh_dia_qui = true,"
        " hh_dia_sex = true, hh_dia_sab = true, hh_tipo_comanda = true, hh_tipo_mesa = false where mat_001 = 20");
    for (const auto& [tipo, preco] : {std::pair<const char*, double>{"C", 30}, {"M", 50}, {"", 50}}) {
        // The owner is declared before the dialog so that the dialog is destroyed first; the other
        // way round, Qt's parent would delete a child that lives on the stack.
        QDialog dono;
        // The dialog learns the kind of sale from this property of its owner. For the empty kind
        // it is not set at all, and the normal price of 50 must apply.
        if (*tipo) dono.setProperty("tipo_venda", tipo);
        TfrmVendaItemFracionadoTouch d(&dono, false, false);
        ParteTouch(d, "201");
        ASSERT_EQ(d.cdsItens.RecordCount(), 1) << tipo;
        EXPECT_DOUBLE_EQ(d.cdsItens.FieldByName("valor_unit_ref").AsFloat(), preco) << tipo;
    }
}

TEST_F(FracionadoTouch, TheWeightDialogsThreeRefusals) {
    Sql("insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, uni_001, id_setor, tara_balanca)"
        " values (30, 1, 'SEM PRECO KG', '301', 0, 2, 1, 0.05)");
    // Each case also has a total of 0, so the messages show the order of the checks: weight, then
    // price, then total. In the last, 0.05 less a tare of 0.05 leaves nothing to charge.
    const struct {
        int produto;
        double peso;
        const char* mensagem;
    } casos[] = {{kQueijo, 0, "VALOR DO PESO NÃO PODE SER 0, POR FAVOR INFORME CORRETAMENTE O VALOR DO PESO!"},
                 {30, 1, "VALOR DO PRODUTO NÃO PODE SER 0, POR FAVOR INFORME CORRETAMENTE O VALOR DO PRODUTO!"},
                 {kQueijo, 0.05,
                  "VALOR DO TOTAL NÃO PODE SER 0, POR FAVOR INFORME CORRETAMENTE O VALOR DO TOTAL, VERIFIQUE SE O VALOR"
                  " DO PESO É MAIOR QUE O DA TARA!"}};
    for (const auto& c : casos) {
        TfrmVendabalcaotouchbalanca p(nullptr, c.produto);
        p.edPeso->SetValue(c.peso);
        EXPECT_FALSE(p.btConfirmaClick());
        EXPECT_EQ(dialogs.LastMessage(), c.mensagem);
        EXPECT_EQ(dialogs.Shown().back().Title, "Alerta");
        // A refusal must leave Tag at 0, so that the dialog does not count as confirmed.
        EXPECT_EQ(p.Tag, 0);
    }
}

// ---------------------------------------------------------------- the real windows

TEST_F(FracionadoTouch, TheTouchWindowsOffscreen) {
    Sql("update categoria set b_exibir_icone = true");
    auto t = Tela();
    ASSERT_TRUE(ShowActive(*t));
    Toca(*t, "LANCHES", "X-BURGUER");
    t->btInserirClick();
    Toca(*t, "PIZZAS", "MUSSARELA");
    // Four of the pizzas come from this fixture's SetUp and one from the base data.
    EXPECT_EQ(t->lbProdutosLocalizados->text().toStdString(), "Total de 5 produtos localizados");
    SalvaTela(*t, "venda_balcao_touch.png");
    // Owned by the screen but living on the stack: declared after it, so it is destroyed before
    // its owner.
    TfrmVendaItemFracionadoTouch d(t.get(), false, false);
    ASSERT_TRUE(ShowActive(d));
    ParteTouch(d, "201");
    ParteTouch(d, "202");
    EXPECT_EQ(d.cdsItens.RecordCount(), 2);
    SalvaTela(d, "fracionado_touch.png");
    d.close();
    // Prepared for the close below, which happens with a line still in the open sale.
    dialogs.Answer(DialogResult::Yes);
    Supervisor("gerente", "g2");
    t->close();
}

}  // namespace
