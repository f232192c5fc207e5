/*
 * Shows sale lines as a grid of coloured cards and lets the user move a line from production to
 * ready and to delivered. The database holds the state: the buttons update the line's flags and
 * then call AbreConsulta, as the timer and the place combo also do. AbreConsulta fills cartoes_
 * and hands over to MontaCartoes, which discards the old panels and builds new ones, so cartoes_
 * and paineis_ match by index. The constructor restores the place and loads the first cards before
 * it connects the combo and starts the timer; done stops the timer and saves the place.
 */
#include "service/producao/uMonitorpreparo.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "base/Format.h"
#include "base/SettingsStore.h"
#include "base/TextUtils.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "shell/menu/uMenu.h"
#include "ui/EventBoundary.h"
#include "ui/GridStyles.h"

namespace vantre {

namespace {

constexpr const char* kChaveLocal = "PRE_INDICEMONITORPRODUCAO";
// Four cards of 300 px with three gaps of 8 take 1224 px, which fits the opening width of 1280
// less the dialog's margins. Keep that sum in view when changing this, the card width or the
// spacing.
constexpr int kColunas = 4;

// The lines of the company's sales still in service (not at a workstation, closed or cancelled)
// that go to a production place, of the chosen place (0: all) and mode (1: in production; else
// ready and not delivered). The age in whole minutes since the launch, by the server's clock.
constexpr const char* kSqlCartoes =
    "select vi.ven_001 as id_venda, vi.ite_001 as item, v.ven_029 as nro_venda, vi.mat_001 as cod_produto,"
    " case v.ven_024 when 'M' then coalesce(m.mes_002, '') when 'D' then 'DELIVERY'"
    "  when 'C' then 'COMANDA ' || coalesce(v.ven_026::text, '') else 'VENDA' end as mesa_delivery,"
    " case when vi.quantidade_impressao > 0 then vi.quantidade_impressao else vi.ite_002 end as quantidade,"
    " coalesce(mt.mat_003, '') || case when vi.b_venda_tamanho then ' (' || coalesce(case vi.tamanho"
    "  when 'P' then d.tamanho_p when 'M' then d.tamanho_m when 'G' then d.tamanho_g when 'GG' then d.tamanho_gg"
    "  when 'E' then d.tamanho_extra end, vi.tamanho, '') || ')' else '' end as produto,"
    " coalesce(vi.numero_pedido::text, '') as numero_pedido,"
    " coalesce(fn_string_opcionais(vi.ven_001, vi.ite_001, vi.emp_001, false), '') as opcionais,"
    " case when u.usu_002 is null then '' else 'GARÇOM: ' || u.usu_002 end as garcom,"
    " greatest(0, floor(extract(epoch from localtimestamp - vi.data_hora_lancamento) / 60))::integer as minutos,"
    " coalesce(mt.tempo_producao, 0) as tempo, coalesce(vi.ite_006, '') as observacao,"
    " coalesce(vi.item_fracionado, 0) as item_fracionado,"
    " case when coalesce(vi.item_fracionado, 0) > 0 then (select count(*) from vendaitem f where"
    "  f.emp_001 = vi.emp_001 and f.ven_001 = vi.ven_001 and f.item_fracionado = vi.item_fracionado"
    "  and f.sit_001 = 4)::integer else 0 end as qtde_fracao,"
    " vi.b_producao, vi.b_entregue"
    " from vendaitem vi"
    " join venda v on v.emp_001 = vi.emp_001 and v.ven_001 = vi.ven_001"
    " left join materiais mt on mt.emp_001 = vi.emp_001 and mt.mat_001 = vi.mat_001"
    " left join mesa m on m.emp_001 = v.emp_001 and m.mes_001 = v.ven_025"
    " left join usuarios u on u.usu_001 = vi.gar_001"
    " left join desc_tamanho_material d on d.id_empresa = vi.emp_001"
    " where vi.emp_001 = :emp and vi.sit_001 = 4 and vi.ite_013 > 0 and v.sit_001 not in (0, 1, 2)"
    "  and (:indice = 0 or vi.ite_013 = :indice)"
    "  and case when :modo = 1 then vi.b_producao else not vi.b_producao and not vi.b_entregue end"
    " order by vi.ven_001, vi.ite_001";

// The quantity of a card: a fraction's part as "1/2", "1/3" or "1/4" (empty for another part),
// any other line with two decimals.
std::string QuantidadeCartao(double quantidade, int item_fracionado) {
    if (item_fracionado > 0) {
        // Rounding to thousandths absorbs longer decimals and inexact doubles: 0.3333 gives 333
        // and so "1/3", while 0.33 gives 330 and an empty text.
        const long milesimos = std::lround(quantidade * 1000);
        if (milesimos == 500) return "1/2";
        if (milesimos == 333) return "1/3";
        if (milesimos == 250) return "1/4";
        return "";
    }
    return FormatFloat("0.00", quantidade);
}

const char* CorTexto(TCorPreparo cor) {
    switch (cor) {
        case TCorPreparo::Verde: return "#3CDC3C";
        case TCorPreparo::Amarelo: return "#FFE135";
        case TCorPreparo::Vermelho: return "#FF4040";
        // The default leaves the switch and shares the white at the end.
        case TCorPreparo::Padrao: break;
    }
    return "#FFFFFF";
}

}  // namespace

TCorPreparo CorTempoPreparo(const std::string& decorrido, int tempo_produto) {
    // With zero-padded "HH:MM" on both sides, text order is time order. The test is strict: for a
    // preparation time of 20, "00:20" keeps the default colour and "00:21" turns green.
    if (!(decorrido > SegundosParaTempo(tempo_produto))) return TCorPreparo::Padrao;
    const int minutos = HoraParaMinutos(decorrido);
    // Tested from the highest limit down, since 50 minutes would also pass the tests for 30 and
    // 15. The limits count from the launch, not from the end of the preparation time: a 40-minute
    // product goes from the default straight to yellow at 41.
    if (minutos >= 45) return TCorPreparo::Vermelho;
    if (minutos >= 30) return TCorPreparo::Amarelo;
    if (minutos >= 15) return TCorPreparo::Verde;
    return TCorPreparo::Padrao;
}

TfrmMonitorpreparo::TfrmMonitorpreparo(QWidget* owner, int modo) : QDialog(owner), modo_(modo) {
    setObjectName("frmMonitorpreparo");
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setFont(TahomaFont(12));
    setStyleSheet("QDialog#frmMonitorpreparo { background: #1E2A36; } QLabel { color: white; }");
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(8, 8, 8, 8);

    auto* topo = new QHBoxLayout;
    lbTitulo = new QLabel(QString::fromUtf8(modo == 1 ? "MONITOR DE PRODUÇÃO" : "MONITOR DE ENTREGA"), this);
    lbTitulo->setObjectName("lbTitulo");
    QFont ft = lbTitulo->font();
    ft.setPointSize(20);
    ft.setBold(true);
    lbTitulo->setFont(ft);
    topo->addWidget(lbTitulo, 1);
    cbLocal = new QComboBox(this);
    cbLocal->setObjectName("cbLocal");
    // The position in this list is the place's number: the query compares it with ite_013 and done
    // saves it. "Cozinha" selects ite_013 = 2, so reordering the entries would change both the
    // filter and the meaning of saved values.
    for (const char* l : {"Todos locais", "Balcão", "Cozinha", "Bar", "Cozinha 2", "Bar 2"}) cbLocal->addItem(QString::fromUtf8(l));
    cbLocal->setMinimumWidth(180);
    topo->addWidget(cbLocal);
    v->addLayout(topo);

    auto* legenda = new QHBoxLayout;
    const char* textos[4] = {"Até 15 minutos", "15 a 30 minutos", "30 a 45 minutos", "Acima de 45 min."};
    // Runs in step with textos. Legend and cards both take their colours from CorTexto, but the
    // limits in the texts repeat those of CorTempoPreparo by hand.
    const TCorPreparo cores[4] = {TCorPreparo::Padrao, TCorPreparo::Verde, TCorPreparo::Amarelo, TCorPreparo::Vermelho};
    for (int i = 0; i < 4; ++i) {
        lbLegenda[i] = new QLabel(QString::fromUtf8(textos[i]), this);
        lbLegenda[i]->setObjectName(QString("lbLegenda%1").arg(i + 1));
        lbLegenda[i]->setStyleSheet(QString("color: %1; font-weight: bold;").arg(CorTexto(cores[i])));
        legenda->addWidget(lbLegenda[i]);
    }
    legenda->addStretch(1);
    v->addLayout(legenda);

    sbCartoes = new QScrollArea(this);
    sbCartoes->setObjectName("sbCartoes");
    sbCartoes->setWidgetResizable(true);
    sbCartoes->setStyleSheet("QScrollArea { background: transparent; border: none; }");
    conteudo_ = new QWidget(sbCartoes);
    conteudo_->setObjectName("pnCartoes");
    conteudo_->setStyleSheet("QWidget#pnCartoes { background: #1E2A36; }");
    grade_ = new QGridLayout(conteudo_);
    // Keeps a few cards packed in the top left corner instead of spread over the whole area.
    grade_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    grade_->setSpacing(8);
    sbCartoes->setWidget(conteudo_);
    v->addWidget(sbCartoes, 1);

    tmAtualiza = new QTimer(this);
    tmAtualiza->setObjectName("tmAtualiza");
    tmAtualiza->setInterval(10000);
    connect(tmAtualiza, &QTimer::timeout, this, [this] { RunGuarded([this] { tmAtualizaTimer(); }); });

    const int indice = LerInteiroXML(kChaveLocal, ArquivoConfiguracao(), 0);
    cbLocal->setCurrentIndex(indice >= 0 && indice < cbLocal->count() ? indice : 0);
    // The query reads the combo, so the index has to be set first. The connect comes after, so
    // restoring the place does not cause a second read.
    AbreConsulta();
    connect(cbLocal, &QComboBox::currentIndexChanged, this, [this] { RunGuarded([this] { cbLocalChange(); }); });
    tmAtualiza->start();
    resize(1280, 720);
}

TfrmMonitorpreparo::~TfrmMonitorpreparo() = default;

void TfrmMonitorpreparo::showEvent(QShowEvent* e) {
    // Without a menu, or with an empty caption, the title stays as it was.
    if (TfrmMenu* menu = frmMenu(); menu && !menu->cabecalho.empty())
        setWindowTitle(QString::fromStdString(menu->cabecalho));
    QDialog::showEvent(e);
}

void TfrmMonitorpreparo::done(int r) {
    // QDialog sends accept, reject and the window's close button through done, so the place is
    // saved whichever way the user closes. Stopping the timer keeps a closed monitor from querying
    // on; only the constructor starts it.
    tmAtualiza->stop();
    GravaNumeroXML(kChaveLocal, cbLocal->currentIndex(), ArquivoConfiguracao());
    QDialog::done(r);
}

void TfrmMonitorpreparo::AbreConsulta() {
    auto q = CriaQuery();
    // The values follow the order in which the names first appear in the SQL: :emp, :indice,
    // :modo. Repeated names take no second value.
    AbreSQL(*q, kSqlCartoes, {ProjetoAtual().iEmp, cbLocal->currentIndex(), modo_});
    // Rows are gathered aside and moved in at the end, so an exception halfway leaves cartoes_
    // still matching the cards on screen.
    std::vector<TCartaoPreparo> lidos;
    for (q->First(); !q->Eof(); q->Next()) {
        TCartaoPreparo c;
        c.id_venda = q->FieldByName("id_venda").AsInteger();
        c.item = q->FieldByName("item").AsInteger();
        c.nro_venda = q->FieldByName("nro_venda").AsInteger();
        c.cod_produto = q->FieldByName("cod_produto").AsInteger();
        c.mesa_delivery = q->FieldByName("mesa_delivery").AsString();
        c.item_fracionado = q->FieldByName("item_fracionado").AsInteger();
        c.quantidade = QuantidadeCartao(q->FieldByName("quantidade").AsFloat(), c.item_fracionado);
        c.produto = q->FieldByName("produto").AsString();
        c.numero_pedido = q->FieldByName("numero_pedido").AsString();
        c.opcionais = q->FieldByName("opcionais").AsString();
        c.garcom = q->FieldByName("garcom").AsString();
        // "HH:MM" reads back as two-digit hours: an age of 100 hours or more shows as 99:59.
        c.tempo_producao = SegundosParaTempo(std::min(q->FieldByName("minutos").AsInteger(), 99 * 60 + 59));
        c.tempo = q->FieldByName("tempo").AsInteger();
        c.observacao = q->FieldByName("observacao").AsString();
        c.qtde_fracao = q->FieldByName("qtde_fracao").AsInteger();
        c.b_producao = q->FieldByName("b_producao").AsBoolean();
        c.b_entregue = q->FieldByName("b_entregue").AsBoolean();
        lidos.push_back(std::move(c));
    }
    cartoes_ = std::move(lidos);
    MontaCartoes();
}

TCorPreparo TfrmMonitorpreparo::Cor(size_t cartao) const {
    // Ages are coloured in production alone. A position past the end, as after a refresh that
    // returned fewer cards, gets the default colour.
    if (modo_ != 1 || cartao >= cartoes_.size()) return TCorPreparo::Padrao;
    return CorTempoPreparo(cartoes_[cartao].tempo_producao, cartoes_[cartao].tempo);
}

void TfrmMonitorpreparo::MontaCartoes() {
    // A card's own button may be the one that asked for this: the old cards go after the event.
    for (QFrame* p : paineis_) {
        grade_->removeWidget(p);
        // deleteLater frees the panel once control is back in the event loop; hiding it now keeps
        // the old card from showing among the new ones until then.
        p->hide();
        p->deleteLater();
    }
    paineis_.clear();
    for (size_t i = 0; i < cartoes_.size(); ++i) {
        QFrame* p = CriaPainel(cartoes_[i], Cor(i));
        // Fills row by row: index 5 lands in row 1, column 1, both counted from zero.
        grade_->addWidget(p, int(i) / kColunas, int(i) % kColunas);
        paineis_.push_back(p);
    }
}

QFrame* TfrmMonitorpreparo::CriaPainel(const TCartaoPreparo& c, TCorPreparo cor) {
    auto* p = new QFrame(conteudo_);
    p->setObjectName(QString("cartao_%1_%2").arg(c.id_venda).arg(c.item));
    p->setFixedWidth(300);
    // QLabel derives from QFrame, so a plain QFrame rule would also draw the border around the
    // labels; the object name limits it to the card. The QLabel rule puts the card's colour over
    // the dialog's white.
    p->setStyleSheet(QString("QFrame#%1 { background: #2F3E4E; border: 1px solid #5A7188; border-radius: 6px; }"
                             " QLabel { color: %2; }")
                         .arg(p->objectName(), QString::fromUtf8(CorTexto(cor))));
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(8, 6, 8, 6);
    v->setSpacing(2);
    // Adds one text to the card, from top to bottom in call order. A size of 0 keeps the label's
    // own font size.
    auto rotulo = [&](const std::string& texto, const char* nome, int tamanho = 0, bool negrito = false) {
        auto* l = new QLabel(QString::fromStdString(texto), p);
        l->setObjectName(nome);
        l->setWordWrap(true);
        QFont f = l->font();
        if (tamanho > 0) f.setPointSize(tamanho);
        f.setBold(negrito);
        l->setFont(f);
        v->addWidget(l);
        return l;
    };
    rotulo(c.mesa_delivery, "lbMesa", 15, true);
    rotulo(c.quantidade + "  " + c.produto, "lbProduto", 13, true);
    // The optional texts get a label only when filled, so the card has no blank rows.
    if (!c.opcionais.empty()) rotulo(c.opcionais, "lbOpcionais");
    if (!c.observacao.empty()) rotulo(c.observacao, "lbObservacao");
    if (!c.garcom.empty()) rotulo(c.garcom, "lbGarcom");
    rotulo("Pedido: " + c.numero_pedido, "lbPedido");
    rotulo("Tempo: " + c.tempo_producao + "    Tempo Produção: " + SegundosParaTempo(c.tempo), "lbTempo", 0, true);
    auto* botoes = new QHBoxLayout;
    // Copied because c refers to an element of cartoes_, which the next refresh replaces, while
    // the click handlers run after this method has returned.
    const int venda = c.id_venda, item = c.item;
    if (modo_ == 1) {
        auto* b = new QPushButton("Pronto", p);
        b->setObjectName("btPronto");
        b->setMinimumHeight(36);
        connect(b, &QPushButton::clicked, this, [this, venda, item] { RunGuarded([=, this] { btProntoClick(venda, item); }); });
        botoes->addWidget(b);
    }
    // Offered in both modes, so a line can go from production straight to delivered.
    auto* e = new QPushButton("Entregue", p);
    e->setObjectName("btEntregue");
    e->setMinimumHeight(36);
    connect(e, &QPushButton::clicked, this, [this, venda, item] { RunGuarded([=, this] { btEntregueClick(venda, item); }); });
    botoes->addWidget(e);
    v->addLayout(botoes);
    return p;
}

void TfrmMonitorpreparo::cbLocalChange() { AbreConsulta(); }

void TfrmMonitorpreparo::tmAtualizaTimer() { AbreConsulta(); }

void TfrmMonitorpreparo::btProntoClick(int id_venda, int item) {
    // b_entregue is left alone: a line where it is false now meets the delivery monitor's
    // condition and appears there at its next read.
    ExecutaSQLParametros("update vendaitem set b_producao=false where ven_001=:venda and ite_001=:item and emp_001=:emp",
                         VariantArray{id_venda, item, ProjetoAtual().iEmp});
    AbreConsulta();
}

void TfrmMonitorpreparo::btEntregueClick(int id_venda, int item) {
    // Both flags matter: production lists by b_producao alone, so b_entregue by itself would leave
    // the card there, and b_entregue=true is what keeps the line out of delivery.
    ExecutaSQLParametros(
        "update vendaitem set b_producao=false, b_entregue=true where ven_001=:venda and ite_001=:item and emp_001=:emp",
        VariantArray{id_venda, item, ProjetoAtual().iEmp});
    AbreConsulta();
}

}  // namespace vantre
