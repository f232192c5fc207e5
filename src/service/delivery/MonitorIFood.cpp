/*
 * Watches the online-order platform for waiting orders and reports the dispatch and delivery of
 * its sales. One TPlataformaIFood does the talking and is handed token_ with each request. Tick
 * stores the outcome that Titulo turns into a caption; Informa serves both status reports, told
 * apart by the despacho flag.
 */
#include "service/delivery/MonitorIFood.h"

#include "service/delivery/PlataformaIFood.h"
#include "shell/db/Conexao.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"

namespace vantre {

MonitorIFood::MonitorIFood(int id_empresa, TConexao& conexao)
    : id_empresa_(id_empresa), conexao_(conexao), plataforma_(std::make_unique<TPlataformaIFood>(id_empresa, conexao)) {
    if (plataforma_->Utiliza()) plataforma_->SolicitaTokenMonitor(token_);
}

// Defined here, where TPlataformaIFood is a complete type, because the unique_ptr needs that to
// delete it.
MonitorIFood::~MonitorIFood() = default;

bool MonitorIFood::Utiliza() const { return plataforma_->Utiliza(); }

void MonitorIFood::Tick() {
    if (!plataforma_->Utiliza() || TPlataformaIFood::EmUso()) return;
    const int r = plataforma_->ConsultaEventosMonitor(token_);
    if (r < 0) return;  // failed or skipped: the caption stays as it was
    consultou_ = true;
    // 1 means orders are waiting; any other result that gets here clears the flag.
    pendentes_ = r == 1;
}

std::string MonitorIFood::Titulo() const {
    if (!consultou_) return {};
    return pendentes_ ? kTituloMonitorIFoodPendente : kTituloMonitorIFood;
}

void MonitorIFood::InformaDespacho(int id_venda) { Informa(id_venda, true); }

void MonitorIFood::InformaEntrega(int id_venda) { Informa(id_venda, false); }

void MonitorIFood::Informa(int id_venda, bool despacho) {
    // Cleared first, so that each early return below leaves the inform reported as not accepted.
    bEnviouEvento_ = false;
    if (!plataforma_->Utiliza()) return;
    TQuery q(conexao_);
    AbreSQL(q,
            "select vendas_pelo_ifood, coalesce(correlation_id_ifood, '') as correlation_id_ifood from venda"
            " where emp_001 = :emp and ven_001 = :venda",
            {id_empresa_, id_venda});
    if (q.IsEmpty() || !q.FieldByName("vendas_pelo_ifood").AsBoolean()) return;
    const std::string pedido = q.FieldByName("correlation_id_ifood").AsString();
    if (pedido.empty()) return;
    bEnviouEvento_ = plataforma_->InformaSituacaoMonitor(token_, pedido, despacho);
}

}  // namespace vantre
