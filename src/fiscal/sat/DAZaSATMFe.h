#pragma once
// TDAZaSATMFe_integrador_XML: the SAT driver of an MF-e, which is reached through the integrator
// program (TDAZaIntegrador) instead of a device library. Each SAT command becomes an integrator
// command of the component "MF-e" with the MF-e's method name and named parameters; the
// integrator's answer has the SAT answer format, so the component's frame works unchanged. While
// it lives, the integrator's session numbers are the SAT component's and its log lines go into
// the SAT log; it gives the integrator its former handlers back when it goes.

#include <memory>
#include <string>

#include "fiscal/sat/DAZaIntegrador.h"
#include "fiscal/sat/DAZaSATClass.h"

namespace vantre {

class TDAZaSATMFe_integrador_XML : public TDAZaSATClass {
public:
    explicit TDAZaSATMFe_integrador_XML(TDAZaSAT& AOwner);
    ~TDAZaSATMFe_integrador_XML() override;

    bool RespostaEmTexto() const override { return true; }
    void LoadDLLFunctions() override {}
    void UnLoadDLLFunctions() override {}
    // The linked integrator went: every later command fails as without one.
    void EsquecerIntegrador() { FIntegrador = nullptr; }

    std::string AssociarAssinatura(const std::string& CNPJvalue, const std::string& assinaturaCNPJs) override;
    std::string AtivarSAT(int subComando, const std::string& CNPJ, int cUF) override;
    std::string AtualizarSoftwareSAT() override;
    std::string BloquearSAT() override;
    std::string CancelarUltimaVenda(const std::string& chave, const std::string& dadosCancelamento) override;
    std::string ComunicarCertificadoICPBRASIL(const std::string& certificado) override;
    std::string ConfigurarInterfaceDeRede(const std::string& dadosConfiguracao) override;
    std::string ConsultarNumeroSessao(int cNumeroDeSessao) override;
    std::string ConsultarSAT() override;
    std::string ConsultarStatusOperacional() override;
    std::string DesbloquearSAT() override;
    std::string EnviarDadosVenda(const std::string& dadosVenda) override;
    std::string ExtrairLogs() override;
    std::string TesteFimAFim(const std::string& dadosVenda) override;
    std::string TrocarCodigoDeAtivacao(const std::string& codigoDeAtivacaoOuEmergencia, int opcao,
                                       const std::string& novoCodigo) override;

    // The payment validator's requests, inside the SAT component's frame; the caller owns the
    // answer (none when the integrator raised).
    std::unique_ptr<TRespostaPagamento> EnviarPagamento(TEnviarPagamento& pagamento);
    std::unique_ptr<TRespostaStatusPagamento> EnviarStatusPagamento(TStatusPagamento& status);
    std::unique_ptr<TRespostaVerificarStatusValidador> VerificarStatusValidador(TVerificarStatusValidador& v);
    std::unique_ptr<TRetornoRespostaFiscal> RespostaFiscal(TRespostaFiscal& r);

private:
    TDAZaIntegrador& Integrador();
    std::string Comando(const char* metodo,
                        std::initializer_list<std::pair<const char*, std::string>> parametros);
    template <class R, class Q>
    std::unique_ptr<R> Validador(const char* nome, Q& requisicao,
                                 std::unique_ptr<R> (TDAZaIntegrador::*operacao)(Q&));

    TDAZaIntegrador* FIntegrador;
    TDAZaIntegrador::TGetNumeroSessao FOldOnGetNumeroSessao;
    TDAZaIntegrador::TGravarLog FOldOnGravarLog;
};

}  // namespace vantre
