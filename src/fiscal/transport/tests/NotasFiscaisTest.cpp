// The document list: an NFC-e signed with its QR code (checked by xmlsec1 and the official
// schema), where it is saved, the schema and signature checks, another company's certificate,
// loading texts, files and streams, file names, prints and mail.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <sstream>

#include "base/Text.h"
#include "fiscal/model/tests/NFeExemplos.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/component/DAZaMail.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/component/NotasFiscais.h"
#include "fiscal/transport/ssl/XmlTexto.h"
#include "fiscal/transport/tests/ImpressaoGravadora.h"
#include "fiscal/transport/tests/XmlSecTeste.h"
#include "fiscal/transport/tests/Sha1Teste.h"
#include "support/MemoryPeak.h"
#include "support/TempFolder.h"
#include "support/TestPki.h"

namespace vantre {
namespace {

// Takes entries of the document list from generation and signing to validation, saving, reloading,
// printing and mail, comparing most results as exact texts. Each test has its own component, with
// a test certificate, the schemas of the build tree and a temporary output folder. Signatures and
// the QR code hash are also checked by means other than the component, namely xmlsec1 and a test
// SHA-1 helper. Order matters inside a test: key and XML exist only after generating or signing,
// and clearing the list ends the use of references to its entries.
constexpr const char* kCSC = "0123456789ABCDEF0123456789ABCDEF";
constexpr const char* kDeclaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Created on first use and then shared by all tests of the run through the local static. The
// digits after the colon are the company's CNPJ, the one signing compares with the issuer's.
const test::TestPkcs12& Certificado() {
    static const test::TestPkcs12 p = test::TestPki::Instance().Empresa("EMPRESA TESTE LTDA:11222333000181", "1234");
    return p;
}


// The names of the root's child elements, in order.
std::vector<std::string> FilhosDaRaiz(const std::string& xml) {
    std::vector<std::string> nomes;
    xmlDocPtr doc = xmlReadMemory(xml.data(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
    // A text that does not parse gives an empty list, so the caller's comparison fails with a
    // readable difference.
    if (!doc) return nomes;
    // Walks the direct children only and skips text nodes, so white space between elements does
    // not count.
    for (xmlNodePtr n = xmlDocGetRootElement(doc)->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE) nomes.emplace_back(reinterpret_cast<const char*>(n->name));
    // The names were copied into strings above; the originals belong to the document and go with
    // it.
    xmlFreeDoc(doc);
    return nomes;
}

class NotasFiscais : public ::testing::Test {
protected:
    void SetUp() override {
        TConfiguracoesNFe& c = nfe.Configuracoes();
        c.Geral().SetSSLLib(TSSLLib::libOpenSSL);
        c.Geral().SetModeloDF(moNFCe);
        // The identifier appears openly in the QR code, while the CSC itself only enters the hash.
        c.Geral().SetIdCSC("1");
        c.Geral().SetCSC(kCSC);
        c.Certificados().SetDadosPFX(Certificado().Aes);
        c.Certificados().SetSenha(Certificado().Senha);
        c.WebServices().SetUF("SP");
        // Shows up in the QR code as the 1 after the version in "|2|1|".
        c.WebServices().Ambiente = taProducao;
        c.WebServices().TimeZoneConf.SetModoDeteccao(tzManual);
        c.WebServices().TimeZoneConf.SetTimeZoneStr("-03:00");
        // The schemas are taken from the build tree, so VANTRE_BINARY_DIR must be set and the
        // schemas must be in place there before the tests run.
        c.Arquivos().SetPathSchemas(std::string(std::getenv("VANTRE_BINARY_DIR")) + "/bin/Schemas");
        c.Arquivos().SetPathSalvar(pasta.File("Docs"));
        // Adds the NFCe level to the save folder that the expected paths below count on, as in
        // Docs/NFCe.
        c.Arquivos().SepararPorModelo = true;
    }

    // The number is set after the builder has run, or the builder's own would replace it. It is
    // part of the access key, so another number also means another key and file name.
    NotaFiscal& NovaNFCe(int nNF = 1001) {
        NotaFiscal& n = nfe.NotasFiscais().Add();
        test::MontarNFCeSimples(n.NFe());
        n.NFe().Ide.nNF = nNF;
        return n;
    }

    // A signed NFC-e's text, from a component of its own.
    std::string Assinada(int nNF) {
        NotaFiscal& n = NovaNFCe(nNF);
        n.Assinar();
        const std::string xml = n.XMLAssinado();
        // The helper works on the fixture's own list and empties it, so references to entries
        // taken before a call are no longer valid after it. The text is copied out first for the
        // same reason.
        nfe.NotasFiscais().Clear();
        return xml;
    }

    test::TempFolder pasta;
    TDAZaNFe nfe;
};

TEST_F(NotasFiscais, AssinarNFCeComQRCodeVerificadoEValido) {
    NotaFiscal& nota = NovaNFCe();
    // Nothing has been generated yet: signing produces the XML, the key and the QR code supplement
    // along the way.
    nfe.NotasFiscais().Assinar();
    const std::string xml = nota.XMLAssinado();
    const std::string chave = nota.NumID();
    ASSERT_EQ(chave.size(), 44u);

    // rfind with position 0 can only match at the very start, which makes this a "begins with"
    // check.
    EXPECT_EQ(xml.rfind(kDeclaracao, 0), 0u);
    EXPECT_EQ(FilhosDaRaiz(xml), (std::vector<std::string>{"infNFe", "infNFeSupl", "Signature"}));
    // The hash covers key, QR version 2, environment 1 and CSC identifier 1, followed by the CSC
    // with no separator before it. The address then carries the same fields and the hash, but not
    // the CSC.
    const std::string parametros = chave + "|2|1|";
    const std::string qr =
        "https://www.nfce.fazenda.sp.gov.br/qrcode?p=" + parametros + "1|" + test::SHA1Hex(parametros + "1" + kCSC);
    EXPECT_EQ(nota.NFe().infNFeSupl.qrCode, qr);
    EXPECT_NE(xml.find("<qrCode>" + qr + "</qrCode>"), std::string::npos);
    EXPECT_NE(xml.find("<urlChave>https://www.nfce.fazenda.sp.gov.br/NFCeConsultaPublica</urlChave>"), std::string::npos);
    // The signature read back into the model is the document's.
    EXPECT_NE(xml.find("<DigestValue>" + nota.NFe().signature.DigestValue + "</DigestValue>"), std::string::npos);
    EXPECT_EQ(nota.NFe().signature.URI, "#NFe" + chave);

    // Names the element whose Id the signature refers to; xmlsec1 has to know it to resolve the
    // "#NFe..." reference.
    EXPECT_TRUE(test::XmlSecAceita(xml, "http://www.portalfiscal.inf.br/nfe:infNFe"));
    EXPECT_NO_THROW(nfe.NotasFiscais().Validar());
    EXPECT_TRUE(nota.VerificarAssinatura()) << nota.ErroValidacao();

    // Saved as <key>-nfe.xml in the folder of GetPathNFe (here separated by model).
    const std::string arquivo = pasta.File("Docs/NFCe/" + chave + "-nfe.xml");
    ASSERT_TRUE(std::filesystem::exists(arquivo));
    EXPECT_EQ(pasta.Read("Docs/NFCe/" + chave + "-nfe.xml"), xml);

    // One changed character inside what was signed.
    std::string alterado = xml;
    // Both texts are 18 characters long and differ only in the case of the last letter. The XML
    // stays well formed, so nothing but the digest can give the change away.
    alterado.replace(alterado.find("X-BURGUER ESPECIAL"), 18, "X-BURGUER ESPECIAl");
    nota.SetXMLAssinado(alterado);
    EXPECT_FALSE(nota.VerificarAssinatura());
    EXPECT_EQ(nota.ErroValidacao(), "Falha na validação da assinatura da nota: 1001\r\nDigestValue não confere. "
                                    "Conteúdo de \"infNFe\" foi alterado");
    std::string erros;
    EXPECT_FALSE(nfe.NotasFiscais().VerificarAssinatura(erros));
    // The list passes on each failing entry's message followed by a CRLF.
    EXPECT_EQ(erros, nota.ErroValidacao() + "\r\n");

    // An NF-e gets no supplement.
    nfe.NotasFiscais().Clear();
    // The earlier reference ended with the Clear. The component is still set to moNFCe, so it is
    // the document's own model, not the setting, that leaves the supplement out.
    NotaFiscal& nf = nfe.NotasFiscais().Add();
    test::MontarNFeNormal(nf.NFe());
    nf.Assinar();
    EXPECT_EQ(FilhosDaRaiz(nf.XMLAssinado()), (std::vector<std::string>{"infNFe", "Signature"}));
    EXPECT_TRUE(nf.VerificarAssinatura()) << nf.ErroValidacao();
}

TEST_F(NotasFiscais, SalvarApenasProcessadasNadaGravaAoAssinar) {
    nfe.Configuracoes().Arquivos().SalvarApenasNFeProcessadas = true;
    NotaFiscal& nota = NovaNFCe();
    nota.Assinar();
    EXPECT_FALSE(nota.XMLAssinado().empty());
    // Not even the folder is created: with this setting, signing leaves its result in memory only.
    EXPECT_FALSE(pasta.Exists("Docs"));
}

TEST_F(NotasFiscais, CertificadoDeOutraEmpresaRecusadoAntesDeAssinar) {
    NotaFiscal& nota = NovaNFCe();
    // Differs from the CNPJ in the test certificate, which is all the refusal needs.
    nota.NFe().Emit.CNPJCPF = "11444777000161";
    try {
        nota.Assinar();
        ADD_FAILURE() << "no error";
    } catch (const DOVAzIRaRezavodad& e) {
        EXPECT_EQ(e.Message(), "O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
    }
    // The comparison comes before generation, so the refused entry has neither XML nor a file.
    EXPECT_TRUE(nota.XMLOriginal().empty());
    EXPECT_FALSE(pasta.Exists("Docs"));
}

TEST_F(NotasFiscais, ValidarComESemErroCompletoDoSchema) {
    NotaFiscal& nota = NovaNFCe();
    // The generator does not stop at an empty field: it notes an alert and still writes the XML,
    // which the schema then refuses.
    nota.NFe().Ide.natOp = "";
    nota.GerarXML();
    ASSERT_FALSE(nota.Alertas().empty());
    // The setting changes only the text of the exception. Both messages are kept on the entry
    // either way.
    for (bool completo : {true, false}) {
        nfe.Configuracoes().Geral().ExibirErroSchema = completo;
        try {
            nota.Validar();
            ADD_FAILURE() << "no error";
        } catch (const EDAZaNFeException& e) {
            EXPECT_EQ(nota.ErroValidacao(), "Falha na validação dos dados da nota: 1001\r\n" + nota.Alertas());
            EXPECT_EQ(nota.ErroValidacaoCompleto().rfind(nota.ErroValidacao() + "\r\n", 0), 0u);
            // The + 2 is the CRLF after the short message: the full text must go on beyond it with
            // the schema's own detail.
            EXPECT_GT(nota.ErroValidacaoCompleto().size(), nota.ErroValidacao().size() + 2);
            EXPECT_EQ(e.Message(), completo ? nota.ErroValidacaoCompleto() : nota.ErroValidacao());
        }
    }
    // Nothing of an NF-e in the text.
    nota.SetXMLOriginal("<outro/>");
    EXPECT_THROW(nota.Validar(), EDAZaNFeException);
    EXPECT_NE(nota.ErroValidacaoCompleto().find("NFe não encontrada no XML"), std::string::npos);
}

// What the operator reads of a schema refusal: the note's number once, then the field, its line
// and the reason in Portuguese; the generating callers raise just that.
TEST_F(NotasFiscais, ARecusaDoSchemaParaOOperador) {
    NotaFiscal& nota = NovaNFCe();
    // A negative discount gets through generation, but its text "-0.01" does not fit the pattern
    // the schema allows for amounts.
    nota.NFe().Det[0].Prod.vDesc = -0.01;
    nota.GerarXML();
    EXPECT_THROW(nota.Validar(), EDAZaNFeException);
    const std::string m = nota.MensagemValidacao();
    const std::string cabeca = "Falha na validação dos dados da nota: 1001";
    EXPECT_EQ(m.rfind(cabeca, 0), 0u) << m;
    // The search starts at 1 to pass over the occurrence at the start, so a second one anywhere
    // fails the test.
    EXPECT_EQ(m.find(cabeca, 1), std::string::npos) << m;
    const std::string motivo = "Campo vDesc do item 1: o valor '-0.01' não tem o formato aceito.";
    // std::min keeps the start position in range: if the message were shorter than the expected
    // ending, the subtraction would wrap around and substr would throw.
    EXPECT_EQ(m.substr(m.size() - std::min(m.size(), motivo.size())), motivo) << m;
    // "Element" is how libxml2's English schema messages begin; none of that may reach the
    // operator.
    EXPECT_EQ(m.find("Element"), std::string::npos) << m;
    // Makes the note valid again and empties its alerts, but Validar is not repeated. The message
    // raised below can therefore only be the one kept from the earlier refusal.
    nota.NFe().Det[0].Prod.vDesc = 0;
    nota.GerarXML();
    ASSERT_TRUE(Trim(nota.Alertas()).empty()) << nota.Alertas();
    try {
        try {
            throw EDAZaNFeException("falha");
        } catch (...) {
            // Called inside the handler because it deals with the exception in flight; the bare
            // "falha" gives way to the note's validation message.
            RelancarFalhaGeracao(&nota);
        }
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), m);
    }
}

TEST_F(NotasFiscais, LoadFromStringUmaNotaPorDocumento) {
    // With accents removed on generation, the product name could not come back as it is written
    // below.
    nfe.Configuracoes().Geral().RetirarAcentos = false;
    nfe.Configuracoes().Arquivos().Salvar = false;
    NotaFiscal& comSimbolos = NovaNFCe(1003);
    // Ω and ★ do not exist in CP1252, while the accented letters do: a detour through that code
    // page would lose just these two.
    comSimbolos.NFe().Det[0].Prod.xProd = "AÇAÍ Ω 500ML ★";
    comSimbolos.Assinar();
    // The declaration is taken off because XML allows it only at the very start, and these texts
    // are later put inside an nfeProc.
    const std::string simbolos = RemoverDeclaracaoXML(comSimbolos.XMLAssinado());
    nfe.NotasFiscais().Clear();
    const std::string a = RemoverDeclaracaoXML(Assinada(1001));
    const std::string b = RemoverDeclaracaoXML(Assinada(1002));
    auto proc = [](const std::string& nfeXml) {
        // The text searched for is seven characters long, so the key starts right after it and
        // runs for 44.
        const size_t p = nfeXml.find("Id=\"NFe") + 7;
        const std::string chave = nfeXml.substr(p, 44);
        return "<nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">" + nfeXml +
               "<protNFe versao=\"4.00\"><infProt><tpAmb>1</tpAmb><verAplic>SP</verAplic><chNFe>" + chave +
               "</chNFe><dhRecbto>2026-12-15T12:31:10-03:00</dhRecbto><nProt>135260000000001</nProt><digVal>x</digVal>"
               "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>";
    };
    // numeros and status hold one value for each expected entry. Status 100 comes from the
    // protocol in an nfeProc; an NFe on its own has none and stays at 0. Empty lists mean that the
    // load returns false.
    struct Caso {
        const char* descricao;
        std::string texto;
        std::vector<int> numeros;
        std::vector<int> status;
    } casos[] = {
        {"two nfeProc", std::string(kDeclaracao) + proc(a) + "\r\n" + kDeclaracao + proc(b), {1001, 1002}, {100, 100}},
        {"an NFe, then an nfeProc", a + "\n" + proc(b), {1001, 1002}, {0, 100}},
        {"no </NFe>", "<nfeProc><protNFe/></nfeProc>", {}, {}},
        {"characters outside CP1252", simbolos, {1003}, {0}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.descricao);
        TNotasFiscais& lista = nfe.NotasFiscais();
        lista.Clear();
        EXPECT_EQ(lista.LoadFromString(k.texto), !k.numeros.empty());
        ASSERT_EQ(lista.Count(), int(k.numeros.size()));
        for (int i = 0; i < lista.Count(); ++i) {
            NotaFiscal& n = lista[i];
            EXPECT_EQ(n.NFe().Ide.nNF, k.numeros[size_t(i)]);
            EXPECT_EQ(n.cStat(), k.status[size_t(i)]);
            EXPECT_EQ(n.Confirmada(), k.status[size_t(i)] == 100);
            // The declaration was stripped from some inputs, yet a loaded entry has it in front
            // again.
            EXPECT_EQ(n.XMLOriginal().rfind(kDeclaracao, 0), 0u);
            EXPECT_FALSE(n.XMLAssinado().empty());
            // Verifying again after the load shows that cutting the note out of its surroundings
            // left the signed content unchanged.
            EXPECT_TRUE(n.VerificarAssinatura()) << n.ErroValidacao();
        }
    }
    // The last case of the table is still loaded, so the list holds note 1003 here and in the
    // checks that follow.
    TNotasFiscais& lista = nfe.NotasFiscais();
    EXPECT_EQ(lista[0].NFe().Det[0].Prod.xProd, "AÇAÍ Ω 500ML ★");
    EXPECT_NE(lista[0].XMLOriginal().find("AÇAÍ Ω 500ML ★"), std::string::npos);

    // A text without an NF-e, or with a piece the reader refuses, leaves the list as it was.
    EXPECT_TRUE(lista.LoadFromString("<nada/>"));
    // The call returns true although nothing was added: the list still holds its entry. The
    // table's case without </NFe> gave false on an empty list.
    EXPECT_EQ(lista.Count(), 1);
    // The first piece is a good note and the second is broken. A count still at 1 shows that the
    // good one is not kept either.
    EXPECT_THROW(lista.LoadFromString(a + "<NFe><infNFe></NFe>"), Exception);
    EXPECT_EQ(lista.Count(), 1);

    // Files and streams: the same, and the entries of a file take its name.
    pasta.Write("duas.xml", proc(a) + proc(b));
    lista.Clear();
    // Two nfeProc side by side have two roots and are no single XML document, so the notes have to
    // be cut out of the text one by one.
    EXPECT_TRUE(lista.LoadFromFile(pasta.File("duas.xml")));
    ASSERT_EQ(lista.Count(), 2);
    EXPECT_EQ(lista[1].NomeArq(), pasta.File("duas.xml"));
    std::istringstream fluxo(simbolos);
    // Uses up the opening "<" first. The note still loads and verifies, so with true the read
    // starts at the beginning of the stream and not at its current position.
    fluxo.get();
    EXPECT_TRUE(lista.LoadFromStream(fluxo, true));
    ASSERT_EQ(lista.Count(), 3);
    EXPECT_EQ(lista[2].NFe().Ide.nNF, 1003);
    EXPECT_TRUE(lista[2].VerificarAssinatura()) << lista[2].ErroValidacao();
}

// A file larger than the reader takes is refused by its size before any of it is read: a 50 MB
// file costs no memory and leaves the list as it was.
TEST_F(NotasFiscais, UmArquivoGrandeDemaisERecusadoSemSerLido) {
    TNotasFiscais& lista = nfe.NotasFiscais();
    lista.Clear();
    const std::string grande = pasta.File("grande.xml");
    pasta.Write("grande.xml", "");
    // Gives the file its size without building 50 MB in the test's own memory, which would spoil
    // the measurement.
    std::filesystem::resize_file(grande, 50u * 1024 * 1024);
    // The peak is a high-water mark: without the reset, a larger one from an earlier test would
    // hide what the load uses.
    ASSERT_TRUE(test::ReiniciaPicoMemoria());
    const long antes = test::PicoMemoriaKb();
    try {
        lista.LoadFromFile(grande);
        ADD_FAILURE() << "carregou";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "O XML foi recusado: o arquivo tem mais de 10 MB.");
    }
    // The figures are in kB, so the limit is 8 MB: far below the 50 MB of the file, with room for
    // ordinary allocations.
    EXPECT_LT(test::PicoMemoriaKb() - antes, 8 * 1024);
    EXPECT_EQ(lista.Count(), 0);
}

TEST_F(NotasFiscais, NomesDeArquivoEGravarXML) {
    NotaFiscal& nota = NovaNFCe();
    try {
        // The default name is built from the access key, which does not exist before generation.
        nota.CalcularNomeArquivoCompleto();
        ADD_FAILURE() << "no error";
    } catch (const EDAZaNFeException& e) {
        EXPECT_EQ(e.Message(), "ID Inválido. Impossível Salvar XML");
    }
    // No name, no folder: the key in the GetPathNFe folder; the XML generated first.
    ASSERT_TRUE(nota.GravarXML());
    const std::string chave = nota.NumID();
    EXPECT_EQ(nota.NomeArq(), pasta.File("Docs/NFCe/" + chave + "-nfe.xml"));
    EXPECT_EQ(pasta.Read("Docs/NFCe/" + chave + "-nfe.xml"), nota.XMLOriginal());
    // A folder in the name wins over the one given.
    ASSERT_TRUE(nota.GravarXML(pasta.File("Aqui/nota.xml"), pasta.File("Ali")));
    EXPECT_TRUE(pasta.Exists("Aqui/nota.xml"));
    EXPECT_FALSE(pasta.Exists("Ali"));
    // The spaces around the folder are trimmed and the separator is added; the name has no folder
    // of its own here, so the given one applies.
    EXPECT_EQ(nota.CalcularNomeArquivoCompleto("x.xml", " " + pasta.File("Ali") + " "), pasta.File("Ali") + "/x.xml");
    // A new key (another number) gives the entry's file its new name in the same folder.
    nota.NFe().Ide.nNF = 1005;
    nota.GerarXML();
    // Generating alone is enough to change the name; no save is needed. The folder stays Aqui,
    // from the last file saved, and does not go back to the configured one.
    EXPECT_EQ(nota.NomeArq(), pasta.File("Aqui/" + nota.NumID() + "-nfe.xml"));
    // The stream gets the UTF-8 bytes.
    std::ostringstream fluxo;
    EXPECT_TRUE(nota.GravarStream(fluxo));
    EXPECT_EQ(fluxo.str(), nota.XMLOriginal());
}

TEST_F(NotasFiscais, ImpressoesRegrasEMail) {
    TNotasFiscais& lista = nfe.NotasFiscais();
    NotaFiscal& nota = NovaNFCe();
    try {
        nota.Imprimir();
        ADD_FAILURE() << "no error";
    } catch (const EDAZaNFeException& e) {
        // An entry names the printing component after its own model, DANFCe for an NFC-e, while
        // the list's message below says DANFE.
        EXPECT_EQ(e.Message(), "Componente DANFCe não associado.");
    }
    try {
        lista.Imprimir();
        ADD_FAILURE() << "no error";
    } catch (const EDAZaNFeException& e) {
        EXPECT_EQ(e.Message(), "Componente DANFE não associado.");
    }
    // Records the calls it receives in Chamadas instead of printing. The path it is given is the
    // PDF that the mail attaches further down.
    test::ImpressaoGravadora danfe(pasta.File("danfe.pdf"));
    danfe.TipoDANFE = tiNFCe;
    nfe.SetDANFE(&danfe);
    // A new entry takes its print type from the component connected at that moment.
    EXPECT_EQ(lista.Add().NFe().Ide.tpImp, tiNFCe);
    lista.Clear();
    NotaFiscal& n = NovaNFCe(77);
    n.Imprimir();
    lista.ImprimirResumido();
    std::ostringstream pdf;
    EXPECT_TRUE(n.ImprimirPDF(pdf));
    // Calls from an entry name note 77, while the one from the list is recorded as "todas",
    // meaning no single note was passed.
    EXPECT_EQ(danfe.Chamadas,
              (std::vector<std::string>{"ImprimirDANFE 77", "ImprimirDANFEResumido todas", "ImprimirDANFEPDF(stream) 77"}));

    std::string erros;
    lista.Clear();
    // An empty list counts as a failure for the signature check but passes the business rules,
    // which have nothing to object to.
    EXPECT_FALSE(lista.VerificarAssinatura(erros));
    EXPECT_EQ(erros, "Nenhuma NFCe carregada");
    EXPECT_TRUE(lista.ValidarRegrasdeNegocios(erros));
    EXPECT_EQ(erros, "");
    // Two entries failing alike: the text once.
    NovaNFCe(5);
    NovaNFCe(5);
    EXPECT_FALSE(lista.ValidarRegrasdeNegocios(erros));
    EXPECT_EQ(erros, lista[0].ErroRegrasdeNegocios() + "\r\n");

    // Mail: the XML under the key's name, and the PDF when asked.
    try {
        lista[0].EnviarEmail("a@x.test", "NFC-e", {"Segue"}, true);
        ADD_FAILURE() << "no error";
    } catch (const EDAZaNFeException& e) {
        EXPECT_EQ(e.Message(), "Componente DAZaMail não associado");
    }
    struct Mail : TDAZaMail {
        std::vector<TAnexo> Enviados;
        // Copies the attachments at the moment of sending, so the checks do not depend on what
        // happens to Anexos afterwards.
        void Send() override { Enviados = Anexos; }
    } mail;
    nfe.SetMAIL(&mail);
    lista[0].EnviarEmail("a@x.test", "NFC-e", {"Segue"}, true);
    ASSERT_EQ(mail.Enviados.size(), 2u);
    EXPECT_EQ(mail.Enviados[0].Nome, lista[0].NumID() + "-nfe.xml");
    EXPECT_EQ(mail.Enviados[0].Conteudo, lista[0].XMLOriginal());
    // The XML travels as content under a name, the PDF as the path of a file on disk.
    EXPECT_EQ(mail.Enviados[1].Arquivo, pasta.File("danfe.pdf"));
    // The component has to be back at idle once the mail has gone out.
    EXPECT_EQ(nfe.Status(), stIdle);
}

}  // namespace
}  // namespace vantre
