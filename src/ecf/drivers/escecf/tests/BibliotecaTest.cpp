// The ESC/ECF driver on a device served by host call-backs: the commands go as texts through the
// Epson library stand-in, answered by a scripted printer; the protocol object follows the device
// kind at each activation.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "EscECFTeste.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/drivers/epson/tests/standin/StandInEpson.h"
#include "support/TempFolder.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre::test {
namespace {

using std::string;

// The same folder goes to StandInEpson and to the driver's SetPathDLL, so the library the tests
// script is the one the driver loads.
const string kPastaEpson = VANTRE_EPSON_STANDIN_DIR;

// The printer behind the library: each command text must be the next one expected and gets its
// reply text and the function's result.
struct ImpressoraEscECFDLL {
    struct Passo {
        string Comando, Resposta;
        int Resultado = 0;
    };
    std::deque<Passo> passos;
    std::vector<string> falhas;
    // Static, so that it can be handed over as a plain function pointer; the instance comes back
    // through contexto. A mismatch is only noted in falhas, so a test must check that list itself
    // to fail on it.
    static int Responde(const char* comando, char* resposta, void* contexto) {
        auto& self = *static_cast<ImpressoraEscECFDLL*>(contexto);
        if (self.passos.empty()) {
            self.falhas.push_back(string("inesperado: ") + comando);
            // With the script used up, the call still gets a well-formed reply with category 1, so
            // an unexpected command reaches the driver as a refusal as well as being noted.
            std::snprintf(resposta, 65540, "1|1|0|0|0|");
            return 0;
        }
        // Copied before pop_front, which destroys the element; a reference would dangle in the
        // lines below.
        const Passo p = self.passos.front();
        self.passos.pop_front();
        // A wrong command still uses up its step and gets that step's reply, so the following
        // steps keep their places.
        if (p.Comando != comando) self.falhas.push_back("esperado " + p.Comando + ", veio " + comando);
        // At most 65540 bytes are written, the ending NUL included, so resposta must have room for
        // that many. The reply is copied as a C string and would end at an embedded NUL.
        std::snprintf(resposta, 65540, "%s", p.Resposta.c_str());
        return p.Resultado;
    }
    ImpressoraEscECFDLL& Passa(const string& comando, const string& resposta, int resultado = 0) {
        passos.push_back({comando, resposta, resultado});
        return *this;
    }
};

// The driver on the pseudo-terminal's fixture, its device first on the library's port "DLL".
struct EscECFBiblioteca : EscECFRoteiro {
    EscECFBiblioteca() {
        standin.AnexaEX(&ImpressoraEscECFDLL::Responde, &impressora);
        dono.Dispositivo.SetPorta("DLL");
        driver.SetPathDLL(kPastaEpson);
        // Activation through the library reads register 15 first, so its step is queued here,
        // ahead of those a test adds. A second activation on the library needs another one.
        impressora.Passa("1A|15|0|", "0|1|0|0|0|" + EscRegistro15("EPSON"));
    }
    // The pointer form of dynamic_cast gives null for another protocol class, so this is a plain
    // yes or no without an exception.
    bool PelaBiblioteca() {
        return dynamic_cast<TDAZaECFEscECFProtocoloEpsonDLL*>(&driver.EscECFProtocolo()) != nullptr;
    }
    string Chamadas() const { return standin.Chamadas(); }

    TempFolder pasta;  // the reply memory's folder
    StandInEpson standin{kPastaEpson};
    ImpressoraEscECFDLL impressora;
};

TEST(EscECFBibliotecaEpson, ActivationAndCommandsGoThroughTheLibrary) {
    EscECFBiblioteca r;
    r.impressora.Passa("1A|16|5|", "0|1|0|0|0|10|  \r\n")  // blanks and line ends after the data dropped
        .Passa("0B|a[NULL]b|", "0|1|0|0|0|", 5);           // a result with a reply is no error by itself
    r.driver.Ativar();
    EXPECT_TRUE(r.PelaBiblioteca());
    EXPECT_EQ(r.driver.ModeloStr(), "EPSON");
    // Answered from what activation read: the call log checked below has no request between
    // register 15 and 16|5.
    EXPECT_EQ(r.driver.NumECF(), "7");
    EXPECT_EQ(r.driver.RetornaInfoECF("16|5"), "10");
    EXPECT_EQ(r.driver.RespostaComando(), "0|1|0|0|0|10|");
    r.driver.EscECFComando().SetCMD(0x0B);
    // The length 3 is needed: built from the literal alone, the string would end at the NUL and be
    // just "a". In the command text that NUL travels as [NULL].
    r.driver.EscECFComando().AddParamString(string("a\0b", 3));
    // An empty argument sends the command prepared in EscECFComando, here 0x0B with one parameter,
    // which becomes "0B|a[NULL]b|".
    r.driver.EnviaComando("");
    EXPECT_EQ(r.driver.ComandoEnviado(), "0B|a[NULL]b|");
    EXPECT_EQ(r.Chamadas(),
              "EPSON_Serial_Abrir_Porta(115200, 0)\n"
              "EPSON_Send_From_FileEX(1A|15|0|)\n"
              "EPSON_Send_From_FileEX(1A|16|5|)\n"
              "EPSON_Send_From_FileEX(0B|a[NULL]b|)\n");
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(r.impressora.falhas.empty()) << r.impressora.falhas.front();
}

TEST(EscECFBibliotecaEpson, RefusalsAndMalformedReplies) {
    // The function's result matters when the reply is empty: 7 with "" is an error, while the
    // activation test accepts 5 with a full reply. "0|0|0|" has three fields where the accepted
    // replies start with five, and is reported as invalid.
    const struct {
        string Resposta;
        int Resultado;
        string Esperado;
    } casos[] = {
        {"2|1|0|0|0|", 0,
         "Erro retornado pela Impressora: EPSON\r\n\r\nCategoria: 2-Erro em parâmetro do comando\r\n"
         "Motivo: 1-Conteúdo de parâmetro inválido no comando."},
        {"16|1|0|0|0|", 0,
         "Erro retornado pela Impressora: EPSON\r\n\r\nCategoria: 16-Erro específico do Fabricante\r\n"
         "Motivo: 1-Erro interno."},
        // No re-synchronisation through the library: the control-character error is raised at once.
        {"15|1|0|0|0|", 0,
         "Erro retornado pela Impressora: EPSON\r\n\r\nCategoria: 15-Protocolo\r\n"
         "Motivo: 1-Caractere de controle inválido no comando recebido pelo ECF."},
        {"0|0|0|", 0, "Resposta Inválida de EPSON_Send_From_FileEX"},
        {"", 7, "Erro: 7 ao executar EPSON_Send_From_FileEX"},
        {"12|0|0|0|0|", 0, "FIM DE PAPEL"},
    };
    for (const auto& c : casos) {
        // A new fixture for each case, so an error or a leftover step cannot affect the next one.
        EscECFBiblioteca r;
        r.impressora.Passa("1A|16|5|", c.Resposta, c.Resultado);
        r.driver.Ativar();
        EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { r.driver.RetornaInfoECF("16|5"); }), c.Esperado) << c.Resposta;
        // Together these prove a single send: a repeat after category 15 would find the script
        // empty and add an "inesperado" entry.
        EXPECT_TRUE(r.impressora.passos.empty() && r.impressora.falhas.empty()) << c.Resposta;
    }
}

TEST(EscECFBibliotecaEpson, BadCommandsAreRefusedBeforeTheLibraryIsCalled) {
    EscECFBiblioteca r;
    r.driver.Ativar();
    // Taken after activation, whose own calls are already in the log.
    const string antes = r.Chamadas();
    // Raw commands start with the CMD and EXT bytes: "\x1A\x01" is CMD 26 with EXT 1. The explicit
    // length 2 keeps the NUL of "\xFF\x00", which would otherwise end the string after one byte.
    const std::pair<string, string> brutos[] = {
        {"\x1A", "Comando EscECF inválido"},
        {string("\xFF\x00", 2) + "12345", "Erro ! CMD = 255 e EXT = 0"},
        {string("\x1A\x01", 2) + "12345", "Erro ! EXT deve ser 0 quando comando <> 255"},
    };
    for (const auto& [bruto, texto] : brutos)
        EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { r.driver.EnviaComando(bruto); }), texto);
    r.driver.EscECFComando().SetCMD(255);
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { r.driver.EnviaComando(""); }),
              "Para comandos 255, EXT deve ser especificado");
    EXPECT_EQ(r.Chamadas(), antes);
}

TEST(EscECFBibliotecaEpson, APortOrLibraryFailureLeavesTheDriverInactive) {
    {
        EscECFBiblioteca r;
        // The port function returns 3, so activation stops before any command. The register 15
        // step stays queued, which is why the script is not checked for being empty here.
        r.standin.Define("EPSON_Serial_Abrir_Porta", 3);
        EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { r.driver.Ativar(); }),
                  "Erro: 3 ao abrir a Porta: DLL, usando: InterfaceEpson.dll");
        EXPECT_FALSE(r.driver.Ativo());
        EXPECT_EQ(r.Chamadas(), "EPSON_Serial_Abrir_Porta(115200, 0)\n");
    }
    {
        EscECFBiblioteca r;
        r.driver.SetPathDLL(r.pasta.Path());  // no library there
        EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { r.driver.Ativar(); }),
                  "Erro ao carregar a função:EPSON_Serial_Abrir_Porta de: InterfaceEpson.dll");
        EXPECT_FALSE(r.driver.Ativo());
        EXPECT_FALSE(r.PelaBiblioteca());
    }
}

TEST(EscECFBibliotecaEpson, TheProtocolFollowsTheDeviceKindAtEachActivation) {
    EscECFBiblioteca r;
    r.driver.Ativar();
    ASSERT_TRUE(r.PelaBiblioteca());
    r.driver.Desativar();
    // On the serial port again: the library's port is closed and the line synchronises.
    r.dono.Dispositivo.SetPorta(r.peer.Path());
    // The serial exchange for register 15 must be scripted before the peer starts, and the peer
    // must be running before Ativar waits for its answers.
    r.Ativacao(EscRegistro15("EPSON"));
    r.peer.Start();
    r.driver.Ativar();
    EXPECT_FALSE(r.PelaBiblioteca());
    // The log ends with the port being closed: the serial activation sent nothing through the
    // library.
    EXPECT_EQ(r.Chamadas(),
              "EPSON_Serial_Abrir_Porta(115200, 0)\n"
              "EPSON_Send_From_FileEX(1A|15|0|)\n"
              "EPSON_Serial_Fechar_Porta()\n");
    EXPECT_TRUE(r.Conclui());
    r.driver.Desativar();
    // And back on the library.
    r.dono.Dispositivo.SetPorta("DLL");
    // The step queued by the constructor went to the first activation, so this one needs its own;
    // without it the read of register 15 would be answered as unexpected.
    r.impressora.Passa("1A|15|0|", "0|1|0|0|0|" + EscRegistro15("EPSON"));
    r.driver.Ativar();
    EXPECT_TRUE(r.PelaBiblioteca());
    EXPECT_TRUE(r.impressora.passos.empty() && r.impressora.falhas.empty());
}

}  // namespace
}  // namespace vantre::test
