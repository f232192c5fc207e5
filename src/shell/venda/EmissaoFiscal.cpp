#include "shell/venda/EmissaoFiscal.h"

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"

namespace vantre {

namespace {

// Without the fiscal emission nothing can be sent: an empty list is done, any pending document
// is a failure the operator is asked about.
class EmissaoFiscalAusente final : public EmissaoFiscal {
public:
    bool EnviaNFCeContingencia(const std::vector<NFCePendente>& vendas, int& qtde_notas) override {
        qtde_notas = 0;
        // Cancelled sales have nothing to send, so a list holding only those succeeds like an
        // empty one.
        for (const NFCePendente& v : vendas)
            if (!v.sat_cancelado) return false;
        return true;
    }
};

EmissaoFiscalAusente g_ausente;
EmissaoFiscal* g_emissao = nullptr;

}  // namespace

EmissaoFiscal& EmissaoFiscalAtual() { return g_emissao ? *g_emissao : g_ausente; }
void DefineEmissaoFiscal(EmissaoFiscal* emissao) { g_emissao = emissao; }

void EmiteCFeUltimaVenda() {
    EmissaoFiscal& emissao = EmissaoFiscalAtual();
    if (!emissao.Documentos().sat) {
        MessageBox("Emissão de CF-e (SAT) não disponível nesta estação!", "Atenção", DialogIcon::Information);
        return;
    }
    const int emp = ProjetoAtual().iEmp;
    int id = 0;
    // With no closed sale max() yields NULL, so the id is tested as well as the result.
    if (!BuscaValorInteiro(id, "select max(ven_001) from venda where emp_001=:emp and sit_001=1", {emp}, "", false) ||
        id <= 0)
        return;
    std::string tipofiscal;
    BuscaValorString(tipofiscal, "select coalesce(tipofiscal, '') from venda where ven_001=:id and emp_001=:emp",
                     {id, emp}, "", false);
    if (!tipofiscal.empty()) {
        MessageBox("Arquivo fiscal já emitido para esta venda", "Atenção", DialogIcon::Information);
        return;
    }
    try {
        // A false return is a refusal with its code; device and communication failures arrive as
        // exceptions.
        int codigo = 0;
        std::string mensagem;
        if (!emissao.AutorizarCFe(id, emp, codigo, mensagem))
            MessageBox("Código erro SAT: " + std::to_string(codigo) + "\r\n" + mensagem, "Atenção", DialogIcon::Warning);
    } catch (const EAbort&) {
        // Caught ahead of std::exception so that a silent abort is not shown as a SAT failure.
        throw;
    } catch (const std::exception& e) {
        MessageBox(std::string("Problema ao comunicar-se com o SAT. Detalhes do erro:\r\n") + e.what(), "Atenção",
                   DialogIcon::Error);
    }
}

}  // namespace vantre
