#pragma once
// "IFOOD": the orders waiting at the online-order platform, their lines and options matched
// against the company's products and options, and the operator's confirmation or rejection.
// Confirming registers the buyer when he is not a customer yet, creates the products and options
// the company lacks, confirms the order at the platform and writes it as a delivery sale (status 8,
// so the delivery monitor lists it), then acknowledges the order's events.
//
// The sale, its lines and their options are written in one transaction, the sale's id and order
// number taken under the lock of the company's sales; a platform order becomes at most one sale of
// the company (the unique index of 38_ifood.sql, checked under that lock). An order the platform
// accepted but whose sale could not be written stays listed as confirmed: the next "Confirmar
// Pedido" writes it without calling the platform again.
//
// Opened modally by the delivery monitor, whose token it uses and renews through the owner's
// property "sTokenIFood". The working tables live as long as the screen.

#include <memory>
#include <string>
#include <vector>

#include "base/DataSet.h"
#include "base/DateTime.h"
#include "base/Exception.h"
#include "shell/forms/uFrmModelo.h"

class QLabel;
class QPushButton;

namespace vantre {

class TConexao;
class TDataGrid;
class TPlataformaIFood;

// The order is already a sale of the company (another workstation, an earlier import).
VANTRE_EXCEPTION(EPedidoIFoodImportado, Exception);
inline constexpr const char* kMsgPedidoIFoodImportado = "Este pedido já foi importado.";

// One event of the polls (cdsEventos).
struct TEventoIFood {
    std::string id, code, correlationId;
    TDateTime data, hora;
};

// One waiting order (cdsPedidos).
struct TPedidoIFood {
    std::string id, code, correlationId;
    TDateTime data, hora;
    int shortReference = 0;
    int idcliente = 0;
    std::string cliente, telefone, endereco, nrendereco, bairro, cep;
    double total = 0, delivery = 0;
    std::string forma;
    // The platform accepted its confirmation; only the local write is missing.
    bool confirmado = false;
};

// One line of an order (cdsProdutosMestre).
struct TProdutoIFood {
    bool flag_encontrado = false;
    std::string correlationId;
    int externalCode = 0;
    std::string descricao;  // the company's product name, or the platform's
    std::string nome;       // the platform's name
    double quantidade = 0, valor_unitario = 0, valor_acrescimo = 0, valor_total = 0;
    int idproduto = 0, impressora = 0, situacao = 0;
    int linha = 0;  // the line's position in the order (1, 2 ...)
};

// One option of a line (cdsProdutosOpc); externalCodeOpc 0 stands for a line without options.
struct TOpcionalIFood {
    bool flag_encontrado = false;
    std::string correlationId;
    int externalCodeMestre = 0;
    int externalCodeOpc = 0;
    std::string descricao, descricaoabrev;
    double valor = 0;
    int linha = 0;  // the line it belongs to
};

// Who writes the sale.
struct TOrigemVendaIFood {
    int id_empresa = 0;
    int id_usuario = 0;
    int id_caixa = 0;
    std::string terminal;
};

// Writes the order as a delivery sale of the company: the sale (status 8, kind "D", the platform's
// total and delivery fee, printed lines), its lines in product-code order numbered 1, 2 ... and
// their options, in one transaction. The new sale's id. EPedidoIFoodImportado when the company
// already has a sale of the order; any other failure writes nothing.
int ImportaPedidoIFood(TConexao& conexao, const TOrigemVendaIFood& origem, const TPedidoIFood& pedido,
                       const std::vector<TProdutoIFood>& linhas, const std::vector<TOpcionalIFood>& opcionais);

class TfrmControleIFOOD : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmControleIFOOD(QWidget* owner);
    ~TfrmControleIFOOD() override;

    QLabel* lbToken;
    QLabel* lbTokenIndicacao;  // that a token is held; never the token itself
    TDataGrid* grdPedidos;
    TDataGrid* grdProdutos;
    QPushButton *btVerificarToken, *btConsultarPedidos, *btConfirmarPedido, *btRejeitarPedido,
        *btDespacharPedidos;

    // The working tables.
    std::vector<TEventoIFood> cdsEventos;
    std::vector<TPedidoIFood> cdsPedidos;
    std::vector<TProdutoIFood> cdsProdutosMestre;
    std::vector<TOpcionalIFood> cdsProdutosOpc;

    const std::string& Token() const { return token_; }
    bool TemToken() const { return !token_.empty(); }

    // Showing: the monitor's token, then "Consultar Pedidos".
    void FormShow();
    // A token request; true when a token was given.
    bool btVerificarTokenClick();
    // A token request, then the poll.
    void btConsultarPedidosClick();
    void btConfirmarPedidoClick();
    void btRejeitarPedidoClick();
    void btDespacharPedidosClick() {}

    // The selected order (an index of cdsPedidos), -1 when none; selecting one shows its lines.
    int PedidoAtual() const { return atual_; }
    void SelecionaPedido(int indice);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool Conectado();
    void Poll();
    bool LeDetalhes(TPedidoIFood& pedido);
    bool ConfirmaCliente(TPedidoIFood& pedido);
    bool ConfirmaProdutos(const std::string& correlationId);
    bool ConfirmaOpcionais(const std::string& correlationId);
    void Reconhece(const std::string& correlationId);
    void RemovePedido(const std::string& correlationId);
    bool JaImportado(const std::string& correlationId);
    void GravaLogPolling(int status, const std::string& texto);
    void AtualizaToken(const std::string& token);
    void AtualizaGrades();
    std::vector<TProdutoIFood*> Linhas(const std::string& correlationId);
    std::vector<TOpcionalIFood*> Opcionais(const std::string& correlationId);

    std::unique_ptr<TPlataformaIFood> plataforma_;
    std::string token_;
    int atual_ = -1;
    bool mostrado_ = false;
    TMemDataSet dsPedidos_, dsProdutos_;
};

}  // namespace vantre
