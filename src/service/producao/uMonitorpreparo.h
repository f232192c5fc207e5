#pragma once
// The preparation monitor: one card per sale line of a production place, refreshed every 10 s.
// Mode 1 ("MONITOR DE PRODUÇÃO") lists the lines in production, and "Pronto" hands a line over to
// mode 2 ("MONITOR DE ENTREGA"), which lists the lines ready and not yet delivered; "Entregue"
// takes a line off both. In production, a line older than its product's preparation time is drawn
// green from 15 minutes, yellow from 30 and red from 45. The place chosen ("Todos locais" or a
// printer role) is kept per workstation (PRE_INDICEMONITORPRODUCAO).

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QScrollArea;
class QTimer;

namespace vantre {

// A card's colour by its age.
enum class TCorPreparo { Padrao, Verde, Amarelo, Vermelho };

// `decorrido` "HH:MM" since the launch, `tempo_produto` the product's preparation time in minutes.
// Past the preparation time (their texts compared as "HH:MM"): red at 45 minutes or more, yellow
// from 30, green from 15; otherwise, or younger, the default colour.
TCorPreparo CorTempoPreparo(const std::string& decorrido, int tempo_produto);

// One card: a line of a sale as the monitor shows it.
struct TCartaoPreparo {
    int id_venda = 0;
    int item = 0;
    int nro_venda = 0;
    int cod_produto = 0;
    std::string mesa_delivery;   // the card's caption
    std::string quantidade;      // "1/2", "1/3", "1/4" of a fraction, else "2,00"
    std::string produto;         // with " (size name)" when sold by size
    std::string numero_pedido;
    std::string opcionais;
    std::string garcom;          // "GARÇOM: " + name, empty when none
    std::string tempo_producao;  // "HH:MM" since the launch
    int tempo = 0;               // the product's preparation time
    std::string observacao;
    int item_fracionado = 0;
    int qtde_fracao = 0;         // lines of its fraction group
    bool b_producao = false;
    bool b_entregue = false;
};

class TfrmMonitorpreparo : public QDialog {
    Q_OBJECT
public:
    // modo 1: production; any other: delivery.
    TfrmMonitorpreparo(QWidget* owner, int modo);
    ~TfrmMonitorpreparo() override;

    int Tag = 0;

    QLabel* lbTitulo;
    QComboBox* cbLocal;
    QLabel* lbLegenda[4];
    QScrollArea* sbCartoes;
    QTimer* tmAtualiza;

    int Modo() const { return modo_; }
    const std::vector<TCartaoPreparo>& Cartoes() const { return cartoes_; }
    // The card widgets, in the cards' order.
    const std::vector<QFrame*>& Paineis() const { return paineis_; }
    TCorPreparo Cor(size_t cartao) const;

    // Reads the cards of the company, the mode and the chosen place.
    void AbreConsulta();
    void cbLocalChange();
    void tmAtualizaTimer();
    // The card's line ready (off production), or delivered; the cards are read again.
    void btProntoClick(int id_venda, int item);
    void btEntregueClick(int id_venda, int item);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void MontaCartoes();
    QFrame* CriaPainel(const TCartaoPreparo& c, TCorPreparo cor);

    int modo_;
    std::vector<TCartaoPreparo> cartoes_;
    std::vector<QFrame*> paineis_;
    QWidget* conteudo_ = nullptr;
    QGridLayout* grade_ = nullptr;
};

}  // namespace vantre
