// The Epson driver with the stand-in of the maker's library: the files by dates, COO and counter
// with their masks and kinds, stale outputs, the binary images, the serial port given to the
// library and taken back, the library's port as the printer's transport, and a missing library.
#include <filesystem>
#include <fstream>
#include <map>

#include "EpsonPty.h"
#include "devices/DAZaPosPrinterHook.h"
#include "standin/StandInEpson.h"
#include "support/TempFolder.h"
#include "support/ecf/TempoECFManual.h"

namespace vantre {
namespace {

const std::string kPasta = VANTRE_EPSON_STANDIN_DIR;

// The stand-in's own entry points, reached through the same loaded library.
struct StandIn : test::StandInEpson {
    StandIn() : StandInEpson(kPasta) {}
};

// Gives an empty string for a file that cannot be opened, just as for an empty one, so callers
// compare with the expected text.
std::string Le(const std::string& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class EpsonBiblioteca : public test::EpsonPty {
protected:
    EpsonBiblioteca() { driver.SetPathDLL(kPasta); }
    std::string Porta() const {
        const std::string p = peer.Path();
        // Keeps the trailing digits of the device path, since the library takes the port as a
        // number: a path ending in "pts/12" gives "12".
        return p.substr(p.find_last_not_of("0123456789") + 1);
    }
    test::TempoECFManual tempo;  // the second the library waits before the port comes back
    test::TempFolder tmp;
    StandIn standin;
};

TEST_F(EpsonBiblioteca, TheMirrorByCOOGivesThePortToTheLibraryAndTakesItBack) {
    // The reply for the reactivation must be in the script before the peer starts, because the
    // driver lets go of the port for the library and then activates itself again.
    AtivaSemIniciar();
    roteiro.Serie();  // the reactivation reads the sub-model again
    Inicia();
    driver.Ativar();
    const std::string destino = tmp.File("espelho.txt");
    driver.EspelhoMFD_DLL(1, 250, destino, {docTodos});
    EXPECT_TRUE(driver.Ativo());
    EXPECT_EQ(Le(destino), "000001-000250");
    // The whole log is compared, so the order counts: open, EAD switch, fetch, close. COO numbers
    // are padded to six digits, range kind 2 stands for COO, and docTodos alone gives 65535, all
    // sixteen bits set.
    EXPECT_EQ(std::string(standin.Chamadas()),
              "EPSON_Serial_Abrir_Porta(38400, " + Porta() + ")\n" + "EPSON_Config_Habilita_EAD(0)\n" +
                  "EPSON_Obter_Dados_MF_MFD(000001, 000250, 2, 65535, 0, 0, " + tmp.File("DAZa") + ")\n" +
                  "EPSON_Serial_Fechar_Porta()\n");
}

TEST_F(EpsonBiblioteca, MasksKindsAndRanges) {
    Inicia();  // the driver stays inactive: the library opens and closes the port each time
    const std::string destino = tmp.File("arquivo.txt");
    const TDateTime d1 = EncodeDate(2024, 3, 1), d2 = EncodeDate(2024, 3, 2);
    driver.EspelhoMFD_DLL(d1, d2, destino, {docCF, docCCD});
    driver.ArquivoMFD_DLL(5, 7, destino, {docTodos}, finMFD, tpcCRZ);
    driver.ArquivoMFD_DLL(d1, d2, destino, {docTodos}, finNFPTDM);
    driver.ArquivoMFD_DLL(d1, d2, destino, {docTodos}, finSPED);
    driver.ArquivoMFD_DLL(d1, d2, destino, {docTodos}, finSintegra);
    std::string chamadas = standin.Chamadas();
    std::vector<std::string> dados;
    // Cuts the arguments out of each logged fetch. The searched text is 25 characters long, and
    // the cut ends at ", /", where the output prefix starts as an absolute path. The ++p steps
    // past the match, otherwise the same call would be found for ever.
    for (size_t p = 0; (p = chamadas.find("EPSON_Obter_Dados_MF_MFD(", p)) != std::string::npos; ++p)
        dados.push_back(chamadas.substr(p + 25, chamadas.find(", /", p) - p - 25));
    // Each entry reads start, end, range kind, document mask, file type, options. Dates go as
    // ddmmyyyy with range kind 0, CRZ numbers as four digits with kind 1. The mask 33 is 32 + 1
    // for docCF with docCCD. The mirror sends 65535 for docTodos, but these file exports send 0.
    // SPED and Sintegra share file type 3 and differ only in the options, 256 against 127.
    EXPECT_EQ(dados, (std::vector<std::string>{"01032024, 02032024, 0, 33, 0, 0", "0005, 0007, 1, 0, 2, 0",
                                               "01032024, 02032024, 0, 0, 11, 0", "01032024, 02032024, 0, 0, 3, 256",
                                               "01032024, 02032024, 0, 0, 3, 127"}));
    // The five calls share one destination, so the CRZ content 0005-0007 must have been replaced
    // by that of a later date range.
    EXPECT_EQ(Le(destino), "01032024-02032024");
    EXPECT_FALSE(driver.Ativo());
    // docTodos listed beside other kinds does not widen the mask to 0xFFFF. The six remaining
    // kinds give 0xDE, which has six bits set and leaves out the 33 (0x21) of docCF and docCCD.
    EXPECT_EQ(TDAZaECFEpson::DocumentosDLL({docRZ, docLX, docLMF, docRG, docCNF, docCNFCancelamento, docTodos}),
              0xDE);
    // An empty set means no filter, so it gives the full mask rather than 0.
    EXPECT_EQ(TDAZaECFEpson::DocumentosDLL({}), 0xFFFF);
    // Single backslashes are doubled, a path that already has them doubled is left alone, and
    // forward slashes are untouched. Applying the adjustment twice therefore does no harm.
    EXPECT_EQ(TDAZaECFEpson::AjustaCaminhoDLL("C:\\Dados\\DAZa"), "C:\\\\Dados\\\\DAZa");
    EXPECT_EQ(TDAZaECFEpson::AjustaCaminhoDLL("C:\\\\Dados\\\\DAZa"), "C:\\\\Dados\\\\DAZa");
    EXPECT_EQ(TDAZaECFEpson::AjustaCaminhoDLL("/tmp/DAZa"), "/tmp/DAZa");
}

TEST_F(EpsonBiblioteca, AStaleOutputIsDeletedSoNothingWrittenIsAnError) {
    Inicia();
    // The library writes under its own name, DAZa_ESP.txt, in the destination's folder. Leaving an
    // old file there shows that the driver cannot take it for fresh output.
    std::ofstream(tmp.File("DAZa_ESP.txt")) << "velho";
    standin.Define("gera", 0);
    const std::string destino = tmp.File("espelho.txt");
    // The COO overload puts the file name in quotes and the date overload below does not. Both
    // texts are fixed here exactly as they are.
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { driver.EspelhoMFD_DLL(1, 2, destino, {docTodos}); }),
              "Erro na execução de EPSON_Obter_Dados_MF_MFD.\r\nArquivo: \"" + tmp.File("DAZa_ESP.txt") +
                  "\" não gerado");
    EXPECT_FALSE(std::filesystem::exists(tmp.File("DAZa_ESP.txt")));
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>(
                  [&] { driver.EspelhoMFD_DLL(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 1), destino, {docTodos}); }),
              "Erro na execução de EPSON_Obter_Dados_MF_MFD.\r\nArquivo: " + tmp.File("DAZa_ESP.txt") + " não gerado");
    standin.Define("gera", 1);
    // A result other than 0 is reported with its code, in a different text from that of a missing
    // file.
    standin.Define("EPSON_Obter_Dados_MF_MFD", 7);
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { driver.EspelhoMFD_DLL(1, 2, destino, {docTodos}); }),
              "Erro ao executar EPSON_Obter_Dados_MF_MFD.\r\nCod.: 7");
    // The port went back after the failure too.
    const std::string c = standin.Chamadas();
    // The closing call with its line break is 28 characters long, so this compares the last logged
    // call.
    EXPECT_EQ(c.substr(c.size() - 28), "EPSON_Serial_Fechar_Porta()\n");
}

TEST_F(EpsonBiblioteca, BinaryImages) {
    Inicia();
    const std::string mf = tmp.File("mf.bin"), mfd = tmp.File("mfd.bin");
    // Old content must be replaced by the image, not kept or added to.
    std::ofstream(mf) << "velho";
    driver.ArquivoMF_Binario_DLL(mf);
    EXPECT_EQ(Le(mf), "MF");
    // A total image uses the single-file entry point. COO and date ranges use the one that yields
    // two files, with kind 2 for COO and 0 for dates, and the range texts pass unpadded. The MF
    // half goes to MF.bin in the same folder as the requested MFD file.
    driver.ArquivoMFD_Binario_DLL(tdmfdTotal, mfd, "", "");
    driver.ArquivoMFD_Binario_DLL(tdmfdCOO, mfd, "10", "20");
    driver.ArquivoMFD_Binario_DLL(tdmfdData, mfd, "01032024", "02032024");
    const std::string c = standin.Chamadas();
    EXPECT_NE(c.find("EPSON_Obter_Arquivo_Binario_MF(" + mf + ")"), std::string::npos);
    EXPECT_NE(c.find("EPSON_Obter_Arquivo_Binario_MFD(" + mfd + ")"), std::string::npos);
    EXPECT_NE(c.find("EPSON_Obter_Arquivos_Binarios(10, 20, 2, " + tmp.File("MF.bin") + ", " + mfd + ")"),
              std::string::npos);
    EXPECT_NE(c.find("EPSON_Obter_Arquivos_Binarios(01032024, 02032024, 0, "), std::string::npos);
    standin.Define("gera", 0);
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { driver.ArquivoMFD_Binario_DLL(tdmfdTotal, mfd, "", ""); }),
              "Erro na execução de EPSON_Obter_Arquivo_Binario_MFD.\r\nArquivo: \"" + mfd + "\" não gerado");
    standin.Define("EPSON_Obter_Arquivo_Binario_MF", 3);
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { driver.ArquivoMF_Binario_DLL(mf); }),
              "Erro ao executar EPSON_Obter_Arquivo_Binario_MF.\r\nCod.: 3");
    // The fetch is still set to fail with 3, so getting the port's error instead shows that
    // opening comes first and that a failure there ends the operation. The text repeats the call
    // with its arguments.
    standin.Define("EPSON_Serial_Abrir_Porta", 2);
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { driver.ArquivoMF_Binario_DLL(mf); }),
              "Erro: 2 ao abrir a Porta com:\r\nEPSON_Serial_Abrir_Porta(38400, " + Porta() + ")");
}

TEST_F(EpsonBiblioteca, NoLibraryGivesTheLoadTextAndTheCOOCounterIsRefusedFirst) {
    Inicia();
    // An empty folder, so loading the library must fail.
    driver.SetPathDLL(tmp.Path());
    // The unsupported-function text appears instead of the load error, so the counter kind is
    // checked before the library is touched.
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>(
                  [&] { driver.ArquivoMFD_DLL(1, 2, tmp.File("x.txt"), {docTodos}, finMFD, tpcCOO); }),
              "Função não suportada pelo modelo de ECF utilizado");
    // The text names EPSON_Obter_Dados_MF_MFD although the binary image needs another function,
    // because loading stops at the first entry point it cannot find.
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { driver.ArquivoMF_Binario_DLL(tmp.File("x.bin")); }),
              "Erro ao carregar a função:EPSON_Obter_Dados_MF_MFD de: InterfaceEpson.dll");
    dono.Dispositivo.SetPorta("DLL");
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { driver.Ativar(); }),
              "Erro ao carregar a função:EPSON_Obter_Dados_MF_MFD de: InterfaceEpson.dll");
    EXPECT_FALSE(driver.Ativo());
}

// A printer behind the library: each command text answered from a table (head, fields).
struct ImpressoraDLL {
    std::map<std::string, std::pair<std::string, std::string>> respostas;  // command → (head, body)
    int resultado = 0;
    std::vector<std::string> recebidos;
    // Static, with the instance passed through contexto, so that it fits a plain function pointer.
    // The object must outlive its use by the library. The table is keyed by the first four
    // characters, so "0708|0000" finds "0708", and a command not in the table gets twenty zeros
    // and an empty body.
    static int Responde(const char* comando, char* estado, char* resposta, void* contexto) {
        auto& self = *static_cast<ImpressoraDLL*>(contexto);
        self.recebidos.push_back(comando);
        const std::string cmd = std::string(comando).substr(0, 4);
        auto it = self.respostas.find(cmd);
        const std::string cabeca = it == self.respostas.end() ? "00000000000000000000" : it->second.first;
        const std::string corpo = it == self.respostas.end() ? "" : it->second.second;
        // The sizes include the final NUL: 20 characters of head and up to 4096 of body. The
        // caller's buffers must have that room.
        std::snprintf(estado, 21, "%s", cabeca.c_str());
        std::snprintf(resposta, 4097, "%s", corpo.c_str());
        return self.resultado;
    }
};

TEST_F(EpsonBiblioteca, TheLibrarysPortCarriesTheCommands) {
    Inicia();
    ImpressoraDLL p;
    // The head is five groups of four hex digits. The cases below use the second as the transfer
    // error and the last as the return code.
    const std::string ok = "0000" "0000" "0000" "C000" "0000";
    p.respostas["0905"] = {ok, "56"};
    p.respostas["0585"] = {ok, "2|3"};
    p.respostas["090A"] = {ok, "N|N|N|N|S|N|N|N|N|N|N|N|N|N|S"};
    p.respostas["0402"] = {ok, "EP1|MFD1|x|TM-T88FBIII|x|01.00"};
    p.respostas["0708"] = {"0000" "0001" "0000" "C000" "0000", "S"};
    p.respostas["0511"] = {"0000" "0000" "0000" "C000" "0A02", ""};
    standin.Anexa(&ImpressoraDLL::Responde, &p);
    // The digits after DLL are the port number handed to the library, as the log at the end shows
    // with (38400, 1).
    dono.Dispositivo.SetPorta("DLL1");
    driver.Ativar();
    EXPECT_TRUE(driver.UsarDLL());
    EXPECT_EQ(driver.PaginaDeCodigo(), 852);
    EXPECT_EQ(driver.Colunas(), 56);
    EXPECT_TRUE(driver.ImprimeChequeDisponivel());
    EXPECT_TRUE(driver.LeituraCMC7Disponivel());
    EXPECT_EQ(p.recebidos, (std::vector<std::string>{"0905|0000", "0585|0000", "090A|0000", "0402|0000"}));
    // A result other than 0 with no transfer error is no error by itself; the return code decides.
    p.resultado = 5;
    p.respostas["0708"].first = "0000" "0000" "0000" "C000" "0000";
    EXPECT_TRUE(driver.GavetaAberta());
    // Only the 0511 entry holds 0A02 in its last group, so the error comes from the return code
    // and not from the result 5.
    EXPECT_NE(test::MensagemDoErro<EDAZaECFSemResposta>([&] { driver.HorarioVerao(); }).find("Erro: 0A02"),
              std::string::npos);
    // The same result 5 becomes a send error once the second group is 0001.
    p.respostas["0708"].first = "0000" "0001" "0000" "C000" "0000";
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFSemResposta>([&] { driver.GavetaAberta(); }),
              "Erro ao enviar comandos para a Impressora Epson ");
    // Over the library's port the attribute code 0 goes as 20h.
    ZeraAtributosEpson();
    EXPECT_EQ(driver.TraduzirTag("<e>"), "\x1B\x04");
    EXPECT_EQ(driver.TraduzirTag("</e>"), "\x1B\x20");
    p.resultado = 0;
    driver.Desativar();
    const std::string c = standin.Chamadas();
    // The first 52 characters are the 35 of the opening call and the start of the EAD call, so the
    // port is opened before anything else. Desativar closes it.
    EXPECT_EQ(c.substr(0, 52), "EPSON_Serial_Abrir_Porta(38400, 1)\nEPSON_Config_Habi");
    EXPECT_EQ(c.substr(c.size() - 28), "EPSON_Serial_Fechar_Porta()\n");
}

}  // namespace
}  // namespace vantre
