#pragma once
// The fixture of the CF-e tests: a temporary program folder with its installation and settings
// pointing at our stand-in SAT library (or the MF-e integrator peer), the device's clock and the
// workstation's set to one moment, the settings loaded, and a sale request built as the sale
// side builds it. Goldens live in tests/data (VANTRE_GRAVA_GOLDEN rewrites them).

#include <gtest/gtest.h>
#include "support/CaminhosTeste.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "base/Clock.h"
#include "base/Format.h"
#include "base/Installation.h"
#include "base/SettingsStore.h"
#include "fiscal/emission/Comunicador.h"
#include "fiscal/emission/RequisicoesSAT.h"
#include "fiscal/emission/untConstSAT.h"
#include "fiscal/sat/DAZaSAT.h"
#include "sat/NucleoSAT.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"

namespace vantre::test {

inline std::string LerArquivo(const std::string& nome) {
    std::ifstream f(nome, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// The golden file of this folder's tests; with VANTRE_GRAVA_GOLDEN set, `atual` is written first.
inline std::string GoldenCFe(const std::string& nome, const std::string& atual) {
    const std::string caminho = std::string(std::getenv("VANTRE_SOURCE_DIR")) + "/src/fiscal/emission/tests/data/" + nome;
    if (std::getenv("VANTRE_GRAVA_GOLDEN")) std::ofstream(caminho, std::ios::binary) << atual;
    return LerArquivo(caminho);
}

inline constexpr const char* kSignACTeste = "SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT";

class CFeSATTeste : public ::testing::Test {
protected:
    TempFolder pasta;
    ScriptedDialogs dialogs;
    std::string cfg;
    std::vector<std::string> enviados;  // the sale data the component sent
    // Runs as the sale is sent (set a scenario of the device, or answer in its place).
    std::function<void(TDAZaSAT&, std::string& resposta)> aoEnviar;

    void SetUp() override {
        setenv("VANTRE_SAT_ESTADO", pasta.File("dispositivo").c_str(), 1);
        NucleoSAT().Cenario("relogio=20240909123000");
        Clock::SetFixed(EncodeDateTime(2024, 9, 9, 12, 30, 0));
        Installation::Create();
        cfg = ArquivoConfiguracao();
        CriaArquivoConfiguracao(cfg, "1");
        GravaTextoXML("EDSWHCNPJ", "11444777000161", cfg);
        GravaTextoXML("EDCAMINHODLLSAT", std::string(VANTRE_SAT_STANDIN_DIR) + "/SAT.so", cfg);
        GravaTextoXML("EDSATCODATIVACAO", kCodigoAtivacaoTeste, cfg);
        GravaTextoXML("EDASSSWH", kSignACTeste, cfg);
        IniciaConstSAT();
        TNotaFiscal::DefineAjusteTeste([this](TDAZaSAT& sat) {
            sat.OnEnviarDadosVenda = [this, &sat](const std::string& dados, std::string& resposta) {
                enviados.push_back(dados);
                if (aoEnviar) aoEnviar(sat, resposta);
            };
        });
    }
    void TearDown() override {
        TNotaFiscal::DefineAjusteTeste(nullptr);
        Clock::Reset();
    }
    // Both clocks at one moment.
    void Relogio(int ano, int mes, int dia) {
        NucleoSAT().Cenario(Format("relogio=%.4d%.2d%.2d123000", {ano, mes, dia}));
        Clock::SetFixed(EncodeDateTime(ano, mes, dia, 12, 30, 0));
    }
    std::string P(const std::string& r) const { return pasta.Path() + "/" + r; }

    // A sale of two products (normal regime), cash with change and a card.
    static void PreencherVenda(AutorizarCFe& r) {
        r.addGeral(1, "P", "Documento    Vencimento    Valor; ;Tributos Incidentes Lei Federal 12.741/12 - Total R$ 2,34");
        r.addDestinatario("", "");
        r.addEmitente("11.222.333/0001-81", "111.111.111.111", "", 3);
        r.addLocalEntrega("", "", "", "", "", "");
        TProdutoCFe a;
        a.codigo = "101";
        a.descricao = "X-SALADA";
        a.NCM = "21069090";
        a.CEST = "1700100";
        a.CFOP = "5102";
        a.unidade = "UN";
        a.quantidade = 3;
        a.unitario = 2.5;
        a.descto = 0.5;
        a.vTrib12741 = 2.34;
        a.ICMS_Origem = "0";
        a.ICMS_CSTCSOSN = "00";
        a.ICMS_Perc = 18;
        a.ICMS_Valor = 1.26;
        a.PIS_CST = "01";
        a.PIS_vBC = 7;
        a.PIS_Perc = 1.65;
        a.PIS_Valor = 0.12;
        a.COFINS_CST = "01";
        a.COFINS_vBC = 7;
        a.COFINS_Perc = 7.6;
        a.COFINS_Valor = 0.53;
        r.addProduto(a);
        TProdutoCFe b;
        b.codigo = "202";
        b.descricao = "REFRIGERANTE LATA";
        b.NCM = "22021000";
        b.CFOP = "5405";
        b.unidade = "UN";
        b.quantidade = 1.5;
        b.unitario = 4;
        b.ICMS_Origem = "0";
        b.ICMS_CSTCSOSN = "60";
        b.PIS_CST = "04";
        b.COFINS_CST = "04";
        r.addProduto(b);
        r.addTotais(0, 0, 2.34, 13);
        r.addFormasPagto(1, 12.5, 999);
        r.addFormasPagto(3, 0.5, 999);
    }
};

}  // namespace vantre::test
