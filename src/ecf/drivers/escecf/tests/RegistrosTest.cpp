// The ESC/ECF driver's registers and state over a scripted pseudo-terminal: each register is the
// frame of command 26 with the register and index, its ACK, and the reply block to ENQ 0.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "EscECFTeste.h"
#include "base/ProgramFolder.h"
#include "ecf/DAZaECFErros.h"

namespace vantre::test {
namespace {

using std::string;

// A driver of the brand `marca`, activated on a scripted printer once Inicia() runs.
struct EscECFMarcaTeste : EscECFRoteiro {
    // Scripts the synchronisation and register "15|0" first, so registers added by a test follow
    // them under the next sequence numbers, from 0x22 on. They must be added in the order in which
    // the driver will ask for them.
    explicit EscECFMarcaTeste(const string& marca) { Ativacao(EscRegistro15(marca)); }
    void Inicia() {
        peer.Start();
        driver.Ativar();
    }
};

TEST(EscECFEstado, StateByBrand) {
    struct Reg {
        string Registro, Dados;
        // The fourth return byte of the reply, in which a Daruma reports its state as bits.
        int Fabricante = 0;
    };
    // Register "16|5" decides alone when a document is open: 10 sale, 20 non-fiscal, 21 payment,
    // 31 report. With 0 the driver goes on to "16|4" and "8", whose second field is 2 when a Z is
    // pending. Bematech and Epson then have a register of their own to tell a blocked printer from
    // one that needs the Z. Daruma's bits settle it after the first reply.
    const struct {
        string Caso, Marca;
        bool EmPagamento;
        std::vector<Reg> Registros;
        TDAZaECFEstado Esperado;
    } casos[] = {
        {"sale", "EPSON", false, {{"16|5", "10|"}}, estVenda},
        {"sale while paying", "EPSON", true, {{"16|5", "10|"}}, estPagamento},
        {"payment", "EPSON", false, {{"16|5", "21|"}}, estPagamento},
        {"non-fiscal", "EPSON", false, {{"16|5", "20|"}}, estNaoFiscal},
        {"report", "EPSON", false, {{"16|5", "31|"}}, estRelatorio},
        {"unknown", "EPSON", false, {{"16|5", "99|"}, {"16|4", "0|"}}, estDesconhecido},
        {"free", "EPSON", false, {{"16|5", "0|"}, {"16|4", "0|"}, {"8", "17122026|0|15|"}}, estLivre},
        {"Z pending", "OUTRA", false, {{"16|5", "0|"}, {"16|4", "0|"}, {"8", "17122026|2|15|"}}, estRequerZ},
        {"Bematech blocked by 99|10",
         "Bematech S.A.",
         false,
         {{"16|5", "0|"}, {"16|4", "0|"}, {"8", "17122026|2|15|"}, {"99|10", "8|"}},
         estBloqueada},
        {"Epson blocked, 99|21 S",
         "EPSON",
         false,
         {{"16|5", "0|"}, {"16|4", "3|"}, {"8", "17122026|0|15|"}, {"99|21", "0|1|2|3|4|5|6|7|8|9|10|S|"}},
         estRequerZ},
        {"Epson blocked, 99|21 N",
         "EPSON",
         false,
         {{"16|5", "0|"}, {"16|4", "3|"}, {"8", "17122026|0|15|"}, {"99|21", "0|1|2|3|4|5|6|7|8|9|10|N|"}},
         estBloqueada},
        {"other brand blocked, Z done", "OUTRA", false,
         {{"16|5", "0|"}, {"16|4", "3|"}, {"8", "17122026|1|15|"}}, estLivre},
        {"Daruma bit 4", "DARUMA", false, {{"16|5", "0|", 0x10}}, estBloqueada},
        {"Daruma bit 5", "DARUMA", false, {{"16|5", "0|", 0x20}}, estRequerZ},
    };
    for (const auto& c : casos) {
        EscECFMarcaTeste r(c.Marca);
        for (const auto& reg : c.Registros) r.Registro(reg.Registro, reg.Dados, reg.Fabricante);
        r.Inicia();
        // Has to be set before the state is read: the same reply "10|" gives estVenda without it
        // and estPagamento with it.
        r.driver.SetEmPagamento(c.EmPagamento);
        EXPECT_EQ(r.driver.Estado(), c.Esperado) << c.Caso;
        EXPECT_TRUE(r.Conclui()) << c.Caso;
    }
}

TEST(EscECFRegistros, GettersReadTheirRegisters) {
    EscECFMarcaTeste r("Bematech S.A.");
    // The replies stand in the order of the getter calls below, because each frame carries the
    // next sequence number. Several of these registers put the wanted value in their second field,
    // as "1|000123|" does for the receipt number.
    r.Registro("1|1", "1|000123|")
        .Registro("4|2", "1|1800|")
        .Registro("4|1", "1|x|")
        .Registro("9", "17122026203015V|")
        .Registro("15|4", "BE0123|||")
        .Registro("16|1", "1")
        .Registro("16|2", "0")
        .Registro("99|5", "0|0042|")
        .Registro("1|3", "0|002|")
        .Registro("15|15", "LOJA")
        .Registro("15|16", "RUA")
        .Registro("15|17", "CIDADE");
    r.Inicia();
    try {
        EXPECT_EQ(r.driver.NumCupom(), "000123");
    EXPECT_DOUBLE_EQ(r.driver.VendaBruta(), 18.00);
    // The amount scripted for "4|1" is "x", which reads as 0 instead of raising an error.
    EXPECT_DOUBLE_EQ(r.driver.GrandeTotal(), 0);
    // The register gives day, month, year and time in fourteen digits; the "V" after them is left
    // out.
    EXPECT_EQ(r.driver.DataHora(), EncodeDateTime(2026, 12, 17, 20, 30, 15));
    EXPECT_EQ(r.driver.NumSerie(), "BE0123");
    EXPECT_TRUE(r.driver.GavetaAberta());
    EXPECT_FALSE(r.driver.PoucoPapel());
    EXPECT_EQ(r.driver.NumLoja(), "0042");
    EXPECT_EQ(r.driver.NumLoja(), "0042");  // cached: nothing sent
    EXPECT_EQ(r.driver.NumCRO(), "002");
    // Kept like the store number: "1|3" is scripted only once.
    EXPECT_EQ(r.driver.NumCRO(), "002");
    EXPECT_EQ(r.driver.Cliche(), "LOJA\r\nRUA\r\nCIDADE");
        // Comes from the identification read at activation, so no register is scripted for it.
        EXPECT_EQ(r.driver.SubModeloECF(), "MODELO");
    } catch (const Exception& e) {
        // Caught here to report the peer's own account of the failure next to the driver's
        // message; an escaping exception would end the test without it.
        ADD_FAILURE() << e.Message() << " / " << r.peer.Failure();
    }
    EXPECT_TRUE(r.Conclui());
}

TEST(EscECFRegistros, AShortRegisterReplyNamesTheRegister) {
    EscECFMarcaTeste r("EPSON");
    // Both replies are whole blocks with valid checksums but hold fewer fields than the getters
    // need. That has to become an error naming the register, not an empty value.
    r.Registro("8", "17122026|").Registro("99|15", "1|2|3|");
    r.Inicia();
    try {
        (void)r.driver.NumCOOInicial();
        ADD_FAILURE();
    } catch (const EDAZaECFErro& e) {
        EXPECT_EQ(e.Message(), "Resposta do registrador 8 do ECF sem o parâmetro 2 (1 recebidos)");
    }
    EXPECT_THROW((void)r.driver.NumLoja(), EDAZaECFErro);
    EXPECT_TRUE(r.Conclui());
}

}  // namespace
}  // namespace vantre::test

namespace vantre::test {
namespace {

TEST(EscECFMemoria, WrittenReadBackAndDroppedOnAnotherGrossSale) {
    // A writable array, since mkdtemp puts the final name in place of the X's.
    char modelo[] = "/tmp/escecf_memoriaXXXXXX";
    ASSERT_NE(mkdtemp(modelo), nullptr);
    const string pasta = modelo;
    ProgramFolder::Set(pasta);
    // Undoes the program folder, which is shared by the whole process, and deletes the directory.
    // A destructor does it because a failed ASSERT returns early and would skip clean-up at the
    // end of the test.
    struct Volta {
        string pasta;
        ~Volta() {
            ProgramFolder::Reset();
            std::filesystem::remove_all(pasta);
        }
    } volta{pasta};
    // 007 is the printer's number 7 from register "15|0", padded to three digits.
    const string arquivo = pasta + "/DAZaECFEscECF007.txt";
    {
        EscECFMarcaTeste r("EPSON");  // no file yet: nothing more is read
        // The gross sale is saved with the replies, so that a later activation can tell whether
        // the printer has sold anything since.
        r.Registro("4|2", "1|000000001800|");
        r.Inicia();
        EXPECT_EQ(r.driver.ArqMemoria(), arquivo);
        r.driver.RespostasComando().Define("COO", "000123");
        r.driver.GravaMemoriaRespostas(false);
        EXPECT_TRUE(r.Conclui());
    }
    ASSERT_TRUE(std::filesystem::exists(arquivo));
    // The file was written with 000000001800. "1800" is the same amount despite the missing zeros,
    // so the replies are kept; 1900 means that the printer moved on, and they are dropped.
    for (const auto& [venda, mantida] : {std::pair<string, bool>{"1800", true}, {"1900", false}}) {
        EscECFMarcaTeste r("EPSON");
        r.Registro("4|2", "1|" + venda + "|");
        r.Inicia();
        EXPECT_EQ(r.driver.RespostasComando().Valor("COO"), mantida ? "000123" : "") << venda;
        EXPECT_TRUE(r.Conclui());
    }
}

}  // namespace
}  // namespace vantre::test

namespace vantre::test {
namespace {

TEST(EscECFMemoria, AmountsFromTheReplyMemory) {
    // Amounts are held in hundredths. Without TotalPago the paid amount is the subtotal less what
    // is left to pay: 10.00 - 3.00 = 7.00. A negative TotalPago and a subtotal that is no number
    // both give 0.
    const struct {
        string SubTotal, TotalPago, TotalAPagar;
        double Sub, Pago;
    } casos[] = {
        {"1000", "500", "", 10.00, 5.00},
        {"1000", "", "300", 10.00, 7.00},
        {"1000", "-1", "", 10.00, 0},
        {"x", "", "", 0, 0},
    };
    for (const auto& c : casos) {
        EscECFMarcaTeste r("OUTRA");
        r.Inicia();
        auto& m = r.driver.RespostasComando();
        // An empty column leaves the name undefined in the memory, which is not the same as
        // defining it with an empty value.
        if (!c.SubTotal.empty()) m.Define("SubTotal", c.SubTotal);
        if (!c.TotalPago.empty()) m.Define("TotalPago", c.TotalPago);
        if (!c.TotalAPagar.empty()) m.Define("TotalAPagar", c.TotalAPagar);
        m.Define("NumUltItem", "4");
        EXPECT_DOUBLE_EQ(r.driver.Subtotal(), c.Sub);
        EXPECT_DOUBLE_EQ(r.driver.TotalPago(), c.Pago) << c.TotalPago << "/" << c.TotalAPagar;
        EXPECT_EQ(r.driver.NumUltItem(), 4);  // not Epson: from the memory, nothing sent
        EXPECT_EQ(r.driver.TipoUltimoDocumento(), docNenhum);
        EXPECT_TRUE(r.Conclui());
    }
}

TEST(EscECFRegistros, EpsonReadsTheLastItemAndDocumentFromItsRegisters) {
    EscECFMarcaTeste r("EPSON");
    // "99|09" is scripted twice because the document type is asked for again at each call: 29 is a
    // management report, and 4 has no document type of its own here.
    r.Registro("99|03", "3|").Registro("99|09", "29|").Registro("99|09", "4|");
    r.Inicia();
    EXPECT_EQ(r.driver.NumUltItem(), 3);
    EXPECT_EQ(r.driver.TipoUltimoDocumento(), docRG);
    EXPECT_EQ(r.driver.TipoUltimoDocumento(), docNenhum);
    EXPECT_TRUE(r.Conclui());
}

}  // namespace
}  // namespace vantre::test

namespace vantre::test {
namespace {

TEST(EscECFTabelas, RatesFromRegister5) {
    EscECFMarcaTeste r("OUTRA");
    // Groups of four fields: number, type, rate and total, the last two in hundredths. The third
    // group stops after its type and is left out, so two rates remain.
    r.Registro("5", "01|T|1800|000000012345|02|S|0500|0|03|T|");  // the last group is not whole
    r.Inicia();
    r.driver.CarregaAliquotas();
    auto& lista = r.driver.Aliquotas();
    ASSERT_EQ(lista.Count(), 2);
    // The index is the type letter followed by the number of the group.
    EXPECT_EQ(lista[0].Indice, "T01");
    EXPECT_DOUBLE_EQ(lista[0].Aliquota, 18.00);
    EXPECT_DOUBLE_EQ(lista[0].Total, 123.45);
    EXPECT_EQ(lista[1].Indice, "S02");
    EXPECT_EQ(lista[1].Tipo(), 'S');
    // The search ignores case and a missing leading zero.
    for (string texto : {"T1", "t01", "T01"}) {
        TDAZaECFAliquota* a = r.driver.AchaICMSAliquota(texto);
        ASSERT_NE(a, nullptr) << texto;
        EXPECT_EQ(a->Indice, "T01");
    }
    EXPECT_TRUE(r.Conclui());
}

TEST(EscECFTabelas, AnEpsonWithoutRatesAnswers2Of1) {
    for (const string marca : {"EPSON", "OUTRA"}) {
        EscECFMarcaTeste r(marca);
        // Scripted by hand because Registro() always answers with category 0, while this reply
        // needs category 2 with reason 1.
        r.peer.Respond(CodecEscECF::Quadro(r.seq, 26, 0, {"5", "0"}), kEscACK);
        r.peer.Respond(EscEnq(0), CodecEscECF::Bloco(r.seq, 26, 0, 2, EscRet(1), ""));
        r.Inicia();
        // An Epson gives this refusal when it has no rates, so it becomes an empty table; from
        // another brand it stays an error.
        if (marca == "EPSON") {
            EXPECT_NO_THROW(r.driver.CarregaAliquotas());
            EXPECT_EQ(r.driver.Aliquotas().Count(), 0);
        } else {
            EXPECT_THROW(r.driver.CarregaAliquotas(), EDAZaECFSemResposta);
        }
        EXPECT_TRUE(r.Conclui()) << marca;
    }
}

}  // namespace
}  // namespace vantre::test

namespace vantre::test {
namespace {

TEST(EscECFTabelas, NonTaxedTotalizersAndPaymentForms) {
    EscECFMarcaTeste r("OUTRA");
    // "6|0" holds pairs of name and amount, "14" groups of number, description and linked-receipt
    // flag, and "7" pairs of number and total.
    r.Registro("6|0", "F1|1000|F3|500|FS1|250|")
        .Registro("14", "1|Dinheiro|0|2|Cartao|1|")
        .Registro("7", "01|500|02|1250|09|99|");
    r.Inicia();
    r.driver.CarregaTotalizadoresNaoTributados();
    auto& nt = r.driver.TotalizadoresNaoTributados();
    ASSERT_EQ(nt.Count(), 3);
    EXPECT_EQ(nt[0].Indice, "F1");
    EXPECT_DOUBLE_EQ(nt[0].Total + nt[1].Total, 15.00);
    // FS1 is of type 'S' although its name begins with F like the two before it.
    EXPECT_EQ(nt[2].Tipo(), 'S');
    // Loads the payment forms from "14" and then their totals from "7", matched by number. Form 09
    // is not in the table, so its 99 is ignored and the count stays at two.
    r.driver.LerTotaisFormaPagamento();
    auto& fp = r.driver.FormasPagamento();
    ASSERT_EQ(fp.Count(), 2);
    EXPECT_EQ(fp[1].Descricao, "Cartao");
    EXPECT_FALSE(fp[0].PermiteVinculado);
    EXPECT_TRUE(fp[1].PermiteVinculado);
    EXPECT_DOUBLE_EQ(fp[0].Total, 5.00);
    EXPECT_DOUBLE_EQ(fp[1].Total, 12.50);
    EXPECT_TRUE(r.Conclui());
}

}  // namespace
}  // namespace vantre::test
