// The authorisation of notes against the loopback authority: one NFC-e synchronously (protocol
// joined, nfeProc saved, valid and its signature verified), a batch of NF-e by receipt with its
// polling, the zipped batch, the refusals before sending, the faults, contingency and a lost
// answer that must never become a second authorisation.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "base/Clock.h"
#include "base/Text.h"
#include "fiscal/model/tests/NFeExemplos.h"
#include "fiscal/transport/component/NotasFiscais.h"
#include "fiscal/transport/services/NFeConsulta.h"
#include "fiscal/transport/services/NFeRecepcao.h"
#include "fiscal/transport/services/WebServices.h"
#include "fiscal/transport/tests/AutoridadeTeste.h"
#include "fiscal/transport/tests/XmlSecTeste.h"

namespace vantre {
namespace {

using Relogio = std::chrono::steady_clock;
using test::Arquivos;
using test::Componente;
using test::Falha;

// Binary mode keeps the bytes as they lie on disk, line ends included, so the result can be
// compared exactly with XML held in memory. A file that can't be opened gives an empty string,
// which the caller's next check then turns into a failure.
std::string Ler(const std::string& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The number is 77 unless the caller gives another, so two calls build notes under the same
// number; the duplicate checks further down rest on that. The reference points into the
// component's own list: don't use it after NotasFiscais().Clear().
NotaFiscal& NovaNFCe(TDAZaNFe& nfe, int nNF = 77) {
    NotaFiscal& n = nfe.NotasFiscais().Add();
    test::MontarNFCeHomologacao(n.NFe());
    n.NFe().Ide.nNF = nNF;
    return n;
}

// The environment is set here because a note whose tpAmb differs from the configured one is
// refused before it is sent. The batch test holds three of these references at once, so a later
// Add must leave earlier notes where they are.
NotaFiscal& NovaNFe(TDAZaNFe& nfe, int nNF) {
    NotaFiscal& n = nfe.NotasFiscais().Add();
    test::MontarNFeNormal(n.NFe());
    n.NFe().Ide.tpAmb = taHomologacao;
    n.NFe().Ide.nNF = nNF;
    return n;
}

TEST(Autorizacao, NFCeSincronaJuntaOProtocoloESalvaONfeProc) {
    Componente c("SP", moNFCe);
    // Both switches must be on before the send, since the end of the test looks on disk for the
    // note's own file and for the lot's request and answer files.
    c.nfe.Configuracoes().Geral().Salvar = true;
    c.nfe.Configuracoes().WebServices().Salvar = true;
    NotaFiscal& n = NovaNFCe(c.nfe);
    ASSERT_TRUE(c.nfe.Enviar("1", false, true)) << c.nfe.WebServices().Enviar().Msg;

    TNFeRecepcao& e = c.nfe.WebServices().Enviar();
    EXPECT_EQ(e.cStat, 100);
    EXPECT_EQ(e.xMotivo, "Autorizado o uso da NF-e");
    EXPECT_EQ(e.Protocolo().size(), 15u);
    EXPECT_TRUE(n.Confirmada());
    EXPECT_EQ(n.NFe().procNFe.nProt, e.Protocolo());
    EXPECT_EQ(c.sefaz.Autorizacoes(), 1);
    EXPECT_TRUE(c.sefaz.Autorizada(n.NumID()));

    const auto pedidos = c.sefaz.Pedidos("enviNFe");
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].ErroSchema, "");
    // The lot number is Enviar's first argument and indSinc 1 comes from its third, true for a
    // synchronous send.
    EXPECT_NE(pedidos[0].Mensagem.find("<idLote>1</idLote><indSinc>1</indSinc><NFe"), std::string::npos);
    // The loopback address carries the real host as the first part of the path, so this shows
    // which address the component chose for state, model and environment.
    EXPECT_EQ(pedidos[0].Http.Path, "/homologacao.nfce.fazenda.sp.gov.br/ws/NFeAutorizacao4.asmx");

    // The authorised document: saved under the key, valid, its signature checked by xmlsec1.
    const std::string arquivo = n.CalcularNomeArquivoCompleto();
    EXPECT_TRUE(arquivo.ends_with(n.NumID() + "-nfe.xml"));
    const std::string proc = Ler(arquivo);
    ASSERT_NE(proc.find("<nfeProc"), std::string::npos) << proc.substr(0, 200);
    // The file must equal the document in memory byte for byte, so the schema and signature checks
    // below hold for both.
    EXPECT_EQ(proc, n.XMLOriginal());
    EXPECT_EQ(test::SefazTestServer::ValidarSchema(proc, "procNFe_v4.00.xsd"), "");
    EXPECT_TRUE(test::XmlSecAceita(proc, "http://www.portalfiscal.inf.br/nfe:infNFe"));

    const auto arquivos = Arquivos(c.pasta.File("salvar"));
    // Whole names are compared, so the "-soap" file can't stand in for the plain one, and Arquivos
    // has to list names without their folder.
    auto tem = [&](const std::string& fim) {
        return std::any_of(arquivos.begin(), arquivos.end(), [&](const std::string& a) { return a == fim; });
    };
    EXPECT_TRUE(tem("1-env-lot.xml"));
    EXPECT_TRUE(tem("1-env-lot-soap.xml"));
    EXPECT_TRUE(tem("1-pro-lot.xml"));
    EXPECT_TRUE(tem("1-pro-lot-soap.xml"));
}

TEST(Autorizacao, RejeicaoSobeComOMotivoENadaEhAutorizado) {
    Componente c("SP", moNFCe);
    NotaFiscal& n = NovaNFCe(c.nfe);
    c.sefaz.StatusDasNotas({225});
    const std::string texto = Falha([&] { c.nfe.Enviar("1", false, true); });
    EXPECT_NE(texto.find("Rejeição: Falha no Schema XML da NFe"), std::string::npos) << texto;
    EXPECT_FALSE(n.Confirmada());
    // A synchronous rejection leaves the note's own status at 0. In a batch by receipt the refused
    // note does take its status, as the 204 in the batch of three shows.
    EXPECT_EQ(n.NFe().procNFe.cStat, 0);
    EXPECT_EQ(n.XMLOriginal().find("<nfeProc"), std::string::npos);
    EXPECT_EQ(c.nfe.Status(), stIdle);

    // A handler that takes the rejection over gets false, never true.
    c.nfe.OnGerarLog = [](const std::string&, bool& tratado) { tratado = true; };
    c.sefaz.StatusDasNotas({225});
    EXPECT_FALSE(c.nfe.Enviar("2", false, true));
    c.nfe.NotasFiscais().Clear();
    // With no note loaded the send fails as well, and while the handler is set that too comes back
    // as false.
    EXPECT_FALSE(c.nfe.Enviar("3", false, true));
}

TEST(Autorizacao, LoteDeTresPorReciboComNotaRecusada) {
    Componente c;
    c.nfe.Configuracoes().WebServices().SetIntervaloTentativas(500);
    // Two answers of "in process" and then the result make three consultations with two waits
    // between them: 2 x 1000 ms gives the 2000 ms checked below.
    c.sefaz.ConsultasEmProcessamento(2);
    // The statuses go to the notes in the order they were added, so 204 falls on note 502.
    c.sefaz.StatusDasNotas({100, 204, 100});
    NotaFiscal& primeira = NovaNFe(c.nfe, 501);
    NotaFiscal& segunda = NovaNFe(c.nfe, 502);
    NotaFiscal& terceira = NovaNFe(c.nfe, 503);

    // A steady clock can't be moved back during the test. Just the lower bound is checked, because
    // the upper one would depend on how busy the machine is.
    const auto inicio = Relogio::now();
    // Enviar gives true here although one note is refused. A caller has to look at Confirmada on
    // each note, or at Retorno's Msg, to learn which ones passed.
    ASSERT_TRUE(c.nfe.Enviar("7", false)) << c.nfe.WebServices().Retorno().Msg;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Relogio::now() - inicio).count();
    EXPECT_GE(ms, 2000);  // IntervaloTentativas 500 waits 1000 ms, twice
    EXPECT_EQ(c.sefaz.Pedidos("consReciNFe").size(), 3u);
    for (const auto& p : c.sefaz.Pedidos()) EXPECT_EQ(p.ErroSchema, "") << p.Servico;

    TNFeRecepcao& e = c.nfe.WebServices().Enviar();
    TNFeRetRecepcao& r = c.nfe.WebServices().Retorno();
    // The send itself ends with 103, the batch received, and a receipt; the verdict on the notes
    // arrives through Retorno.
    EXPECT_EQ(e.cStat, 103);
    EXPECT_EQ(e.Recibo().size(), 15u);
    // Retorno's status and key are those of the first note, so the refusal of 502 shows in Msg and
    // in the note, not here.
    EXPECT_EQ(r.cStat, 100);
    EXPECT_EQ(r.ChaveNFe(), primeira.NumID());
    EXPECT_EQ(r.Msg, "Nota(s) não confirmadas:\r\n502->204-Rejeição: Duplicidade de NF-e\r\n");
    EXPECT_TRUE(primeira.Confirmada());
    EXPECT_TRUE(terceira.Confirmada());
    EXPECT_FALSE(segunda.Confirmada());
    EXPECT_EQ(segunda.NFe().procNFe.cStat, 204);
    EXPECT_NE(primeira.XMLOriginal().find("<nfeProc"), std::string::npos);
    EXPECT_NE(terceira.XMLOriginal().find("<nfeProc"), std::string::npos);
    EXPECT_EQ(segunda.XMLOriginal().find("<nfeProc"), std::string::npos);
    // The refused note keeps its signed XML, without a protocol joined to it.
    EXPECT_NE(segunda.XMLOriginal().find("<Signature"), std::string::npos);
    EXPECT_EQ(c.nfe.Status(), stIdle);
}

TEST(Autorizacao, SempreEmProcessamentoDesisteDepoisDasTentativas) {
    Componente c;
    c.nfe.Configuracoes().WebServices().SetTentativas(5);
    // Far more pending answers than the component will ask for, so it has to stop by its own
    // limit.
    c.sefaz.ConsultasEmProcessamento(1000);
    NovaNFe(c.nfe, 601);
    const std::string texto = Falha([&] { c.nfe.Enviar("8", false); });
    EXPECT_NE(texto.find("Lote em processamento"), std::string::npos) << texto;
    // The first consultation is not counted as a retry: 1 + 5 attempts make 6 requests.
    EXPECT_EQ(c.sefaz.Pedidos("consReciNFe").size(), 6u);
    EXPECT_EQ(c.nfe.WebServices().Retorno().cStat, 105);
    EXPECT_FALSE(c.nfe.NotasFiscais().Items(0).Confirmada());
}

TEST(Autorizacao, LoteZipadoAceito) {
    Componente c;
    NovaNFe(c.nfe, 701);
    c.nfe.Configuracoes().Geral().Salvar = true;
    ASSERT_TRUE(c.nfe.Enviar("9", false, false, true)) << c.nfe.WebServices().Retorno().Msg;
    // The request is copied out of the returned list, and at(0) raises an error if nothing was
    // sent.
    const auto p = c.sefaz.Pedidos("enviNFe").at(0);
    EXPECT_TRUE(p.Zipado);
    EXPECT_EQ(p.ErroSchema, "");
    EXPECT_TRUE(c.nfe.WebServices().Enviar().SoapAction.ends_with("ZIP"));
    EXPECT_NE(p.Http.Body.find("<nfeDadosMsgZip"), std::string::npos);
    EXPECT_TRUE(c.nfe.NotasFiscais().Items(0).Confirmada());
}

TEST(Autorizacao, LotesRecusadosAntesDeEnviar) {
    {
        Componente c;
        // 51 notes are one more than the limit. They all keep the example's number, yet the error
        // reported is the count.
        for (int i = 0; i < 51; ++i) {
            NotaFiscal& n = c.nfe.NotasFiscais().Add();
            test::MontarNFeNormal(n.NFe());
            n.NFe().Ide.tpAmb = taHomologacao;
        }
        EXPECT_EQ(Falha([&] { c.nfe.Enviar("1", false); }),
                  "ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. Quantidade atual: 51");
        EXPECT_TRUE(c.sefaz.Pedidos().empty());
    }
    {
        Componente c("SP", moNFCe);
        NovaNFCe(c.nfe, 1);
        NovaNFCe(c.nfe, 2);
        EXPECT_EQ(Falha([&] { c.nfe.Enviar("1", false, false); }),
                  "ERRO: Conjunto de NFC-e transmitidas (máximo de 1 NFC-e) excedido. Quantidade atual: 2");
        EXPECT_TRUE(c.sefaz.Pedidos().empty());
        EXPECT_EQ(c.nfe.Status(), stIdle);
    }
    {
        Componente c("SP", moNFCe);
        NovaNFCe(c.nfe).NFe().Ide.tpAmb = taProducao;
        // The note is signed by hand and Envia is called on the services directly, so the
        // environment check has to work without Enviar in front of it.
        c.nfe.NotasFiscais().Items(0).Assinar();
        EXPECT_EQ(Falha([&] { c.nfe.WebServices().Envia("1", true); }),
                  "Ambiente do XML (tpAmb) é diferente do configurado no Componente (Configuracoes.WebServices.Ambiente)");
        EXPECT_TRUE(c.sefaz.Pedidos().empty());
        EXPECT_EQ(c.nfe.Status(), stIdle);
    }
}

TEST(Autorizacao, RespostaPerdidaNuncaViraSegundaAutorizacao) {
    Componente c("SP", moNFCe);
    c.nfe.Configuracoes().WebServices().SetTimeOut(1000);
    NotaFiscal& n = NovaNFCe(c.nfe);
    // The authority records the authorisation but holds its answer for 1800, longer than the 1000
    // the client waits. One side then has an authorisation the other knows nothing of.
    c.sefaz.Falha("enviNFe", {test::SefazFalha::AutorizarEPerder, false, 1800});
    const std::string texto = Falha([&] { c.nfe.Enviar("1", false, true); });
    EXPECT_NE(LowerCase(texto).find("timed out"), std::string::npos) << texto;
    EXPECT_EQ(c.sefaz.Autorizacoes(), 1);
    EXPECT_FALSE(n.Confirmada());
    EXPECT_EQ(c.nfe.Status(), stIdle);

    // The same note goes out again in lot 2 and this time gets an answer: a duplicate. That
    // refusal brings no protocol into the note, so it stays unconfirmed until it is consulted.
    const std::string denovo = Falha([&] { c.nfe.Enviar("2", false, true); });
    EXPECT_NE(denovo.find("Duplicidade"), std::string::npos) << denovo;
    EXPECT_EQ(c.sefaz.Autorizacoes(), 1);
    EXPECT_FALSE(n.Confirmada());
}

// The road after a lost answer: the operator does not send again, the consultation asks the
// authority about the note's key and finds the authorisation it gave; the protocol is joined to
// the note, and sending it again would only be a duplicate.
TEST(Autorizacao, RespostaPerdidaAConsultaEncontraAAutorizacao) {
    Componente c("SP", moNFCe);
    c.nfe.Configuracoes().WebServices().SetTimeOut(1000);
    NotaFiscal& n = NovaNFCe(c.nfe);
    c.sefaz.Falha("enviNFe", {test::SefazFalha::AutorizarEPerder, false, 1800});
    EXPECT_NE(Falha([&] { c.nfe.Enviar("1", false, true); }), "(sem falha)");
    // These two conditions are the starting point of the rest: authorised at the authority,
    // unconfirmed in the component.
    ASSERT_FALSE(n.Confirmada());
    ASSERT_EQ(c.sefaz.Autorizacoes(), 1);

    ASSERT_TRUE(c.nfe.Consultar());
    // This reference is read again after the second Consultar, so the component must keep one
    // consultation object and refill it.
    TNFeConsulta& consulta = c.nfe.WebServices().Consulta();
    EXPECT_EQ(consulta.cStat, 100) << consulta.Msg;
    EXPECT_EQ(consulta.NFeChave(), n.NumID());
    EXPECT_FALSE(consulta.Protocolo.empty());
    EXPECT_TRUE(n.Confirmada());
    EXPECT_EQ(n.NFe().procNFe.nProt, consulta.Protocolo);
    EXPECT_NE(n.XMLOriginal().find("<nfeProc"), std::string::npos);
    // Joining the protocol afterwards must leave the signed part untouched, or the signature would
    // no longer verify.
    EXPECT_TRUE(test::XmlSecAceita(n.XMLOriginal(), "http://www.portalfiscal.inf.br/nfe:infNFe"));
    EXPECT_EQ(c.sefaz.Autorizacoes(), 1);
    const auto pedidos = c.sefaz.Pedidos("consSitNFe");
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].ErroSchema, "");
    // The note with its protocol is saved as any authorised one.
    EXPECT_EQ(Ler(n.CalcularNomeArquivoCompleto()), n.XMLOriginal());

    // Sending it again is only a duplicate, and a document rebuilt with a new cNF under the same
    // number is refused: the number stays with its one authorisation.
    c.nfe.NotasFiscais().Clear();
    // The same example under number 77 gives the same key, hence 204. The access key includes cNF,
    // so changing it below makes another key for a number already used, hence 539.
    NovaNFCe(c.nfe);
    EXPECT_NE(Falha([&] { c.nfe.Enviar("2", false, true); }), "(sem falha)");
    EXPECT_EQ(c.nfe.WebServices().Enviar().cStat, 204);
    c.nfe.NotasFiscais().Clear();
    NovaNFCe(c.nfe).NFe().Ide.cNF = 87654321;
    EXPECT_NE(Falha([&] { c.nfe.Enviar("3", false, true); }), "(sem falha)");
    EXPECT_EQ(c.nfe.WebServices().Enviar().cStat, 539);
    EXPECT_EQ(c.sefaz.Autorizacoes(), 1);

    // A key the authority never saw: 217. A consultation by key leaves the note list and the
    // notes a caller holds as they were.
    NotaFiscal& outra = NovaNFCe(c.nfe, 78);
    outra.GerarXML();
    const std::string chave = outra.NumID();
    // Two notes are loaded by now, the one with the changed cNF and this one, so Items(notas - 1)
    // is Items(1).
    const int notas = c.nfe.NotasFiscais().Count();
    // True means that the authority answered, not that it knows the note; the status has to be
    // read for that.
    ASSERT_TRUE(c.nfe.Consultar(chave));
    EXPECT_EQ(consulta.cStat, 217);
    EXPECT_TRUE(consulta.Protocolo.empty());
    EXPECT_EQ(c.nfe.NotasFiscais().Count(), notas);
    // Comparing addresses shows that the list was not rebuilt with an equal copy.
    EXPECT_EQ(&c.nfe.NotasFiscais().Items(notas - 1), &outra);
    EXPECT_EQ(outra.NumID(), chave);
    EXPECT_EQ(outra.NFe().procNFe.cStat, 0);
}

// The consultation needs a key or a loaded note.
TEST(Autorizacao, ConsultarSemNotaNemChave) {
    Componente c("SP", moNFCe);
    EXPECT_EQ(Falha([&] { c.nfe.Consultar(); }), "ERRO: Nenhuma Nota Fiscal Eletrônica ou Chave Informada!");
    EXPECT_TRUE(c.sefaz.Pedidos().empty());
}

TEST(Autorizacao, FalhasDoTransporteNuncaAutorizam) {
    const test::SefazFalha falhas[] = {test::SefazFalha::Http500, test::SefazFalha::Vazio, test::SefazFalha::NaoXml,
                                       test::SefazFalha::OutraResposta, test::SefazFalha::Doctype,
                                       test::SefazFalha::Corte};
    for (test::SefazFalha f : falhas) {
        SCOPED_TRACE(int(f));
        // A new component and authority for each fault, so no state is carried from one to the
        // next.
        Componente c("SP", moNFCe);
        NotaFiscal& n = NovaNFCe(c.nfe);
        c.sefaz.Falha("enviNFe", {f, true});
        // The error text differs with the fault, so the check is just that some error was raised.
        EXPECT_NE(Falha([&] { c.nfe.Enviar("1", false, true); }), "(sem falha)");
        EXPECT_FALSE(n.Confirmada());
        EXPECT_EQ(n.XMLOriginal().find("<nfeProc"), std::string::npos);
        EXPECT_EQ(c.nfe.Status(), stIdle);
    }
}

TEST(Autorizacao, ContingenciaSVCUsaOsEnderecosNacionais) {
    struct Caso {
        TpcnTipoEmissao forma;
        std::string trecho;
    } casos[] = {{teSVCAN, "sefazvirtual.fazenda.gov.br"}, {teSVCRS, "svrs.rs.gov.br"}};
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.trecho);
        Componente c;
        c.nfe.Configuracoes().Geral().FormaEmissao = k.forma;
        NotaFiscal& n = NovaNFe(c.nfe, 801);
        // The form of emission is set in the configuration and in the note alike; a note in
        // contingency also carries the time it began and the reason.
        n.NFe().Ide.tpEmis = k.forma;
        n.NFe().Ide.dhCont = Clock::Now();
        n.NFe().Ide.xJust = "Falha de comunicacao com a SEFAZ autorizadora";
        ASSERT_TRUE(c.nfe.Enviar("1", false)) << c.nfe.WebServices().Retorno().Msg;
        // Every request is checked, so the receipt consultations must go to the contingency
        // address too, not just the batch.
        for (const auto& p : c.sefaz.Pedidos()) EXPECT_NE(p.Http.Path.find(k.trecho), std::string::npos) << p.Http.Path;
    }
}

TEST(Autorizacao, NFCeOffLineEnviadaDepoisComoEsta) {
    Componente c("SP", moNFCe);
    NotaFiscal& n = NovaNFCe(c.nfe);
    n.NFe().Ide.tpEmis = teOffLine;
    n.NFe().Ide.dhCont = Clock::Now();
    n.NFe().Ide.xJust = "Sem comunicacao com a SEFAZ no momento da venda";
    n.Assinar();
    // The signed text is copied before the send, because the note's XML changes once the protocol
    // is joined.
    const std::string assinada = n.XMLAssinado();
    ASSERT_TRUE(c.nfe.Enviar("1", false, true)) << c.nfe.WebServices().Enviar().Msg;
    EXPECT_TRUE(n.Confirmada());
    const auto p = c.sefaz.Pedidos("enviNFe").at(0);
    EXPECT_EQ(p.ErroSchema, "");
    const size_t i = assinada.find("<NFe");
    // The slice runs from "<NFe" to the end of "</NFe>", whose length is the 6: with the start at
    // 38 and the closing tag at 5000 it takes 4968 characters. Finding it whole in the request
    // proves that the note was not generated or signed anew.
    EXPECT_NE(p.Http.Body.find(assinada.substr(i, assinada.find("</NFe>") + 6 - i)), std::string::npos);
    EXPECT_NE(n.XMLOriginal().find("<tpEmis>9</tpEmis>"), std::string::npos);
}

}  // namespace
}  // namespace vantre
