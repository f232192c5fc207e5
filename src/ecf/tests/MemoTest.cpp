// The paper-roll memo through the component, on the recording driver: a whole coupon echoed in
// plain text at 48 columns (against a golden file), the cancellation echoes chosen by the state
// read before the cancellation, and an adapter that goes away.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "base/DateTime.h"
#include "base/Text.h"
#include "ecf/componente/DAZaECF.h"
#include "support/CaminhosTeste.h"
#include "support/Golden.h"
#include "support/ecf/ComponenteECFTeste.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

using test::Linhas;

struct BobinaNaTela : TDAZaECFMemoBobina {
    Linhas Entradas;
    void AdicionaEntrada(const std::string& Texto) override { Entradas.push_back(Texto); }
};

class ECFMemo : public ::testing::Test {
protected:
    ECFMemo() {
        Clock::SetFixed(EncodeDateTime(2024, 3, 1, 10, 20, 30));
        Linhas params = ecf.MemoParams();
        for (std::string& l : params)
            if (l == "HTML=1") l = "HTML=0";
        ecf.SetMemoParams(params);
        ecf.OnBobinaAdicionaLinhas = [this](const std::string& l, const std::string& op) {
            Eco += "[" + op + "]\n" + StringReplaceAll(l, "\r\n", "\n") + "\n";
        };
        d.Textos["NumCupom"] = "000321";
        d.Valores["Arredonda"] = 1;
        ecf.Ativar();
    }
    ~ECFMemo() override { Clock::Reset(); }

    test::ComponenteECFTeste t;
    test::TDAZaECFComMemo& ecf = t.ecf;
    test::TDAZaECFGravador& d = t.Driver();
    std::string Eco;
};

TEST_F(ECFMemo, AWholeCouponInPlainText) {
    ecf.AbreCupom("123.456.789-09");
    ecf.VendeItem("7891000100103", "ARROZ TIPO 1 5KG PCT", "18", 2, 10.5);
    ecf.VendeItem("42", "QUEIJO MINAS FRESCAL PADRAO ESPECIAL", "18", 1.255, 3.99, 10, "KG", "%", "D");
    d.Valores["Subtotal"] = 25.51;
    ecf.SubtotalizaCupom(0);
    d.Valores["TotalPago"] = 0;
    ecf.EfetuaPagamento("01", 20, "troco em notas");
    d.Valores["TotalPago"] = 20;
    ecf.EfetuaPagamento("03", 10);
    ecf.FechaCupom("Volte sempre");
    EXPECT_EQ(Eco, test::Golden(test::NasFontes("src/ecf/tests/golden"), "memo_cupom.txt", Eco));
    EXPECT_EQ(ecf.MemoItens(), 2);  // the payments of the coupon
}

// Columns the memo cannot lay out are refused when they are set, so no fiscal step meets them
// half done; the parameters in use stay.
TEST_F(ECFMemo, ColumnsTheMemoCannotLayOutAreRefusedWhenSet) {
    const Linhas antes = ecf.MemoParams();
    for (const char* colunas : {"-5", "0", "1001"}) {
        Linhas params = antes;
        for (std::string& l : params)
            if (l.rfind("Colunas=", 0) == 0) l = std::string("Colunas=") + colunas;
        EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { ecf.SetMemoParams(params); }),
                  std::string("Parâmetros da bobina: Colunas=") + colunas + " inválido (de 1 a 1000)");
        EXPECT_EQ(ecf.MemoParams(), antes);
    }
    ecf.AbreCupom();
    ecf.VendeItem("42", "QUEIJO", "18", 1, 3.99);
    EXPECT_NE(Eco.find("QUEIJO"), std::string::npos);
}

TEST_F(ECFMemo, CancellationEchoesByTheStateBefore) {
    // The last coupon, already closed: its COO and value under the header.
    d.Estados = {estLivre};
    d.Valores["Subtotal"] = 31.5;
    ecf.CancelaCupom();
    EXPECT_NE(Eco.find("[cancelacupom]\n" + std::string(16, ' ') + "Nome da Empresa"), std::string::npos) << Eco;
    EXPECT_NE(Eco.find("COO do Cupom Cancelado:" + std::string(19, ' ') + "000321\n\n"
                       "Valor da Operacao  R$:" + std::string(21, ' ') + "31,50\n"),
              std::string::npos)
        << Eco;

    // A coupon still open: the title and what it had reached, no header.
    Eco.clear();
    d.Estados = {estVenda};
    ecf.CancelaCupom();
    EXPECT_EQ(Eco.find("Nome da Empresa"), std::string::npos);
    EXPECT_EQ(Eco.rfind("[cancelacupom]\n" + std::string(12, ' ') + "*** CUPOM CANCELADO ***" + std::string(13, ' ') +
                            "\n[cancelacupom]\nTOTAL R$" + std::string(35, ' ') + "31,50\n",
                        0),
              0u)
        << Eco;

    // In payment: only the title and the footer.
    Eco.clear();
    d.Estados = {estPagamento};
    ecf.CancelaCupom();
    EXPECT_EQ(Eco.find("TOTAL R$"), std::string::npos);
}

TEST_F(ECFMemo, AnAdapterThatGoesIsForgotten) {
    ecf.OnBobinaAdicionaLinhas = nullptr;
    auto bobina = std::make_unique<BobinaNaTela>();
    ecf.SetMemoBobina(bobina.get());
    ecf.LeituraX();
    ASSERT_EQ(bobina->Entradas.size(), 3u);  // header, title, footer
    EXPECT_EQ(Trim(bobina->Entradas[1]), "LEITURA X");
    bobina.reset();
    EXPECT_EQ(ecf.MemoBobina(), nullptr);
    ecf.LeituraX();  // no memo in use any more
}

}  // namespace
}  // namespace vantre
