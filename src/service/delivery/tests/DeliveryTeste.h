#pragma once
// The delivery desk of the tests' snack bar: ANA (user 1, shift 1) with the delivery right, the
// couriers PEDRO (5) and LUIS (6, inactive), the supervisor GERENTE (2) with the delivery
// cancellation right, a second company beside the first; helpers that write delivery orders of
// a given status and age straight into the database, and a monitor opened as the ribbon opens it.

#include <QDialog>

#include <memory>
#include <string>

#include "DeliveryMonitorTeste.h"
#include "service/delivery/uControleDelivery.h"
#include "service/mesa/tests/MesaTeste.h"
#include "shell/forms/Telas.h"
#include "ui/DataGrid.h"

namespace vantre::test {

class DeliveryTeste : public MesaTeste {
protected:
    void SetUp() override {
        MesaTeste::SetUp();
        Sql("delete from bairro");
        CriaEmpresa(2, "OUTRA LANCHONETE");
        Sql("update usuarios set b_acesso_venda_delivery = true where usu_001 = 1;"
            "update usuarios set b_cancelamento_delivery = true where usu_001 = 2");
        CriaUsuario(5, "PEDRO", "pedro", "", "b_funcao_entregador = true");
        CriaUsuario(6, "LUIS", "luis", "", "b_funcao_entregador = true", 3);
        Sql("insert into clientes (cli_001, emp_001, cli_002, cli_012, celular1, email, cep_003, sit_001) values"
            " (10, 1, 'CARLA SOUZA', '(11) 5555-1234', null, 'carla@cliente.test', 'CENTRO', 4),"
            " (11, 1, 'BRUNO LIMA', null, '11 98888-7777', null, 'VILA NOVA', 4),"
            " (12, 1, 'DIANA BLOQUEADA', '1144443333', null, null, 'CENTRO', 5),"
            " (20, 2, 'CLIENTE DA OUTRA', '1166667777', null, null, 'CENTRO', 4)");
        Sql("update clientes set obs_bloqueio = 'CHEQUE DEVOLVIDO' where cli_001 = 12");
    }
    void TearDown() override {
        Sql("delete from bairro");
        SemTelasDoMonitor();
        MesaTeste::TearDown();
    }

    // The screens the monitor opens by class name, unregistered (the set-up registers the real ones).
    static void SemTelasDoMonitor() {
        for (const char* c : {"TfrmControleDeliveryDetalheVenda", "TfrmControleDeliveryFinaliza",
                              "TfrmControleDeliveryFechamento", "TfrmControleIFOOD", "TfrmDetalheCliente",
                              "TfrmReimpressaoCupom"})
            RemoveTela(c);
    }

    // A delivery order of company `emp`, placed `minutos` ago; `balcao`: collected at the counter
    // (no delivery fee). The sale id.
    int Pedido(int situacao, int minutos, int cliente = 10, bool balcao = false, double total = 42.5, int emp = 1) {
        const int id = ProximoCodigo("venda", "ven_001", emp, "emp_001", "");
        ExecutaSQLParametros(
            "insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, cli_001, usu_001_1, ven_023,"
            " id_caixa_abertura, ven_004, b_taxa_entrega, ven_009) values (:id, :emp, :nro, 'D', :sit, :cli, 1, 'N', 1,"
            " localtimestamp - make_interval(mins => :min), :taxa, :total)",
            VariantArray{id, emp, 100 + id, situacao, cliente, minutos, !balcao, total});
        return id;
    }
    std::unique_ptr<TfrmControleDelivery> Monitor() { return AbreMonitorDelivery(); }
    // The orders the monitor shows, as "number|client" in list order.
    static std::vector<std::string> Linhas(TfrmControleDelivery& m) {
        std::vector<std::string> r;
        const TDataGridModel& g = m.grdVendaDelivery->Model();
        for (int i = 0; i < g.rowCount(); ++i)
            r.push_back(g.Value(i, "nro_venda").AsString() + "|" + g.Value(i, "nome_cliente").AsString());
        return r;
    }
    static std::vector<std::string> Colunas(TfrmControleDelivery& m) {
        std::vector<std::string> r;
        for (const TGridColumn& c : m.grdVendaDelivery->Model().Columns()) r.push_back(c.Caption);
        return r;
    }
    static void Seleciona(TfrmControleDelivery& m, int id_venda) {
        if (!SelecionaPedidoDelivery(m, id_venda)) ADD_FAILURE() << "order " << id_venda << " not listed";
    }
};

}  // namespace vantre::test
