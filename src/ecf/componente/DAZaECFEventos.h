#pragma once
// The events of the fiscal-printer component (TDAZaECF): the before, after and error events of
// its operations, the state change and the file-signature callbacks. Texts are program text
// (UTF-8), as the component's operations take them.

#include <functional>
#include <string>

#include "base/DateTime.h"
#include "ecf/DAZaECFTipos.h"

namespace vantre {

class TDAZaECF;

// A notification with the component as sender (cancellations, readings, the Z, closing a report).
using TDAZaECFOnNotificacao = std::function<void(TDAZaECF& Sender)>;

using TDAZaECFOnAbreCupom =
    std::function<void(const std::string& CPF_CNPJ, const std::string& Nome, const std::string& Endereco)>;
using TDAZaECFOnAbreNaoFiscal = TDAZaECFOnAbreCupom;
using TDAZaECFOnAbreBilhetePassagem = std::function<void(
    const std::string& Origem, const std::string& Destino, const std::string& Linha, const std::string& Agencia,
    TDateTime DataHora, const std::string& Poltrona, const std::string& Plataforma, TDAZaECFTipoBilhete Tipo,
    const std::string& UFDestino, const std::string& PassageiroRG, const std::string& PassageiroNome,
    const std::string& PassageiroEnd)>;
using TDAZaECFOnVendeItem = std::function<void(
    const std::string& Codigo, const std::string& Descricao, const std::string& AliquotaICMS, double Qtd,
    double ValorUnitario, double ValorDescontoAcrescimo, const std::string& Unidade,
    const std::string& TipoDescontoAcrescimo, const std::string& DescontoAcrescimo)>;
using TDAZaECFOnSubtotalizaCupom = std::function<void(double DescontoAcrescimo, const std::string& MensagemRodape)>;
using TDAZaECFOnSubtotalizaNaoFiscal = TDAZaECFOnSubtotalizaCupom;
using TDAZaECFOnEfetuaPagamento = std::function<void(const std::string& CodFormaPagto, double Valor,
                                                     const std::string& Observacao, bool ImprimeVinculado)>;
using TDAZaECFOnEfetuaPagamentoNaoFiscal = TDAZaECFOnEfetuaPagamento;
using TDAZaECFOnFechaCupom = std::function<void(const std::string& Observacao, int IndiceBMP)>;
using TDAZaECFOnFechaNaoFiscal = TDAZaECFOnFechaCupom;
using TDAZaECFOnCancelaItemVendido = std::function<void(int NumItem)>;
using TDAZaECFOnCancelaItemNaoFiscal = TDAZaECFOnCancelaItemVendido;
using TDAZaECFOnSangria = std::function<void(double Valor, const std::string& Obs, const std::string& DescricaoCNF,
                                             const std::string& DescricaoFPG)>;
using TDAZaECFOnSuprimento = TDAZaECFOnSangria;
using TDAZaECFOnRelatorioGerencial = std::function<void(int Indice)>;

// An error event: Tratado arrives false; set to true it swallows the printer's error and the
// operation goes on as if the printer had done the step.
using TDAZaECFEventoOnError = std::function<void(bool& Tratado)>;
using TDAZaECFOnErrorAbreRelatorioGerencial = std::function<void(bool& Tratado, int Indice)>;

using TDAZaECFOnChangeEstado = std::function<void(TDAZaECFEstado EstadoAnterior, TDAZaECFEstado EstadoAtual)>;

// The caller signs a generated file itself.
using TDAZaECFOnPAFCalcEAD = std::function<void(const std::string& Arquivo)>;
// The caller hands the private key (PEM) of the program's file signature, at each use.
using TDAZaECFOnPAFGetKeyRSA = std::function<void(std::string& Chave)>;

}  // namespace vantre
