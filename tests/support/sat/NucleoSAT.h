#pragma once
// The core of our stand-in SAT device, shared by the stand-in device library (SAT.so) and the
// integrator peer: a device with a serial number, an nCFe counter, an activation code, every
// session's answer and a clock that can be set, all kept in a state file (in the folder named by
// VANTRE_SAT_ESTADO), so that, like a device, it outlives a killed program.
//
// A sale's application form is parsed with libxml2 (no DTD, entities or network); a malformed or
// incomplete one gets a device-style error, a good one is completed into the authorised CF-e
// (key with its modulo-11 digit, series, number, date and time, item and total values, change,
// QR-code signature, signature values) and answered with code 6000 and its Base64.
//
// Scenarios for the next commands are set through Cenario (the library's side export
// StandInSAT_Cenario): "trocar_sessao=N" (the next N answers carry another session),
// "nao_guardar=1" (the next answer is not kept for ConsultarNumeroSessao), "erro=CODE|text" (the
// next command answers that error), "lento=ms", "relogio=yyyymmddhhnnss", "status27=1" (status
// without LISTA_FINAL), "resposta=text" (the next answer as given), "limpar=1" (a new device),
// "regime=3" (the taxpayer's regime of every CF-e from then on: 1 Simples Nacional, 3 normal).

#include <map>
#include <string>

namespace vantre::test {

inline constexpr const char* kCodigoAtivacaoTeste = "Ativa#2024!x";

class NucleoSAT {
public:
    // The folder of the state file; empty: VANTRE_SAT_ESTADO.
    explicit NucleoSAT(std::string pasta = "");

    // Runs one command by its library name with its arguments (names of the library's
    // parameters: codigoDeAtivacao, dadosVenda, chave, dadosCancelamento, cNumeroDeSessao,
    // subComando, CNPJ, cUF, opcao, novoCodigo, confNovoCodigo, ...); the device's answer.
    std::string Executar(const std::string& comando, int sessao, const std::map<std::string, std::string>& args);
    void Cenario(const std::string& texto);
    // A value of the state file (for tests): "serie", "ncfe", "codigo", "comandos" ...
    std::string Estado(const std::string& chave);

private:
    std::string FPasta;
};

}  // namespace vantre::test
