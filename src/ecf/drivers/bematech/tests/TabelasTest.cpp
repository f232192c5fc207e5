// The Bematech driver's tables, counters and totals read from the registers: tax rates and their
// ISS map, rate codes, payment forms, management reports and non-fiscal vouchers with their
// programming, the first COO of the day, the gross sales and the last Z reduction.
#include <string>

#include "BematechTeste.h"

namespace vantre::test {
namespace {

using BematechTab = ImpressoraBematech;

// The reply of 1Ah: one byte, then 16 rates of 4 digits.
std::string Aliquotas(const std::string& digitos) {
    // Pads to 64 digits, which BCD packs two to a byte: 33 bytes with the leading one. More than
    // 64 digits would wrap the unsigned subtraction and make std::string throw.
    return std::string(1, '\0') + BCD(digitos + std::string(64 - digitos.size(), '0'));
}

// Two loads of the same table: the second must replace the first, since 16 rates are expected and
// not 3 + 16.
TEST_F(BematechTab, RatesUpToTheLastNonZeroOneWithTheirISSBits) {
    AtivacaoFS();
    // The ISS bits run from the highest bit of the first byte (rate 1) to the lowest of the second
    // (rate 16), so 80h 01h marks rates 1 and 16 as 'S' and leaves the others 'T'.
    peer.Expect(QFS(Reg(29))).Send(RFS("\x80\x01"));
    // Rates 1800, 0000 and 0700, then padding. The zero between two rates keeps its place as index
    // "02"; only the zeros after the last rate are dropped, which leaves three.
    peer.Expect(QFS("\x1A")).Send(RFS(Aliquotas("180000000700")));
    peer.Expect(QFS(Reg(29))).Send(RFS("\x80\x01"));
    // Sixty digits fill the first 15 rates with 11.11, so 0500 lands in the last one, whose ISS
    // bit is set.
    peer.Expect(QFS("\x1A")).Send(RFS(Aliquotas(std::string(60, '1') + "0500")));
    Inicia();
    d.CarregaAliquotas();
    TDAZaECFAliquotas& a = d.Aliquotas();
    ASSERT_EQ(a.Count(), 3);
    EXPECT_EQ(a[0].Indice, "01");
    EXPECT_DOUBLE_EQ(a[0].Aliquota, 18.00);
    EXPECT_EQ(a[0].Tipo(), 'S');
    EXPECT_EQ(a[1].Indice, "02");
    EXPECT_DOUBLE_EQ(a[1].Aliquota, 0);
    EXPECT_EQ(a[1].Tipo(), 'T');
    EXPECT_EQ(a[2].Indice, "03");
    EXPECT_DOUBLE_EQ(a[2].Aliquota, 7.00);
    d.CarregaAliquotas();
    ASSERT_EQ(d.Aliquotas().Count(), 16);
    EXPECT_EQ(d.Aliquotas()[0].Tipo(), 'S');
    EXPECT_EQ(d.Aliquotas()[14].Tipo(), 'T');
    EXPECT_EQ(d.Aliquotas()[15].Tipo(), 'S');
    EXPECT_DOUBLE_EQ(d.Aliquotas()[15].Aliquota, 5.00);
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

// One pair of table replies is scripted for all seven lookups, so the rates have to be kept after
// the first load. Numbered codes are matched in either case, and "FS" and "NS" come out with their
// letters swapped.
TEST_F(BematechTab, RateCodesAsThePrinterNamesThem) {
    AtivacaoFS(true);
    peer.Expect(QFS(Reg(29))).Send(RFS(std::string(2, '\0')));
    peer.Expect(QFS("\x1A")).Send(RFS(Aliquotas("18001200")));
    Inicia();
    struct {
        std::string de, para;
    } casos[] = {{"T1", "01"}, {"t02", "02"}, {"F", "FF"}, {"I", "II"}, {"N", "NN"}, {"FS", "SF"}, {"NS", "SN"}};
    for (const auto& c : casos) {
        // The lookup writes the printer's code back into its argument, so each case works on a
        // copy.
        std::string codigo = c.de;
        d.AchaICMSAliquota(codigo);
        EXPECT_EQ(codigo, c.para) << c.de;
    }
}

TEST_F(BematechTab, OnTheESCProtocolLookingUpAPaymentFormProgramsItFirst) {
    AtivacaoESC();
    // The reply to G names the slot, 3 here; the driver then reads register 32 to fill in that
    // slot.
    peer.Expect(QESC("G" + Campo("CARTAO", 16))).Send(RESC(std::string("\x00\x03", 2)));
    std::string r32(1925, ' ');
    r32.replace(16 * 3 - 15, 16, Campo("CARTAO", 16));  // slot 3: characters 34 to 49
    // Totals take ten bytes a slot, so slot 3 starts at offset 853. They carry four decimals:
    // 1234500 is 123.45.
    r32.replace(10 * 3 + 823, 10, BCD("00000000000001234500"));
    peer.Expect(QESC(Reg(32))).Send(RESC(r32));
    Inicia();
    TDAZaECFFormaPagamento* f = d.AchaFPGDescricao("CARTAO", true, true, false);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Indice, "03");
    EXPECT_TRUE(f->PermiteVinculado);
    EXPECT_DOUBLE_EQ(f->Total, 123.45);
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

// Register 49 as laid out here: 16-byte names from offset 0, 7-byte totals from 320 and one flag a
// slot from 600. Slots with a blank name are left out, so two forms remain.
TEST_F(BematechTab, FSPaymentFormsWithLinkedVoucherFlagAndTotals) {
    AtivacaoFS();
    std::string r49(620, ' ');
    r49.replace(0, 16, Campo("Dinheiro", 16));
    r49.replace(16, 16, Campo("Cartao", 16));
    // Slot 2 starts at 7 * 2 + 313 = 327. These totals carry two decimals, unlike the four of
    // register 32: 9990 is 99.90.
    r49.replace(7 * 2 + 313, 7, BCD("00000000009990"));
    // The flag of slot 2 sits at offset 601; 'U' there allows the linked voucher.
    r49[600 + 2 - 1] = 'U';
    peer.Expect(QFS(Reg(49))).Send(RFS(r49.substr(0, 620)));
    Inicia();
    d.CarregaFormasPagamento();
    TDAZaECFFormasPagamento& l = d.FormasPagamento();
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l[0].Descricao, "Dinheiro");
    EXPECT_FALSE(l[0].PermiteVinculado);
    EXPECT_EQ(l[1].Indice, "02");
    EXPECT_TRUE(l[1].PermiteVinculado);
    EXPECT_DOUBLE_EQ(l[1].Total, 99.90);
}

// Records of 19 bytes, a two-byte BCD counter and a 17-byte name, so 570 bytes hold 30 reports.
// Only the first two are named.
std::string Registro51() {
    std::string r = BCD("0003") + Campo("CONFERENCIA", 17);
    r += std::string(2, '\0') + Campo("VENDAS", 17);
    return r + std::string(570 - r.size(), ' ');
}

TEST_F(BematechTab, AManagementReportGoesToTheFirstFreeIndexFromTwo) {
    // Only index 01 is taken. The position "1" asked for below lies outside 2 to 30, so the driver
    // searches and settles on 02, hence the R02 frame.
    const std::string so01 = BCD("0003") + Campo("CONFERENCIA", 17) + std::string(570 - 19, ' ');
    AtivacaoFS(true);
    peer.Expect(QFS(Reg(51))).Send(RFS(so01));
    peer.Expect(QFS("R02" + Campo("FECHAMENTO", 17))).Send(RFS(""));
    peer.Expect(QFS(Reg(51))).Send(RFS(Registro51()));
    // No R frame stands between R02 and R05, so the refused duplicate must not program anything.
    peer.Expect(QFS(Reg(51))).Send(RFS(Registro51()));
    peer.Expect(QFS(Reg(51))).Send(RFS(Registro51()));
    peer.Expect(QFS("R05" + Campo("TROCO", 17))).Send(RFS(""));
    peer.Expect(QFS(Reg(51))).Send(RFS(Registro51()));
    Inicia();
    std::string descricao = " FECHAMENTO ";
    d.ProgramaRelatorioGerencial(descricao, "1");
    // The trimmed name is also written back to the caller's string.
    EXPECT_EQ(descricao, "FECHAMENTO");
    ASSERT_EQ(d.RelatoriosGerenciais().Count(), 2);
    EXPECT_EQ(d.RelatoriosGerenciais()[0].Contador, 3);
    // The name comes from the register read again after programming, not from what was sent:
    // FECHAMENTO was programmed, but the scripted reply says VENDAS.
    EXPECT_EQ(d.RelatoriosGerenciais()[1].Descricao, "VENDAS");
    // The comparison ignores case, while the message repeats the name as the caller typed it.
    std::string existente = "vendas";
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { d.ProgramaRelatorioGerencial(existente, ""); }),
              "Relatório Gerencial (vendas) já existe.");
    // A position given inside 2 to 30 is used as given.
    std::string troco = "TROCO";
    d.ProgramaRelatorioGerencial(troco, "5");
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

// Position "2" would be valid, so the refusal can only come from the missing MFD, and it comes
// before any frame is sent.
TEST_F(BematechTab, WithoutMFDManagementReportsCannotBeProgrammed) {
    AtivacaoFS(false);
    Inicia();
    std::string descricao = "X";
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { d.ProgramaRelatorioGerencial(descricao, "2"); }),
              "Impressoras sem MFD não suportam Programação de Relatórios Gerenciais");
    EXPECT_EQ(Enviado(), "");
}

// The new number is the length of the list plus one, and SA and SU count in it: 2 + 3 vouchers
// give 06, not 04. Register 33 is scripted once, before the programming, so the sixth entry is
// added by the driver without another read.
TEST_F(BematechTab, ANewNonFiscalVoucherGoesAfterTheListWithWithdrawalsAndSupplies) {
    AtivacaoFS();
    std::string r33;
    for (const char* n : {"RECEBIMENTO", "TAXA", "GORJETA"})
        r33 += BCD("0002") + BCD("00000000000000150000") + Campo(n, 19);
    r33 += std::string(1550 - r33.size(), ' ');
    // Four digits a counter: 28 zero counters come first, then SA with 4 and SU with 1.
    std::string r47 = std::string(112, '0') + "0004" "0001";
    std::string w(436, '\0');
    // SA's total is at offset 392 and SU's seven bytes later, both with two decimals.
    w.replace(392, 7, BCD("00000000005000"));
    w.replace(399, 7, BCD("00000000020000"));
    peer.Expect(QFS(Reg(33))).Send(RFS(r33));
    peer.Expect(QFS(Reg(47))).Send(RFS(BCD(r47)));
    peer.Expect(QFS("W")).Send(RFS(w));
    peer.Expect(QFS("(06" + Campo("ESTACIONAMENTO", 19))).Send(RFS(""));
    Inicia();
    std::string descricao = "ESTACIONAMENTO";
    d.ProgramaComprovanteNaoFiscal(descricao, "", "");
    TDAZaECFComprovantesNaoFiscais& l = d.ComprovantesNaoFiscais();
    ASSERT_EQ(l.Count(), 6);
    EXPECT_EQ(l[0].Indice, "SA");
    EXPECT_EQ(l[0].Descricao, "Sangria");
    EXPECT_DOUBLE_EQ(l[0].Total, 50.00);
    EXPECT_EQ(l[0].Contador, 4);
    EXPECT_EQ(l[1].Indice, "SU");
    EXPECT_DOUBLE_EQ(l[1].Total, 200.00);
    EXPECT_EQ(l[2].Indice, "01");
    EXPECT_EQ(l[2].Contador, 2);
    EXPECT_DOUBLE_EQ(l[2].Total, 15.00);
    EXPECT_EQ(l[5].Indice, "06");
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

// The result is two above the number in register 72, 120 + 2 = 122, but never beyond the current
// COO: with the counter at 121 it stays 121. Both registers are read again on each call.
TEST_F(BematechTab, TheFirstCOOOfTheDay) {
    AtivacaoFS(true);
    peer.Expect(QFS(Reg(72))).Send(RFS(BCD("000000000120")));
    peer.Expect(QFS("\x1E")).Send(RFS(BCD("000150")));
    peer.Expect(QFS(Reg(72))).Send(RFS(BCD("000000000120")));
    peer.Expect(QFS("\x1E")).Send(RFS(BCD("000121")));
    Inicia();
    EXPECT_EQ(d.NumCOOInicial(), "000122");
    EXPECT_EQ(d.NumCOOInicial(), "000121");
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

TEST_F(BematechTab, GrossSalesSinceTheLastReductionAndItsCOO) {
    AtivacaoESC();
    // The 616 digits make 308 bytes. The grand total kept by the last reduction follows the first
    // two digits, and its COO, 99, starts at digit 569.
    std::string d7 = "00" "000000000000100000" + std::string(548, '0') + "000099" + std::string(616 - 574, '0');
    peer.Expect(QESC(">7")).Send(RESC(BCD(d7)));
    peer.Expect(QESC(Reg(3))).Send(RESC(BCD("000000000000123456")));
    Inicia();
    // Grand total now less the one at the last reduction: 1234.56 - 1000.00 = 234.56.
    EXPECT_DOUBLE_EQ(d.VendaBruta(), 234.56);
    // The COO after the reduction's 99, without leading zeros. No second >7 is scripted, so it
    // must come from the reply already read.
    EXPECT_EQ(d.NumCOOInicial(), "100");
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

// The registers give day, month and two-digit year, then the time; all zeros mean no date and give
// a zero TDateTime.
TEST_F(BematechTab, DatesReadFromTheRegisters) {
    AtivacaoFS();
    peer.Expect(QFS(Reg(27))).Send(RFS(BCD("000000")));
    peer.Expect(QFS(Reg(23))).Send(RFS(BCD("050324143015")));
    peer.Expect(QFS(Reg(26))).Send(RFS(BCD("000000000000")));
    Inicia();
    EXPECT_TRUE(d.DataMovimento().IsZero());
    EXPECT_EQ(d.DataHora(), EncodeDateTime(2024, 3, 5, 14, 30, 15));
    EXPECT_TRUE(d.DataHoraUltimaReducaoZ().IsZero());
}

TEST_F(BematechTab, TheLastZReductionFromTheXReply) {
    AtivacaoFS(true);
    // The Z record's start, through the component: date, serial numbers, printer and shop.
    peer.Expect(QFS(Reg(23))).Send(RFS(BCD("060324080000")));
    peer.Expect(QFS(Reg(40))).Send(RFS(Campo("BE0912345678", 20)));
    peer.Expect(QFS(Reg(58))).Send(RFS(Campo("MFD123", 20)));
    peer.Expect(QFS(Reg(14))).Send(RFS(BCD("0001")));
    peer.Expect(QFS(Reg(15))).Send(RFS(BCD("0002")));
    // The tables.
    peer.Expect(QFS(Reg(29))).Send(RFS(std::string(2, '\0')));
    peer.Expect(QFS("\x1A")).Send(RFS(Aliquotas("18000700")));
    // The voucher has zero counter and total here, so the values checked at the end can only come
    // from the X reply.
    std::string r33 = BCD("0000") + BCD(std::string(20, '0')) + Campo("RECEBIMENTO", 19);
    r33 += std::string(1550 - r33.size(), ' ');
    peer.Expect(QFS(Reg(33))).Send(RFS(r33));
    peer.Expect(QFS(Reg(47))).Send(RFS(BCD(std::string(120, '0'))));
    peer.Expect(QFS("W")).Send(RFS(std::string(436, '\0')));
    peer.Expect(QFS(Reg(51))).Send(RFS(Registro51()));
    peer.Expect(QFS(Reg(26))).Send(RFS(BCD("050324235900")));
    std::string x(1242, '0');
    // Positions count digits from 1. Each call overwrites as many digits as it brings, so the
    // reply keeps its 1242 digits and no later field shifts.
    auto poe = [&](size_t pos, const std::string& v) { x.replace(pos - 1, v.size(), v); };
    poe(3, "0002");
    poe(7, "0045");
    poe(11, "000321");
    poe(49, "0007");           // voucher "01"
    poe(161, "0003");          // "SA"
    poe(169, "0011");          // report "01"
    poe(301, "000000000001234567");
    // Totals take 14 digits a rate, so sixteen rates run from 319 up to the exemption at 543.
    poe(319, "00000000010000");  // rate 01
    poe(333, "00000000002500");  // rate 02
    poe(543, "00000000000300");
    poe(711, "00000000000990");  // voucher "01"
    // SA comes 28 places after voucher "01" in both tables: 49 + 28 * 4 = 161 for counters and 711
    // + 28 * 14 = 1103 for totals.
    poe(1103, "00000000004000");  // "SA"
    poe(1237, "050324");
    peer.Expect(QFS("X")).Send(RFS(BCD(x)));
    Inicia();
    d.DadosUltimaReducaoZ();
    TDAZaECFDadosRZ& z = d.DadosReducaoZClass();
    EXPECT_EQ(z.CRO, 2);
    EXPECT_EQ(z.CRZ, 45);
    EXPECT_EQ(z.COO, 321);
    EXPECT_DOUBLE_EQ(z.ValorGrandeTotal, 12345.67);
    EXPECT_DOUBLE_EQ(z.IsentoICMS, 3.00);
    EXPECT_EQ(z.DataDoMovimento(), EncodeDate(2024, 3, 5));
    // This is register 26, the time of the last reduction, not the printer's clock, which was set
    // to the next day above.
    EXPECT_EQ(z.DataHoraEmissao, EncodeDateTime(2024, 3, 5, 23, 59, 0));
    EXPECT_EQ(z.NumeroDeSerie, "BE0912345678");
    ASSERT_EQ(z.TodasAliquotas.Count(), 2);
    EXPECT_DOUBLE_EQ(z.TodasAliquotas[0].Total, 100.00);
    EXPECT_DOUBLE_EQ(z.TodasAliquotas[1].Total, 25.00);
    ASSERT_EQ(z.TotalizadoresNaoFiscais.Count(), 3);
    EXPECT_EQ(z.TotalizadoresNaoFiscais[0].Indice, "SA");
    EXPECT_DOUBLE_EQ(z.TotalizadoresNaoFiscais[0].Total, 40.00);
    EXPECT_EQ(z.TotalizadoresNaoFiscais[0].Contador, 3);
    // The list runs SA, SU and then the vouchers, so index 2 is voucher "01".
    EXPECT_DOUBLE_EQ(z.TotalizadoresNaoFiscais[2].Total, 9.90);
    EXPECT_EQ(z.TotalizadoresNaoFiscais[2].Contador, 7);
    ASSERT_EQ(z.RelatorioGerencial.Count(), 2);
    // Register 51 gave 3 for this report; the X reply's 11 must win.
    EXPECT_EQ(z.RelatorioGerencial[0].Contador, 11);
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

}  // namespace
}  // namespace vantre::test

namespace vantre::test {
namespace {

TEST_F(BematechTab, OnTheESCProtocolThePartialTotalsAndTheOwnerComeFromTheirOwnCommands) {
    AtivacaoESC();
    std::string p(219, '\0');
    p.replace(0, 7, BCD("00000000001000"));    // rate 1
    p.replace(112, 7, BCD("00000000000250"));  // exemption
    // Nonzero but not checked below; it stands beside the two totals the test reads.
    p.replace(196, 7, BCD("00000000003000"));  // withdrawals
    peer.Expect(QESC(Reg(29))).Send(RESC(std::string(2, '\0')));
    peer.Expect(QESC("\x1A")).Send(RESC(std::string(1, '\0') + BCD("1800" + std::string(60, '0'))));
    peer.Expect(QESC("\x1B")).Send(RESC(p));  // command 1Bh: the frame carries 1Bh 1Bh
    const std::string dono = Campo("12345678000195", 18) + Campo("IE123", 18) + Campo("IM9", 18);
    // CNPJ, IE and IM each read register 2 again, hence three replies. The cut to 33 bytes leaves
    // the 18 of the CNPJ and 15 of the IE.
    for (int i = 0; i < 3; ++i) peer.Expect(QESC(Reg(2))).Send(RESC(dono.substr(0, 33)));
    Inicia();
    d.LerTotaisAliquota();
    EXPECT_DOUBLE_EQ(d.Aliquotas()[0].Total, 10.00);
    EXPECT_DOUBLE_EQ(d.TotalIsencao(), 2.50);  // from the same reply, kept
    // The CNPJ keeps its padding to 18 characters, while the IE comes back trimmed.
    EXPECT_EQ(d.CNPJ(), "12345678000195    ");
    EXPECT_EQ(d.IE(), "IE123");
    EXPECT_EQ(d.IM(), "");  // beyond the register's 33 bytes
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

TEST_F(BematechTab, ChangeAndPaidTotals) {
    AtivacaoFS();
    std::string r32(1925, ' ');
    r32.replace(1343, 10, BCD("00000000000000125000"));
    // The space is character 32, so this asks for register 32. The change at offset 1343 has four
    // decimals (125000 is 12.50), the paid total in register 22 only two (1990 is 19.90).
    peer.Expect(QFS(std::string("# ", 2))).Send(RFS(r32));
    peer.Expect(QFS(Reg(22))).Send(RFS(BCD("00000000001990")));
    Inicia();
    EXPECT_DOUBLE_EQ(d.TotalTroco(), 12.50);
    EXPECT_DOUBLE_EQ(d.TotalPago(), 19.90);
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

}  // namespace
}  // namespace vantre::test
