// The business rules: a consistent NFC-e and NF-e pass, and each row makes one change that gives
// exactly its messages, in order, under the header with the note's number.

#include <gtest/gtest.h>

#include <functional>

#include "base/Clock.h"
#include "base/Text.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/component/NotasFiscais.h"

namespace vantre {
namespace {

// The rules compare the issue time with the clock, so the test pins the clock to this instant and
// the cases shift dEmi around it. Results then don't depend on the day the test runs.
const TDateTime kAgora = EncodeDateTime(2026, 12, 15, 12, 30, 45);
// A TDateTime counts days, so one minute is 1/1440 of a day; six minutes are about 0.00417.
constexpr double kMinuto = 1.0 / 1440.0;

// Rebuilds the Id from the fields that make up the access key. Call it after the last change to
// any of them (state, issue date, issuer, model, series, number, emission form, numeric code), or
// the note also fails with message 502.
void AjustarChave(TNFe& n) {
    n.infNFe.ID = "NFe" + GerarChaveAcesso(n.Ide.cUF, n.Ide.dEmi, n.Emit.CNPJCPF, n.Ide.modelo, n.Ide.serie,
                                           n.Ide.nNF, std::stoi(TipoEmissaoToStr(n.Ide.tpEmis)), n.Ide.cNF);
}

// Appends an item and returns it so the caller can fill in the taxes. The number is the count
// taken after New(), so the first item gets 1, as the [nItem: 1] in the CFOP message expects.
TDetCollectionItem& Item(TNFe& n, double valor) {
    TDetCollectionItem& d = n.Det.New();
    TProd& p = d.Prod;
    p.nItem = n.Det.Count();
    p.cProd = std::to_string(p.nItem);
    p.cEAN = "SEM GTIN";
    p.cEANTrib = "SEM GTIN";
    p.xProd = "PRODUTO";
    p.NCM = "21069090";
    p.CFOP = "5102";
    p.uCom = p.uTrib = "UN";
    // With a quantity of 1 the unit price equals the item's total, so one argument fills all the
    // value fields consistently.
    p.qCom = p.qTrib = 1;
    p.vUnCom = p.vUnTrib = p.vProd = valor;
    return d;
}

// Issued now, normal emission, two items of 10.00, one payment of the total.
void Consistente(TNFe& n, int modelo) {
    n.infNFe.Versao = 4.00;
    TIde& ide = n.Ide;
    ide.cUF = 35;
    // Must differ from nNF and must not be an excluded code such as 12345678; either one brings
    // message 897.
    ide.cNF = 20241107;
    ide.natOp = "VENDA";
    ide.modelo = modelo;
    ide.serie = 1;
    ide.nNF = 77;
    ide.dEmi = kAgora;
    ide.tpNF = tnSaida;
    ide.idDest = doInterna;
    ide.cMunFG = 3550308;
    ide.tpImp = modelo == 65 ? tiNFCe : tiRetrato;
    ide.tpEmis = teNormal;
    ide.tpAmb = taHomologacao;
    ide.finNFe = fnNormal;
    ide.indFinal = modelo == 65 ? cfConsumidorFinal : cfNao;
    ide.indPres = pcPresencial;
    n.Emit.CNPJCPF = "11222333000181";
    n.Emit.xNome = "RESTAURANTE SABOR LTDA";
    n.Emit.EnderEmit.cMun = 3550308;
    n.Emit.EnderEmit.UF = "SP";
    n.Emit.IE = "110.042.490.114";
    // The NFC-e goes to an unidentified consumer. The NF-e names a contributor in SP, the issuer's
    // own state, which agrees with the internal destination set above.
    if (modelo == 65) {
        n.Dest.indIEDest = inNaoContribuinte;
    } else {
        n.Dest.CNPJCPF = "11444777000161";
        n.Dest.xNome = "MERCADO BOM PRECO LTDA";
        n.Dest.EnderDest.xLgr = "AVENIDA BRASIL";
        n.Dest.EnderDest.cMun = 3509502;
        n.Dest.EnderDest.UF = "SP";
        n.Dest.indIEDest = inContribuinte;
    }
    for (int i = 0; i < 2; ++i) {
        TDetCollectionItem& d = Item(n, 10);
        if (modelo == 65)
            d.Imposto.ICMS.CSOSN = csosn102;
        else
            d.Imposto.ICMS.CST = cst40;
    }
    // Two items of 10 make 20. Product total, note total and the payment below must move together
    // when the items change.
    n.Total.ICMSTot.vProd = 20;
    n.Total.ICMSTot.vNF = 20;
    n.Transp.modFrete = mfSemFrete;
    TpagCollectionItem& p = n.pag.New();
    p.tPag = modelo == 65 ? fpDinheiro : fpBoletoBancario;
    p.vPag = 20;
    // Last, because the key is computed from the fields set above.
    AjustarChave(n);
}

// One row of the table: mudanca is applied to a consistent note of the given model. Empty
// mensagens means the note must pass; otherwise they are listed in the order expected, without
// header or line ends.
struct Caso {
    const char* descricao;
    int modelo;
    std::function<void(TNFe&)> mudanca;
    std::vector<std::string> mensagens;
};

TEST(RegrasNegocio, CadaRegraComSuaMensagem) {
    Clock::SetFixed(kAgora);
    const std::string k704 = "704-Rejeição: NFC-e com Data-Hora de emissão atrasada";
    const std::string k703 = "703-Rejeição: Data-Hora de Emissão posterior ao horário de recebimento";
    // The space at the end belongs to the message; the comparison is exact.
    const std::string k897 = "897-Rejeição: Código numérico em formato inválido ";
    const std::string k725 = "725-Rejeição: NFC-e com CFOP inválido [nItem: 1]";
    const std::string k871 = "871-Rejeição: O campo Meio de Pagamento deve ser preenchido com a opção Sem Pagamento";
    const std::vector<Caso> casos = {
        {"a consistent NFC-e", 65, [](TNFe&) {}, {}},
        {"a consistent NF-e", 55, [](TNFe&) {}, {}},
        {"NFC-e six minutes late", 65, [](TNFe& n) { n.Ide.dEmi = kAgora - 6 * kMinuto; }, {k704}},
        {"six minutes late, offline",
         65,
         [](TNFe& n) {
             // The same delay that gives 704 in the row above. The offline form, with its
             // contingency start four minutes before the issue time and a reason, makes it
             // acceptable.
             n.Ide.dEmi = kAgora - 6 * kMinuto;
             n.Ide.tpEmis = teOffLine;
             n.Ide.dhCont = kAgora - 10 * kMinuto;
             n.Ide.xJust = "SEM CONEXAO COM A SEFAZ NO MOMENTO DA VENDA";
         },
         {}},
        {"four minutes ahead", 65, [](TNFe& n) { n.Ide.dEmi = kAgora + 4 * kMinuto; }, {}},
        {"six minutes ahead", 65, [](TNFe& n) { n.Ide.dEmi = kAgora + 6 * kMinuto; }, {k703}},
        {"an excluded numeric code", 65, [](TNFe& n) { n.Ide.cNF = 12345678; }, {k897}},
        {"the numeric code is the number", 55, [](TNFe& n) { n.Ide.cNF = 77; }, {k897}},
        {"products 20.005 against 20.00", 65, [](TNFe& n) { n.Total.ICMSTot.vProd = 20.005; }, {}},
        {"products 20.01 against 20.00",
         65,
         [](TNFe& n) { n.Total.ICMSTot.vProd = 20.01; },
         {"564-Rejeição: Total do Produto / Serviço difere do somatório dos itens"}},
        {"CFOP 5.102", 65, [](TNFe& n) { n.Det[0].Prod.CFOP = "5.102"; }, {}},
        {"CFOP 510", 65, [](TNFe& n) { n.Det[0].Prod.CFOP = "510"; }, {k725}},
        {"CFOP 51", 65, [](TNFe& n) { n.Det[0].Prod.CFOP = "51"; }, {k725}},
        {"CFOP 5929", 65, [](TNFe& n) { n.Det[0].Prod.CFOP = "5929"; }, {k725}},
        {"no CFOP", 65, [](TNFe& n) { n.Det[0].Prod.CFOP = ""; }, {k725}},
        {"change of 2.00 over 22.00", 65,
         [](TNFe& n) {
             // 22.00 paid less 2.00 change is 20.00, the note's total. In the next row 21.99 less
             // 2.00 leaves 19.99 and is refused.
             n.pag[0].vPag = 22;
             n.pag.vTroco = 2;
         },
         {}},
        {"change of 2.00 over 21.99", 65,
         [](TNFe& n) {
             n.pag[0].vPag = 21.99;
             n.pag.vTroco = 2;
         },
         {"869-Rejeição: Valor do troco incorreto"}},
        {"0.10 + 0.20 is 0.30", 65,
         [](TNFe& n) {
             // In binary floating point 0.10 + 0.20 is slightly more than 0.30, so an exact
             // comparison of the sum with the total would refuse this note.
             n.Det[0].Imposto.vTotTrib = 0.10;
             n.Det[1].Imposto.vTotTrib = 0.20;
             n.Total.ICMSTot.vTotTrib = 0.30;
         },
         {}},
        {"an interstate NFC-e", 65, [](TNFe& n) { n.Ide.idDest = doInterestadual; },
         {"707-NFC-e para operação interestadual ou com o exterior"}},
        {"a complementary NFC-e", 65, [](TNFe& n) { n.Ide.finNFe = fnComplementar; },
         {"715-Rejeição: Rejeição: NFC-e com finalidade inválida"}},
        {"the issuer's IE", 65, [](TNFe& n) { n.Emit.IE = "123"; }, {"209-Rejeição: IE do emitente inválida "}},
        {"an NFC-e without payments", 65, [](TNFe& n) { n.pag.Clear(); },
         {"769-Rejeição: NFC-e deve possuir o grupo de Formas de Pagamento",
          "865-Rejeição: Total dos pagamentos menor que o total da nota"}},
        {"instalments due in 10, 5 and 20 days",
         55,
         [](TNFe& n) {
             n.Cobr.Fat.nFat = "77";
             n.Cobr.Fat.vOrig = n.Cobr.Fat.vLiq = 20;
             int i = 0;
             // The values add up to 20, the invoice's net amount, so the dates are the sole fault.
             // The second instalment falls before the first, the third after the second, hence a
             // single message.
             for (auto [dias, valor] : {std::pair{10, 7.0}, std::pair{5, 7.0}, std::pair{20, 6.0}}) {
                 TDupCollectionItem& d = n.Cobr.Dup.New();
                 d.nDup = "00" + std::to_string(++i);
                 // DateOf drops the time of day, so the due dates are whole days: 25 December, 20
                 // December and 4 January.
                 d.dVenc = DateOf(kAgora) + dias;
                 d.vDup = valor;
             }
         },
         {"867-Rejeição: Data de vencimento da parcela não informada ou menor que a Data de vencimento da parcela "
          "anterior"}},
        {"a return paid in cash twice",
         55,
         [](TNFe& n) {
             n.Ide.finNFe = fnDevolucao;
             n.Ide.NFref.New().refNFe = "35261211444777000161550010000000011000000011";
             n.pag.Clear();
             // Two payments of 10 still cover the total of 20, so the sum brings no message. The
             // means of payment is refused once per payment, which is why k871 is expected twice.
             for (int i = 0; i < 2; ++i) {
                 TpagCollectionItem& p = n.pag.New();
                 p.tPag = fpDinheiro;
                 p.vPag = 10;
             }
         },
         {k871, k871}},
        {"two failures under one header",
         65,
         [](TNFe& n) {
             // The numeric code is reported before the issue time, whatever the order of these
             // assignments.
             n.Ide.cNF = 12345678;
             n.Ide.dEmi = kAgora + 6 * kMinuto;
         },
         {k897, k703}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.descricao);
        // A new component per row, so no message or note carries over from the previous one.
        TDAZaNFe componente;
        NotaFiscal& nota = componente.NotasFiscais().Add();
        Consistente(nota.NFe(), k.modelo);
        k.mudanca(nota.NFe());
        // The change may have touched a field of the key, such as cNF, dEmi or tpEmis. Without
        // this call those rows would report 502 as well.
        AjustarChave(nota.NFe());
        std::string esperado;
        // A note that passes has an empty error text, without even the header. Otherwise every
        // message, the last included, ends in CR LF.
        if (!k.mensagens.empty()) {
            esperado = "Erro(s) nas Regras de negócios da nota: 77\r\n";
            for (const std::string& m : k.mensagens) esperado += m + "\r\n";
        }
        EXPECT_EQ(nota.ValidarRegrasdeNegocios(), k.mensagens.empty());
        EXPECT_EQ(nota.ErroRegrasdeNegocios(), esperado);
    }

    // The key against the document's fields.
    TDAZaNFe componente;
    NotaFiscal& nota = componente.NotasFiscais().Add();
    Consistente(nota.NFe(), 65);
    // The key is deliberately left as it was: the Id still carries series 1 while the field says
    // 2.
    nota.NFe().Ide.serie = 2;
    EXPECT_FALSE(nota.ValidarRegrasdeNegocios());
    EXPECT_EQ(nota.ErroRegrasdeNegocios(),
              "Erro(s) nas Regras de negócios da nota: 77\r\n502-Rejeição: Erro na Chave de Acesso - Campo Id não "
              "corresponde à concatenação dos campos correspondentes\r\n");
    // The emission's search for the late issue time.
    nota.NFe().Ide.serie = 1;
    // One hour earlier is still the same month, so the key, which holds just year and month of the
    // issue date, stays valid without being rebuilt.
    nota.NFe().Ide.dEmi = kAgora - 60 * kMinuto;
    EXPECT_FALSE(nota.ValidarRegrasdeNegocios());
    // Looks for the wording without its number and regardless of case, so this text has to stay
    // inside message 704.
    EXPECT_NE(AnsiUpperCase(nota.ErroRegrasdeNegocios()).find(AnsiUpperCase("NFC-e com Data-Hora de emissão atrasada")),
              std::string::npos);
    Clock::Reset();
}

}  // namespace
}  // namespace vantre
