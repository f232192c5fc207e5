#pragma once
// The SAT device drivers. A TDAZaSAT owns exactly one, chosen by its Modelo: the base class
// (no model: loads nothing, refuses every command), the two drivers of the vendor's device
// library (loaded at run time from the component's NomeDLL: dlopen, the 16 exports by exact
// name; cdecl and stdcall are one calling convention on this platform, so they differ only in
// ModeloStr) and the MF-e driver of the integrator (DAZaSATMFe.h).
//
// A driver hands back the device's answer unchanged; everything around the call (sessions, log,
// parsing, files) is the component's. Text arguments arrive as the bytes the device gets (the
// component converts them: CP1252, the sale and cancellation data UTF-8).

#include <string>

namespace vantre {

class TDAZaSAT;

enum TDAZaSATModelo { satNenhum, satDinamico_cdecl, satDinamico_stdcall, mfe_Integrador_XML };

class TDAZaSATClass {
public:
    explicit TDAZaSATClass(TDAZaSAT& AOwner) : fpOwner(AOwner) {}
    virtual ~TDAZaSATClass() = default;
    TDAZaSATClass(const TDAZaSATClass&) = delete;
    TDAZaSATClass& operator=(const TDAZaSATClass&) = delete;

    const std::string& ModeloStr() const { return fpModeloStr; }
    // True when the answers come back already as the program's text (the integrator), so the
    // component does not decode them by its code page.
    virtual bool RespostaEmTexto() const { return false; }

    virtual void LoadDLLFunctions();
    virtual void UnLoadDLLFunctions() {}
    void Inicializar() { LoadDLLFunctions(); }
    void DesInicializar() { UnLoadDLLFunctions(); }

    virtual std::string AssociarAssinatura(const std::string& CNPJvalue, const std::string& assinaturaCNPJs);
    virtual std::string AtivarSAT(int subComando, const std::string& CNPJ, int cUF);
    virtual std::string AtualizarSoftwareSAT();
    virtual std::string BloquearSAT();
    virtual std::string CancelarUltimaVenda(const std::string& chave, const std::string& dadosCancelamento);
    virtual std::string ComunicarCertificadoICPBRASIL(const std::string& certificado);
    virtual std::string ConfigurarInterfaceDeRede(const std::string& dadosConfiguracao);
    virtual std::string ConsultarNumeroSessao(int cNumeroDeSessao);
    virtual std::string ConsultarSAT();
    virtual std::string ConsultarStatusOperacional();
    virtual std::string DesbloquearSAT();
    virtual std::string EnviarDadosVenda(const std::string& dadosVenda);
    virtual std::string ExtrairLogs();
    virtual std::string TesteFimAFim(const std::string& dadosVenda);
    virtual std::string TrocarCodigoDeAtivacao(const std::string& codigoDeAtivacaoOuEmergencia, int opcao,
                                               const std::string& novoCodigo);
    virtual std::string ConsultarUltimaSessaoFiscal();

protected:
    // "Procedure: %s \n não implementada para o SAT: %s".
    [[noreturn]] void ErroNaoImplementado(const std::string& procedimento) const;

    TDAZaSAT& fpOwner;
    std::string fpModeloStr = "Não Definido";
};

// The device-library driver. The library file is the owner's NomeDLL: with a folder part it
// must exist; a bare name goes through the system's library search.
class TDAZaSATDinamico : public TDAZaSATClass {
public:
    TDAZaSATDinamico(TDAZaSAT& AOwner, const char* modeloStr);
    ~TDAZaSATDinamico() override;

    // The first 15 exports in their order (the first failure stops), then the optional
    // ConsultarUltimaSessaoFiscal, whose absence fails only that command.
    void LoadDLLFunctions() override;
    void UnLoadDLLFunctions() override;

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
    std::string ConsultarUltimaSessaoFiscal() override;

private:
    enum Export {
        eAssociarAssinatura, eAtivarSAT, eAtualizarSoftwareSAT, eBloquearSAT, eCancelarUltimaVenda,
        eComunicarCertificadoICPBRASIL, eConfigurarInterfaceDeRede, eConsultarNumeroSessao, eConsultarSAT,
        eConsultarStatusOperacional, eDesbloquearSAT, eEnviarDadosVenda, eExtrairLogs, eTesteFimAFim,
        eTrocarCodigoDeAtivacao, eConsultarUltimaSessaoFiscal, eTotal
    };
    void LoadDLLFunction(Export e);
    void* Funcao(Export e);
    std::string Ativacao() const;
    int Sessao() const;

    void* FBiblioteca = nullptr;
    std::string FNomeCarregado;
    void* FFuncoes[eTotal] = {};
};

class TDAZaSATDinamico_cdecl : public TDAZaSATDinamico {
public:
    explicit TDAZaSATDinamico_cdecl(TDAZaSAT& AOwner) : TDAZaSATDinamico(AOwner, "Emulador_SAT_Dinamico_cdecl") {}
};

class TDAZaSATDinamico_stdcall : public TDAZaSATDinamico {
public:
    explicit TDAZaSATDinamico_stdcall(TDAZaSAT& AOwner) : TDAZaSATDinamico(AOwner, "Emulador_SAT_Dinamico") {}
};

}  // namespace vantre
