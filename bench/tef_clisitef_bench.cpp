// One administrative transaction through the CliSiTef manager whose dialogue with the stand-in
// library runs 30 commands: messages shown and removed, a title and a menu, typed fields, a
// question and the fields of the response (the TEF NSU and the authorisation among them, each of
// which writes the dialogue's backup to the disk), every one answered by handlers that answer at once. No receipt: the figure is
// the dialogue's, not the printing's.

#include <benchmark/benchmark.h>

#include "support/TempFolder.h"
#include "support/tef/CliSiTefSimuladoTeste.h"
#include "tef/DAZaTEFD.h"
#include "tef/DAZaTEFDCliSiTef.h"

#include <string>

namespace {

using namespace vantre;

std::string Dialogo30Comandos(bool comNSUTef) {
    std::string d = "REPETE\n---\n";
    d += "1|0|0|0|Aguarde...\n2|0|0|0|Insira ou passe o cartao\n13|0|0|0|\n4|0|0|0|Selecione a forma\n";
    d += "21|0|0|0|1:Credito;2:Debito;3:Voucher\n14|0|0|0|\n30|500|1|20|Digite o codigo\n";
    d += "34|0|0|12|Valor do saque\n20|0|0|0|Confirma a operacao?\n3|0|0|0|Processando/naguarde\n";
    const char* campos[] = {"100|0202", "101|CREDITO PARCELADO", "105|20261216103000", "131|VISA", "132|00001",
                            comNSUTef ? "133|123456" : "161|123456", "134|000123", "135|ABC123", "136|411111", "156|REDE", "157|0001",
                            "158|00125", "505|3", "950|12345678000199", "951|01", comNSUTef ? "952|AUT01" : "158|00126", "953|001",
                            "1190|1111", "4153|PSP01"};
    for (const char* c : campos) d += std::string("0|") + c + "\n";
    d += "11|0|0|0|\nFIM 0\n";
    return d;
}

void BM_DialogoCliSiTef30Comandos(benchmark::State& state) {
    test::TempFolder pasta;
    test::CliSiTefSimulado sim(pasta.Path(), false);
    sim.Roteiro(Dialogo30Comandos(state.range(0) != 0));
    TDAZaTEFD t;
    t.OnExibeMsg = [](TDAZaTEFDOperacaoMensagem op, const std::string&, int& r) {
        if (op == TDAZaTEFDOperacaoMensagem::opmYesNo) r = mrYes;
    };
    t.OnAguardaResp = [](const std::string&, int, bool&) {};
    t.OnComandaECF = [](TDAZaTEFDOperacaoECF, TDAZaTEFDResp&, int& r) { r = 1; };
    t.OnComandaECFAbreVinculado = [](const std::string&, const std::string&, double, int& r) { r = 1; };
    t.OnComandaECFImprimeVia = [](TDAZaTEFDTipoRelatorio, int, const std::vector<std::string>&, int& r) { r = 1; };
    t.OnInfoECF = [](TDAZaTEFDInfoECF op, std::string& r) { r = op == TDAZaTEFDInfoECF::ineEstadoECF ? "L" : "0"; };
    auto& g = t.Gerenciador<TDAZaTEFDCliSiTef>(TDAZaTEFDTipo::gpCliSiTef);
    g.SetPathDLL(test::CliSiTefSimulado::PastaCompleta());
    g.OnExibeMenu = [](const std::string&, const std::vector<std::string>&, int& item, bool&) { item = 0; };
    g.OnObtemCampo = [](const std::string&, int, int, int, TDAZaTEFDCliSiTefOperacaoCampo, std::string& r, bool&,
                        bool&) { r = "10,00"; };
    t.Inicializar(TDAZaTEFDTipo::gpCliSiTef);
    for (auto _ : state) {
        if (!t.ADM()) state.SkipWithError("ADM recusado");
    }
    state.counters["comandos"] = 30;
}
// 1: with the TEF NSU and the authorisation (fields 133 and 952), each writing the dialogue's
// backup to the disk; 0: the same dialogue with other fields in their place, its own cost.
BENCHMARK(BM_DialogoCliSiTef30Comandos)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
