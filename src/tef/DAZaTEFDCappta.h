#pragma once
// The Cappta manager: it binds the nine functions of the card library "Cappta.Gp.Api.Com.so" when
// it is initialised and releases the library when it is de-initialised. It calls none of them:
// the library's arguments and transactions are not settled, so every transaction is refused
// with a clear text before anything is written.

#include "tef/DAZaTEFDBiblioteca.h"
#include "tef/DAZaTEFDClass.h"

#include <string>
#include <vector>

namespace vantre {

class TDAZaTEFDCappta : public TDAZaTEFDClass {
public:
    explicit TDAZaTEFDCappta(TDAZaTEFD* owner);
    std::string ClassName() const override { return "TDAZaTEFDCappta"; }

    static constexpr const char* kBiblioteca = "Cappta.Gp.Api.Com.so";
    static const std::vector<std::string>& NomesFuncoes();  // the nine, in binding order

    std::string PathDLL;  // folder of the library; empty: the system's library search
    std::string NomeBiblioteca() const;
    bool FuncoesCarregadas() const;
    bool BibliotecaCarregada() const { return FBiblioteca.Carregada(); }

    void Inicializar() override;
    void DesInicializar() override;
    void AtivarGP() override;
    void VerificaAtivo() override {}
    void ATV() override;
    bool ADM() override;
    bool CRT(double Valor, const std::string& IndiceFPG_ECF, const std::string& DocumentoVinculado = "",
             int Moeda = 0) override;
    bool CDP(const std::string& EntidadeCliente, std::string& Resposta) override;
    bool CHQ(double Valor, const std::string& IndiceFPG_ECF, const std::string& DocumentoVinculado = "",
             const std::string& CMC7 = "", char TipoPessoa = ' ', const std::string& DocumentoPessoa = "",
             TDateTime DataCheque = TDateTime(), const std::string& Banco = "", const std::string& Agencia = "",
             const std::string& AgenciaDC = "", const std::string& Conta = "", const std::string& ContaDC = "",
             const std::string& Cheque = "", const std::string& ChequeDC = "",
             const std::string& Compensacao = "") override;
    void NCN() override;
    void NCN(const std::string& Rede, const std::string& NSU, const std::string& Finalizacao, double Valor = 0,
             const std::string& DocumentoVinculado = "") override;
    void CNF() override;
    void CNF(const std::string& Rede, const std::string& NSU, const std::string& Finalizacao,
             const std::string& DocumentoVinculado = "") override;
    bool CNC() override;
    bool CNC(const std::string& Rede, const std::string& NSU, TDateTime DataHoraTransacao, double Valor,
             const std::string& CodigoAutorizacaoTransacao = "") override;
    bool PRE(double Valor, const std::string& DocumentoVinculado = "", int Moeda = 0) override;

private:
    void CarregarFuncoesCappta();
    void DescarregarFuncoesCappta();
    [[noreturn]] void Recusar() const;

    TDAZaTEFDBiblioteca FBiblioteca;
    std::vector<void*> FPontos;
};

}  // namespace vantre
