/*
 * Reads scale labels out of typed codes and runs the checkout scale for one weighing at a time.
 * The label side is plain text work driven by a layout from the workstation's settings. The scale
 * side builds a device from the same settings file with CriaBalancaVenda and hands it to
 * PesaProdutoBalanca, which borrows the device's weight event for the length of one reading and
 * turns failures into a message and a quantity of 0.
 */
#include "sales/BalancaVenda.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "devices/DAZaBAL.h"

namespace vantre {

LayoutEtiquetaBalanca LayoutEtiquetaBalanca::Configuracao() {
    const std::string cfg = ArquivoConfiguracao();
    LayoutEtiquetaBalanca l;
    l.largura = LerInteiroXML("EDBALANCALARGURACODIGOBARRAS", cfg, 0);
    l.largura_produto = LerInteiroXML("EDBALANCALARGURACODIGOPRODUTO", cfg, 0);
    l.digito = LerInteiroXML("EDBALANCACODIGOBARRASDIGITOINICIAL", cfg, 0);
    return l;
}

TEtiquetaBalanca LeEtiquetaBalanca(const std::string& texto, const LayoutEtiquetaBalanca& l, std::string& codigo,
                                   double& valor, double* valor_campo) {
    // With no layout set `largura` is 0, and as an empty text is ruled out too, no text counts as
    // a label. The emptiness test also has to come before texto[0], and the range test keeps '0' +
    // digito a real digit.
    const bool etiqueta = l.digito >= 0 && l.digito < 10 && !texto.empty() && int(texto.size()) == l.largura &&
                          texto[0] == char('0' + l.digito);
    if (!etiqueta) return TEtiquetaBalanca::tbNenhuma;
    // A negative width would turn into a huge size_t, so it is raised to 0.
    const int p = std::max(l.largura_produto, 0);
    // With widths 13 and 5 and digit 2, "2001230012504" has the product field "00123", which
    // becomes "123".
    const std::string produto = std::to_string(StrToInt64(texto.substr(1, size_t(p))));
    const size_t inicio = size_t(p) + 1;
    // In the same example the field starts at position 6 and leaves out the last character:
    // "001250" gives 1250 in `valor_campo` and 1.25 in `valor`. The size test keeps the unsigned
    // subtraction from wrapping when nothing lies between the product and the last character.
    const std::string resto =
        texto.size() > inicio + 1 ? Trim(texto.substr(inicio, texto.size() - inicio - 1)) : std::string();
    // Set before the value is parsed, so that an invalid label still tells which product it was
    // for.
    codigo = produto;
    double v = 0;
    if (!TryStrToFloat(resto, v)) return TEtiquetaBalanca::tbInvalida;
    valor = v / 1000;
    if (valor_campo) *valor_campo = v;
    return TEtiquetaBalanca::tbValida;
}

std::unique_ptr<TDAZaBAL> CriaBalancaVenda(const std::string& bits_padrao, const std::string& baud_padrao) {
    const std::string cfg = ArquivoConfiguracao();
    auto balanca = std::make_unique<TDAZaBAL>();
    balanca->SetModelo(TDAZaBALModelo(LerInteiroXML("CBBALANCAMODELO", cfg, 0)));
    TDAZaDevice& d = balanca->Device();
    d.SetHandShake(TDAZaHandShake(LerInteiroXML("CBBALANCAHANDSHAKING", cfg, 0)));
    d.SetParity(TDAZaSerialParity(LerInteiroXML("CBBALANCAPARITY", cfg, 0)));
    d.SetStop(TDAZaSerialStop(LerInteiroXML("CBBALANCASTOPBITS", cfg, 0)));
    // Data bits and baud are read as text and converted here, so that the caller's defaults can
    // stand in for a missing setting.
    d.SetData(StrToInt(LerTextoXML("CBBALANCADATABITS", cfg, bits_padrao)));
    d.SetBaud(StrToInt(LerTextoXML("CBBALANCABAUD", cfg, baud_padrao)));
    balanca->SetPorta(LerTextoXML("CBBALANCAPORTASERIAL", cfg, ""));
    const std::string pasta = ProgramFolder::File("Log/Balanca");
    // With an error code the call does not throw when the folder can't be made, and the scale is
    // still set up.
    std::error_code ec;
    std::filesystem::create_directories(pasta, ec);
    // The day is taken once, when the scale is created, not at each weighing.
    balanca->SetArqLOG(pasta + "/Balanca_" + FormatDateTime("ddmmyyyy", Clock::Now()) + ".log");
    return balanca;
}

std::string MotivoPesoNaoLido(int leitura) {
    switch (leitura) {
        case 0: return "Time out. A balança não respondeu a tempo ou não foi detectado peso (peso zero)";
        case -1: return "Peso instável. Faça outra leitura";
        case -2: return "Peso negativo";
        case -9:
            return "Erro de comunicação! Verifique se a balança está ligada e conectada ao computador e se as"
                   " configurações estão corretas.";
        case -10: return "Sobrepeso";
        default:
            return "Erro não identificado! Verifique se a balança está ligada e conectada ao computador e se as"
                   " configurações estão corretas.";
    }
}

double PesaProdutoBalanca(TDAZaBAL& balanca, int timeout_ms, double tara) {
    double quantidade = 0;
    const TDAZaBALLePeso anterior = balanca.OnLePeso;
    // The handler refers to locals of this function, so it must not stay on the device after the
    // return; the previous one is put back below.
    balanca.OnLePeso = [&](double peso, const std::string&) {
        if (peso > 0) {
            // A weight of 1.5 with a tare of 0.2 gives 1.3; with a tare of 2 it stays 1.5.
            quantidade = (peso >= tara && tara != 0) ? peso - tara : peso;
            return;
        }
        quantidade = 0;
        // When no weight came, the last reading holds the reason as a number, such as -9, which is
        // truncated to an integer to look it up.
        MessageBox("Não foi possível obter o peso da balança. Detalhes:\r\n" +
                       MotivoPesoNaoLido(int(std::trunc(balanca.UltimoPesoLido()))),
                   "Atenção", DialogIcon::Warning);
    };
    try {
        // A scale left on is closed first, so that each weighing starts from a fresh activation.
        if (balanca.Ativo()) balanca.Desativar();
        balanca.Ativar();
        balanca.LePeso(timeout_ms);
        balanca.Desativar();
    } catch (const std::exception& e) {
        // The scale may have failed while on. A second error from switching it off is swallowed,
        // so that the operator is told the first one.
        if (balanca.Ativo()) {
            try {
                balanca.Desativar();
            } catch (const std::exception&) {
            }
        }
        const auto* ex = dynamic_cast<const Exception*>(&e);
        MessageBox("Erro ao obter o peso da balança! Verifique se a balança está ligada e conectada ao computador e"
                   " se as configurações estão corretas.\r\n" +
                       std::string(e.what()) + " " + (ex ? ex->ClassName() : std::string("Exception")),
                   "Atenção", DialogIcon::Error);
        // The handler may already have stored a weight when a later step failed, such as switching
        // off; that weight is dropped.
        quantidade = 0;
    }
    balanca.OnLePeso = anterior;
    return quantidade;
}

}  // namespace vantre
