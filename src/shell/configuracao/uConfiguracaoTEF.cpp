// The fiscal-printer and card-payment pages of the settings screen. The card-payment tests run the
// screen's own TEF component against a fiscal printer the screen only simulates.

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>

#include "base/Clock.h"
#include "base/DateTime.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Text.h"
#include "ecf/DAZaECFDadosRZ.h"
#include "ecf/componente/DAZaECF.h"
#include "shell/configuracao/ChavesECF.h"
#include "shell/configuracao/ComponentesConfiguracao.h"
#include "shell/configuracao/EstabelecimentoECF.h"
#include "shell/configuracao/uConfiguracao.h"
#include "tef/DAZaTEFD.h"
#include "tef/DAZaTEFDClass.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

// The managers the page shows, with their shape and check box.
struct GerenciadorMostrado {
    // The name serves as the caption of the check box and, behind "shp" and "ck", as the object
    // name by which AtualizaStatusTEF finds the widgets again: "TEF_DIAL" gives "shpTEF_DIAL" and
    // "ckTEF_DIAL". Two rows must therefore not share a name.
    const char* nome;
    TDAZaTEFDTipo tipo;
};
// MontaTEF builds the widgets from this table and AtualizaStatusTEF refreshes them from it, so a
// new row needs no further code in either.
const GerenciadorMostrado kMostrados[] = {
    {"TEF_DIAL", TDAZaTEFDTipo::gpTefDial},   {"TEF_DISC", TDAZaTEFDTipo::gpTefDisc},
    {"HIPER_TEF", TDAZaTEFDTipo::gpHiperTef}, {"CliSiTef", TDAZaTEFDTipo::gpCliSiTef},
    {"VeSPague", TDAZaTEFDTipo::gpVeSPague},  {"Auttar", TDAZaTEFDTipo::gpTefAuttar},
    {"Elgin", TDAZaTEFDTipo::gpTefElgin},
};

void Log(QPlainTextEdit* memo, const std::string& linha) { memo->appendPlainText(QString::fromStdString(linha)); }

}  // namespace

// Turns the simulated state number into the letter that OnInfoECF hands to the TEF component. The
// callbacks installed by TEF() store 4 at a subtotal ('P'), 5 when a voucher or management report
// closes ('R') and 0 when the receipt closes ('L'). A number without a case of its own, such as 2,
// reads as 'O'.
char TfrmConfiguracao::EstadoSimuladorECF() const {
    switch (EstadoECFSimulado()) {
        case 0: return 'L';
        case 1: return 'V';
        case 4: return 'P';
        case 5: return 'R';
        default: return 'O';
    }
}

// ---- Fiscal printer: the screen's own component, active between buttons until deactivated.

namespace {

// MostraRespostaECF uses the numeric value of ecf.Estado() as the index here, so the order of the
// texts must follow that enumeration: value 2 shows "Livre".
const char* const kEstadosECF[] = {"Não Inicializada", "Desconhecido", "Livre",    "Venda",    "Pagamento",
                                   "Relatório",        "Bloqueada",    "Requer Z", "Requer X", "Nao Fiscal"};

// Creates the component on first use and returns the same one afterwards. ComponentesConfiguracao
// owns it, so callers hold the reference only for the length of their own call.
TDAZaECF& ECF(ComponentesConfiguracao& c) {
    if (!c.DAZaECF1) c.DAZaECF1 = std::make_unique<TDAZaECF>();
    return *c.DAZaECF1;
}

}  // namespace

// Every character outside 32 to 127 as "#" and its decimal code.
std::string TextoVisivel(const std::string& texto) {
    std::string r;
    // The loop variable is unsigned because a plain char may be signed, and a byte above 127 would
    // then print as a negative number. "A" followed by a carriage return gives "A#13"; an "é" in
    // UTF-8 is two bytes and gives "#195#169".
    for (unsigned char c : texto) {
        if (c >= 32 && c <= 127) r += char(c);
        else r += "#" + std::to_string(int(c));
    }
    return r;
}

// The caption of the button is the only record of which way the next click goes. AtivaECF and
// DesativaECF set exactly these texts, so a changed caption must be changed in all three methods.
void TfrmConfiguracao::bAtivarClick() {
    if (bAtivar->text() == QString::fromUtf8("Ativar (teste)")) AtivaECF();
    else DesativaECF();
}

// Collects the page's controls into a ChavesECF, applies it to the component through
// PreparaECFEstacao and returns it, so that AtivaECF can tell whether a model was chosen. It reads
// the controls and not the saved settings, so unsaved edits take effect in the test.
ChavesECF TfrmConfiguracao::PreparaECF() {
    TDAZaECF& ecf = ECF(*Componentes);
    // A speed or data-bit count that is no whole number goes back to its default.
    int n = 0;
    // The parsed number in n is thrown away; only the success of the parse matters. The default
    // has to be written to the control before the copy below, because c.baud and c.databits are
    // read back from the control as text.
    if (!TryStrToInt(Trim(Texto("CBECFBAUD")), n)) DefineTexto("CBECFBAUD", "9600");
    if (!TryStrToInt(Trim(Texto("CBECFDATABITS")), n)) DefineTexto("CBECFDATABITS", "8");
    ChavesECF c;
    c.porta = Texto("CBECFPORTA");
    c.modelo = Indice("CBECFMODELO");
    c.baud = Texto("CBECFBAUD");
    c.databits = Texto("CBECFDATABITS");
    c.parity = Indice("CBECFPARITY");
    c.stopbits = Indice("CBECFSTOPBITS");
    c.handshaking = Indice("CBECFHANDSHAKING");
    c.tentarNovamente = Marcado("CKECFTENTARNOVAMENTE");
    c.bloqueiaMouseTeclado = Marcado("CKECFBLOQUEIAMOUSETECLADO");
    c.exibeMsg = Marcado("CKECFEXIBEMSG");
    c.arredondaPorQtd = Marcado("CKECFARREDONDAPORQTD");
    c.arredondaItemMFD = Marcado("CKECFARREDONDAMENTOITEMMFD");
    // Unlike speed and data bits, these four numbers are not corrected on the page: an empty or
    // non-numeric text is passed on as 0 and the field keeps what was typed.
    c.timeOut = StrToIntDef(Trim(Texto("EDECFTIMEOUT")), 0);
    c.intervaloAposComando = StrToIntDef(Trim(Texto("EDECFINTERVALOAPOSCOMANDO")), 0);
    c.linBuf = StrToIntDef(Trim(Texto("EDECFLINBUF")), 0);
    c.paginaCodigo = StrToIntDef(Trim(Texto("EDECFPAGINACODIGO")), 0);
    c.msgTrabalhando = Texto("EDECFMSGTRABALHANDO");
    c.msgAguarde = Texto("EDECFMSGAGUARDE");
    c.chaveEAD = Texto("EDECFCHAVEEAD");
    PreparaECFEstacao(ecf, c);
    return c;
}

// Prepares the component from the page, looks for a printer when no model is chosen, and activates
// it. The screen is disabled for the duration, so no second click can start another activation
// meanwhile.
void TfrmConfiguracao::AtivaECF() {
    TDAZaECF& ecf = ECF(*Componentes);
    // The destructor runs on every way out: success, the early return and an exception from the
    // component. Without it a failed activation would leave the screen disabled.
    struct Reabilita {
        TfrmConfiguracao* t;
        TDAZaECF& ecf;
        ~Reabilita() {
            t->setEnabled(true);
            // The model is read back from the component, since AcharECF may have been asked to
            // find one; the combo then shows the model the component holds, not the one chosen
            // before.
            t->DefineIndice("CBECFMODELO", int(ecf.Modelo()));
        }
    } reabilita{this, ecf};
    setEnabled(false);
    const ChavesECF c = PreparaECF();
    // The search runs only when the page says "no model". A chosen model goes straight to Ativar,
    // and a search without result ends here with the caption unchanged.
    if (c.modelo == int(ecfNenhum) && !ecf.AcharECF(true, false, 3)) {
        MessageBox("Nenhum ECF encontrado.", "Atenção", DialogIcon::Information);
        return;
    }
    ecf.Ativar();
    // Set only after Ativar has returned. If it throws, the caption stays "Ativar (teste)" and the
    // next click tries again instead of deactivating.
    bAtivar->setText(QString::fromUtf8("Desativar (teste)"));
    Log(mResp, "Ativar");
    MostraRespostaECF();
}

void TfrmConfiguracao::btECFChaveEADClick() {
    std::string arquivo;
    // A function stored in EscolheArquivoChaveEAD takes the place of the file dialog; without one
    // the dialog opens in the folder of the current key file.
    if (EscolheArquivoChaveEAD) {
        arquivo = EscolheArquivoChaveEAD();
    } else {
        arquivo = QFileDialog::getOpenFileName(this, QString::fromUtf8(kRotuloChaveEAD),
                                               QFileInfo(QString::fromStdString(Texto("EDECFCHAVEEAD"))).absolutePath(),
                                               QString::fromUtf8("Chave privada PEM (*.pem *.key);;Todos (*)"))
                      .toStdString();
    }
    // A cancelled choice comes back empty and must leave the configured path and its status text
    // alone.
    if (arquivo.empty()) return;
    DefineTexto("EDECFCHAVEEAD", arquivo);
    MostraSituacaoChaveEAD();
}

// Only whether the key can sign: the key itself is never shown.
void TfrmConfiguracao::MostraSituacaoChaveEAD() {
    if (!lbECFChaveEAD) return;
    // An empty answer means that the key can be used; any other text is the reason why not and is
    // shown as it stands. ExigeChaveEAD relies on the same convention.
    const std::string situacao = SituacaoChaveEAD(Texto("EDECFCHAVEEAD"));
    if (situacao.empty()) {
        lbECFChaveEAD->setStyleSheet("color: #006000;");
        lbECFChaveEAD->setText(QString::fromUtf8(
            "Os arquivos do Menu Fiscal (LMFC, LMFS, Cotepe 17/04, Arq.MF) são assinados com a chave deste arquivo."));
    } else {
        lbECFChaveEAD->setStyleSheet("color: #C00000;");
        lbECFChaveEAD->setText(QString::fromStdString(situacao));
    }
}

void TfrmConfiguracao::DesativaECF() {
    ECF(*Componentes).Desativar();
    bAtivar->setText(QString::fromUtf8("Ativar (teste)"));
    Log(mResp, "Desativar");
    MostraRespostaECF();
}

// Shows the last command, its reply and the state the printer reports now. It closes activation,
// deactivation and the button actions, including the error path of BotaoECFClick.
void TfrmConfiguracao::MostraRespostaECF() {
    TDAZaECF& ecf = ECF(*Componentes);
    lbECFUltimoComando->setText(QString::fromStdString(TextoVisivel(ecf.ComandoEnviado())));
    Log(mResp, TextoVisivel(ecf.RespostaComando()));
    Log(mResp, "- - - - - - - - - - - - - - - - - - - - - - -");
    std::string estado;
    // Reading the state talks to the component and may throw. The failure is turned into a status
    // text here, because this method also runs inside the catch block of BotaoECFClick, where a
    // new exception would escape that handler.
    try {
        const int e = int(ecf.Estado());
        // The range is checked before the table is indexed, so a state value the table does not
        // cover shows as "Desconhecido" instead of reading past its end.
        estado = e >= 0 && e < int(std::size(kEstadosECF)) ? kEstadosECF[e] : "Desconhecido";
    } catch (const std::exception&) {
        estado = "Falha ao ler";
        Log(mResp, "**** Falha ao ler ESTADO do ECF ****");
    }
    lbECFStatus->setText(QString::fromStdString(estado));
}

// Lists the data of a Z reduction in mRZ, section by section, and ends with the raw reply.
// `ultima` selects the last reduction made instead of the current data.
void TfrmConfiguracao::ListaDadosRZ(bool ultima) {
    TDAZaECF& ecf = ECF(*Componentes);
    // The reading comes before mRZ is cleared, so one that throws leaves the previous listing on
    // the page. The raw reply is kept until the end, while the sections are filled from the parsed
    // object fetched next.
    const std::string bruto = ultima ? ecf.DadosUltimaReducaoZ() : ecf.DadosReducaoZ();
    const TDAZaECFDadosRZ& d = ecf.DadosReducaoZClass();
    mRZ->clear();
    auto l = [this](const std::string& t) { Log(mRZ, t); };
    // All amounts go through this one format, with grouped thousands and two decimals, so a zero
    // shows one digit before the decimals and not an empty field.
    auto v = [](double x) { return FormatFloat("###,##0.00", x); };
    l("Data Impressora    : " + FormatDateTime("dd/mm/yyyy", d.DataDaImpressora));
    l("Numero Série       : " + d.NumeroDeSerie);
    l("Numero Série MFD   : " + d.NumeroDeSerieMFD);
    l("Numero ECF         : " + d.NumeroDoECF);
    l("Numero Loja        : " + d.NumeroDaLoja);
    l("Numero COO Inicial : " + d.NumeroCOOInicial);
    l("{ REDUÇÃO Z }");
    l("Data Movimento  : " + FormatDateTime("dd/mm/yyyy", d.DataDoMovimento()));
    l("");
    l("{ CONTADORES }");
    const std::pair<const char*, int> contadores[] = {{"COO  : ", d.COO},  {"GNF  : ", d.GNF}, {"CRO  : ", d.CRO},
                                                      {"CRZ  : ", d.CRZ},  {"CCF  : ", d.CCF}, {"CFD  : ", d.CFD},
                                                      {"CDC  : ", d.CDC},  {"GRG  : ", d.GRG}, {"GNFC : ", d.GNFC},
                                                      {"CFC  : ", d.CFC},  {"NCN  : ", d.NCN}, {"CCDC : ", d.CCDC}};
    for (const auto& [rotulo, valor] : contadores) l(rotulo + std::to_string(valor));
    l("");
    l("{ TOTALIZADORES }");
    const std::pair<const char*, double> totais[] = {
        {"Grande Total      : ", d.ValorGrandeTotal},  {"VendaBruta        : ", d.ValorVendaBruta},
        {"CancelamentoICMS  : ", d.CancelamentoICMS},  {"DescontoICMS      : ", d.DescontoICMS},
        {"CancelamentoISSQN : ", d.CancelamentoISSQN}, {"DescontoISSQN     : ", d.DescontoISSQN},
        {"CancelamentoOPNF  : ", d.CancelamentoOPNF},  {"DescontoOPNF      : ", d.DescontoOPNF},
        {"VendaLiquida      : ", d.VendaLiquida},      {"AcrescimoICMS     : ", d.AcrescimoICMS},
        {"AcrescimoISSQN    : ", d.AcrescimoISSQN},    {"AcrescimoOPNF     : ", d.AcrescimoOPNF}};
    for (const auto& [rotulo, valor] : totais) l(rotulo + v(valor));
    l("");
    // The rates of one tax with its four totals; the labels keep their columns.
    auto imposto = [&](const std::string& nome, const TDAZaECFAliquotas& lista, double total, double st, double isento,
                       double naoTributado) {
        l("{ " + nome + " }");
        for (int i = 0; i < lista.Count(); ++i) {
            l("Indice    : " + lista[i].Indice);
            l(std::string("Tipo      : ") + lista[i].Tipo());
            l("Aliquota  : " + FormatFloat("0.00", lista[i].Aliquota));
            l("Total     : " + v(lista[i].Total));
        }
        // The padding keeps the colons in line within a section. "TotalICMS" has 9 characters and
        // is filled up with 9 blanks to 18. Of the three labels below,
        // "SubstituicaoTributariaICMS" is 26 long, and 10 + 16 and 16 + 10 bring the other two to
        // 26 as well; for "ISSQN" all three come to 27.
        l(("Total" + nome + std::string(18, ' ')).substr(0, 18) + ": " + v(total));
        l("SubstituicaoTributaria" + nome + ": " + v(st));
        l("Isento" + nome + std::string(16, ' ') + ": " + v(isento));
        l("NaoTributado" + nome + std::string(10, ' ') + ": " + v(naoTributado));
        l("");
    };
    imposto("ICMS", d.ICMS, d.TotalICMS, d.SubstituicaoTributariaICMS, d.IsentoICMS, d.NaoTributadoICMS);
    imposto("ISSQN", d.ISSQN, d.TotalISSQN, d.SubstituicaoTributariaISSQN, d.IsentoISSQN, d.NaoTributadoISSQN);
    l("{ TOTALIZADORES NÃO FISCAIS }");
    for (int i = 0; i < d.TotalizadoresNaoFiscais.Count(); ++i) {
        const auto& c = d.TotalizadoresNaoFiscais[i];
        l("Indice     : " + c.Indice);
        l("Descrição  : " + c.Descricao);
        l("Forma Pagto: " + c.FormaPagamento);
        l("Total      : " + v(c.Total));
    }
    l("TotalOperacaoNaoFiscal : " + v(d.TotalOperacaoNaoFiscal));
    l("");
    l("{ RELATÓRIO GERENCIAL }");
    for (int i = 0; i < d.RelatorioGerencial.Count(); ++i) {
        l("Indice     : " + d.RelatorioGerencial[i].Indice);
        l("Descrição  : " + d.RelatorioGerencial[i].Descricao);
    }
    l("");
    l("{ MEIOS DE PAGAMENTO }");
    for (int i = 0; i < d.MeiosDePagamento.Count(); ++i) {
        l("Indice     : " + d.MeiosDePagamento[i].Indice);
        l("Descrição  : " + d.MeiosDePagamento[i].Descricao);
        l("Total      : " + v(d.MeiosDePagamento[i].Total));
    }
    l("Total Troco : " + v(d.TotalTroco));
    l("********  Retorno sem tratamento INICIO  ********");
    // The reply goes out without conversion, between markers, so that the values above can be
    // compared with what was received.
    l(bruto);
    l("********  Retorno sem tratamento FIM  ********");
}

namespace {

// A signed file is made only with a key the signature can use: the page's setting as it stands
// now (it may have changed since the activation) becomes the printer's key handler, or the
// refusal names what is missing before anything is asked or written.
void ExigeChaveEAD(TDAZaECF& ecf, const std::string& arquivo) {
    // The check comes before the assignment: when the key is refused, the component keeps the
    // handler it already had. The exception carries the reason and is shown by the catch block of
    // BotaoECFClick.
    const std::string situacao = SituacaoChaveEAD(arquivo);
    if (!situacao.empty()) throw Exception(situacao);
    ecf.OnPAFGetKeyRSA = LeitorChaveEAD(arquivo);
}

}  // namespace

// The file the operator chose in the save box, checked: false when the box was cancelled. A name
// without an extension gets `extensao`; the path must name a file in a folder that exists.
bool TfrmConfiguracao::ArquivoEscolhidoECF(const std::string& extensao, const std::string& filtro,
                                           std::string& arquivo) {
    // Cleared first, so a cancelled box cannot leave an older path in the caller's variable. A
    // name made of blanks counts as cancelled too.
    arquivo.clear();
    if (!PerguntaArquivoSalvar(extensao, filtro, arquivo) || Trim(arquivo).empty()) return false;
    const QFileInfo info(QString::fromStdString(arquivo));
    // A relative name would be resolved against the working directory of the process, which the
    // operator does not see, so it is refused. The tests below can then rely on a full path.
    if (!info.isAbsolute() || info.fileName().isEmpty())
        throw Exception("Informe o caminho completo do arquivo: \"" + arquivo + "\".");
    if (!info.absoluteDir().exists())
        throw Exception("A pasta do arquivo não existe: \"" + info.absolutePath().toStdString() + "\".");
    if (info.isDir()) throw Exception("O caminho escolhido é uma pasta: \"" + arquivo + "\".");
    // Only a name with no suffix at all is completed: with ".txt", "/tmp/leitura" becomes
    // "/tmp/leitura.txt", while "/tmp/leitura.dat" stays as chosen.
    if (info.suffix().isEmpty()) arquivo += extensao;
    return true;
}

// "LMFC" and "LMFS": the reading printed for the range, or written to a file the operator chooses
// (the complete one in the Cotepe 17/04 form when asked). False when the save box was cancelled.
bool TfrmConfiguracao::LeituraMemoriaFiscalECF(bool simplificada) {
    TDAZaECF& ecf = ECF(*Componentes);
    // Carries only year, month and day over, so both ends of the range are plain dates without the
    // time of day.
    auto data = [](const QDateEdit* e) {
        const QDate d = e->date();
        return EncodeDate(d.year(), d.month(), d.day());
    };
    // The output for the range in effect: by counter when the counter page is active, else by date.
    auto noIntervalo = [&](auto&& saida) {
        // `saida` is a generic lambda, called here with two whole numbers or with two dates; the
        // argument types pick the matching overload of the component. Counters 1 and 50 on page 1
        // arrive as saida(1, 50). The page index depends on the order of the addTab calls in
        // MontaMenuFiscalECF.
        if (pcECFIntervalo->currentIndex() == 1) saida(edECFCOOInicial->value(), edECFCOOFinal->value());
        else saida(data(edECFDataInicial), data(edECFDataFinal));
    };
    // Printing needs neither key nor file name, so this branch is finished before either is asked
    // for.
    if (!ckECFGerarArquivo->isChecked()) {
        noIntervalo([&](auto inicial, auto final_) {
            if (simplificada) ecf.PafMF_LMFS_Impressao(inicial, final_);
            else ecf.PafMF_LMFC_Impressao(inicial, final_);
        });
        return true;
    }
    // The key is checked before the save box opens, so the operator does not choose a file that
    // could not be signed afterwards.
    ExigeChaveEAD(ecf, Texto("EDECFCHAVEEAD"));
    std::string arquivo;
    if (!ArquivoEscolhidoECF(".txt", "Arquivos texto|*.txt", arquivo)) return false;
    noIntervalo([&](auto inicial, auto final_) {
        // The simplified reading is tested first, so the Cotepe check box has no effect on it;
        // that form exists here for the complete reading only.
        if (simplificada) ecf.PafMF_LMFS_Espelho(inicial, final_, arquivo);
        else if (ckECFCotepe->isChecked()) ecf.PafMF_LMFC_Cotepe1704(inicial, final_, arquivo);
        else ecf.PafMF_LMFC_Espelho(inicial, final_, arquivo);
    });
    ShowMessage(Format("Arquivo gerado com sucesso em:\r\n \"%s\"", {arquivo}));
    return true;
}

// Carries out the button whose caption is passed in; the caption is the key, so it must match the
// text given to the button. Nothing is sent unless the component is active. Failures from any
// branch end in the one catch block below.
void TfrmConfiguracao::BotaoECFClick(const std::string& botao) {
    TDAZaECF& ecf = ECF(*Componentes);
    if (!ecf.Ativo()) {
        MessageBox("ECF não está ativo!", "Atenção", DialogIcon::Information);
        return;
    }
    try {
        if (botao == "Ler Dados RZ" || botao == "Ler Dados Última RZ") {
            // The listing has its own pane, so this branch leaves without the reply and state
            // display that the other completed actions end with.
            ListaDadosRZ(botao != "Ler Dados RZ");
            return;
        }
        if (botao == "Efetuar Redução Z") {
            // The question is asked only when the printer is not already waiting for the
            // reduction. In state estRequerZ the operands stop at the first test and the reduction
            // goes ahead without a box.
            if (ecf.Estado() != estRequerZ &&
                MessageBox("A Redução Z vai bloquear o ECF até o próximo dia útil. Confirma a geração da Redução Z?",
                           "Atenção", DialogIcon::Question, DialogButtons::YesNo) != DialogResult::Yes)
                return;
            ecf.ReducaoZ(TDateTime());
            Log(mResp, "Reduçao Z");
        } else if (botao == "LX") {
            ecf.LeituraX();
            Log(mResp, "LX");
        } else if (botao == "LMFC" || botao == "LMFS") {
            // False means the save box was cancelled: nothing was produced, so nothing is logged
            // and the state is not read again.
            if (!LeituraMemoriaFiscalECF(botao == "LMFS")) return;
            Log(mResp, botao);
        } else {
            // Every caption not named above lands here, not only "Arq.MF (novo)". A new button
            // therefore needs a branch of its own before this one, or it will write the MF file.
            ExigeChaveEAD(ecf, Texto("EDECFCHAVEEAD"));
            std::string arquivo;
            if (!ArquivoEscolhidoECF(".mf", "Arquivos binários MF|*.mf", arquivo)) return;
            ecf.PafMF_ArqMF_Binario(arquivo, true);
            Log(mResp, botao);
            ShowMessage(Format("Arquivo MF gerado com sucesso em:\r\n \"%s\"", {arquivo}));
        }
        MostraRespostaECF();
    } catch (const std::exception& e) {
        // The reason in the box itself, not only in the answer pane.
        MessageBox("Erro ao completar o procedimento!\r\n" + std::string(e.what()), "Atenção", DialogIcon::Error);
        Log(mResp, std::string("Erro: ") + e.what());
        MostraRespostaECF();
    }
}

// Adds the menu buttons and the output options to `grupo`, which must already have a layout. It
// also installs the save box used by ArquivoEscolhidoECF, so this has to run before a file can be
// asked for.
void TfrmConfiguracao::MontaMenuFiscalECF(QWidget* grupo) {
    for (const char* b : {"LX", "LMFC", "LMFS", "Arq.MF (novo)"}) {
        auto* botao = new QPushButton(QString::fromUtf8(b), grupo);
        botao->setObjectName(QString("btECF") + QString::fromUtf8(b));
        // `b` points to a string literal, which lives as long as the program, so the copied
        // pointer is still valid when the button is clicked long after the loop. RunGuarded wraps
        // each click at the edge of the event loop.
        connect(botao, &QPushButton::clicked, this, [this, b] { RunGuarded([this, b] { BotaoECFClick(b); }); });
        grupo->layout()->addWidget(botao);
    }
    auto* opcoes = new QWidget(grupo);
    auto* v = new QVBoxLayout(opcoes);
    v->setContentsMargins(0, 0, 0, 0);
    ckECFGerarArquivo = new QCheckBox(QString::fromUtf8("Efetuar a geração de arquivo"), opcoes);
    ckECFGerarArquivo->setObjectName("ckECFGerarArquivo");
    ckECFCotepe = new QCheckBox(
        QString::fromUtf8("Gerar o arquivo no formato do ato Cotepe 17/04 (Somente para os menus: LMFC, Arq.MFD)"),
        opcoes);
    ckECFCotepe->setObjectName("ckECFCotepe");
    v->addWidget(ckECFGerarArquivo);
    v->addWidget(ckECFCotepe);
    // The range: not shown, so the readings take the dates as they start.
    pcECFIntervalo = new QTabWidget(opcoes);
    pcECFIntervalo->setObjectName("pcECFIntervalo");
    // Both ends of the range start at the day on which the page is built, so a reading with
    // untouched dates covers that one day.
    const DateParts hoje = DecodeDateTime(Clock::Now());
    auto* datas = new QWidget(pcECFIntervalo);
    auto* hd = new QHBoxLayout(datas);
    edECFDataInicial = new QDateEdit(QDate(hoje.Year, hoje.Month, hoje.Day), datas);
    edECFDataInicial->setObjectName("edECFDataInicial");
    edECFDataFinal = new QDateEdit(QDate(hoje.Year, hoje.Month, hoje.Day), datas);
    edECFDataFinal->setObjectName("edECFDataFinal");
    hd->addWidget(new QLabel("de :", datas));
    hd->addWidget(edECFDataInicial);
    hd->addWidget(new QLabel(QString::fromUtf8("até"), datas));
    hd->addWidget(edECFDataFinal);
    auto* coo = new QWidget(pcECFIntervalo);
    auto* hc = new QHBoxLayout(coo);
    // The loop goes over the addresses of the two members, so the new spin boxes land in the
    // members themselves. Both hold 1 to 999999 and start at 1.
    for (QSpinBox** e : {&edECFCOOInicial, &edECFCOOFinal}) {
        *e = new QSpinBox(coo);
        (*e)->setRange(1, 999999);
        (*e)->setValue(1);
        hc->addWidget(*e);
    }
    edECFCOOInicial->setObjectName("edECFCOOInicial");
    edECFCOOFinal->setObjectName("edECFCOOFinal");
    pcECFIntervalo->addTab(datas, QString::fromUtf8("Emissão por intervalo de data"));
    pcECFIntervalo->addTab(coo, QString::fromUtf8("Emissão por intervalo de COO"));
    // Page 0 is the date page. LeituraMemoriaFiscalECF asks the hidden tab for its current index,
    // so this choice decides which range the readings use.
    pcECFIntervalo->setCurrentIndex(0);
    pcECFIntervalo->hide();
    v->addWidget(pcECFIntervalo);
    grupo->layout()->addWidget(opcoes);
    // Kept as a replaceable function, so ArquivoEscolhidoECF does not depend on the dialog itself.
    // It returns false on cancel and fills `arquivo` only on success.
    PerguntaArquivoSalvar = [this](const std::string& extensao, const std::string& filtro, std::string& arquivo) {
        // "description|mask" as the box takes it: "description (mask)".
        const size_t barra = filtro.find('|');
        // "Arquivos texto|*.txt" becomes "Arquivos texto (*.txt)". Without a bar, npos + 1 wraps
        // to 0 and the whole text is used for both parts.
        QFileDialog box(this, QString(), QString(),
                        QString::fromStdString(filtro.substr(0, barra) + " (" + filtro.substr(barra + 1) + ")"));
        box.setAcceptMode(QFileDialog::AcceptSave);
        // The dialog wants the suffix without its dot, so ".txt" is passed as "txt". The extension
        // must not be empty, since substr(1) would throw.
        box.setDefaultSuffix(QString::fromStdString(extensao.substr(1)));
        if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return false;
        arquivo = box.selectedFiles().front().toStdString();
        return true;
    };
}

// ---- Card payments.

static TDAZaTEFD& TEF(TfrmConfiguracao& tela, ComponentesConfiguracao& c) {
    // The component is built once and its callbacks are installed once. They hold the screen by
    // reference and its memo by pointer, so MemoCupomTEF must exist before the first call and the
    // screen must outlive the component.
    if (c.DAZaTEFD1) return *c.DAZaTEFD1;
    c.DAZaTEFD1 = std::make_unique<TDAZaTEFD>();
    TDAZaTEFD& t = *c.DAZaTEFD1;
    t.SetEsperaSTS(7);
    QPlainTextEdit* memo = tela.MemoCupomTEF;
    // Stands in for the printer: each operation is only logged or moves the simulated state. `ret`
    // reports the outcome to the component, 1 for done and 0 when a step threw, so no exception
    // passes back through the component's call.
    t.OnComandaECF = [memo, &t](TDAZaTEFDOperacaoECF op, TDAZaTEFDResp&, int& ret) {
        try {
            switch (op) {
                case TDAZaTEFDOperacaoECF::opeAbreGerencial: Log(memo, "Abre Gerencial"); break;
                case TDAZaTEFDOperacaoECF::opeFechaGerencial:
                // Closing a management report and closing a voucher share this line: both leave
                // the simulated printer in state 5, read as 'R'.
                case TDAZaTEFDOperacaoECF::opeFechaVinculado: EstadoECFSimulado() = 5; break;
                case TDAZaTEFDOperacaoECF::opePulaLinhas:
                    Log(memo, "PulaLinhas");
                    t.Espera(200);
                    break;
                case TDAZaTEFDOperacaoECF::opeSubTotalizaCupom: Log(memo, "Sub Totaliza"); break;
                case TDAZaTEFDOperacaoECF::opeFechaCupom: EstadoECFSimulado() = 0; break;
                case TDAZaTEFDOperacaoECF::opeCancelaCupom: break;
                case TDAZaTEFDOperacaoECF::opeImprimePagamentos: Log(memo, "ImprimePagamentos"); break;
            }
            ret = 1;
        } catch (const std::exception&) {
            ret = 0;
        }
    };
    t.OnComandaECFSubtotaliza = [](double, int& ret) {
        // After the subtotal the simulated printer is in the payment phase, which
        // EstadoSimuladorECF reports as 'P'.
        EstadoECFSimulado() = 4;
        ret = 1;
    };
    t.OnComandaECFPagamento = [](const std::string&, double, int& ret) { ret = 1; };
    t.OnComandaECFAbreVinculado = [](const std::string&, const std::string&, double, int& ret) { ret = 1; };
    t.OnComandaECFImprimeVia = [memo](TDAZaTEFDTipoRelatorio tipo, int, const std::vector<std::string>& linhas,
                                      int& ret) {
        std::string texto;
        // The lines are joined into one text, so each copy of the slip enters the memo as a single
        // entry under its heading.
        for (const auto& l : linhas) texto += l + "\r\n";
        Log(memo, (tipo == TDAZaTEFDTipoRelatorio::trGerencial ? "GERENCIAL:" : "VINCULADO:") + texto);
        ret = 1;
    };
    t.OnInfoECF = [&tela](TDAZaTEFDInfoECF op, std::string& ret) {
        // Only the question about the state gets a real answer, one letter from the simulator; any
        // other question is answered "0".
        ret = op == TDAZaTEFDInfoECF::ineEstadoECF ? std::string(1, tela.EstadoSimuladorECF()) : "0";
    };
    t.OnExibeMsg = [&tela](TDAZaTEFDOperacaoMensagem op, const std::string& msg, int& resultado) {
        QLabel* operador = tela.lMensagemOperador;
        QLabel* cliente = tela.lMensagemCliente;
        switch (op) {
            case TDAZaTEFDOperacaoMensagem::opmOK:
                MessageBox(msg, "Atenção", DialogIcon::Information);
                resultado = mrOk;
                break;
            case TDAZaTEFDOperacaoMensagem::opmYesNo:
                resultado = MessageBox(msg, "Atenção", DialogIcon::Question, DialogButtons::YesNo) == DialogResult::Yes
                                ? mrYes
                                : mrNo;
                break;
            case TDAZaTEFDOperacaoMensagem::opmExibirMsgCliente:
            // Showing and removing share a branch: the label takes the text that arrives, and an
            // empty one clears it.
            case TDAZaTEFDOperacaoMensagem::opmRemoverMsgCliente: cliente->setText(QString::fromStdString(msg)); break;
            case TDAZaTEFDOperacaoMensagem::opmDestaqueVia: {
                const QString antes = operador->text();
                QElapsedTimer tempo;
                tempo.start();
                // Keeps the message up for about three seconds with a countdown. The loop tests
                // the time passed and not a number of rounds, so slow event handling does not
                // stretch it by more than the round in progress.
                while (tempo.elapsed() < 3000) {
                    // Adding 999 rounds up to whole seconds: at 0 ms, 3999 / 1000 shows 3; at 1000
                    // ms, 2999 / 1000 shows 2; at 2500 ms, 1499 / 1000 shows 1.
                    const int restam = int((3000 - tempo.elapsed() + 999) / 1000);
                    operador->setText(QString::fromStdString(msg + " " + std::to_string(restam)));
                    // Lets the label repaint, since the event loop is not running while this
                    // callback waits. Clicks are delivered here too, so other handlers may run in
                    // the middle of a TEF operation.
                    QCoreApplication::processEvents();
                    QThread::msleep(200);
                }
                operador->setText(antes);
                break;
            }
            default: operador->setText(QString::fromStdString(msg)); break;
        }
        // The panel is visible only while at least one of the two labels has text, so it
        // disappears once both are cleared.
        operador->parentWidget()->setVisible(!operador->text().isEmpty() || !cliente->text().isEmpty());
        QCoreApplication::processEvents();
    };
    return t;
}

// Brings lights, check boxes and combo in line with the component. Calling it creates the
// component if there is none yet.
void TfrmConfiguracao::AtualizaStatusTEF() {
    TDAZaTEFD& t = TEF(*this, *Componentes);
    for (const auto& g : kMostrados) {
        auto* forma = findChild<QFrame*>(QString("shp") + g.nome);
        auto* marca = findChild<QCheckBox*>(QString("ck") + g.nome);
        // A type without a manager object gives a null pointer here; it then shows as red and
        // unchecked.
        TDAZaTEFDClass* gp = t.Gerenciador(g.tipo);
        if (forma) forma->setStyleSheet(gp && gp->Inicializado() ? "background: #00C000;" : "background: #E00000;");
        if (marca) marca->setChecked(gp && gp->Habilitado);
    }
    if (auto* cb = qobject_cast<QComboBox*>(Controle("CBXGP"))) {
        // Setting the index would otherwise emit currentIndexChanged and run cbxGPChange, which
        // calls SetGPAtual and then this method again.
        const QSignalBlocker bloqueio(cb);
        cb->setCurrentIndex(int(t.GPAtual()));
    }
}

void TfrmConfiguracao::cbxGPChange() {
    // The index is cast straight to TDAZaTEFDTipo, so the combo entries must stand in the order of
    // that enumeration. A negative index means no selection and changes nothing.
    const int i = Indice("CBXGP");
    if (i < 0) return;
    TEF(*this, *Componentes).SetGPAtual(TDAZaTEFDTipo(i));
    AtualizaStatusTEF();
}

void TfrmConfiguracao::btInicializarTEFClick() {
    TDAZaTEFD& t = TEF(*this, *Componentes);
    // With nothing selected the index is below 0 and is raised to 0, so the first type of the
    // enumeration is used. The other TEF buttons do the same.
    const auto tipo = TDAZaTEFDTipo(std::max(0, Indice("CBXGP")));
    // As with the fiscal printer, the caption decides the direction. It changes only after the
    // component's call has returned, so a failed call can be repeated with the same button.
    if (btInicializarTEF->text() == "Inicializar") {
        // The simulated printer is set free before the component starts, so a state query made
        // during the start is answered 'L' and not with what an earlier test left behind.
        EstadoECFSimulado() = 0;
        t.Inicializar(tipo);
        Log(MemoCupomTEF, "Inicializar");
        btInicializarTEF->setText("DesInicializar");
    } else {
        t.DesInicializar(tipo);
        Log(MemoCupomTEF, "DAZaTEFD.DesInicializar Executado");
        btInicializarTEF->setText("Inicializar");
    }
    AtualizaStatusTEF();
}

void TfrmConfiguracao::btAtivarGPClick() {
    TDAZaTEFD& t = TEF(*this, *Componentes);
    t.ATV(TDAZaTEFDTipo(std::max(0, Indice("CBXGP"))));
    AtualizaStatusTEF();
    Log(MemoCupomTEF, "AtivarGP");
}

void TfrmConfiguracao::btAdministrativoTEFClick() {
    // The administrative operation starts only from state 'L'. A state left at 5 by a closed
    // report is refused here until something sets it back to 0, as Inicializar does.
    if (EstadoSimuladorECF() != 'L') throw Exception("Estado do Simulador ECF deve ser Livre");
    TEF(*this, *Componentes).ADM(TDAZaTEFDTipo(std::max(0, Indice("CBXGP"))));
}

// Builds the row of manager lights, then connects the combo and the editable fields. The object
// names given here are the ones AtualizaStatusTEF looks up.
void TfrmConfiguracao::MontaTEF() {
    QWidget* pagina = PaginaDe(vantre::Pagina::TEF);
    auto* grupo = new QGroupBox("Gerenciadores", pagina);
    grupo->setObjectName("gbGerenciadoresTEF");
    auto* h = new QHBoxLayout(grupo);
    for (const auto& g : kMostrados) {
        auto* forma = new QFrame(grupo);
        forma->setObjectName(QString("shp") + g.nome);
        forma->setFixedSize(14, 14);
        forma->setStyleSheet("background: #E00000;");
        auto* marca = new QCheckBox(g.nome, grupo);
        marca->setObjectName(QString("ck") + g.nome);
        // The check box only displays whether the manager is enabled; the operator cannot change
        // it.
        marca->setEnabled(false);
        h->addWidget(forma);
        h->addWidget(marca);
    }
    paginas_[size_t(vantre::Pagina::TEF)]->topo->addWidget(grupo);
    if (auto* cb = qobject_cast<QComboBox*>(Controle("CBXGP")))
        connect(cb, &QComboBox::currentIndexChanged, this, [this] {
            // Changes made while mostrado_ is false are ignored, so filling the combo does not
            // create the TEF component or switch its manager.
            if (mostrado_) RunGuarded([this] { cbxGPChange(); });
        });
    // Speed and data bits of the fiscal printer: a text that is no integer gives way to the default.
    for (const auto& [chave, padrao] : {std::pair<const char*, const char*>{"CBECFBAUD", "9600"}, {"CBECFDATABITS", "8"}})
        if (auto* cb = qobject_cast<QComboBox*>(Controle(chave)); cb && cb->lineEdit())
            connect(cb->lineEdit(), &QLineEdit::editingFinished, this, [cb, padrao = padrao] {
                // The same rule as in PreparaECF, applied as soon as editing ends, so the operator
                // sees the default at once and not only on activation.
                int v = 0;
                if (!TryStrToInt(Trim(cb->currentText().toStdString()), v)) cb->setCurrentText(padrao);
            });
}

}  // namespace vantre
