// The road of a note after its authorisation, on the loopback authority's own state: cancelled
// through the component (consultation first, one signed event, 135, procEventoNFe saved, valid and
// its signature verified), then consulted as cancelled (101, the event's protocol, the note with its
// events and each event saved); a second cancellation refused without a document; two correction
// letters of one note with their own results; the EPEC of an NFC-e in SP on its own address; number
// voiding against the numbers used and voided; the generic sender, the CSC and the distribution
// through the component.

#include <gtest/gtest.h>

#include <filesystem>

#include "base/DateTime.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/tests/NFeExemplos.h"
#include "fiscal/transport/component/CartaCorrecao.h"
#include "fiscal/transport/component/DAZaMail.h"
#include "fiscal/transport/component/NotasFiscais.h"
#include "fiscal/transport/services/AdministrarCSCNFCe.h"
#include "fiscal/transport/services/DistribuicaoDFe.h"
#include "fiscal/transport/services/NFeConsulta.h"
#include "fiscal/transport/services/NFeConsultaCadastro.h"
#include "fiscal/transport/services/NFeEnvEvento.h"
#include "fiscal/transport/services/NFeEnvioWebService.h"
#include "fiscal/transport/services/NFeInutilizacao.h"
#include "fiscal/transport/services/NFeRecepcao.h"
#include "fiscal/transport/services/WebServices.h"
#include "fiscal/transport/tests/ComponenteNFeTeste.h"
#include "fiscal/transport/tests/ImpressaoGravadora.h"
#include "fiscal/transport/tests/XmlSecTeste.h"

namespace vantre {
namespace {

using test::FalhaDe;
using test::LerArquivoTeste;

NotaFiscal& Autorizar(test::ComponenteNFeTeste& c, int nNF) {
    NotaFiscal& n = c.nfe.NotasFiscais().Add();
    if (c.nfe.Configuracoes().Geral().ModeloDF() == moNFCe) {
        test::MontarNFCeHomologacao(n.NFe());
    } else {
        test::MontarNFeNormal(n.NFe());
        n.NFe().Ide.tpAmb = taHomologacao;
    }
    n.NFe().Ide.nNF = nNF;
    EXPECT_TRUE(c.nfe.Enviar("1", false, true)) << c.nfe.WebServices().Enviar().Msg;
    return n;
}

}  // namespace

TEST(Cancelamento, AutorizadaCanceladaEConsultadaComoCancelada) {
    test::ComponenteNFeTeste c(moNFe);
    NotaFiscal& n = Autorizar(c, 321);
    ASSERT_TRUE(n.Confirmada());
    const std::string chave = n.NumID(), autorizacao = n.NFe().procNFe.nProt;
    // A note read back from a file has no protocol in hand: the cancellation asks for it first.
    n.NFe().procNFe.nProt.clear();

    ASSERT_TRUE(c.nfe.Cancelamento("Cliente desistiu da compra", 5)) << c.nfe.WebServices().EnvEvento().Msg;
    EXPECT_EQ(c.sefaz.Pedidos("consSitNFe").size(), 1u);
    const auto pedidos = c.sefaz.Pedidos("envEvento");
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].ErroSchema, "");
    EXPECT_EQ(pedidos[0].Http.Path, "/homologacao.nfe.fazenda.sp.gov.br/ws/nferecepcaoevento4.asmx");
    EXPECT_EQ(c.sefaz.ErrosDetalheEvento(), std::vector<std::string>{""});
    const std::string& m = pedidos[0].Mensagem;
    EXPECT_NE(m.find("<nProt>" + autorizacao + "</nProt>"), std::string::npos) << m;
    const std::string assinatura = "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">";
    EXPECT_NE(m.find(assinatura), std::string::npos);
    EXPECT_EQ(m.find(assinatura), m.rfind(assinatura));

    TNFeEnvEvento& envio = c.nfe.WebServices().EnvEvento();
    EXPECT_EQ(envio.cStat, 128);
    const TRetInfEvento& ret = c.nfe.EventoNFe().Evento[0].RetInfEvento;
    EXPECT_EQ(ret.cStat, 135);
    ASSERT_EQ(ret.nProt.size(), 15u);
    EXPECT_TRUE(ret.NomeArquivo.ends_with("110111" + chave + "01-procEventoNFe.xml")) << ret.NomeArquivo;
    const std::string proc = LerArquivoTeste(ret.NomeArquivo);
    EXPECT_EQ(test::SefazTestServer::ValidarSchema(proc, "procEventoNFe_v1.00.xsd"), "");
    EXPECT_TRUE(test::XmlSecAceita(proc, "http://www.portalfiscal.inf.br/nfe:infEvento"));
    EXPECT_TRUE(c.sefaz.Cancelada(chave));

    // The consultation now tells the cancellation: its protocol and time, the note with its events,
    // each event in its own file.
    ASSERT_TRUE(c.nfe.Consultar("", true));
    TNFeConsulta& consulta = c.nfe.WebServices().Consulta();
    EXPECT_EQ(consulta.cStat, 101) << consulta.Msg;
    EXPECT_EQ(consulta.Protocolo, ret.nProt);
    ASSERT_EQ(consulta.procEventoNFe().Count(), 1);
    EXPECT_EQ(consulta.procEventoNFe().Items(0).RetEventoNFe.InfEvento.tpEvento, teCancelamento);
    const auto arquivos = test::Arquivos(c.pasta.Path());
    EXPECT_NE(std::find(arquivos.begin(), arquivos.end(), chave + "-NFeDFe.xml"), arquivos.end());
    EXPECT_NE(std::find(arquivos.begin(), arquivos.end(), "110111" + chave + "01-procEventoNFe.xml"), arquivos.end());

    // Cancelled again: the authority refuses the event; the result is kept, no second document,
    // and the component says so instead of reporting a cancellation.
    const size_t antes = test::Arquivos(c.pasta.Path()).size();
    EXPECT_EQ(FalhaDe([&] { c.nfe.Cancelamento("Cliente desistiu da compra", 6); }), "Rejeição: Duplicidade de Evento");
    EXPECT_EQ(c.nfe.EventoNFe().Evento[0].RetInfEvento.cStat, 573);
    EXPECT_TRUE(c.nfe.EventoNFe().Evento[0].RetInfEvento.NomeArquivo.empty());
    EXPECT_TRUE(c.nfe.EventoNFe().Evento[0].RetInfEvento.XML.empty());
    EXPECT_EQ(test::Arquivos(c.pasta.Path()).size(), antes);
    EXPECT_EQ(c.sefaz.ProcEventos(chave).size(), 1u);
    bool tratado = false;
    c.nfe.OnGerarLog = [&](const std::string&, bool& t) { t = tratado = true; };
    EXPECT_FALSE(c.nfe.Cancelamento("Cliente desistiu da compra", 7));
    EXPECT_TRUE(tratado);
    c.nfe.OnGerarLog = nullptr;

    // A cancelled note sent again is a duplicate, never a second authorisation.
    EXPECT_NE(FalhaDe([&] { c.nfe.Enviar("2", false, true); }), "(sem falha)");
    EXPECT_EQ(c.nfe.WebServices().Enviar().cStat, 204);
    EXPECT_EQ(c.sefaz.Autorizacoes(), 1);
}

TEST(Cancelamento, ProtocoloErradoEChaveDesconhecidaRecusados) {
    test::ComponenteNFeTeste c(moNFe);
    NotaFiscal& n = Autorizar(c, 322);
    // An event of another protocol: refused inside a processed batch, its result kept, no document.
    n.NFe().procNFe.nProt = "135000000009999";
    auto& item = c.nfe.EventoNFe().Evento.New();
    item.InfEvento.tpEvento = teCancelamento;
    item.InfEvento.dhEvento = Now();
    item.InfEvento.detEvento.xJust = "Cliente desistiu da compra";
    ASSERT_TRUE(c.nfe.EnviarEvento(1)) << c.nfe.WebServices().EnvEvento().Msg;
    EXPECT_EQ(item.RetInfEvento.cStat, 222);
    EXPECT_TRUE(item.RetInfEvento.NomeArquivo.empty());
    EXPECT_FALSE(c.sefaz.Cancelada(n.NumID()));
    // Cancelamento asks the authority for the protocol first, so it gets the right one.
    ASSERT_TRUE(c.nfe.Cancelamento("Cliente desistiu da compra", 2)) << c.nfe.WebServices().EnvEvento().Msg;
    EXPECT_TRUE(c.sefaz.Cancelada(n.NumID()));

    // A note the authority never saw: the consultation answers 217 and no event goes out.
    c.nfe.NotasFiscais().Clear();
    NotaFiscal& outra = c.nfe.NotasFiscais().Add();
    test::MontarNFeNormal(outra.NFe());
    outra.NFe().Ide.tpAmb = taHomologacao;
    outra.NFe().Ide.nNF = 323;
    outra.GerarXML();
    const size_t eventos = c.sefaz.Pedidos("envEvento").size();
    EXPECT_NE(FalhaDe([&] { c.nfe.Cancelamento("Cliente desistiu da compra", 1); }).find("não consta"), std::string::npos);
    EXPECT_EQ(c.sefaz.Pedidos("envEvento").size(), eventos);
}

TEST(Cancelamento, DuasCartasDeUmaNotaComSeusResultados) {
    test::ComponenteNFeTeste c(moNFe);
    NotaFiscal& n = Autorizar(c, 330);
    for (int seq : {1, 2}) {
        auto& cce = c.nfe.CartaCorrecao().CCe.Evento.New();
        cce.InfEvento.chNFe = n.NumID();
        cce.InfEvento.CNPJ = "11222333000181";
        cce.InfEvento.dhEvento = Now();
        cce.InfEvento.nSeqEvento = seq;
        cce.InfEvento.detEvento.xCorrecao = "Correcao numero " + std::to_string(seq) + " do endereco";
    }
    ASSERT_TRUE(c.nfe.EnviarCartaCorrecao(3)) << c.nfe.WebServices().EnvEvento().Msg;
    const TRetInfEvento& a = c.nfe.EventoNFe().Evento[0].RetInfEvento;
    const TRetInfEvento& b = c.nfe.EventoNFe().Evento[1].RetInfEvento;
    EXPECT_EQ(a.cStat, 135);
    EXPECT_EQ(b.cStat, 135);
    EXPECT_NE(a.nProt, b.nProt);
    EXPECT_NE(a.NomeArquivo, b.NomeArquivo);
    EXPECT_NE(LerArquivoTeste(b.NomeArquivo).find("Correcao numero 2"), std::string::npos);
    EXPECT_EQ(LerArquivoTeste(b.NomeArquivo).find("Correcao numero 1"), std::string::npos);
    EXPECT_EQ(c.sefaz.ErrosDetalheEvento(), (std::vector<std::string>{"", ""}));

    // The same letters again: the batch is processed, each letter refused as a repeated sequence.
    EXPECT_TRUE(c.nfe.EnviarCartaCorrecao(4));
    EXPECT_EQ(c.nfe.EventoNFe().Evento[0].RetInfEvento.cStat, 573);
    EXPECT_EQ(c.nfe.EventoNFe().Evento[1].RetInfEvento.cStat, 573);
    // Still authorised (letters do not cancel), and the consultation lists both letters.
    ASSERT_TRUE(c.nfe.Consultar(n.NumID()));
    EXPECT_EQ(c.nfe.WebServices().Consulta().cStat, 100);
    EXPECT_EQ(c.nfe.WebServices().Consulta().procEventoNFe().Count(), 2);
}

// A registered event printed and mailed: the print component asked, the mail carrying the
// registered document under the event's Id and the PDF.
TEST(Cancelamento, EventoImpressoEEnviadoPorEMail) {
    test::ComponenteNFeTeste c(moNFe);
    Autorizar(c, 350);
    EXPECT_EQ(FalhaDe([&] { c.nfe.ImprimirEvento(); }), "Componente DANFE não associado.");
    ASSERT_TRUE(c.nfe.Cancelamento("Cliente desistiu da compra", 1)) << c.nfe.WebServices().EnvEvento().Msg;
    test::ImpressaoGravadora danfe(c.pasta.File("evento.pdf"));
    c.nfe.SetDANFE(&danfe);
    struct Mail : TDAZaMail {
        std::vector<TAnexo> Enviados;
        void Send() override { Enviados = Anexos; }
    } mail;
    c.nfe.SetMAIL(&mail);
    c.nfe.ImprimirEvento();
    c.nfe.ImprimirInutilizacaoPDF();
    c.nfe.EnviarEmailEvento("cliente@x.test", "Cancelamento", {"Segue o cancelamento"}, {}, {}, {});
    EXPECT_EQ(danfe.Chamadas, (std::vector<std::string>{"ImprimirEVENTO todas", "ImprimirINUTILIZACAOPDF todas",
                                                        "ImprimirEVENTOPDF todas"}));
    const TInfEventoCollectionItem& ev = c.nfe.EventoNFe().Evento[0];
    ASSERT_EQ(mail.Enviados.size(), 2u);
    EXPECT_EQ(mail.Enviados[0].Nome, ev.InfEvento.id.substr(2) + "-procEventoNFe.xml");
    EXPECT_EQ(mail.Enviados[0].Conteudo, ev.RetInfEvento.XML);
    EXPECT_TRUE(test::XmlSecAceita(mail.Enviados[0].Conteudo, "http://www.portalfiscal.inf.br/nfe:infEvento"));
    EXPECT_EQ(mail.Enviados[1].Arquivo, c.pasta.File("evento.pdf"));
}

TEST(Cancelamento, EPECDeNFCeEmSPNoSeuEndereco) {
    test::ComponenteNFeTeste c(moNFCe);
    auto& item = c.nfe.EventoNFe().Evento.New();
    TInfEvento& ev = item.InfEvento;
    ev.chNFe = GerarChaveAcesso(35, EncodeDate(2026, 12, 15), "11222333000181", 65, 1, 900, 4, 24681357);
    ev.CNPJ = "11222333000181";
    ev.dhEvento = Now();
    ev.tpEvento = teEPECNFe;
    ev.detEvento.cOrgaoAutor = 35;
    ev.detEvento.verAplic = "Vantre 1.0";
    ev.detEvento.dhEmi = Now();
    ev.detEvento.IE = "111111111119";
    ev.detEvento.vNF = 25.5;
    ev.detEvento.vICMS = 4.59;
    ev.detEvento.dest.UF = "SP";
    ev.detEvento.dest.CNPJCPF = "11144477735";
    ASSERT_TRUE(c.nfe.EnviarEvento(1)) << c.nfe.WebServices().EnvEvento().Msg;
    EXPECT_EQ(c.nfe.WebServices().EnvEvento().Layout(), LayNFCeEPEC);
    const auto pedidos = c.sefaz.Pedidos("envEvento");
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].Http.Path, "/homologacao.nfce.epec.fazenda.sp.gov.br/EPECws/RecepcaoEPEC.asmx");
    EXPECT_EQ(pedidos[0].ErroSchema, "");
    EXPECT_EQ(c.sefaz.ErrosDetalheEvento(), std::vector<std::string>{""});
    EXPECT_EQ(item.RetInfEvento.cStat, 135);
}

TEST(Inutilizacao, FaixaContraNumerosUsadosEInutilizados) {
    test::ComponenteNFeTeste c(moNFCe);
    Autorizar(c, 10);
    struct Caso {
        int ini, fin, cStat;
    };
    const Caso casos[] = {{8, 12, 241}, {20, 22, 102}, {20, 22, 563}, {21, 25, 256}, {23, 25, 102}};
    for (const Caso& k : casos) {
        const std::string falha = FalhaDe(
            [&] { c.nfe.Inutilizar("11222333000181", "Falha no sistema de emissao", 26, 1, k.ini, k.fin); });
        TNFeInutilizacao& s = c.nfe.WebServices().Inutilizacao();
        EXPECT_EQ(s.cStat, k.cStat) << k.ini << ".." << k.fin << ": " << s.Msg;
        EXPECT_EQ(falha == "(sem falha)", k.cStat == 102) << k.ini << ": " << falha;
    }
    for (const auto& p : c.sefaz.Pedidos("inutNFe")) EXPECT_EQ(p.ErroSchema, "");

    // A voided number later sent for authorisation: 206, and it stays unused.
    c.nfe.NotasFiscais().Clear();
    NotaFiscal& n = c.nfe.NotasFiscais().Add();
    test::MontarNFCeHomologacao(n.NFe());
    n.NFe().Ide.nNF = 21;
    EXPECT_NE(FalhaDe([&] { c.nfe.Enviar("1", false, true); }), "(sem falha)");
    EXPECT_EQ(c.nfe.WebServices().Enviar().cStat, 206);
    EXPECT_FALSE(n.Confirmada());
    EXPECT_EQ(c.sefaz.Autorizacoes(), 1);
}

// The generic sender posts the caller's envelope content to the caller's address and keeps the
// SOAP body's content as it came.
TEST(EnvioWebService, DevolveOCorpoDaResposta) {
    test::ComponenteNFeTeste c(moNFCe);
    TNFeEnvioWebService& s = c.nfe.WebServices().EnvioWebService();
    s.XMLEnvio = "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                 "<cUF>35</cUF><xServ>STATUS</xServ></consStatServ>";
    s.URLEnvio = c.sefaz.Url("/homologacao.nfce.fazenda.sp.gov.br/ws/NFeStatusServico4.asmx");
    s.SoapActionEnvio = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF";
    ASSERT_TRUE(s.Executar()) << s.Msg;
    EXPECT_EQ(s.Versao(), "4.00");
    EXPECT_NE(s.RetWS.find("<cStat>107</cStat>"), std::string::npos) << s.RetWS;
    EXPECT_EQ(s.RetWS.find("Envelope"), std::string::npos) << s.RetWS;
    const auto pedidos = c.sefaz.Pedidos("consStatServ");
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].ErroSchema, "");
    EXPECT_EQ(pedidos[0].Http.Path, "/homologacao.nfce.fazenda.sp.gov.br/ws/NFeStatusServico4.asmx");
    EXPECT_TRUE(test::Arquivos(c.pasta.Path()).empty());

    // No action: refused before anything is sent.
    s.SoapActionEnvio.clear();
    EXPECT_NE(FalhaDe([&] { s.Executar(); }), "(sem falha)");
    EXPECT_EQ(c.sefaz.Pedidos().size(), 1u);
}

// The CSC through the component, on the authority's own codes: shown, a new one, one revoked.
TEST(AdministrarCSC, PeloComponenteConsultaGeraERevoga) {
    test::ComponenteNFeTeste c(moNFCe, "AM");
    TAdministrarCSCNFCe& s = c.nfe.WebServices().AdministrarCSCNFCe();
    ASSERT_TRUE(c.nfe.AdministrarCSC("11222333", ioConsultaCSC, 0, "")) << s.Msg;
    EXPECT_EQ(s.retAdmCSCNFCe().cStat, 150);
    ASSERT_EQ(s.retAdmCSCNFCe().dadosCsc.size(), 1u);
    ASSERT_TRUE(c.nfe.AdministrarCSC("11222333", ioNovoCSC, 0, "")) << s.Msg;
    EXPECT_EQ(s.retAdmCSCNFCe().cStat, 151);
    ASSERT_EQ(s.retAdmCSCNFCe().dadosCsc.size(), 2u);
    const int id = s.retAdmCSCNFCe().dadosCsc[0]->idCsc;
    const std::string codigo = s.retAdmCSCNFCe().dadosCsc[0]->codigoCsc;
    EXPECT_EQ(codigo.size(), 36u);

    EXPECT_EQ(FalhaDe([&] { c.nfe.AdministrarCSC("11222333", ioRevogaCSC, id, "OUTRO"); }),
              "Rejeição: CSC informado não confere");
    ASSERT_TRUE(c.nfe.AdministrarCSC("11222333", ioRevogaCSC, id, codigo)) << s.Msg;
    EXPECT_EQ(s.retAdmCSCNFCe().cStat, 152);
    ASSERT_EQ(s.retAdmCSCNFCe().dadosCsc.size(), 1u);
    EXPECT_NE(s.retAdmCSCNFCe().dadosCsc[0]->codigoCsc, codigo);
    for (const auto& p : c.sefaz.Pedidos("admCscNFCe")) EXPECT_EQ(p.ErroSchema, "");
}

// The distribution through the component's three forms, on the documents the authority holds.
TEST(Distribuicao, PeloComponentePorUltimoNSUPorNSUEPorChave) {
    test::ComponenteNFeTeste c;
    const std::string chave = GerarChaveAcesso(35, EncodeDate(2026, 12, 10), "11444777000161", 55, 1, 9, 1, 5566778);
    const std::string ns = "xmlns=\"http://www.portalfiscal.inf.br/nfe\"";
    c.sefaz.Distribuir("resNFe_v1.01.xsd",
                       "<resNFe " + ns + " versao=\"1.01\"><chNFe>" + chave + "</chNFe><CNPJ>11444777000161</CNPJ><xNome>"
                       "Fornecedor</xNome><IE>111111111119</IE><dhEmi>2026-12-10T09:00:00-03:00</dhEmi><tpNF>1</tpNF>"
                       "<vNF>10.00</vNF><digVal>abc=</digVal><dhRecbto>2026-12-10T09:01:00-03:00</dhRecbto><nProt>"
                       "135260000000010</nProt><cSitNFe>1</cSitNFe></resNFe>");
    c.sefaz.Distribuir("resEvento_v1.01.xsd",
                       "<resEvento " + ns + " versao=\"1.01\"><cOrgao>35</cOrgao><CNPJ>11444777000161</CNPJ><chNFe>" +
                           chave + "</chNFe><dhEvento>2026-12-11T08:00:00-03:00</dhEvento><tpEvento>110110</tpEvento>"
                           "<nSeqEvento>1</nSeqEvento><xEvento>Carta de Correcao</xEvento><dhRecbto>"
                           "2026-12-11T08:00:05-03:00</dhRecbto><nProt>135260000000012</nProt></resEvento>");
    TDistribuicaoDFe& d = c.nfe.WebServices().DistribuicaoDFe();
    ASSERT_TRUE(c.nfe.DistribuicaoDFePorUltNSU(35, "11222333000181", "0")) << d.Msg;
    EXPECT_EQ(d.retDistDFeInt().cStat, 138);
    EXPECT_EQ(d.retDistDFeInt().docZip.Count(), 2);
    EXPECT_EQ(d.retDistDFeInt().ultNSU, "000000000000002");
    EXPECT_EQ(d.ListaArqs.size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(d.ListaArqs[0]));

    ASSERT_TRUE(c.nfe.DistribuicaoDFePorUltNSU(35, "11222333000181", "2")) << d.Msg;
    EXPECT_EQ(d.retDistDFeInt().cStat, 137);
    EXPECT_TRUE(d.ListaArqs.empty());

    ASSERT_TRUE(c.nfe.DistribuicaoDFePorNSU(35, "11222333000181", "2")) << d.Msg;
    ASSERT_EQ(d.retDistDFeInt().docZip.Count(), 1);
    EXPECT_EQ(d.retDistDFeInt().docZip[0].NSU, "000000000000002");

    ASSERT_TRUE(c.nfe.DistribuicaoDFePorChaveNFe(35, "11222333000181", chave)) << d.Msg;
    EXPECT_EQ(d.retDistDFeInt().docZip.Count(), 2);
    for (const auto& p : c.sefaz.Pedidos("distDFeInt")) EXPECT_EQ(p.ErroSchema, "") << p.Mensagem;
}

// The recipient downloads what the authority holds for it: the note authorised to it and the
// correction letter of that note, in NSU order; the issuer gets neither.
TEST(Distribuicao, DestinatarioRecebeANotaESeusEventos) {
    test::ComponenteNFeTeste c;
    c.nfe.Configuracoes().Arquivos().SalvarEvento = true;
    NotaFiscal& n = Autorizar(c, 340);
    const std::string chave = n.NumID();
    auto& cce = c.nfe.CartaCorrecao().CCe.Evento.New();
    cce.InfEvento.chNFe = chave;
    cce.InfEvento.CNPJ = "11222333000181";
    cce.InfEvento.dhEvento = Now();
    cce.InfEvento.detEvento.xCorrecao = "Endereco do destinatario corrigido";
    ASSERT_TRUE(c.nfe.EnviarCartaCorrecao(1)) << c.nfe.WebServices().EnvEvento().Msg;

    TDistribuicaoDFe& d = c.nfe.WebServices().DistribuicaoDFe();
    ASSERT_TRUE(c.nfe.DistribuicaoDFePorUltNSU(35, "11222333000181", "0")) << d.Msg;
    EXPECT_EQ(d.retDistDFeInt().cStat, 137);

    ASSERT_TRUE(c.nfe.DistribuicaoDFePorUltNSU(35, "11444777000161", "0")) << d.Msg;
    EXPECT_EQ(d.retDistDFeInt().cStat, 138);
    ASSERT_EQ(d.retDistDFeInt().docZip.Count(), 2);
    ASSERT_EQ(d.ListaArqs.size(), 2u);
    EXPECT_TRUE(d.ListaArqs[0].ends_with(chave + "-nfe.xml")) << d.ListaArqs[0];
    EXPECT_TRUE(d.ListaArqs[1].ends_with("110110" + chave + "01-procEventoNFe.xml")) << d.ListaArqs[1];
    const std::string nota = LerArquivoTeste(d.ListaArqs[0]);
    EXPECT_EQ(test::SefazTestServer::ValidarSchema(nota, "procNFe_v4.00.xsd"), "");
    EXPECT_TRUE(test::XmlSecAceita(nota, "http://www.portalfiscal.inf.br/nfe:infNFe"));
    const std::string evento = LerArquivoTeste(d.ListaArqs[1]);
    EXPECT_EQ(test::SefazTestServer::ValidarSchema(evento, "procEventoNFe_v1.00.xsd"), "");
    EXPECT_TRUE(test::XmlSecAceita(evento, "http://www.portalfiscal.inf.br/nfe:infEvento"));
}

// The lookup answered by the authority itself: one register entry for the document asked.
TEST(ConsultaCadastro, RespostaDaPropriaAutoridade) {
    test::ComponenteNFeTeste c(moNFe, "MT");
    auto& s = c.nfe.WebServices().ConsultaCadastro();
    s.SetCNPJ("11222333000181");
    ASSERT_TRUE(s.Executar()) << s.Msg;
    EXPECT_EQ(s.cStat, 111);
    ASSERT_EQ(s.RetConsCad().InfCad.size(), 1u);
    EXPECT_EQ(s.RetConsCad().InfCad[0]->CNPJ, "11222333000181");
    EXPECT_EQ(c.sefaz.Pedidos("ConsCad")[0].ErroSchema, "");
}

}  // namespace vantre
