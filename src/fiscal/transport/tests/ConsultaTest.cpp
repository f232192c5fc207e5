// The consultation by access key against the loopback authority: the protocol that describes the
// note now (the authorisation, or the cancellation event's), the events saved one by one under
// their identifier, a situation outside both sets writing nothing, the key checked when written.

#include <gtest/gtest.h>

#include <filesystem>

#include "base/DateTime.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/component/NotasFiscais.h"
#include "fiscal/transport/services/NFeConsulta.h"
#include "fiscal/transport/tests/ComponenteNFeTeste.h"

namespace vantre {
namespace {

// Tests here send a consultation for one fixed key and vary the situation the loopback answers
// with. Componente builds the answer from its cStat when the request arrives, joining the ProtNFe
// and ProcEventoCancelamento fragments as that status requires. TNFeConsulta parses it, and the
// tests then compare its fields and the files found under the temporary folder. The status
// therefore has to be set before Executar.
const std::string kNs = "xmlns=\"http://www.portalfiscal.inf.br/nfe\"";

// Built from constants, so repeated calls give the same key and the request, the answer and the
// expected file names agree.
std::string Chave() { return GerarChaveAcesso(35, EncodeDate(2026, 12, 10), "11222333000181", 65, 1, 4321, 1, 13572468); }

// The authorisation's protocol ends in 777 and the cancellation's in 888, so a test can tell which
// of the two was taken.
std::string ProtNFe() {
    return "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP</verAplic><chNFe>" + Chave() +
           "</chNFe><dhRecbto>2026-12-10T10:00:00-03:00</dhRecbto><nProt>135260000000777</nProt><digVal>"
           "AAAAAAAAAAAAAAAAAAAAAAAAAAA=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
           "</infProt></protNFe>";
}

// The Id joins "ID", the type 110111, the key and the two-digit sequence 01; the saved file's name
// is expected to follow it. The protocol inside detEvento is the authorisation being cancelled,
// while the one in retEvento belongs to the event itself.
std::string ProcEventoCancelamento() {
    return "<procEventoNFe versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"ID110111" + Chave() +
           "01\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chNFe>" + Chave() +
           "</chNFe><dhEvento>2026-12-10T11:00:00-03:00</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1"
           "</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento>"
           "<nProt>135260000000777</nProt><xJust>Cliente desistiu da compra</xJust></detEvento></infEvento></evento>"
           "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP</verAplic><cOrgao>35</cOrgao><cStat>135"
           "</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>" + Chave() +
           "</chNFe><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>2026-12-10T11:00:05-03:00"
           "</dhRegEvento><nProt>135260000000888</nProt></infEvento></retEvento></procEventoNFe>";
}

struct Componente : test::ComponenteNFeTeste {
    int cStat = 100;
    std::vector<std::string> errosSchema;
    Componente() : ComponenteNFeTeste(moNFCe) {
        // The handler captures this, so it sees the cStat a test assigns after construction, and
        // the object must stay where it was built.
        sefaz.Registrar("consSitNFe", "consSitNFe_v4.00.xsd", [this](const test::SefazPedido& p) {
            errosSchema.push_back(p.ErroSchema);
            std::string r = "<retConsSitNFe " + kNs + " versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>" +
                            std::to_string(cStat) + "</cStat><xMotivo>" +
                            (cStat == 217 ? "Rejeicao: NF-e nao consta na base de dados da SEFAZ" : "Situacao") +
                            "</xMotivo><cUF>35</cUF><dhRecbto>2026-12-15T10:00:00-03:00</dhRecbto><chNFe>" + Chave() +
                            "</chNFe>";
            // Status 217 carries no protocol, 100 carries the authorisation, and 101 carries the
            // authorisation followed by the cancellation event.
            if (cStat != 217) r += ProtNFe();
            if (cStat == 101) r += ProcEventoCancelamento();
            return r + "</retConsSitNFe>";
        });
    }
};

// Returns bare file names from all levels. A folder not created yet counts as empty, where the
// directory iterator would throw.
std::vector<std::string> Arquivos(const std::string& pasta) {
    std::vector<std::string> r;
    std::error_code erro;
    if (!std::filesystem::exists(pasta, erro)) return r;
    for (const auto& e : std::filesystem::recursive_directory_iterator(pasta))
        if (e.is_regular_file()) r.push_back(e.path().filename().string());
    return r;
}

}  // namespace

TEST(Consulta, ChaveConferidaAoSerEscrita) {
    Componente c;
    TNFeConsulta s(c.nfe, c.nfe.NotasFiscais());
    // The 44th digit is the check digit. It is replaced by 9, or by 0 when it is 9 already, so the
    // key differs from a valid one in that digit alone.
    const std::string errada = Chave().substr(0, 43) + (Chave()[43] == '9' ? "0" : "9");
    EXPECT_EQ(test::FalhaDe([&] { s.SetNFeChave(errada); }), "Chave \"" + errada + "\" inválida.");
    // The refused key is not kept, so a later Executar cannot send it.
    EXPECT_TRUE(s.NFeChave().empty());
    // A key written in its printed, grouped form is accepted and stored as digits.
    s.SetNFeChave(FormatarChaveAcesso(Chave()));
    EXPECT_EQ(s.NFeChave(), Chave());
    EXPECT_TRUE(c.sefaz.Pedidos().empty());
}

TEST(Consulta, AutorizadaSemNotaCarregadaSoPreencheAResposta) {
    Componente c;
    TNFeConsulta s(c.nfe, c.nfe.NotasFiscais());
    s.SetNFeChave(Chave());
    ASSERT_TRUE(s.Executar()) << s.Msg;
    EXPECT_EQ(s.cStat, 100);
    EXPECT_EQ(s.Protocolo, "135260000000777");
    EXPECT_EQ(s.protNFe().nProt, "135260000000777");
    ASSERT_EQ(c.errosSchema.size(), 1u);
    EXPECT_EQ(c.errosSchema[0], "");
    // The server's path keeps the original host name, which shows that the SP address was picked
    // from the endpoint table.
    EXPECT_NE(c.sefaz.Pedidos()[0].Http.Path.find("fazenda.sp.gov.br"), std::string::npos);
    // No note is loaded that the protocol could be attached to, so nothing is saved although
    // Arquivos().Salvar is on.
    EXPECT_TRUE(Arquivos(c.pasta.Path()).empty());
}

TEST(Consulta, CanceladaDaOProtocoloDoEventoEExtraiEventos) {
    Componente c;
    c.cStat = 101;
    TNFeConsulta s(c.nfe, c.nfe.NotasFiscais());
    s.SetNFeChave(Chave());
    s.ExtrairEventos = true;
    ASSERT_TRUE(s.Executar()) << s.Msg;
    EXPECT_EQ(s.cStat, 101);
    // The answer holds both protocols; the cancellation's replaces the authorisation's because it
    // describes the note's present state. The date follows the same choice: 11:00:05 is the
    // event's registration, not the 10:00 of the authorisation.
    EXPECT_EQ(s.Protocolo, "135260000000888");
    EXPECT_EQ(s.DhRecbto, EncodeDateTime(2026, 12, 10, 11, 0, 5));
    ASSERT_EQ(s.procEventoNFe().Count(), 1);
    EXPECT_EQ(s.procEventoNFe().Items(0).RetEventoNFe.InfEvento.tpEvento, teCancelamento);
    const auto arquivos = Arquivos(c.pasta.Path());
    // One event was returned, so one file is expected, and the note's protocol adds none.
    ASSERT_EQ(arquivos.size(), 1u);
    EXPECT_EQ(arquivos[0], "110111" + Chave() + "01-procEventoNFe.xml");
}

TEST(Consulta, DesconhecidaNaoGravaNada) {
    Componente c;
    c.cStat = 217;
    // General saving may write the messages exchanged, so the check at the end looks for event
    // files by name instead of expecting an empty folder.
    c.nfe.Configuracoes().Geral().Salvar = true;
    TNFeConsulta s(c.nfe, c.nfe.NotasFiscais());
    s.SetNFeChave(Chave());
    s.ExtrairEventos = true;
    // An unknown note makes Executar return false without throwing, and the status stays readable.
    EXPECT_FALSE(s.Executar());
    EXPECT_EQ(s.cStat, 217);
    EXPECT_TRUE(s.Protocolo.empty());
    for (const std::string& a : Arquivos(c.pasta.Path())) EXPECT_EQ(a.find("procEventoNFe"), std::string::npos) << a;
}

}  // namespace vantre
