/*
 * Edits one report template in memory and shows the result after each change. The dialog loads the
 * file into report_, and the lists, fields and layout drawing refer to bands and objects by name,
 * so names must be filled and be looked up again for each action. Buttons, fields and mouse
 * gestures end in the same editing methods, which check their input, change report_, refresh the
 * widgets and call AtualizaPreview. That preview opens the datasets on the connection, prepares
 * the report and draws its first page. While widgets are being filled, carregando_ is true so that
 * their signals do not write back or reload. The template file changes when Salva runs, not
 * before.
 */
#include "shell/gerador/uGeradorDesigner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMouseEvent>
#include <QPainter>
#include <QTabWidget>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <sstream>

#include "base/Text.h"
#include "base/Workstation.h"
#include "report/ReportEngine.h"
#include "report/ReportRender.h"
#include "report/ReportTemplate.h"
#include "shell/db/RelatorioSql.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

// The order is used twice: Faixas stacks the bands on the layout in it, and the band type combo
// lists the kinds in it. A kind left out here would be neither drawn nor offered for adding.
constexpr TBandKind kTipos[] = {TBandKind::PageHeader, TBandKind::Title,       TBandKind::ColumnHeader,
                                TBandKind::GroupHeader, TBandKind::Detail,     TBandKind::SubDetail,
                                TBandKind::GroupFooter, TBandKind::Summary,    TBandKind::PageFooter};

QString Q(const std::string& s) { return QString::fromStdString(s); }

// "a b, c" -> {"a", "b", "c"}
std::vector<std::string> Nomes(const std::string& texto) {
    std::string t = texto;
    // Commas turn into spaces so that one stream extraction splits on both and skips empty pieces:
    // ", de,,ate " gives {"de", "ate"}. A name therefore cannot contain a space or a comma.
    std::replace(t.begin(), t.end(), ',', ' ');
    std::istringstream in(t);
    std::vector<std::string> r;
    for (std::string n; in >> n;) r.push_back(n);
    return r;
}

// The way back from Nomes, joined with single spaces: {"de", "ate"} gives "de ate". MostraDataSet
// shows this text and AplicaDataSet splits it again, so order and content must survive the round
// trip.
std::string Junta(const std::vector<std::string>& nomes) {
    std::string r;
    for (const auto& n : nomes) r += (r.empty() ? "" : " ") + n;
    return r;
}

// Counts up from 1 and takes the first number not in use, so gaps are filled: with Banda1 and
// Banda3 present, the prefix "Banda" gives Banda2. The list's elements must be pointer-like and
// have a Name.
template <class Lista>
std::string NomeLivre(const Lista& existentes, const std::string& prefixo) {
    for (int n = 1;; ++n) {
        std::string nome = prefixo + std::to_string(n);
        if (std::none_of(existentes.begin(), existentes.end(), [&](const auto& o) { return o->Name == nome; }))
            return nome;
    }
}

}  // namespace

// These texts are shown to the user in the band list, the type combo and the layout's title
// strips. A new kind needs its case here, otherwise it falls through to the empty text.
const char* NomeTipoBanda(TBandKind kind) {
    switch (kind) {
        case TBandKind::PageHeader: return "Cabeçalho de página";
        case TBandKind::Title: return "Título";
        case TBandKind::ColumnHeader: return "Cabeçalho de colunas";
        case TBandKind::GroupHeader: return "Cabeçalho de grupo";
        case TBandKind::Detail: return "Detalhe";
        case TBandKind::SubDetail: return "Subdetalhe";
        case TBandKind::GroupFooter: return "Rodapé de grupo";
        case TBandKind::Summary: return "Sumário";
        case TBandKind::PageFooter: return "Rodapé de página";
    }
    return "";
}

// ---- the layout ----

TLayoutRelatorio::TLayoutRelatorio(TfrmGeradorDesigner& designer, QWidget* parent)
    : QWidget(parent), designer_(designer) {
    // Without tracking, move events arrive only while a button is held, which is all that dragging
    // needs.
    setMouseTracking(false);
    setAutoFillBackground(true);
}

// Computes the strips afresh on each call, so painting, hit testing and the size hint agree with
// the current report and nothing has to be invalidated. Each band takes a title strip of
// kFaixaTitulo and then its own area; only the area is stored. The width is the page without its
// margins, at least 100.
std::vector<TLayoutRelatorio::Faixa> TLayoutRelatorio::Faixas() const {
    const TReport& r = const_cast<TfrmGeradorDesigner&>(designer_).Relatorio();
    const int largura = int(std::max(100.0, r.Page.Width - r.Page.MarginLeft - r.Page.MarginRight));
    std::vector<Faixa> faixas;
    int y = 0;
    for (TBandKind k : kTipos)
        for (TReportBand* b : r.BandsOf(k)) {
            y += kFaixaTitulo;
            // Rounds to the nearest pixel and keeps very flat bands visible: 19.6 becomes 20, and
            // 2 becomes 4.
            const int h = std::max(4, int(b->Height + 0.5));
            faixas.push_back({b, QRect(0, y, largura, h)});
            y += h;
        }
    return faixas;
}

// The title strip lies outside Area, so a point on it belongs to no band and gives nullopt.
std::optional<TLayoutRelatorio::Faixa> TLayoutRelatorio::FaixaEm(const QPoint& p) const {
    for (const Faixa& f : Faixas())
        if (f.Area.contains(p)) return f;
    return std::nullopt;
}

// Searches from the last object to the first because paintEvent draws them in forward order: where
// two overlap, the one on top is found. canto is written only on a hit, so a caller must check the
// returned pointer before using it.
TReportObject* TLayoutRelatorio::ObjetoEm(const Faixa& f, const QPoint& p, bool& canto) {
    for (auto it = f.Banda->Objects.rbegin(); it != f.Banda->Objects.rend(); ++it) {
        const TReportObject& o = **it;
        const QRectF caixa(f.Area.left() + o.Left, f.Area.top() + o.Top, o.Width, o.Height);
        // The box grows by one pixel to the right and below because drawRect puts its right and
        // bottom lines there; a click on the visible border still counts as a hit.
        if (!caixa.adjusted(0, 0, 1, 1).contains(p)) continue;
        // The resize corner is the last kCanto pixels in both directions, where paintEvent draws
        // the blue square of the selected object. A press anywhere else on the object moves it.
        canto = p.x() >= caixa.right() - kCanto && p.y() >= caixa.bottom() - kCanto;
        return it->get();
    }
    return nullptr;
}

// Gives the area in layout coordinates, without the title strip; an unknown name gives a null
// rectangle.
QRect TLayoutRelatorio::AreaBanda(const std::string& banda) const {
    for (const Faixa& f : Faixas())
        if (f.Banda->Name == banda) return f.Area;
    return {};
}

QSize TLayoutRelatorio::sizeHint() const {
    const auto faixas = Faixas();
    const TReport& r = const_cast<TfrmGeradorDesigner&>(designer_).Relatorio();
    const int largura = int(std::max(100.0, r.Page.Width - r.Page.MarginLeft - r.Page.MarginRight));
    // QRect::bottom() is the last row inside the rectangle, so adding 2 gives one spare pixel
    // below it, just as the width gets one. A single band 20 high ends at row kFaixaTitulo + 19
    // and asks for kFaixaTitulo + 21. An empty report still gets the height of one strip.
    return {largura + 1, faixas.empty() ? kFaixaTitulo : faixas.back().Area.bottom() + 2};
}

void TLayoutRelatorio::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xF0, 0xF0, 0xF0));
    const std::string bandaAtual = designer_.BandaAtual(), objetoAtual = designer_.ObjetoAtual();
    for (const Faixa& f : Faixas()) {
        const QRect titulo(f.Area.left(), f.Area.top() - kFaixaTitulo, f.Area.width(), kFaixaTitulo);
        p.fillRect(titulo, f.Banda->Name == bandaAtual ? QColor(0x84, 0xA6, 0xC1) : QColor(0xC9, 0xD8, 0xE4));
        p.setPen(Qt::black);
        p.drawText(titulo.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::fromStdString(f.Banda->Name) + " - " + NomeTipoBanda(f.Banda->BandKind));
        p.fillRect(f.Area, Qt::white);
        p.setPen(QColor(0xA0, 0xA0, 0xA0));
        p.drawRect(f.Area.adjusted(0, 0, -1, -1));
        for (const auto& o : f.Banda->Objects) {
            const QRect caixa(int(f.Area.left() + o->Left), int(f.Area.top() + o->Top), int(o->Width), int(o->Height));
            // Both names are compared because object names are unique only inside their band: two
            // bands may each have a Texto1.
            const bool atual = f.Banda->Name == bandaAtual && o->Name == objetoAtual;
            p.setPen(atual ? QPen(Qt::blue, 1, Qt::DashLine) : QPen(Qt::darkGray));
            p.drawRect(caixa);
            if (auto* t = dynamic_cast<const TReportText*>(o.get())) {
                p.setPen(Qt::black);
                // A bound field takes precedence over the text and is shown in brackets, so a text
                // with DataField "total" appears as [total] whatever its Text holds.
                p.drawText(caixa.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                           QString::fromStdString(t->DataField.empty() ? t->Text : "[" + t->DataField + "]"));
            }
            if (atual) p.fillRect(caixa.right() - kCanto + 1, caixa.bottom() - kCanto + 1, kCanto, kCanto, Qt::blue);
        }
    }
}

// Starts a possible drag. The old pointers are dropped first, so a press outside the bands leaves
// nothing to drag. The object's position and size are kept as they were at the press, because
// Arrasta computes from them. A press on an empty part of a band passes an empty object name to
// Seleciona.
void TLayoutRelatorio::mousePressEvent(QMouseEvent* event) {
    objeto_ = nullptr;
    banda_ = nullptr;
    inicio_ = event->position().toPoint();
    const auto f = FaixaEm(inicio_);
    if (!f) return;
    banda_ = f->Banda;
    objeto_ = ObjetoEm(*f, inicio_, redimensiona_);
    if (objeto_) {
        left_ = objeto_->Left;
        top_ = objeto_->Top;
        width_ = objeto_->Width;
        height_ = objeto_->Height;
    }
    designer_.Seleciona(banda_->Name, objeto_ ? objeto_->Name : std::string());
}

void TLayoutRelatorio::mouseMoveEvent(QMouseEvent* event) {
    if (objeto_ && (event->buttons() & Qt::LeftButton)) Arrasta(event->position().toPoint());
}

// Needs objeto_ to be set; both callers check it. Each step starts from the values saved at the
// press and not from the last step, so limits do not add up: with left_ 10, a move of -25 gives 0,
// and coming back to -5 gives 5. It writes straight into the object and only repaints, since a
// full preview would query the database on each mouse move.
void TLayoutRelatorio::Arrasta(const QPoint& pos) {
    const QPoint d = pos - inicio_;
    if (redimensiona_) {
        // A size never drops below 4 while dragging, so the object stays large enough to grab:
        // width 120 dragged by -118 gives 4 and not 2.
        objeto_->Width = std::max(4.0, width_ + d.x());
        objeto_->Height = std::max(4.0, height_ + d.y());
    } else {
        objeto_->Left = std::max(0.0, left_ + d.x());
        objeto_->Top = std::max(0.0, top_ + d.y());
    }
    update();
}

// Ends the drag by sending the final values through the designer's own methods. The object already
// holds them from Arrasta; the call is what refreshes the fields and the preview. A simple click
// on an object takes the same path with a distance of zero.
void TLayoutRelatorio::mouseReleaseEvent(QMouseEvent* event) {
    if (!objeto_ || !banda_) return;
    Arrasta(event->position().toPoint());
    // Names and numbers are copied before objeto_ is cleared, because the designer looks the
    // object up by name and the cleared pointer already marks the drag as over.
    const std::string banda = banda_->Name, nome = objeto_->Name;
    const double l = objeto_->Left, t = objeto_->Top, w = objeto_->Width, h = objeto_->Height;
    objeto_ = nullptr;
    RunGuarded([&] {
        if (redimensiona_) designer_.RedimensionaObjeto(banda, nome, w, h);
        else designer_.MoveObjeto(banda, nome, l, t);
    });
}

// A double click on a free spot of a band adds a text with its top left corner there, measured
// from the band's area. On an existing object or outside the bands it does nothing.
void TLayoutRelatorio::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const auto f = FaixaEm(pos);
    bool canto = false;
    if (!f || ObjetoEm(*f, pos, canto)) return;
    const std::string banda = f->Banda->Name;
    const double left = pos.x() - f->Area.left(), top = pos.y() - f->Area.top();
    // The designer's methods throw on refused input, and an exception must not leave a Qt event
    // handler.
    RunGuarded([&] {
        TReportText& t = designer_.AdicionaTexto(banda, "Texto", left, top, 120, 16);
        designer_.Seleciona(banda, t.Name);
    });
}

// ---- the designer ----

TfrmGeradorDesigner::TfrmGeradorDesigner(std::string arquivo, TConexao& conexao, QWidget* owner)
    : QDialog(owner), arquivo_(std::move(arquivo)), conexao_(conexao) {
    // The file is read and parsed before the first widget is made, so a file that cannot be read
    // ends the construction with the message below.
    std::string texto;
    if (!ReadWholeFile(arquivo_, texto)) throw EInOutError("Arquivo \"" + arquivo_ + "\" não encontrado.");
    report_ = LoadReportTemplate(texto);
    // Bands and objects are chosen by name: a template that left some unnamed gets free names.
    for (auto& b : report_->Bands) {
        // The names already present are taken into account, including those given in earlier
        // rounds of this loop, so two unnamed bands become Banda1 and Banda2. Objects are numbered
        // per band.
        if (b->Name.empty()) b->Name = NomeLivre(report_->Bands, "Banda");
        for (auto& o : b->Objects)
            if (o->Name.empty()) o->Name = NomeLivre(b->Objects, dynamic_cast<TReportText*>(o.get()) ? "Texto" : "Objeto");
    }

    setObjectName("TfrmGeradorDesigner");
    setWindowTitle("Designer de relatórios");
    resize(1100, 700);
    auto* h = new QHBoxLayout(this);

    // The editing controls scroll in a column of their own, so the screen fits a 768-pixel screen.
    auto* areaEsquerda = new QScrollArea(this);
    areaEsquerda->setObjectName("areaEdicao");
    areaEsquerda->setWidgetResizable(true);
    areaEsquerda->setFrameShape(QFrame::NoFrame);
    areaEsquerda->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* painelEsquerda = new QWidget(areaEsquerda);
    areaEsquerda->setWidget(painelEsquerda);
    h->addWidget(areaEsquerda, 1);
    auto* esquerda = new QVBoxLayout(painelEsquerda);
    esquerda->addWidget(new QLabel("Bandas", this));
    lbBandas = new QListWidget(this);
    lbBandas->setObjectName("lbBandas");
    esquerda->addWidget(lbBandas);
    cbTipoBanda = new QComboBox(this);
    cbTipoBanda->setObjectName("cbTipoBanda");
    // The kind travels as the item's data; the "Adicionar banda" button casts it back, so the
    // visible text can change freely.
    for (TBandKind k : kTipos) cbTipoBanda->addItem(NomeTipoBanda(k), int(k));
    esquerda->addWidget(cbTipoBanda);
    auto* botoesBanda = new QHBoxLayout;
    auto* btnAddBanda = new QPushButton("Adicionar banda", this);
    auto* btnDelBanda = new QPushButton("Remover banda", this);
    botoesBanda->addWidget(btnAddBanda);
    botoesBanda->addWidget(btnDelBanda);
    esquerda->addLayout(botoesBanda);
    auto* formBanda = new QFormLayout;
    cbDataSetBanda = new QComboBox(this);
    cbDataSetBanda->setObjectName("cbDataSetBanda");
    formBanda->addRow("Dados da banda", cbDataSetBanda);
    esquerda->addLayout(formBanda);

    esquerda->addWidget(new QLabel("Objetos da banda", this));
    lbObjetos = new QListWidget(this);
    lbObjetos->setObjectName("lbObjetos");
    esquerda->addWidget(lbObjetos);
    auto* botoesObj = new QHBoxLayout;
    auto* btnAddTexto = new QPushButton("Adicionar texto", this);
    auto* btnDelObj = new QPushButton("Remover objeto", this);
    botoesObj->addWidget(btnAddTexto);
    botoesObj->addWidget(btnDelObj);
    esquerda->addLayout(botoesObj);

    auto* form = new QFormLayout;
    esquerda->addLayout(form);
    auto edit = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        return e;
    };
    edTexto = edit("edTexto");
    edCampo = edit("edCampo");
    auto spin = [this](const char* nome) {
        auto* s = new QDoubleSpinBox(this);
        s->setObjectName(nome);
        // The spin boxes limit and round what they show: values stay between 0 and 5000 with one
        // decimal. AplicaObjeto writes back all four shown values, not just the edited one.
        s->setRange(0, 5000);
        s->setDecimals(1);
        return s;
    };
    edLeft = spin("edLeft");
    edTop = spin("edTop");
    edWidth = spin("edWidth");
    edHeight = spin("edHeight");
    edAlturaBanda = spin("edAlturaBanda");
    form->addRow("Altura da banda", edAlturaBanda);
    form->addRow("Texto / expressão", edTexto);
    form->addRow("Campo", edCampo);
    cbCampos = new QComboBox(this);
    cbCampos->setObjectName("cbCampos");
    form->addRow("Campos dos dados", cbCampos);
    form->addRow("Esquerda", edLeft);
    form->addRow("Topo", edTop);
    form->addRow("Largura", edWidth);
    form->addRow("Altura", edHeight);

    esquerda->addWidget(new QLabel("Conjunto de dados", this));
    cbDataSet = new QComboBox(this);
    cbDataSet->setObjectName("cbDataSet");
    // Editable so that a new name can be typed; applying a name the report does not have creates
    // that dataset.
    cbDataSet->setEditable(true);
    esquerda->addWidget(cbDataSet);
    mmSQL = new QPlainTextEdit(this);
    mmSQL->setObjectName("mmSQL");
    mmSQL->setMaximumHeight(110);
    esquerda->addWidget(mmSQL);
    edParametros = edit("edParametros");
    edParametros->setPlaceholderText("Parâmetros (nomes, na ordem de $1, $2 ...)");
    esquerda->addWidget(edParametros);
    auto* btnDataSet = new QPushButton("Aplicar conjunto de dados", this);
    esquerda->addWidget(btnDataSet);

    auto* formParametro = new QFormLayout;
    esquerda->addLayout(formParametro);
    edParametro = edit("edParametro");
    edTituloParametro = edit("edTituloParametro");
    cbTipoParametro = new QComboBox(this);
    cbTipoParametro->setObjectName("cbTipoParametro");
    cbTipoParametro->addItems({"string", "integer", "number", "date"});
    ckPerguntaParametro = new QCheckBox("Perguntar antes de executar", this);
    ckPerguntaParametro->setObjectName("ckPerguntaParametro");
    ckPerguntaParametro->setChecked(true);
    formParametro->addRow("Parâmetro", edParametro);
    formParametro->addRow("Título", edTituloParametro);
    formParametro->addRow("Tipo", cbTipoParametro);
    formParametro->addRow(ckPerguntaParametro);
    auto* btnParametro = new QPushButton("Aplicar parâmetro", this);
    esquerda->addWidget(btnParametro);

    auto* direita = new QVBoxLayout;
    h->addLayout(direita, 2);
    lblPreview = new QLabel(this);
    lblPreview->setObjectName("lblPreview");
    lblPreview->setWordWrap(true);
    direita->addWidget(lblPreview);
    auto* abas = new QTabWidget(this);
    direita->addWidget(abas, 1);
    auto* areaLayout = new QScrollArea(abas);
    pnLayout = new TLayoutRelatorio(*this, areaLayout);
    pnLayout->setObjectName("pnLayout");
    // The scroll area does not resize this widget by itself, so pnLayout must be given its size
    // with adjustSize whenever bands change.
    areaLayout->setWidget(pnLayout);
    abas->addTab(areaLayout, "Layout");
    auto* area = new QScrollArea(abas);
    imgPreview = new QLabel(area);
    imgPreview->setObjectName("imgPreview");
    area->setWidget(imgPreview);
    area->setWidgetResizable(true);
    abas->addTab(area, "Visualização");
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnSalvar = new QPushButton("Salvar", this);
    btnSalvar->setObjectName("btnSalvar");
    btnFechar = new QPushButton("Fechar", this);
    btnFechar->setObjectName("btnFechar");
    botoes->addWidget(btnSalvar);
    botoes->addWidget(btnFechar);
    direita->addLayout(botoes);

    connect(btnAddBanda, &QPushButton::clicked, this, [this] {
        RunGuarded([this] { AdicionaBanda(TBandKind(cbTipoBanda->currentData().toInt()), 20); });
    });
    connect(btnDelBanda, &QPushButton::clicked, this, [this] {
        RunGuarded([this] { if (!BandaAtual().empty()) RemoveBanda(BandaAtual()); });
    });
    connect(btnAddTexto, &QPushButton::clicked, this, [this] {
        RunGuarded([this] { if (!BandaAtual().empty()) AdicionaTexto(BandaAtual(), "Texto", 0, 0, 120, 16); });
    });
    connect(btnDelObj, &QPushButton::clicked, this, [this] {
        RunGuarded([this] { if (!ObjetoAtual().empty()) RemoveObjeto(BandaAtual(), ObjetoAtual()); });
    });
    // Filling the lists also changes the current row. Without the carregando_ test, AtualizaListas
    // would call itself again from inside its own refill.
    connect(lbBandas, &QListWidget::currentRowChanged, this, [this] { if (!carregando_) AtualizaListas(); });
    connect(lbObjetos, &QListWidget::currentRowChanged, this, [this] { if (!carregando_) MostraObjeto(); });
    // editingFinished comes on Enter and also when the field loses focus, so AplicaObjeto can run
    // with nothing changed and must cope with no object being selected.
    for (QLineEdit* e : {edTexto, edCampo})
        connect(e, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { AplicaObjeto(); }); });
    for (QDoubleSpinBox* s : {edLeft, edTop, edWidth, edHeight})
        connect(s, &QDoubleSpinBox::editingFinished, this, [this] { RunGuarded([this] { AplicaObjeto(); }); });
    connect(cbDataSet, &QComboBox::currentTextChanged, this, [this] { if (!carregando_) MostraDataSet(); });
    connect(btnDataSet, &QPushButton::clicked, this, [this] { RunGuarded([this] { AplicaDataSet(); }); });
    connect(btnParametro, &QPushButton::clicked, this, [this] { RunGuarded([this] { AplicaParametro(); }); });
    connect(edAlturaBanda, &QDoubleSpinBox::editingFinished, this, [this] {
        RunGuarded([this] {
            // A height of zero is ignored: it is also what MostraObjeto shows when no band is
            // selected, and a band needs some height.
            if (carregando_ || BandaAtual().empty() || edAlturaBanda->value() <= 0) return;
            Banda(BandaAtual()).Height = edAlturaBanda->value();
            pnLayout->updateGeometry();
            pnLayout->adjustSize();
            AtualizaPreview();
        });
    });
    // activated is sent only for a choice made by the user, unlike currentIndexChanged, so
    // refilling the combo does not set the dataset.
    connect(cbDataSetBanda, &QComboBox::activated, this, [this] {
        RunGuarded([this] {
            if (!carregando_ && !BandaAtual().empty())
                DefineDataSetBanda(BandaAtual(), cbDataSetBanda->currentData().toString().toStdString());
        });
    });
    connect(cbCampos, &QComboBox::activated, this, [this] {
        RunGuarded([this] {
            const std::string campo = cbCampos->currentData().toString().toStdString();
            // The first entry, "(escolha um campo)", carries empty data, so choosing it leaves the
            // object's binding as it is.
            if (!carregando_ && !campo.empty() && !ObjetoAtual().empty()) LigaCampo(BandaAtual(), ObjetoAtual(), campo);
        });
    });
    connect(btnSalvar, &QPushButton::clicked, this, [this] { RunGuarded([this] { Salva(); }); });
    // Closing does not call Salva; edits made since the last save are dropped with the dialog.
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);

    // The first fill comes last because it touches nearly all the widgets created above, pnLayout
    // and the preview labels included.
    AtualizaListas();
    AtualizaPreview();
}

TfrmGeradorDesigner::~TfrmGeradorDesigner() = default;

// Never returns a missing band: an unknown name throws, so the editing methods that start here
// stop before changing anything.
TReportBand& TfrmGeradorDesigner::Banda(const std::string& nome) {
    if (TReportBand* b = report_->FindBand(nome)) return *b;
    throw EReportError("A banda \"" + nome + "\" não existe no relatório");
}

// An empty name gets the next free one, and a name in use is refused before the band is created.
// The reference stays valid while other bands are added, because the report holds its bands
// through pointers; it ends with RemoveBanda.
TReportBand& TfrmGeradorDesigner::AdicionaBanda(TBandKind kind, double height, std::string nome) {
    if (nome.empty()) nome = NomeLivre(report_->Bands, "Banda");
    if (report_->FindBand(nome)) throw EReportError("Já existe uma banda com o nome \"" + nome + "\"");
    double top = 0;
    // Takes the lowest bottom edge of all bands, whatever their order: bands at 0 with height 20
    // and at 20 with height 30 put the new one at 50.
    for (const auto& b : report_->Bands) top = std::max(top, b->Top + b->Height);
    TReportBand& b = report_->AddBand(kind, height, nome);
    b.Top = top;  // after the bands already there, so it prints last among its kind
    AtualizaListas();
    AtualizaPreview();
    return b;
}

// Removes by address after the lookup by name. AtualizaListas then finds the selected name gone
// and selects the last remaining band.
void TfrmGeradorDesigner::RemoveBanda(const std::string& banda) {
    TReportBand* b = &Banda(banda);
    auto& v = report_->Bands;
    v.erase(std::remove_if(v.begin(), v.end(), [b](const auto& p) { return p.get() == b; }), v.end());
    AtualizaListas();
    AtualizaPreview();
}

// The band is only checked, not changed: the dataset is a single setting of the whole report,
// shared by all its detail bands. An empty dataset name is allowed and removes the link. Both
// checks come before the assignment, so a refusal changes nothing.
void TfrmGeradorDesigner::DefineDataSetBanda(const std::string& banda, const std::string& dataset) {
    if (!dataset.empty() && std::none_of(report_->DataSets.begin(), report_->DataSets.end(),
                                         [&](const TReportDataSet& d) { return d.Name == dataset; }))
        throw EReportError("O conjunto de dados \"" + dataset + "\" não existe no relatório");
    TReportBand& b = Banda(banda);
    if (b.BandKind != TBandKind::Detail)
        throw EReportError("Somente uma banda de detalhe percorre um conjunto de dados");
    report_->DataSetName = dataset;  // the detail records of the report
    MostraDataSetBanda();
    AtualizaPreview();
}

// The name needs to be free only within the band. It is checked before AddText so that a refused
// name leaves no half-made object behind, and is set afterwards because AddText does not take one.
TReportText& TfrmGeradorDesigner::AdicionaTexto(const std::string& banda, const std::string& texto, double left,
                                                double top, double width, double height, std::string nome) {
    TReportBand& b = Banda(banda);
    if (nome.empty()) nome = NomeLivre(b.Objects, "Texto");
    for (const auto& o : b.Objects)
        if (o->Name == nome) throw EReportError("Já existe um objeto com o nome \"" + nome + "\" na banda");
    TReportText& t = report_->AddText(b, texto, left, top, width, height);
    t.Name = nome;
    AtualizaListas();
    AtualizaPreview();
    return t;
}

// Throws for an unknown band as well as for an unknown object, with a different message for each.
TReportObject& TfrmGeradorDesigner::Objeto(const std::string& banda, const std::string& nome) {
    for (auto& o : Banda(banda).Objects)
        if (o->Name == nome) return *o;
    throw EReportError("O objeto \"" + nome + "\" não existe na banda \"" + banda + "\"");
}

void TfrmGeradorDesigner::RemoveObjeto(const std::string& banda, const std::string& nome) {
    TReportObject* o = &Objeto(banda, nome);
    auto& v = Banda(banda).Objects;
    v.erase(std::remove_if(v.begin(), v.end(), [o](const auto& p) { return p.get() == o; }), v.end());
    AtualizaListas();
    AtualizaPreview();
}

// Negative positions are cut to the band's edge: (-5, 12) becomes (0, 12). There is no upper
// limit, so an object may reach beyond the band's width or height.
void TfrmGeradorDesigner::MoveObjeto(const std::string& banda, const std::string& nome, double left, double top) {
    TReportObject& o = Objeto(banda, nome);
    o.Left = std::max(0.0, left);
    o.Top = std::max(0.0, top);
    MostraObjeto();
    AtualizaPreview();
}

void TfrmGeradorDesigner::RedimensionaObjeto(const std::string& banda, const std::string& nome, double width,
                                             double height) {
    // Refused instead of corrected, unlike a negative position in MoveObjeto, and before the
    // object is looked up.
    if (width <= 0 || height <= 0) throw EReportError("A largura e a altura de um objeto devem ser maiores que zero");
    TReportObject& o = Objeto(banda, nome);
    o.Width = width;
    o.Height = height;
    MostraObjeto();
    AtualizaPreview();
}

TReportText& TfrmGeradorDesigner::Texto(const std::string& banda, const std::string& nome) {
    auto* t = dynamic_cast<TReportText*>(&Objeto(banda, nome));
    if (!t) throw EReportError("Somente um texto pode mostrar um campo ou uma expressão");
    return *t;
}

// Text is kept beside the field, so emptying the field later brings the old text back.
void TfrmGeradorDesigner::LigaCampo(const std::string& banda, const std::string& nome, const std::string& campo) {
    Texto(banda, nome).DataField = campo;
    MostraObjeto();
    AtualizaPreview();
}

void TfrmGeradorDesigner::DefineExpressao(const std::string& banda, const std::string& nome, const std::string& texto) {
    TReportText& t = Texto(banda, nome);
    t.Text = texto;
    // The field must go, otherwise the layout would go on showing it in place of the new text.
    t.DataField.clear();
    MostraObjeto();
    AtualizaPreview();
}

// Creates the dataset or replaces the SQL and parameters of the one with this name. The parameter
// names keep their order, since the position decides which of $1, $2 ... each one fills.
void TfrmGeradorDesigner::DefineDataSet(const std::string& nome, const std::string& sql,
                                        std::vector<std::string> parametros) {
    if (nome.empty()) throw EReportError("Informe o nome do conjunto de dados");
    // Each name must be a parameter or a variable of the report, so a parameter has to be defined
    // before a dataset can use it. The check runs before anything is inserted.
    for (const auto& p : parametros)
        if (!report_->FindParameter(p) && !report_->Variables.count(p))
            throw EReportError("O parâmetro \"" + p + "\" não existe no relatório");
    auto it = std::find_if(report_->DataSets.begin(), report_->DataSets.end(),
                           [&](const TReportDataSet& d) { return d.Name == nome; });
    // Inserting may move the vector's storage, so the iterator is taken anew from insert.
    if (it == report_->DataSets.end()) it = report_->DataSets.insert(report_->DataSets.end(), TReportDataSet{nome, {}, {}});
    it->SQL = sql;
    it->Parameters = std::move(parametros);
    AtualizaListas();
    AtualizaPreview();
}

void TfrmGeradorDesigner::RemoveDataSet(const std::string& nome) {
    auto& v = report_->DataSets;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const TReportDataSet& d) { return d.Name == nome; }), v.end());
    // A report that ran over this dataset is left without one, instead of keeping a name that no
    // longer exists. An unknown dataset name removes nothing.
    if (report_->DataSetName == nome) report_->DataSetName.clear();
    AtualizaListas();
    AtualizaPreview();
}

// A parameter with the same name is replaced as a whole, not merged field by field, and keeps its
// place in the list; a new one goes to the end.
void TfrmGeradorDesigner::DefineParametro(const TReportParameter& parametro) {
    if (parametro.Name.empty()) throw EReportError("Informe o nome do parâmetro");
    auto& v = report_->Parameters;
    auto it = std::find_if(v.begin(), v.end(), [&](const TReportParameter& p) { return p.Name == parametro.Name; });
    if (it == v.end()) v.push_back(parametro);
    else *it = parametro;
    AtualizaPreview();
}

// Runs the report once on live data. The record sources belong to fontes and last only for this
// call, while report_ lives on, so the bindings are set to nullptr before returning; otherwise the
// report would point to destroyed sources.
TPreparedReport TfrmGeradorDesigner::Visualiza() {
    std::vector<std::unique_ptr<TMemRecordSource>> fontes;
    AbreDataSetsRelatorio(conexao_, *report_, fontes);
    campos_.clear();
    // Sources and datasets are paired by position. Only the columns of the report's own dataset
    // reach campos_, which stays empty when no dataset is chosen.
    for (size_t i = 0; i < fontes.size() && i < report_->DataSets.size(); ++i)
        if (report_->DataSets[i].Name == report_->DataSetName) campos_ = fontes[i]->Columns();
    TPreparedReport r = TReportEngine().Prepare(*report_);
    report_->BindSource(report_->DataSetName, nullptr);
    for (const auto& ds : report_->DataSets) report_->BindSource(ds.Name, nullptr);
    return r;
}

// Called after each edit, and each call queries the database again through Visualiza. An error
// becomes text in lblPreview and not an exception, so a report with, say, an unfinished SQL can
// still be edited and saved.
void TfrmGeradorDesigner::AtualizaPreview() {
    pnLayout->adjustSize();
    pnLayout->update();
    try {
        TPreparedReport r = Visualiza();
        QPixmap p;
        // Only the first page is drawn, though the label counts them all. Without pages the pixmap
        // stays empty and clears the old picture.
        if (!r.Pages.empty()) {
            const std::string png = ReportPagePNG(r, 0);
            p.loadFromData(reinterpret_cast<const uchar*>(png.data()), uint(png.size()), "PNG");
        }
        imgPreview->setPixmap(p);
        lblPreview->setText(QString("Visualização: %1 página(s)").arg(r.Pages.size()));
        MostraCampos();
    } catch (const std::exception& e) {
        // When preparing fails, Visualiza leaves before its own reset, and its sources are already
        // gone here; the bindings must be cleared before report_ is used again. The field combo
        // keeps its earlier entries, as MostraCampos is not reached.
        for (const auto& ds : report_->DataSets) report_->BindSource(ds.Name, nullptr);
        imgPreview->setPixmap(QPixmap());
        lblPreview->setText(QString("Não foi possível visualizar o relatório: ") + e.what());
    }
}

void TfrmGeradorDesigner::Salva() {
    // The template text is built completely before the write begins, so an error while building it
    // leaves the file as it was. Mode 0600 gives read and write access to the owner only.
    WriteFileAtomically(arquivo_, SaveReportTemplate(*report_), 0600);
}

std::string TfrmGeradorDesigner::BandaAtual() const {
    auto* i = lbBandas->currentItem();
    // The name comes from the item's data because the visible text also has the kind in brackets.
    return i ? i->data(Qt::UserRole).toString().toStdString() : std::string();
}

std::string TfrmGeradorDesigner::ObjetoAtual() const {
    auto* i = lbObjetos->currentItem();
    return i ? i->text().toStdString() : std::string();
}

// Rebuilds the lists from report_ and restores the selection by name, since clearing destroys the
// items. The names are therefore read first. The object's name is also tried in a newly chosen
// band: going from a band with Texto1 to another with its own Texto1 selects that one.
void TfrmGeradorDesigner::AtualizaListas() {
    carregando_ = true;
    const std::string banda = BandaAtual(), objeto = ObjetoAtual();
    lbBandas->clear();
    for (const auto& b : report_->Bands) {
        auto* i = new QListWidgetItem(Q(b->Name) + " (" + NomeTipoBanda(b->BandKind) + ")", lbBandas);
        i->setData(Qt::UserRole, Q(b->Name));
        if (b->Name == banda) lbBandas->setCurrentItem(i);
    }
    // Falls back to the last band when the earlier one is gone or none was selected. A newly added
    // band thus becomes current only if nothing else was.
    if (!lbBandas->currentItem() && lbBandas->count() > 0) lbBandas->setCurrentRow(lbBandas->count() - 1);
    lbObjetos->clear();
    if (TReportBand* b = report_->FindBand(BandaAtual()))
        for (const auto& o : b->Objects) {
            auto* i = new QListWidgetItem(Q(o->Name), lbObjetos);
            if (o->Name == objeto) lbObjetos->setCurrentItem(i);
        }
    // The text is kept and put back because it may be a typed name that is not yet a dataset of
    // the report.
    const QString ds = cbDataSet->currentText();
    cbDataSet->clear();
    for (const auto& d : report_->DataSets) cbDataSet->addItem(Q(d.Name));
    if (!ds.isEmpty()) cbDataSet->setCurrentText(ds);
    // carregando_ is a plain flag, not a counter, and MostraObjeto and MostraDataSetBanda clear it
    // at their end. They run after the lists are done, never in the middle of the refill.
    carregando_ = false;
    MostraDataSet();
    MostraObjeto();
    MostraDataSetBanda();
}

void TfrmGeradorDesigner::MostraDataSetBanda() {
    carregando_ = true;
    cbDataSetBanda->clear();
    TReportBand* b = report_->FindBand(BandaAtual());
    // Only a detail band runs over a dataset.
    const bool detalhe = b && b->BandKind == TBandKind::Detail;
    cbDataSetBanda->setEnabled(detalhe);
    cbDataSetBanda->addItem("(nenhum)", QString());
    for (const auto& d : report_->DataSets) cbDataSetBanda->addItem(Q(d.Name), Q(d.Name));
    const int i = detalhe ? cbDataSetBanda->findData(Q(report_->DataSetName)) : 0;
    // findData gives -1 for a dataset that is not in the list; the combo then shows "(nenhum)", as
    // it does, disabled, for bands of other kinds.
    cbDataSetBanda->setCurrentIndex(i < 0 ? 0 : i);
    carregando_ = false;
}

void TfrmGeradorDesigner::MostraCampos() {
    carregando_ = true;
    const QString atual = edCampo->text();
    cbCampos->clear();
    cbCampos->addItem("(escolha um campo)", QString());
    for (const std::string& c : campos_) cbCampos->addItem(Q(c), Q(c));
    // The field shown in edCampo is selected again after the refill; a field the dataset does not
    // have falls back to the first entry, while edCampo keeps its text.
    const int i = cbCampos->findData(atual);
    cbCampos->setCurrentIndex(i < 0 ? 0 : i);
    carregando_ = false;
}

// Shows the selected object, and the height of its band even when no object is selected. Objects
// other than texts get empty text fields and a disabled field combo; with no object the four
// numbers show 0.
void TfrmGeradorDesigner::MostraObjeto() {
    carregando_ = true;
    TReportBand* b = report_->FindBand(BandaAtual());
    TReportObject* o = nullptr;
    if (b)
        for (auto& p : b->Objects)
            if (p->Name == ObjetoAtual()) o = p.get();
    edAlturaBanda->setValue(b ? b->Height : 0);
    auto* t = dynamic_cast<TReportText*>(o);
    edTexto->setText(t ? Q(t->Text) : QString());
    edCampo->setText(t ? Q(t->DataField) : QString());
    const int campo = cbCampos->findData(edCampo->text());
    cbCampos->setCurrentIndex(campo < 0 ? 0 : campo);
    cbCampos->setEnabled(t != nullptr);
    edLeft->setValue(o ? o->Left : 0);
    edTop->setValue(o ? o->Top : 0);
    edWidth->setValue(o ? o->Width : 0);
    edHeight->setValue(o ? o->Height : 0);
    carregando_ = false;
}

// A name without a match leaves SQL and parameters on screen, so typing a new name starts from a
// copy of the dataset shown before.
void TfrmGeradorDesigner::MostraDataSet() {
    for (const auto& ds : report_->DataSets)
        if (Q(ds.Name) == cbDataSet->currentText()) {
            mmSQL->setPlainText(Q(ds.SQL));
            edParametros->setText(Q(Junta(ds.Parameters)));
        }
}

// Writes all the object's fields at once from the widgets. The test on carregando_ keeps a refill
// from being taken for input.
void TfrmGeradorDesigner::AplicaObjeto() {
    if (carregando_ || ObjetoAtual().empty()) return;
    const std::string banda = BandaAtual(), nome = ObjetoAtual();
    TReportObject& o = Objeto(banda, nome);
    if (auto* t = dynamic_cast<TReportText*>(&o)) {
        t->Text = edTexto->text().toStdString();
        t->DataField = edCampo->text().toStdString();
    }
    o.Left = edLeft->value();
    o.Top = edTop->value();
    // A size of 0 is not written: the object keeps its earlier size, in line with the refusal in
    // RedimensionaObjeto.
    if (edWidth->value() > 0) o.Width = edWidth->value();
    if (edHeight->value() > 0) o.Height = edHeight->value();
    AtualizaPreview();
}

void TfrmGeradorDesigner::AplicaParametro() {
    DefineParametro({Trim(edParametro->text().toStdString()), edTituloParametro->text().toStdString(),
                     cbTipoParametro->currentText().toStdString(), {}, ckPerguntaParametro->isChecked()});
}

// Selects in two steps because the object list depends on the band: first the band's row, then
// AtualizaListas to load its objects, then the object's row. Names that are not in a list change
// nothing there.
void TfrmGeradorDesigner::Seleciona(const std::string& banda, const std::string& objeto) {
    carregando_ = true;
    for (int i = 0; i < lbBandas->count(); ++i)
        if (lbBandas->item(i)->data(Qt::UserRole).toString().toStdString() == banda) lbBandas->setCurrentRow(i);
    carregando_ = false;
    AtualizaListas();
    // Set once more because AtualizaListas leaves the flag false; the row change below would
    // otherwise trigger MostraObjeto, which is called once at the end anyway.
    carregando_ = true;
    for (int i = 0; i < lbObjetos->count(); ++i)
        if (lbObjetos->item(i)->text().toStdString() == objeto) lbObjetos->setCurrentRow(i);
    carregando_ = false;
    MostraObjeto();
    pnLayout->update();
}

// The name is trimmed so that a stray space does not create a second dataset beside the intended
// one; a name of spaces only becomes empty and is refused by DefineDataSet.
void TfrmGeradorDesigner::AplicaDataSet() {
    DefineDataSet(cbDataSet->currentText().trimmed().toStdString(), mmSQL->toPlainText().toStdString(),
                  Nomes(edParametros->text().toStdString()));
}

}  // namespace vantre
