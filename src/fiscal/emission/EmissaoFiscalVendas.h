#pragma once
// The fiscal emission the program installs for its closings and for the cash register closing:
// the NFC-e of a sale (GerarNFCe), its CF-e (GerarCFe) and the sending of the shift's pending NFC-e.

#include <string>
#include <vector>

#include "shell/venda/EmissaoFiscal.h"

namespace vantre {

class TEmissaoFiscalVendas : public EmissaoFiscal {
public:
    // The workstation configuration store, or the given settings file (tests).
    explicit TEmissaoFiscalVendas(std::string arquivoConfiguracao = "");

    // The NFC-e only with a readable certificate file, a state and a CSC; the CF-e only when the
    // SAT settings name a device library or the MF-e; the NF-e only when the invoices registered
    // their issuer and its set-up is good; the fiscal printer's coupon only when the workstation
    // uses one ("Utiliza ECF") of a model this build drives.
    DocumentosEmissao Documentos() const override;
    // GerarCFe.Autorizar, with its return code and message.
    bool AutorizarCFe(int id_venda, int id_empresa, int& codigoRet, std::string& mensagem) override;
    // GerarNFCe.Autorizar; a false result shows its message.
    bool AutorizarNFCe(int id_venda, int id_empresa, TOpNFCe op) override;
    // Each pending sale by its status: 3 and 4 send the offline document, 7 issues it again, 6
    // consults it. One sale's failure is that sale's error line; the run goes on. A sale whose
    // send met no authority is a failure: its offline document stays pending, a document issued
    // again stays sent without an answer. The lines go to
    // "NFCe/NFCeContingencia/log_transmissao<dd_mm_yyyy_hh_nn>.txt".
    bool EnviaNFCeContingencia(const std::vector<NFCePendente>& vendas, int& qtde_notas) override;
    void DocumentoJaEmitido(int id_venda, int id_empresa) override;
    // GerarECF.Emitir; a false result shows its message. True only once the sale holds its coupon.
    bool EmitirECF(int id_venda, int id_empresa) override;
    // The sale's NF-e, by the issuer the invoices registered (false when none is).
    bool EmitirNFe(int id_venda, int id_usuario) override;

    // The log file of the last run of EnviaNFCeContingencia ("" when nothing was processed).
    const std::string& ArquivoLog() const { return arquivoLog_; }

private:
    std::string arquivo_;
    std::string arquivoLog_;
};

// Installs the program's fiscal emission (DefineEmissaoFiscal), once.
void InstalaEmissaoFiscal();

}  // namespace vantre
