// A supplier's XML file loaded into the import's working tables: whatever the file holds, it loads
// whole with the note's header and lines, or is refused with the reason and leaves the tables
// empty. The files are the program's own writer's output and text variants of it.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "NotaEntradaTeste.h"
#include "base/Text.h"
#include "fiscal/transport/ssl/DFeSSL.h"
#include "invoices/ImportacaoNFeEntrada.h"
#include "support/TestPki.h"

namespace vantre::test {
namespace {

constexpr const char* kNamespace = "http://www.portalfiscal.inf.br/nfe";
// The fixed start of the refusal message; the specific reason follows it, and the test checks the
// two separately.
constexpr const char* kFalha =
    "Não foi possível carregar este arquivo, certifique-se de que o XML é de uma nota válida!\r\n"
    "Detalhes do erro: \r\n";

// Nota gives the note that the cases vary and Xml turns it into file text, so an accepted variant
// can be held to the same expected values as the plain note.
class CarregaNFeEntrada : public NotaEntradaTeste {
protected:
    // A box of 2 "CX", a sack of sugar with no GTIN.
    static TNFe Nota(int numero = 4810) {
        // The last two figures of the first line are its IPI, 5, and its substitution tax, 2.5;
        // the second line has neither. The note's total is therefore 2 x 60 + 5 x 4 + 5 + 2.5 =
        // 147.5.
        return NotaFornecedor(numero, {{"A-300", "7891000100103", "MOLHO DE TOMATE CX 24", "CX", 2, 60, 5, 2.5},
                                       {"B-10", "SEM GTIN", "AÇÚCAR REFINADO 1KG", "UN", 5, 4}});
    }
    // Takes the note by value, so writing it cannot alter a note the caller goes on using.
    static std::string Xml(TNFe nfe, bool identado = false) {
        TNFeW w(nfe);
        ConfigurarEscritor(w);
        // Set after ConfigurarEscritor so that these choices win. The accents must survive: the
        // test compares "AÇÚCAR" after loading, and without them the ISO-8859-1 case would have no
        // byte that differs from UTF-8.
        w.Gerador.Opcoes.RetirarAcentos = false;
        w.Gerador.Opcoes.IdentarXML = identado;
        w.GerarXml();
        return w.Gerador.ArquivoFormatoXML;
    }
};

// Each row of the table is one file. An accepted one must give the same header and lines whatever
// its envelope, encoding or layout version; a refused one must show a single message and leave the
// four tables empty.
TEST_F(CarregaNFeEntrada, OArquivoCarregaInteiroOuERecusadoComOMotivo) {
    const std::string nota = Xml(Nota());
    const std::string declaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    auto versao = [](double v) {
        TNFe n = Nota();
        n.infNFe.Versao = v;
        return Xml(std::move(n));
    };
    TNFe semTransportador = Nota();
    semTransportador.Transp.Transporta = TTransporta{};
    // The freight mode changes along with the carrier; the load is expected to report it as 9 with
    // an empty CNPJ, while the 10 volumes remain.
    semTransportador.Transp.modFrete = mfSemFrete;
    TNFe volumes = Nota();
    // Added after the note's own volume of 10: the expected count stays 10, so neither 3 nor the
    // sum 13 is right.
    TVolCollectionItem& segundo = volumes.Transp.Vol.New();
    segundo.qVol = 3;
    segundo.esp = "FARDO";
    const std::string assinada = AssinarNota(nota);
    // The 7 skipped characters are Id="NFe and the next 44 are the access key, which the protocol
    // and the event below quote so that they refer to this very note.
    const std::string chave = assinada.substr(assinada.find("Id=\"NFe") + 7, 44);
    const std::string protocolo = "<protNFe versao=\"4.00\"><infProt><tpAmb>1</tpAmb><verAplic>SP_NFE_PL009</verAplic>"
                                  "<chNFe>" + chave + "</chNFe><dhRecbto>2026-12-15T12:31:02-03:00</dhRecbto>"
                                  "<nProt>135260000012345</nProt><digVal>x</digVal><cStat>100</cStat>"
                                  "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>";
    // Well-formed XML that names the note's key but holds no NFe element, so it has to be refused
    // for its content and not as unreadable.
    const std::string evento =
        declaracao + "<procEventoNFe xmlns=\"" + kNamespace + "\" versao=\"1.00\"><evento versao=\"1.00\">"
        "<infEvento Id=\"ID110111" + chave + "01\"><cOrgao>35</cOrgao><tpAmb>1</tpAmb><CNPJ>11222333000181</CNPJ>"
        "<chNFe>" + chave + "</chNFe><dhEvento>2026-12-15T13:00:00-03:00</dhEvento><tpEvento>110111</tpEvento>"
        "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>Cancelamento"
        "</descEvento><nProt>135260000012345</nProt><xJust>Pedido cancelado pelo cliente</xJust></detEvento>"
        "</infEvento></evento></procEventoNFe>";
    // Every element of the portal's namespace under a prefix.
    std::string prefixada = Trocar(Trocar(Trocar(nota, "</", "\x01"), "<", "<nfe:"), "\x01", "</nfe:");
    // The end tags were parked as \x01 while "<" gained the prefix, otherwise "</x" would have
    // become "<nfe:/x". The default namespace now has to be declared for the prefix too, or nfe:
    // would be unbound.
    prefixada = Trocar(prefixada, std::string("xmlns=\"") + kNamespace, std::string("xmlns:nfe=\"") + kNamespace);
    // The note itself is good and the padding is a legal comment, so only the size, 11 x 1024 x
    // 1024 bytes and more, can cause the refusal.
    std::string grande = declaracao + "<!--" + std::string(11 * 1024 * 1024, ' ') + "-->" + nota;

    struct Caso {
        const char* nome;
        // A std::string with its own length, since the binary case contains NUL bytes; that case
        // passes the length 14 explicitly because a plain literal would end at the first NUL.
        std::string bytes;
        int numero;           // 0: refused
        const char* motivo;   // refused: a part of the reason
        std::function<void(TImportacaoNFeEntrada&)> confere;
    };
    // Builds a check to run after the load. It captures by copy because the parameters are gone by
    // then; cnpj is copied as a pointer, so pass a string literal.
    auto transportadorEVolume = [](const char* cnpj, int modalidade, int volumes) {
        return [=](TImportacaoNFeEntrada& n) {
            EXPECT_EQ(n.Cabecalho("transportador_cnpj").AsString(), cnpj);
            EXPECT_EQ(n.Cabecalho("transp_modalidade").AsInteger(), modalidade);
            EXPECT_EQ(n.Cabecalho("transp_quantidade_volumes").AsInteger(), volumes);
        };
    };
    // In the ISO-8859-1 case the declaration and the bytes agree, so the accented description
    // comes out right only if the declared encoding is followed. The batch of two notes expects
    // 4810, the first, and ignores 4811. The DOCTYPE case declares an entity that nothing uses:
    // the declaration alone is enough to be refused.
    const std::vector<Caso> casos = {
        {"NFe sem envelope", nota, 4810, nullptr, transportadorEVolume("04252011000110", 0, 10)},
        {"nfeProc 4.00 assinado", declaracao + "<nfeProc xmlns=\"" + kNamespace + "\" versao=\"4.00\">" + assinada +
                                      protocolo + "</nfeProc>",
         4810, nullptr, nullptr},
        {"leiaute 3.10", versao(3.10), 4810, nullptr, nullptr},
        {"leiaute 2.00", versao(2.00), 4810, nullptr, nullptr},
        {"namespace com prefixo", prefixada, 4810, nullptr, nullptr},
        {"declaração ISO-8859-1", ToCodePage("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + nota, "ISO-8859-1"),
         4810, nullptr, nullptr},
        {"marca de ordem de bytes", "\xEF\xBB\xBF" + declaracao + nota, 4810, nullptr, nullptr},
        {"texto identado", declaracao + "\n" + Xml(Nota(), true) + "\n", 4810, nullptr, nullptr},
        {"sem transportador", Xml(semTransportador), 4810, nullptr, transportadorEVolume("", 9, 10)},
        {"vários volumes: o primeiro", Xml(volumes), 4810, nullptr, transportadorEVolume("04252011000110", 0, 10)},
        {"duas NFe: a primeira", "<lote>" + nota + Xml(Nota(4811)) + "</lote>", 4810, nullptr, nullptr},
        {"XML de evento", evento, 0, "não contém uma NF-e", nullptr},
        {"arquivo truncado", nota.substr(0, nota.size() / 2), 0, "O XML não pôde ser lido", nullptr},
        {"arquivo vazio", "", 0, "O XML não pôde ser lido", nullptr},
        {"arquivo binário", std::string("PK\x03\x04\x14\x00\x00\x00\x08\x00\xff\xfe\x00\x01", 14), 0,
         "O XML não pôde ser lido", nullptr},
        {"DOCTYPE", declaracao + "<!DOCTYPE NFe [<!ENTITY x \"y\">]>" + nota, 0, "DOCTYPE", nullptr},
        {"11 MB", grande, 0, "mais de 10 MB", nullptr},
    };
    const std::string boa = Arquivo("boa.xml", nota);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TImportacaoNFeEntrada n(kUsuario);
        // What a previous file loaded never survives a load that fails.
        ASSERT_TRUE(n.CarregarArquivo(boa));
        // Forgets whatever the first load showed, so the message counts below belong to this case
        // alone.
        dialogs.Clear();
        const bool carregou = n.CarregarArquivo(Arquivo("caso.xml", c.bytes));
        if (c.numero == 0) {
            EXPECT_FALSE(carregou);
            ASSERT_EQ(dialogs.Messages().size(), 1u);
            // rfind from position 0 that returns 0 means "starts with"; the reason is then
            // searched for anywhere in the message.
            EXPECT_EQ(dialogs.LastMessage().rfind(kFalha, 0), 0u) << dialogs.LastMessage();
            EXPECT_NE(dialogs.LastMessage().find(c.motivo), std::string::npos) << dialogs.LastMessage();
            // The good file had filled the tables just before, so finding them empty shows that
            // the failed load cleared them.
            for (TMemDataSet* t : {&n.cdsNotaEntrada, &n.cdsNotaEntradaItem, &n.cdsDocRef, &n.cdsDuplicata})
                EXPECT_TRUE(t->IsEmpty());
            continue;
        }
        ASSERT_TRUE(carregou) << dialogs.LastMessage();
        EXPECT_TRUE(dialogs.Messages().empty());
        EXPECT_EQ(n.Cabecalho("numero").AsInteger(), c.numero);
        EXPECT_EQ(n.Cabecalho("serie").AsInteger(), 1);
        EXPECT_EQ(n.Cabecalho("fornecedor_cnpj").AsString(), "11222333000181");
        EXPECT_EQ(n.Cabecalho("cnpj_destinatario").AsString(), "11444777000161");
        EXPECT_EQ(n.Cabecalho("cfop").AsString(), "5102");
        EXPECT_EQ(n.Cabecalho("chave_autorizacao").AsString().size(), 44u);
        EXPECT_DOUBLE_EQ(n.Cabecalho("valor_total").AsFloat(), 147.5);
        EXPECT_EQ(n.cdsDuplicata.RecordCount(), 2);
        ASSERT_EQ(n.Linhas(), 2);
        EXPECT_EQ(n.Item(0, "codigo").AsString(), "A-300");
        EXPECT_EQ(n.Item(0, "codigo_ean").AsString(), "7891000100103");
        EXPECT_EQ(n.Item(0, "unidade").AsString(), "CX");
        EXPECT_DOUBLE_EQ(n.Item(0, "quantidade").AsFloat(), 2);
        EXPECT_DOUBLE_EQ(n.Item(0, "valor_total").AsFloat(), 120);
        EXPECT_DOUBLE_EQ(n.Item(0, "valor_ipi").AsFloat(), 5);
        EXPECT_EQ(n.Item(0, "cst_icms").AsInteger(), 10);
        EXPECT_EQ(n.Item(0, "csosn").AsInteger(), 500);
        // A line without a GTIN carries the supplier's code as its bar code.
        EXPECT_EQ(n.Item(1, "codigo_ean").AsString(), "B-10");
        EXPECT_EQ(n.Item(1, "descricao").AsString(), "AÇÚCAR REFINADO 1KG");
        EXPECT_FALSE(n.Item(1, "flag_encontrado").AsBoolean());
        // Most cases leave this null, and calling an empty std::function would throw.
        if (c.confere) c.confere(n);
    }
}

// With the option on, the first line costs 120 + 5 of IPI + 2.5 of substitution = 127.5; with it
// off, the plain 120.
TEST_F(CarregaNFeEntrada, OCustoDaLinhaLevaIPIESubstituicaoQuandoAEmpresaPede) {
    const std::string arquivo = Arquivo("nota.xml", Xml(Nota()));
    for (bool opcao : {true, false}) {
        SCOPED_TRACE(opcao);
        // There is no where clause, so every company takes the option, the user's own among them.
        // It runs before the import object is created, so the new value is in place whenever the
        // import reads it.
        Sql(std::string("update empresas set inserir_custos_impostos_importacao_nfe=") + (opcao ? "true" : "false"));
        TImportacaoNFeEntrada n(kUsuario);
        ASSERT_TRUE(n.CarregarArquivo(arquivo));
        EXPECT_DOUBLE_EQ(n.Item(0, "valor_total_custo").AsFloat(), opcao ? 127.5 : 120);
    }
}

}  // namespace
}  // namespace vantre::test
