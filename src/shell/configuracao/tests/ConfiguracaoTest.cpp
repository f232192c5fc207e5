// The settings screen's workstation keys: the generic save and load over every persisted kind of
// control, the explicit keys of the confirmation, the card-payment keys, the secret keys and the
// confirmation's checks with the writes each leaves.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include <filesystem>
#include <fstream>
#include <set>

#include "ConfiguracaoTeste.h"
#include "base/DataPacket.h"
#include "base/Format.h"
#include "base/ProtectedValue.h"
#include "base/SecretKeys.h"
#include "base/SettingsStoreGravado.h"
#include "shell/configuracao/ChavesConfiguracao.h"
#include "shell/configuracao/EmpresaConfiguracao.h"
#include "shell/configuracao/ServicosConfiguracao.h"
#include "shell/forms/RadioGroup.h"
#include "shell/forms/Telas.h"

using namespace vantre;
using namespace vantre::test;

namespace {

// An empty fixture that takes all its helpers from ConfiguracaoTeste and gives these tests their
// own suite name. The usual path is Abre to build the screen from the store at Cfg(), setters that
// find a control by its key, Confirma to save, then a read of the file or a second Abre. Screens
// are often held in an inner block so that one is gone before the next loads; a check made on the
// same screen would prove nothing about the disk.
class Configuracao : public ConfiguracaoTeste {};

TEST_F(Configuracao, TheKeyTableHoldsEveryKeyOnceWithTheExplicitOnesApart) {
    std::set<std::string> vistas;
    int explicitas = 0;
    // The insert fails on a repeated key, and the boolean explicita adds 0 or 1 to the count.
    // Comparing addresses asks more than equal contents: ProcuraChave must point into the same
    // table that ChavesConfiguracao hands out, so the table must stay in one place between calls.
    for (const auto& c : ChavesConfiguracao()) {
        EXPECT_TRUE(vistas.insert(c.chave).second) << c.chave;
        explicitas += c.explicita;
        EXPECT_EQ(ProcuraChave(c.chave), &c);
    }
    // These totals are fixed by hand. A key added to the table changes 305, and 38 too if it is
    // explicit, as well as the 305 in the next test's control count.
    EXPECT_EQ(vistas.size(), 305u);
    EXPECT_EQ(explicitas, 38);
    for (auto s : ChavesSecretas) ASSERT_NE(ProcuraChave(s), nullptr) << s;
    // The two ESC/POS variants may write different keys, so their lists are joined in a set, which
    // absorbs what they share. ATIVASATCARTAO is added by hand because it is written ahead of
    // those lists, as the order test expects.
    std::set<std::string> emOrdem;
    for (bool escpos : {true, false})
        for (const auto& k : ChavesExplicitasEmOrdem(escpos)) emOrdem.insert(k);
    emOrdem.insert("ATIVASATCARTAO");
    EXPECT_EQ(emOrdem.size(), 38u);
    // With 38 distinct names here and 38 explicit entries in the table, finding each name explicit
    // proves the two sets equal: no explicit key is without a place in the order, and no generic
    // one has slipped into it.
    for (const auto& k : emOrdem) EXPECT_TRUE(ProcuraChave(k) && ProcuraChave(k)->explicita) << k;
}

TEST_F(Configuracao, EachControlIsNamedAfterItsKey) {
    auto tela = Abre();
    int controles = 0;
    for (const auto& c : ChavesConfiguracao()) {
        QWidget* w = tela->Controle(c.chave);
        // A key without a control of its own gives null and is skipped; the count after the loop
        // keeps this from hiding a control that was lost, since exactly 299 must be found.
        if (!w) continue;
        ++controles;
        // The object name may be in mixed case, but in capitals it must equal the key. Renaming a
        // control in the form therefore breaks its tie to the stored setting.
        EXPECT_EQ(w->objectName().toUpper().toStdString(), c.chave);
    }
    EXPECT_EQ(controles, 305 - 6);  // ATIVASATCARTAO, IMPRIMIRITENSCOMANDA and the TEF keys come from others
    EXPECT_EQ(tela->pcPrincipal->count(), QuantidadePaginas);
    EXPECT_EQ(qobject_cast<QLineEdit*>(tela->Controle("EDNFCESENHACERTIFICADO"))->echoMode(), QLineEdit::Password);
}

// One key of each persisted kind: a value saved, shown again at the next opening, and removed
// when emptied (a check box is always written).
TEST_F(Configuracao, EveryPersistedKindRoundTripsAndEmptyOrZeroDeletesTheKey) {
    // The steps of one key's round trip: define sets a value, noArquivo reads it from the file
    // without the screen, confere checks what a new screen shows, and limpa sets the empty, zero
    // or unmarked value that is confirmed last.
    struct Caso {
        const char* chave;
        std::function<void(TfrmConfiguracao&)> define, limpa;
        std::function<void(TfrmConfiguracao&)> confere;
        std::function<void()> noArquivo;
    };
    const std::string cfg = Cfg();
    // Each file check passes a default that differs from the value it expects, so a key that was
    // never written fails. CBNFCEVERSAODF, for instance, is read with -1 and must give 3, the
    // index whose item reads "ve400"; the copies are read with 1 and must also give 3.
    const std::vector<Caso> casos = {
        {"CKUTILIZAGAVETA", [](auto& t) { t.Marca("CKUTILIZAGAVETA", true); },
         [](auto& t) { t.Marca("CKUTILIZAGAVETA", false); },
         [](auto& t) { EXPECT_TRUE(t.Marcado("CKUTILIZAGAVETA")); },
         [cfg] { EXPECT_TRUE(LerLogicoXML("CKUTILIZAGAVETA", cfg, false)); }},
        {"EDEMAILFECHAMENTOCAIXA", [](auto& t) { t.DefineTexto("EDEMAILFECHAMENTOCAIXA", "gerente@vantre.test"); },
         [](auto& t) { t.DefineTexto("EDEMAILFECHAMENTOCAIXA", ""); },
         [](auto& t) { EXPECT_EQ(t.Texto("EDEMAILFECHAMENTOCAIXA"), "gerente@vantre.test"); },
         [cfg] { EXPECT_EQ(LerTextoXML("EDEMAILFECHAMENTOCAIXA", cfg, ""), "gerente@vantre.test"); }},
        {"CBNFCEVERSAODF", [](auto& t) { t.DefineIndice("CBNFCEVERSAODF", 3); },
         [](auto& t) { t.DefineIndice("CBNFCEVERSAODF", 0); },
         [](auto& t) { EXPECT_EQ(t.Texto("CBNFCEVERSAODF"), "ve400"); },
         [cfg] { EXPECT_EQ(LerInteiroXML("CBNFCEVERSAODF", cfg, -1), 3); }},
        {"CBNFCEUF", [](auto& t) { t.DefineTexto("CBNFCEUF", "RJ"); }, [](auto& t) { t.DefineTexto("CBNFCEUF", ""); },
         [](auto& t) { EXPECT_EQ(t.Texto("CBNFCEUF"), "RJ"); },
         [cfg] { EXPECT_EQ(LerTextoXML("CBNFCEUF", cfg, ""), "RJ"); }},
        {"EDVALORCOUVERTFEM", [](auto& t) { t.DefineNumero("EDVALORCOUVERTFEM", 12.5); },
         [](auto& t) { t.DefineNumero("EDVALORCOUVERTFEM", 0); },
         [](auto& t) { EXPECT_DOUBLE_EQ(t.Numero("EDVALORCOUVERTFEM"), 12.5); },
         [cfg] { EXPECT_DOUBLE_EQ(LerFloatXML("EDVALORCOUVERTFEM", cfg, 0), 12.5); }},
        {"RGNFCETIPOAMB", [](auto& t) { t.DefineIndice("RGNFCETIPOAMB", 1); },
         [](auto& t) { t.DefineIndice("RGNFCETIPOAMB", 0); }, [](auto& t) { EXPECT_EQ(t.Indice("RGNFCETIPOAMB"), 1); },
         [cfg] { EXPECT_EQ(LerInteiroXML("RGNFCETIPOAMB", cfg, 0), 1); }},
        {"SEQTDEVIASPRODUCAO", [](auto& t) { t.DefineNumero("SEQTDEVIASPRODUCAO", 3); },
         [](auto& t) { t.DefineNumero("SEQTDEVIASPRODUCAO", 0); },
         [](auto& t) { EXPECT_EQ(t.Numero("SEQTDEVIASPRODUCAO"), 3); },
         [cfg] { EXPECT_EQ(LerInteiroXML("SEQTDEVIASPRODUCAO", cfg, 1), 3); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.chave);
        {
            auto tela = Abre();
            c.define(*tela);
            ASSERT_TRUE(Confirma(*tela));
        }
        c.noArquivo();
        {
            // This screen is built after the first one is gone, so confere sees what was loaded
            // from the file. The same screen is then emptied and confirmed, which tests removing a
            // key that really was stored.
            auto tela = Abre();
            c.confere(*tela);
            c.limpa(*tela);
            ASSERT_TRUE(Confirma(*tela));
        }
        // The check box is the exception: unmarking it stores false. Reading with a default of
        // true tells the two outcomes apart, since a missing key would come back as true.
        if (std::string(c.chave) == "CKUTILIZAGAVETA") {
            EXPECT_FALSE(LerLogicoXML(c.chave, cfg, true));
        } else {
            EXPECT_FALSE(TemChave(c.chave));
        }
    }
    // A zero copies count removed: its reader's default (one copy) applies.
    EXPECT_EQ(LerInteiroXML("SEQTDEVIASPRODUCAO", cfg, 1), 1);
}

TEST_F(Configuracao, AFirstStartShowsTheLoadDefaultsAndOneConfirmationWritesOnlyBooleansAndValues) {
    auto tela = Abre();
    EXPECT_FALSE(tela->Marcado("CKUTILIZAGAVETA"));
    EXPECT_EQ(tela->Texto("EDMENSAGEMCUPOMDELIVERY"), "");
    EXPECT_EQ(tela->Indice("CBNFCEVERSAODF"), 3);  // the layout in force, as the emission reads a missing key
    EXPECT_EQ(tela->Texto("CBNFCEUF"), "");  // not the design "SP": the company has no state yet
    EXPECT_EQ(tela->Texto("TAXAADICIONAL"), "Não");
    EXPECT_EQ(tela->Numero("EDTXMESA"), 0);
    EXPECT_EQ(tela->Texto("EDNFCETIMEOUT"), "20");  // the show defaults of the web-service fields
    EXPECT_EQ(tela->Texto("CBBALANCAPORTASERIAL"), "COM1");
    ASSERT_TRUE(Confirma(*tela));
    // Explicit keys are left out because they follow their own writing rules. Among the generic
    // ones a check box must leave a row even when unmarked, while the empty delivery message and
    // the zero couvert value stand for the kinds that leave none.
    for (const auto& c : ChavesConfiguracao()) {
        if (c.explicita) continue;
        if (c.tipo == TipoControle::Marca) {
            EXPECT_TRUE(TemChave(c.chave)) << c.chave;
        } else if (std::string(c.chave) == "EDMENSAGEMCUPOMDELIVERY" || std::string(c.chave) == "EDVALORCOUVERTFEM") {
            EXPECT_FALSE(TemChave(c.chave)) << c.chave;
        }
    }
    // A default shown at opening becomes a stored value once confirmed: 3 and "20" are written
    // though nobody touched the fields. EDTXMESA was shown as 0 and so leaves no key.
    // TAXAADICIONAL is read with a default of true, so getting false proves that its "Não" was
    // written.
    EXPECT_EQ(LerInteiroXML("CBNFCEVERSAODF", Cfg(), -1), 3);
    EXPECT_EQ(LerTextoXML("EDNFCETIMEOUT", Cfg(), ""), "20");
    EXPECT_FALSE(TemChave("EDTXMESA"));
    EXPECT_FALSE(LerLogicoXML("TAXAADICIONAL", Cfg(), true));
}

TEST_F(Configuracao, TheExplicitKeysAreWrittenInTheirOrderAndTheGenericOnesAfterThem) {
    for (bool escpos : {true, false}) {
        SCOPED_TRACE(escpos);
        // The test compares the position of rows, so each pass needs a new store. Rows left by the
        // ESC/POS pass would otherwise keep their places and spoil the order expected of the other
        // one.
        std::filesystem::remove(Cfg());
        CriaArquivoConfiguracao(Cfg(), "1");
        auto tela = Abre();
        tela->Marca("CKSAT", true);
        // From here the explicit keys get values that are neither empty nor zero, because such
        // values would remove the key and leave a gap in the sequence compared below.
        // CKCAIXA_GARCOM can stay unmarked, as a check box is written either way.
        for (const auto& papel : PapeisImpressora()) tela->DefineTexto(papel.chaveImpressora, std::string("fila_") + papel.papel);
        tela->DefineTexto("TAXAADICIONAL", "Sim");
        tela->DefineTexto("TAXAADICIONALCOMANDA", "Sim");
        tela->DefineIndice("CBMODELOIMPGAVETA", 2);
        tela->DefineNumero("EDTXCOMANDA", 8);
        tela->DefineNumero("EDTXMESA", 10);
        for (const char* k : {"CBBALANCAPARITY", "CBBALANCASTOPBITS", "CBBALANCAMODELO", "CBBALANCAHANDSHAKING"})
            tela->DefineIndice(k, 1);
        // The option's first item, index 0, means yes, so the index runs against the stored
        // boolean: escpos true selects 0 and must be read back as true. The final check passes the
        // opposite as default, so a missing key cannot pass.
        tela->DefineIndice("SUPORTEESCPOS", escpos ? 0 : 1);
        tela->Marca("CBITENS", true);
        tela->DefineIndice("MODELONAOFISCAL", 3);
        for (const char* k : {"LINHASENTREEXTRATOS", "COLUNAS", "ESPACOENTRELINHAS", "LARGURACODIGOBARRA", "LARGURA",
                              "MARGEMTOPO", "MARGEMRODAPE", "MARGEMESQUERDA", "MARGEMDIREITA"})
            tela->DefineNumero(k, 5);
        tela->Marca("EXIBIRPREVIEWEXTRATO", true);
        tela->TEFTransmissao->setText("/tef/req");
        tela->TEFRecepcao->setText("/tef/resp");
        tela->TEfVias->setText("03");
        tela->DefineIndice("CBXGP", 4);
        tela->Marca("CKCAIXA_GARCOM", false);
        tela->Marca("CKFECHAMENTOCAIXAEMAIL", true);
        ASSERT_TRUE(Confirma(*tela));

        std::vector<std::string> esperadas = {"VERSAO", "ATIVASATCARTAO"};
        for (const auto& k : ChavesExplicitasEmOrdem(escpos)) esperadas.push_back(k);
        const auto chaves = Chaves();
        // This must stop the test when too few keys were written, because the next line advances
        // an iterator by esperadas.size() and would run past the end of the list.
        ASSERT_GE(chaves.size(), esperadas.size());
        EXPECT_EQ(std::vector<std::string>(chaves.begin(), chaves.begin() + long(esperadas.size())), esperadas);
        // After the expected prefix come generic keys alone. An explicit key written a second time
        // or too late would show up here, even though the prefix itself matched.
        for (size_t i = esperadas.size(); i < chaves.size(); ++i) EXPECT_FALSE(ProcuraChave(chaves[i])->explicita) << chaves[i];
        // The one choice made in CBXGP is expected under two keys, so both must hold index 4; a
        // change to how either is saved has to keep them in step.
        EXPECT_EQ(LerInteiroXML("TEF_TIPO", Cfg(), 0), 4);
        EXPECT_EQ(LerInteiroXML("CBXGP", Cfg(), 0), 4);
        EXPECT_TRUE(LerLogicoXML("IMPRIMIRITENSCOMANDA", Cfg(), false));
        EXPECT_DOUBLE_EQ(LerFloatXML("EDTXMESA", Cfg(), 0), 10);
        EXPECT_EQ(LerLogicoXML("SUPORTEESCPOS", Cfg(), !escpos), escpos);
    }
}

// These fields are reached as members of the form, not by key, and are stored under the names
// TEF_REQ, TEF_REP and TEF_VIAS. The second, untouched confirmation matters: saving "01" again
// must not fall back to the "02" shown when nothing is stored.
TEST_F(Configuracao, TheCardPaymentFieldsShowAndKeepWhatWasSaved) {
    {
        auto tela = Abre();
        EXPECT_EQ(tela->TEfVias->text().toStdString(), "02");  // nothing saved yet
        EXPECT_EQ(tela->TEFTransmissao->text().toStdString(), "");
        tela->TEFTransmissao->setText("/tef/req");
        tela->TEFRecepcao->setText("/tef/resp");
        tela->TEfVias->setText("01");
        ASSERT_TRUE(Confirma(*tela));
    }
    auto tela = Abre();
    EXPECT_EQ(tela->TEFTransmissao->text().toStdString(), "/tef/req");
    EXPECT_EQ(tela->TEFRecepcao->text().toStdString(), "/tef/resp");
    EXPECT_EQ(tela->TEfVias->text().toStdString(), "01");
    ASSERT_TRUE(Confirma(*tela));
    EXPECT_EQ(LerTextoXML("TEF_REQ", Cfg(), ""), "/tef/req");
    EXPECT_EQ(LerTextoXML("TEF_REP", Cfg(), ""), "/tef/resp");
    EXPECT_EQ(LerTextoXML("TEF_VIAS", Cfg(), ""), "01");
}

// Reads the file's bytes as they lie on disk, in binary so that line ends are not translated, and
// without the store's readers, which would give secrets back in plain text. A file that cannot be
// opened gives an empty string.
std::string Bruto(const std::string& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST_F(Configuracao, SecretKeysGoToDiskProtectedAndComeBackPlain) {
    GravaTextoXML("EDNFCEPROXYSENHA", "antiga", Cfg());
    {  // an older file that holds one in plain text
        // The row is changed in the data set and the packet written directly, because
        // GravaTextoXML would protect the value, as the next test shows by finding the ENC:v1:
        // mark after such a call. The search that follows makes sure the plain text really is on
        // disk before the screen opens.
        TMemDataSet ds;
        ASSERT_TRUE(CarregaArquivoDadosGravado(Cfg(), ds));
        ASSERT_TRUE(ds.Locate("NOME", "EDNFCEPROXYSENHA"));
        ds.SetValue("TEXTO", "antiga");
        pasta.Write("CONF/CONFIGURACAO.XML", WriteDataPacket(ds));
        ASSERT_NE(Bruto(Cfg()).find("antiga"), std::string::npos);
    }
    {
        auto tela = Abre();
        EXPECT_EQ(tela->Texto("EDNFCEPROXYSENHA"), "antiga");
        tela->DefineTexto("EDNFCESENHACERTIFICADO", "senha-do-pfx");
        tela->DefineTexto("EDNFCETOKEN", "CSC-123456");
        tela->DefineTexto("EDSATCODATIVACAO", "12345678");
        ASSERT_TRUE(Confirma(*tela));
    }
    const std::string disco = Bruto(Cfg());
    // "antiga" is in this list although its field was not edited: a confirmation must also protect
    // a secret that an older file held in plain text. The check for the mark below shows that the
    // values were stored protected and not just dropped.
    for (const char* plano : {"senha-do-pfx", "CSC-123456", "12345678", "antiga"})
        EXPECT_EQ(disco.find(plano), std::string::npos) << plano;
    EXPECT_NE(disco.find("ENC:v1:"), std::string::npos);
    EXPECT_EQ(LerTextoXML("EDNFCESENHACERTIFICADO", Cfg(), ""), "senha-do-pfx");
    EXPECT_EQ(LerTextoXML("EDNFCEPROXYSENHA", Cfg(), ""), "antiga");
    auto tela = Abre();
    EXPECT_EQ(tela->Texto("EDNFCETOKEN"), "CSC-123456");
}

TEST_F(Configuracao, ASecretThatDoesNotDecryptShowsEmptyAndStaysAsStored) {
    GravaTextoXML("EDNFCESENHACERTIFICADO", "qualquer", Cfg());
    // A well-formed protected value made with another 32-byte key, so that it has the right look
    // but does not decrypt with this installation's key.
    const std::string alheio = ProtegeValor("de-outra-instalacao", std::string(32, 'k'));
    std::string disco = Bruto(Cfg());
    const auto ini = disco.find("ENC:v1:");
    ASSERT_NE(ini, std::string::npos);
    // Replaces the text from the mark up to the closing quote of its XML attribute, leaving the
    // rest of the packet as it was. The position must be checked first, since it is also the start
    // of the search for the quote.
    disco.replace(ini, disco.find('"', ini) - ini, alheio);
    pasta.Write("CONF/CONFIGURACAO.XML", disco);
    auto tela = Abre();
    EXPECT_EQ(tela->Texto("EDNFCESENHACERTIFICADO"), "");
    EXPECT_NE(dialogs.LastMessage().find("EDNFCESENHACERTIFICADO"), std::string::npos);
    // An empty field normally removes its key, but here the emptiness comes from a failed
    // decryption. Confirming must leave the stored text alone, or opening the screen with the
    // wrong key would destroy a secret that the right key could still read.
    ASSERT_TRUE(Confirma(*tela));
    EXPECT_NE(Bruto(Cfg()).find(alheio), std::string::npos);
}

// Every key of the workstation holding a value that is not its default, in the column its kind
// stores it in, survives opening the screen and confirming it untouched, byte for byte; so does a
// file of an older installation tool (an option stored as text) and values the screen cannot
// show, which it names "valor desconhecido".
TEST_F(Configuracao, ConfirmingUntouchedChangesNoByteOfTheStore) {
    // The values below move options away from their defaults, which can set a printer to ESC/POS,
    // and the confirmation refuses such a printer while its file is missing. An empty file for
    // each role is enough to get past that check.
    for (const auto& papel : PapeisImpressora()) pasta.Write(std::string("CONF/IMP_") + papel.papel + ".xml", "");
    // Each kind gets a value that can be told from its default: a boolean is inverted, a text is
    // made from the key's name, and an index is 1 when the default is 0, otherwise the default
    // less one, so 3 becomes 2. Staying below the default keeps the index among the items.
    // EDCAMINHOPGDUMP gets the path of a real program instead of an invented text.
    for (const auto& c : ChavesConfiguracao()) {
        const std::string k = c.chave, coluna = ColunaDoTipo(c.tipo);
        if (coluna == "LOGICO")
            GravaLogicoXML(k, std::string(c.padrao) != "true", Cfg());
        else if (coluna == "TEXTO")
            GravaTextoXML(k, k == "EDCAMINHOPGDUMP" ? "/bin/sh" : "valor de " + k, Cfg());
        else if (c.tipo == TipoControle::Real)
            GravaNumeroXML(k, 3, Cfg());
        else if (const int padrao = StrToIntDef(c.padrao, 0); padrao == 0)
            GravaNumeroXML(k, 1, Cfg());
        else
            GravaNumeroXML(k, padrao - 1, Cfg());
    }
    GravaTextoXML("CXMODOIMPCAIXA", "1", Cfg());  // as the installation tool wrote it before
    {  // an option index past its items, a word for an index, a state no list holds
        // SetValue acts on the row that Locate last found, so each Locate must succeed before the
        // edits after it. An empty Variant clears NUMERO, leaving the text column as the sole
        // holder of the value for CXMODOIMPCAIXA and CBNFCEVERSAODF.
        TMemDataSet ds;
        ASSERT_TRUE(CarregaArquivoDadosGravado(Cfg(), ds));
        ASSERT_TRUE(ds.Locate("NOME", "CXMODOIMPCAIXA"));
        ds.SetValue("NUMERO", Variant());
        ASSERT_TRUE(ds.Locate("NOME", "CXMODOIMPBAR"));
        ds.SetValue("NUMERO", 7.0);
        ASSERT_TRUE(ds.Locate("NOME", "CBNFCEVERSAODF"));
        ds.SetValue("NUMERO", Variant());
        ds.SetValue("TEXTO", "quatro");
        ASSERT_TRUE(ds.Locate("NOME", "CBNFCEUF"));
        ds.SetValue("TEXTO", "ZZ");
        pasta.Write("CONF/CONFIGURACAO.XML", WriteDataPacket(ds));
    }
    // Taken after the hand edits, since it is the state that the untouched confirmation must
    // reproduce byte for byte.
    const std::string antes = Bruto(Cfg());
    {
        auto tela = Abre();
        EXPECT_EQ(tela->Indice("CXMODOIMPCAIXA"), 1);  // "ESC/POS (Serial)", as the receipts print
        EXPECT_EQ(tela->Texto("CBNFCEUF"), "valor desconhecido (ZZ)");
        EXPECT_EQ(tela->Texto("CBNFCEVERSAODF"), "valor desconhecido (quatro)");
        // A radio group has no text field in which to show a stored 7, so nothing is selected and
        // the title carries the notice. Index -1 must not be taken for a choice when saving, or
        // the 7 would be lost.
        auto* bar = qobject_cast<TRadioGroup*>(tela->Controle("CXMODOIMPBAR"));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->Indice(), -1);
        EXPECT_NE(bar->title().toStdString().find("valor desconhecido (7)"), std::string::npos);
        // Filling the controls, including those with unknown values, must not count as an edit. If
        // loading raised this flag, the operator would be told of changes never made.
        EXPECT_FALSE(tela->AlteracoesPendentes());
        ASSERT_TRUE(Confirma(*tela)) << dialogs.LastMessage();
    }
    EXPECT_EQ(Bruto(Cfg()), antes);
    EXPECT_EQ(LerOpcaoXML("CXMODOIMPCAIXA", Cfg(), 0), 1);

    // One control changed writes that key alone.
    {
        auto tela = Abre();
        tela->DefineIndice("CXMODOIMPBAR", 1);
        EXPECT_TRUE(tela->AlteracoesPendentes());
        ASSERT_TRUE(Confirma(*tela));
    }
    // The edited option trades its unknown 7 for 1, while the neighbours that the screen could not
    // show, "ZZ" and "quatro", and the option held as text keep their stored form. Saving must
    // therefore go by what changed, not by what the controls display.
    EXPECT_EQ(LerInteiroXML("CXMODOIMPBAR", Cfg(), -1), 1);
    EXPECT_EQ(LerTextoXML("CBNFCEUF", Cfg(), ""), "ZZ");
    EXPECT_EQ(LerTextoXML("CBNFCEVERSAODF", Cfg(), ""), "quatro");
    EXPECT_EQ(LerTextoXML("CXMODOIMPCAIXA", Cfg(), ""), "1");
}

TEST_F(Configuracao, AnEmptyStoreGetsItsDefaultsOnceAndAreConfirmedUnchanged) {
    {
        auto tela = Abre();
        ASSERT_TRUE(Confirma(*tela));
    }
    // The first confirmation does write, as the check box's key proves, so the equality at the end
    // compares a filled store. The second finds those defaults already stored and must not alter
    // them or their order.
    const std::string primeira = Bruto(Cfg());
    EXPECT_TRUE(TemChave("CKUTILIZAGAVETA"));
    {
        auto tela = Abre();
        ASSERT_TRUE(Confirma(*tela));
    }
    EXPECT_EQ(Bruto(Cfg()), primeira);
}

TEST_F(Configuracao, ADamagedStoreIsReportedAndWrittenAnewAtTheConfirmation) {
    // The packet breaks off inside an attribute, so it cannot be parsed. The warning must be the
    // first dialog of the opening, and at(0) throws if there was none. The later confirmation must
    // yield a readable file again, not fail on the broken one.
    pasta.Write("CONF/CONFIGURACAO.XML", "<DATAPACKET><ROWDATA><ROW NOME=");
    auto tela = Abre();
    EXPECT_NE(dialogs.Messages().at(0).find("não pôde ser lido"), std::string::npos);
    tela->Marca("CKUTILIZABALANCA", true);
    ASSERT_TRUE(Confirma(*tela));
    EXPECT_TRUE(LerLogicoXML("CKUTILIZABALANCA", Cfg(), false));
}

// The confirmation's checks in order: each refusal shows its text and leaves only the writes of
// the steps before it.
TEST_F(Configuracao, TheConfirmationChecksRefuseInOrderLeavingOnlyTheEarlierWrites) {
    // The three flags tell how far the confirmation got before refusing: ATIVASATCARTAO first,
    // then the explicit keys, then the generic ones. They can only turn true in that order.
    struct Caso {
        const char* nome;
        std::function<void(TfrmConfiguracao&)> prepara;
        std::string texto, titulo;
        bool gravouAtivaSat, gravouExplicitas, gravouGenericas;
    };
    // The list follows the order of the checks. The number range needs an end above its start, so
    // 500 to 500 is refused. The case with all three cash-register options comes before those with
    // two, as it would also satisfy them and must get its own text. Up to the ifood case nothing
    // is written; the ESC/POS and MFE refusals leave ATIVASATCARTAO, and the backup refusal leaves
    // all three groups.
    const std::vector<Caso> casos = {
        {"comandas", [](auto& t) {
             t.DefineCampoEmpresa("numero_comanda_inicio", 500);
             t.DefineCampoEmpresa("numero_comanda_fim", 500);
         },
         "O número final das comandas deve ser maior que o número inicial!", "Atenção", false, false, false},
        {"couvert comanda", [](auto& t) { t.Marca("CKCOUVERTCOMANDA", true); },
         "É necessário informar a mensagem do couvert!", "Atenção", false, false, false},
        {"couvert mesa", [](auto& t) { t.Marca("CKCOUVERTMESA", true); }, "É necessário informar a mensagem do couvert!",
         "Atenção", false, false, false},
        {"coletivo, garçom e individual", [](auto& t) {
             t.DefineCampoEmpresa("b_pdv_coletivo", true);
             t.DefineCampoEmpresa("b_pdv_nao_coletivo", true);
             t.Marca("CKCAIXA_GARCOM", true);
         },
         "NÃO É POSSIVEL DEIXAR O PDV COLETIVO SELECIONADO E O MICRO DO GARCOM SELECIONADO E CAIXA INDIVIDUAL, POR "
         "FAVOR SELECIONE APENAS UMA OPÇÃO",
         "ALERTA", false, false, false},
        {"coletivo e individual", [](auto& t) {
             t.DefineCampoEmpresa("b_pdv_coletivo", true);
             t.DefineCampoEmpresa("b_pdv_nao_coletivo", true);
         },
         "NÃO É POSSIVEL DEIXAR O PDV COLETIVO SELECIONADO E O CAIXA INDIVIDUAL, POR FAVOR SELECIONE APENAS UMA OPÇÃO",
         "ALERTA", false, false, false},
        {"garçom e individual", [](auto& t) {
             t.DefineCampoEmpresa("b_pdv_coletivo", false);
             t.DefineCampoEmpresa("b_pdv_nao_coletivo", true);
             t.Marca("CKCAIXA_GARCOM", true);
         },
         "NÃO É POSSIVEL DEIXAR MICRO DO GARCOM E O CAIXA INDIVIDUAL, POR FAVOR SELECIONE APENAS UMA OPÇÃO", "ALERTA",
         false, false, false},
        {"ifood", [](auto& t) {
             t.DefineCampoEmpresa("utiliza_ifood", true);
             t.DefineCampoEmpresa("cliente_id_ifood", "id");
         },
         "É necessário informar o client_secret do IFood!", "Alerta", false, false, false},
        {"ESC/POS sem arquivo", [](auto& t) { t.DefineIndice("CXMODOIMPCOZINHA", 1); },
         "A impressora Cozinha foi definida como ESC/POS porém esta não foi configurada! Faça a configuração antes de "
         "continuar",
         "Atenção", true, false, false},
        {"MFE", [](auto& t) {
             t.Marca("CKUTILIZASAT", true);
             t.DefineIndice("RGTIPOSISSAT", 1);
             t.DefineTexto("EDMFEINPUT", "/mfe/in");
         },
         "Dados do integrador MFE não informados!", "Atenção", true, false, false},
        {"backup", [](auto& t) {
             t.DefineTexto("EDCAMINHOPGDUMP", "/bin/sh");
             t.Marca("CKBACKUPAUTOMATICO", true);
             t.DefineTexto("EDREPOSITORIOBKP", "");
         },
         "O diretório do backup não pode ser vazio, se tiver marcado a opção executar Backup Automaticamente nesse "
         "computador, Por favor define um local para o backup ser executado",
         "alerta", true, true, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        std::filesystem::remove(Cfg());
        CriaArquivoConfiguracao(Cfg(), "1");
        Sql("update empresas set emp_004 = '11222333000181', emp_003 = 'ANTES'");
        auto tela = Abre();
        // One marker for each stage of saving is set before the case's own change: the SAT box, an
        // explicit key, a generic key and a company field. Whichever are found afterwards show
        // where the confirmation stopped.
        tela->Marca("CKSAT", true);
        tela->DefineTexto("CAMIMPCAIXA", "fila_caixa");
        tela->DefineTexto("EDEMAILFECHAMENTOCAIXA", "g@v.test");
        tela->DefineCampoEmpresa("emp_003", "DEPOIS");
        c.prepara(*tela);
        // Messages from the opening are dropped so that positions count from the confirmation.
        // Exactly two dialogs are expected, with the refusal second, at index 1; a third would
        // mean that a later check ran after the refusal.
        dialogs.Clear();
        EXPECT_FALSE(Confirma(*tela));
        ASSERT_EQ(dialogs.Shown().size(), 2u);
        EXPECT_EQ(dialogs.Shown()[1].Text, c.texto);
        EXPECT_EQ(dialogs.Shown()[1].Title, c.titulo);
        EXPECT_EQ(TemChave("ATIVASATCARTAO"), c.gravouAtivaSat);
        EXPECT_EQ(TemChave("CAMIMPCAIXA"), c.gravouExplicitas);
        EXPECT_EQ(TemChave("EDEMAILFECHAMENTOCAIXA"), c.gravouGenericas);
        // The company's row is written after the last of these checks, so it keeps "ANTES" in all
        // the cases, even in the backup one, where the workstation's keys are already on disk.
        EXPECT_EQ(Texto("select emp_003 from empresas where emp_001 = 1"), "ANTES");
        if (std::string(c.nome) == "MFE") { EXPECT_EQ(tela->pcPrincipal->currentIndex(), int(Pagina::SAT)); }
    }
}

TEST_F(Configuracao, NoCashRegisterModeMarkedMakesTheCheckoutCollective) {
    // Both modes are off in the database, and the screen is confirmed untouched. The confirmation
    // itself must choose the collective mode, so the company is never left without one.
    Sql("update empresas set emp_004 = '11222333000181', b_pdv_coletivo = false, b_pdv_nao_coletivo = false");
    auto tela = Abre();
    ASSERT_TRUE(Confirma(*tela));
    EXPECT_EQ(Texto("select b_pdv_coletivo::text from empresas where emp_001 = 1"), "true");
}

TEST_F(Configuracao, PaymentFormsLoseTheirFiscalChoiceOnlyWhenTheOptionIsSwitchedOffAndEveryCheckPassed) {
    Sql("update empresas set emp_004 = '11222333000181'");
    Sql("insert into formapgto (for_001, emp_001, for_002, emite_fiscal, tipo_fiscal) values (1, 1, 'DINHEIRO', true, 2)");
    // Counts the forms that still have their fiscal choice: 1 while it is kept, 0 once it has been
    // cleared.
    auto fiscais = [this] { return Inteiro("select count(*) from formapgto where emite_fiscal and tipo_fiscal = 2"); };
    {
        auto tela = Abre();  // off at opening and off now: nothing changes
        ASSERT_TRUE(Confirma(*tela));
        EXPECT_EQ(fiscais(), 1);
    }
    // Stored before the screen opens, so that unmarking the box is a real change from on to off,
    // unlike the first block, where it was off at both ends.
    GravaLogicoXML("CKOCULTAR_MENU_FISCAL", true, Cfg());
    auto tela = Abre();
    tela->Marca("CKOCULTAR_MENU_FISCAL", false);
    tela->DefineTexto("EDCAMINHOPGDUMP", "/bin/sh");
    tela->Marca("CKBACKUPAUTOMATICO", true);  // refused later
    EXPECT_FALSE(Confirma(*tela));
    EXPECT_EQ(fiscais(), 1);
    // The same screen is confirmed again after the refusal, and the backup check refuses after the
    // workstation's keys are written. The option's earlier state must therefore be the one seen at
    // opening: read again from the file it would already be off, and the forms would keep their
    // fiscal choice.
    tela->Marca("CKBACKUPAUTOMATICO", false);
    ASSERT_TRUE(Confirma(*tela));
    EXPECT_EQ(fiscais(), 0);
}

TEST_F(Configuracao, TheAccountListsHoldOnlyTheLoginCompanysRows) {
    CriaEmpresa(2, "OUTRA");
    // Account 1 exists in both companies, and both current accounts are called CAIXA, so neither
    // the number nor the description can tell them apart. The lists pass only if they filter by
    // company; the second one shows the holder's name.
    Sql("insert into conta (id_conta, id_empresa, descricao) values (1, 1, 'FORNECEDORES'), (1, 2, 'DA OUTRA'), "
        "(2, 2, 'DA OUTRA 2')");
    Sql("insert into contacorrente (id_empresa, descricao, titular) values (1, 'CAIXA', 'CAIXA UM'), "
        "(2, 'CAIXA', 'CAIXA DOIS')");
    auto tela = Abre();
    auto* conta = qobject_cast<QComboBox*>(tela->ControleEmpresa("id_conta_padrao_cpagar_nfe"));
    auto* cc = qobject_cast<QComboBox*>(tela->ControleEmpresa("id_contacorrente_caixa"));
    ASSERT_TRUE(conta && cc);
    EXPECT_EQ(conta->count(), 2);  // the empty choice and the company's one account
    EXPECT_EQ(conta->itemText(1).toStdString(), "FORNECEDORES");
    EXPECT_EQ(cc->count(), 2);
    EXPECT_EQ(cc->itemText(1).toStdString(), "CAIXA UM");
}

TEST_F(Configuracao, TheScreenIsRegisteredAndRefusedWithoutTheRight) {
    RegistraTelasConfiguracao();
    EXPECT_TRUE(TelaRegistrada("TfrmConfiguracao"));
    CriaUsuario(2, "CAIXA", "caixa", "c2");
    Supervisor("caixa", "c2");
    // User 2 was created without being given any right here, and its own login is what Supervisor
    // receives. The refusal must come as EAbort from CriaTela, so the caller never gets a screen
    // to show.
    EXPECT_THROW(CriaTela("TfrmConfiguracao", nullptr, {-1}), EAbort);
}

}  // namespace
