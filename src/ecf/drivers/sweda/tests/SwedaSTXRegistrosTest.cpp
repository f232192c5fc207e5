// The Sweda STX registers: the cache between commands, the getters by the register map, the
// state from the bare status, the tables and their totals, and the last Z's data.
#include "SwedaSTXTeste.h"
#include "base/Format.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

using test::StatusSTX;

class SwedaSTXRegistros : public test::SwedaSTXNoPty {};

// The fields have fixed widths and no separators: 4, 4, five of 6 and four of 4, 54 characters in
// all. CCF thus stands at 21 to 26 and COO at 33 to 38; a change of one width moves the fields
// after it.
std::string A4() {
    // CRO, CRZ, GNF, GRG, CCF, CFD, COO, CDC, NCN, GNFC, CFC
    return std::string("0003") + "0012" + "000045" + "000006" + "000078" + "000009" + "000123" + "0004" + "0005" +
           "0006" + "0007";
}

TEST_F(SwedaSTXRegistros, RegistersAreCachedUntilACommandThatIsNoQuery) {
    roteiro.Ativacao();
    // A single reading serves the six getters before AbreCupom; the second A4 below is for the one
    // after it.
    roteiro.Registro("A4", A4());
    roteiro.Ok("01");
    roteiro.Ok("34", StatusSTX('A', 'C', 0, 0x10));  // the print-end poll
    roteiro.Registro("A4", A4());
    // The clock is scripted twice with different seconds, because it must be read anew each time:
    // HorarioVerao takes the first, with its final 'V', and DataHora the second.
    roteiro.Registro("I8", "01/03/2024 10:20:30V");
    roteiro.Registro("I8", "01/03/2024 10:20:31");
    roteiro.Ok("34", StatusSTX('A', 'A'));
    roteiro.Ok("34", StatusSTX('A', 'A'));
    Ativa();
    EXPECT_EQ(driver.NumCupom(), "000123");
    EXPECT_EQ(driver.NumCCF(), "000078");
    EXPECT_EQ(driver.NumCRZ(), "0012");
    // Needs no query of its own. With the CRZ of 12 it adds up to 3693.
    EXPECT_EQ(driver.NumReducoesZRestantes(), "3681");
    EXPECT_EQ(driver.NumCRO(), "0003");
    EXPECT_EQ(driver.NumCFC(), "0007");
    // Opening a receipt is not a query, so it drops the cached registers. Without that, the next
    // NumCupom would give an old number on a real printer.
    driver.AbreCupom();
    EXPECT_EQ(driver.NumCupom(), "000123");
    EXPECT_TRUE(driver.HorarioVerao());
    EXPECT_EQ(driver.DataHora(), EncodeDateTime(2024, 3, 1, 10, 20, 31));
    // The bare status is never cached.
    EXPECT_EQ(driver.Estado(), estLivre);
    EXPECT_EQ(driver.Estado(), estLivre);
    Termina();
    EXPECT_TRUE(NoLog("Registrador: A4 Retorno: 0003"));
}

TEST_F(SwedaSTXRegistros, GettersReadTheirPositionsAndShortRegistersReadEmpty) {
    // The fields are 2, 18, 21 and 21 characters wide. The CNPJ fills its 18 exactly, while IE and
    // IM are expected with their padding, as the getters do not trim them.
    std::string g64 = "01" + CampoTexto("12.345.678/0001-90", 18) + CampoTexto("110.042.490.114", 21) +
                      CampoTexto("IM-77", 21);
    roteiro.Ativacao();
    roteiro.Registro("G64", g64);
    // The length 12 keeps the final NUL in the data; the serial number must come out without it
    // and without the leading "01".
    roteiro.Registro("I32", std::string("01SWMFD0001\0", 12));
    // Amounts are whole cents: the first 18 digits give 12345.67, and the 14 digits from position
    // 33 give 100.50.
    roteiro.Registro("A1", "000000000001234567" + std::string(14, '0') + "00000000010050");
    // The subtotal takes the 13 digits from position 26 and the amount paid the 13 from position
    // 52; the blanks between belong to neither.
    roteiro.Registro("L1", std::string(25, ' ') + "0000000001500" + std::string(13, ' ') + "0000000000250");
    roteiro.Registro("L2", "0003");
    roteiro.Registro("D1", "0000000000100" "0000000000200" "0000000000300");
    // One register holds two dates: the moment of the last Z first, and the movement's date from
    // position 22.
    roteiro.Registro("A2", "28/02/2024 23:59:58  29/02/2024");
    roteiro.Registro("J1", "SOFTWARE 15/01/2024 08:30:00");
    roteiro.Registro("H4", std::string("LOJA\0TESTE", 10));
    // An empty register is a valid answer: the change reads as 0 and no error is raised.
    roteiro.Registro("B1", "");
    Ativa();
    // This getter and those down to the sub-model have no script in this test: they answer from
    // what the activation read.
    EXPECT_EQ(driver.NumLoja(), "00001");
    EXPECT_EQ(driver.NumECF(), "0001");
    EXPECT_TRUE(driver.ParamDescontoISSQN());
    EXPECT_EQ(driver.NumSerie(), "SW031300000000000001");  // read at activation
    EXPECT_EQ(driver.NumVersao(), "01.00.05");
    EXPECT_EQ(driver.SubModeloECF(), "ST120");
    EXPECT_EQ(driver.CNPJ(), "12.345.678/0001-90");
    EXPECT_EQ(driver.IE(), CampoTexto("110.042.490.114", 21));
    EXPECT_EQ(driver.IM(), CampoTexto("IM-77", 21));
    EXPECT_EQ(driver.NumSerieMFD(), "SWMFD0001");
    EXPECT_EQ(driver.UsuarioAtual(), "01");
    EXPECT_DOUBLE_EQ(driver.GrandeTotal(), 12345.67);
    EXPECT_DOUBLE_EQ(driver.VendaBruta(), 100.50);
    EXPECT_DOUBLE_EQ(driver.Subtotal(), 15.00);
    EXPECT_DOUBLE_EQ(driver.TotalPago(), 2.50);
    EXPECT_EQ(driver.NumUltItem(), 3);
    EXPECT_DOUBLE_EQ(driver.TotalAcrescimos(), 1.00);
    EXPECT_DOUBLE_EQ(driver.TotalDescontos(), 2.00);
    EXPECT_DOUBLE_EQ(driver.TotalCancelamentos(), 3.00);
    EXPECT_EQ(driver.DataHoraUltimaReducaoZ(), EncodeDateTime(2024, 2, 28, 23, 59, 58));
    EXPECT_EQ(driver.DataMovimento(), EncodeDate(2024, 2, 29));
    EXPECT_EQ(driver.DataHoraSB(), EncodeDateTime(2024, 1, 15, 8, 30, 0));
    EXPECT_EQ(driver.Cliche(), "LOJA TESTE");
    EXPECT_DOUBLE_EQ(driver.TotalTroco(), 0);
    EXPECT_TRUE(driver.ChequePronto());
    Termina();
}

TEST_F(SwedaSTXRegistros, TheStateComesFromTheBareStatus) {
    // The first letter decides first: 'B' is blocked, 'C' needs a Z, and 'A' leaves it to the
    // second. For a second letter 'C' the last argument's bits choose: 20h is payment, 10h is
    // sale, neither is unknown.
    struct Caso {
        std::string dados;
        TDAZaECFEstado estado;
    } casos[] = {
        {StatusSTX('A', 'A'), estLivre},
        {StatusSTX('A', 'C', 0, 0x20), estPagamento},
        {StatusSTX('A', 'C', 0, 0x10), estVenda},
        {StatusSTX('A', 'C'), estDesconhecido},
        {StatusSTX('A', 'D'), estNaoFiscal},
        {StatusSTX('A', 'E'), estRelatorio},
        {StatusSTX('A', 'I'), estRelatorio},
        {StatusSTX('A', 'Z'), estDesconhecido},
        {StatusSTX('B', 'A'), estBloqueada},
        {StatusSTX('C', 'A'), estRequerZ},
        {StatusSTX('X', 'A'), estDesconhecido},
        {"AA", estDesconhecido},  // too short
    };
    roteiro.Ativacao();
    // One reply for each case, in the table's order, since every call of Estado asks the printer
    // again.
    for (const Caso& c : casos) roteiro.Ok("34", c.dados);
    // The same byte carries both answers, 04h for the open drawer and 20h for little paper. It is
    // scripted twice because the two getters each send a query.
    roteiro.Ok("34", StatusSTX('A', 'A', 0x04 | 0x20));
    roteiro.Ok("34", StatusSTX('A', 'A', 0x04 | 0x20));
    Ativa();
    for (const Caso& c : casos) EXPECT_EQ(driver.Estado(), c.estado) << test::HexDosBytes(c.dados);
    int avisos = 0;
    driver.OnMsgPoucoPapel = [&](TDAZaECFClass&) { ++avisos; };
    EXPECT_TRUE(driver.GavetaAberta());
    EXPECT_TRUE(driver.PoucoPapel());
    Termina();
    driver.Desativar();
    // The peer has already ended here, so this state must come from the driver itself, without a
    // query.
    EXPECT_EQ(driver.Estado(), estNaoInicializada);
}

TEST_F(SwedaSTXRegistros, TablesAreLoadedFromTheirRegisters) {
    roteiro.Ativacao();
    roteiro.Registro("D4", "1800120007");     // two rates, the last two characters ignored
    // The service rates follow the others in the same list, so this 5% is the third entry, but its
    // own numbering starts again at S01.
    roteiro.Registro("E4", "0500");
    // The totals are 13 digits each, in the order of the rates: 10.00 for the first and 20.00 for
    // the second.
    roteiro.Registro("D2", "0000000001000" "0000000002000");
    roteiro.Registro("E2", "0000000000500");
    roteiro.Registro("H8", "2xx000");
    roteiro.Registro("D1", std::string(39, '0') + "0000000000100" "0000000000200" + std::string(13, '0') + "0000000000300" +
                               std::string(26, '0') + "0000000000400");
    roteiro.Registro("E1", "");
    // Names are 21 bytes each, in a one-byte character set where E3h is the "ã".
    roteiro.Registro("B4", CampoTexto("Dinheiro", 21) + CampoTexto("Cart\xE3o", 21));
    // Lists the payment forms that allow a linked receipt: form 02 does, form 01 does not.
    roteiro.Registro("B2", "02");
    roteiro.Registro("B8", "0000000001500");
    // Each entry is 20 characters, a sign and a name of 19; the sign is not part of the
    // description.
    roteiro.Registro("C4", "+SUPRIMENTO         -SANGRIA            ");
    roteiro.Registro("C2", "0000000000700");
    // Counters of four digits each, in the order of the entries: 3 for the first, 4 for the
    // second.
    roteiro.Registro("C8", "00030004");
    Ativa();
    TDAZaECFAliquotas& a = driver.Aliquotas();
    ASSERT_EQ(a.Count(), 3);
    EXPECT_EQ(a[0].Indice, "T01");
    EXPECT_DOUBLE_EQ(a[1].Aliquota, 12.0);
    EXPECT_EQ(a[2].Indice, "S01");
    EXPECT_EQ(a[2].Tipo(), 'S');
    EXPECT_EQ(a[2].Sequencia, 1);
    // The totals are a separate reading that fills in the entries already loaded, so the reference
    // taken above still serves.
    driver.LerTotaisAliquota();
    EXPECT_DOUBLE_EQ(a[1].Total, 20.0);
    EXPECT_DOUBLE_EQ(a[2].Total, 5.0);
    // The index may be written with or without its zero; both forms must find the same entry.
    for (std::string texto : {"T1", "T01"}) {
        TDAZaECFAliquota* r = driver.AchaICMSAliquota(texto);
        ASSERT_NE(r, nullptr) << texto;
        EXPECT_EQ(r->Indice, "T01");
    }
    std::string s2 = "S1";
    ASSERT_NE(driver.AchaICMSAliquota(s2), nullptr);
    EXPECT_EQ(driver.AchaICMSAliquota(s2)->Indice, "S01");

    TDAZaECFTotalizadoresNaoTributados& t = driver.TotalizadoresNaoTributados();
    std::vector<std::string> indices;
    for (int i = 0; i < t.Count(); ++i) indices.push_back(t[i].Indice);
    EXPECT_EQ(indices, (std::vector<std::string>{"F1", "F2", "I1", "N1"}));
    EXPECT_DOUBLE_EQ(driver.TotalSubstituicaoTributaria(), 3.0);
    // N1 is 3.00 and I1 is 4.00: the values differ so that two swapped slots would show.
    EXPECT_DOUBLE_EQ(driver.TotalNaoTributado(), 3.0);
    EXPECT_DOUBLE_EQ(driver.TotalIsencao(), 4.0);

    TDAZaECFFormasPagamento& f = driver.FormasPagamento();
    ASSERT_EQ(f.Count(), 2);
    EXPECT_EQ(f[1].Indice, "02");
    // The width is 22 and not 21 because the "ã" has become two bytes in UTF-8, while the padding
    // was counted before the conversion.
    EXPECT_EQ(f[1].Descricao, CampoTexto("Cartão", 22));
    EXPECT_FALSE(f[0].PermiteVinculado);
    EXPECT_TRUE(f[1].PermiteVinculado);
    driver.LerTotaisFormaPagamento();
    EXPECT_DOUBLE_EQ(f[0].Total, 15.0);

    TDAZaECFComprovantesNaoFiscais& c = driver.ComprovantesNaoFiscais();
    ASSERT_EQ(c.Count(), 2);
    EXPECT_EQ(Trim(c[1].Descricao), "SANGRIA");
    driver.LerTotaisComprovanteNaoFiscal();
    EXPECT_DOUBLE_EQ(c[0].Total, 7.0);
    EXPECT_EQ(c[1].Contador, 4);
    Termina();
}

TEST_F(SwedaSTXRegistros, TheLastZIsReadFromItsRecordAndTaggedTotals) {
    std::string r(400, ' ');
    // Positions count from 1, as in the record's layout, hence the pos - 1.
    auto poe = [&](int pos, const std::string& v) { r.replace(size_t(pos - 1), v.size(), v); };
    poe(51, "SW0001");
    poe(73, "001");
    poe(168, "0012");
    poe(172, "29/02/2024 23:10:05");
    poe(193, "000321");
    poe(199, "29/02/2024");
    poe(210, "000300");
    poe(216, "0003");
    poe(272, "000000000000010000");
    // Each total is a tag of 5 characters and 18 digits in cents: T1800 gives 12.34 and GT gives
    // 10000.00. The two take 46 characters from position 362, so the record grows from 400 to 407.
    poe(362, "T1800" "000000000000001234" "GT   000000000001000000");
    // Seven other characters stand before the record, so its position 1 is the eighth character of
    // the reply.
    const std::string reply = std::string(7, '#') + r;
    roteiro.Ativacao();
    roteiro.Registro("I8", "29/02/2024 23:59:00").Registro("I32", "01SWMFD0001");
    // The 18% rate must be in the table for the record's T1800 total to find its entry; the other
    // tables are empty, which leaves one rate in the Z's data.
    roteiro.Registro("D4", "1800").Registro("E4", "");
    roteiro.Registro("D2", "").Registro("E2", "");
    roteiro.Ok("65|9999", reply);
    roteiro.Ok("65|0000", reply);
    Ativa();
    const std::string texto = driver.DadosUltimaReducaoZ();
    // Read after DadosUltimaReducaoZ, which is the call that fills this object.
    TDAZaECFDadosRZ& z = driver.DadosReducaoZClass();
    EXPECT_EQ(Trim(z.NumeroDeSerie), "SW0001");
    EXPECT_EQ(z.CRZ, 12);
    EXPECT_EQ(z.COO, 321);
    EXPECT_EQ(z.CRO, 3);
    EXPECT_EQ(z.NumeroCOOInicial, "000300");
    EXPECT_EQ(z.DataHoraEmissao, EncodeDateTime(2024, 2, 29, 23, 10, 5));
    EXPECT_EQ(z.DataDoMovimento(), EncodeDate(2024, 2, 29));
    EXPECT_DOUBLE_EQ(z.VendaLiquida, 100.0);
    EXPECT_DOUBLE_EQ(z.ValorGrandeTotal, 10000.0);
    EXPECT_DOUBLE_EQ(z.ValorVendaBruta, 0);  // no "VB" tag
    ASSERT_EQ(z.TodasAliquotas.Count(), 1);
    EXPECT_DOUBLE_EQ(z.TodasAliquotas[0].Total, 12.34);
    EXPECT_FALSE(texto.empty());
    EXPECT_EQ(driver.NumCOOInicial(), "000300");
    Termina();
}

}  // namespace
}  // namespace vantre
