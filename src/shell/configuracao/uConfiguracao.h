#pragma once
// The settings screen: the workstation's keys (CONF/CONFIGURACAO.XML) on seventeen pages, built
// from the key table, and the company row; the confirmation checks, writes the explicit keys, the
// generic keys and the company row; the device, fiscal, fiscal-printer and card-payment pages
// test their devices at once.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Variant.h"
#include "shell/configuracao/ChavesConfiguracao.h"
#include "shell/configuracao/ChavesECF.h"
#include "shell/configuracao/ValoresConfiguracao.h"
#include "shell/forms/uPadrao.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;

namespace vantre {

class TRadioGroup;
class TRegistroEmpresa;
struct PaginaTela;
struct ComponentesConfiguracao;

// Every character outside 32 to 127 written as "#" and its decimal code ("OK#13#10").
std::string TextoVisivel(const std::string& texto);

class TfrmConfiguracao : public TfrmPadrao {
    Q_OBJECT
public:
    // Asks the supervisor confirmation for b_acesso_configuracao first (EAbort when refused).
    // `tab_visivel` 0 or more keeps only that page.
    TfrmConfiguracao(QWidget* sender, int tab_visivel);
    ~TfrmConfiguracao() override;

    QTabWidget* pcPrincipal;
    QPushButton* btConfirmar;
    QPushButton* btCancelar;
    QPushButton* btAlterar;
    // The card-payment folders and copies, written under TEF_REQ, TEF_REP and TEF_VIAS.
    QLineEdit* TEFTransmissao;
    QLineEdit* TEFRecepcao;
    QLineEdit* TEfVias;
    std::unique_ptr<TRegistroEmpresa> Empresa;

    // The control of a workstation key (nullptr when the screen has none) and of a company column.
    QWidget* Controle(const std::string& chave) const;
    QWidget* ControleEmpresa(const std::string& coluna) const;
    QWidget* PaginaDe(Pagina p) const;

    // The value of a key's control, by its kind (check state, text, item index, number).
    bool Marcado(const std::string& chave) const;
    void Marca(const std::string& chave, bool valor);
    std::string Texto(const std::string& chave) const;
    void DefineTexto(const std::string& chave, const std::string& texto);
    int Indice(const std::string& chave) const;
    void DefineIndice(const std::string& chave, int indice);
    double Numero(const std::string& chave) const;
    void DefineNumero(const std::string& chave, double valor);
    // A company column's control set as the operator would (its change handlers run).
    void DefineCampoEmpresa(const std::string& coluna, const Variant& valor);

    void FormShow();
    // True when everything was saved (the screen then closes); false when a check refused or the
    // operator said No (its box was shown).
    bool btConfirmarClick();
    void btCancelarClick();
    void btAlterarClick();

    // The generic keys as the save writes them (added to `g`), and their load.
    void SalvaValoresXML(std::vector<GravacaoConfiguracao>& g) const;
    void RecuperaValoresXML(const TValoresConfiguracao& cfg);
    // Every workstation value the confirmation writes, as it would write it now: "ATIVASATCARTAO",
    // the other explicit keys in their order, then the generic ones.
    std::vector<GravacaoConfiguracao> Gravacoes() const;

    // Company page.
    void btTestarEnvioClick();
    void PesquisaCep();
    void PesquisaCidade();
    void PesquisaCFOP();
    void PesquisaContaPagar();

    // Device pages.
    void testaImpressora(const std::string& nome_impressora, const std::string& local);
    void AbreConfigImpressora(const std::string& impressora);
    void btTestarGavetaClick();
    void btTestarBalancaClick();
    void DAZaBAL1LePeso(double peso, const std::string& resposta);
    void btTestarIdentificadorClick();
    void ComPort1RxChar(const std::string& recebido);
    QPlainTextEdit* mmBalanca;
    QPlainTextEdit* mmIdentificador;

    // Fiscal pages (the NF-e component and the SAT buttons).
    void ConfiguraComponenteNFe();
    void btStatusNFeClick();
    void btStatusNFCeClick();
    void btNFCeSelecionarCertificadoClick();
    void btCertificadoInfoClick(int qual);  // 0 expiry, 1 serial, 2 subject, 3 CNPJ
    // The PFX file of the page opened with its password: its data on the page, or why not.
    void MostraDadosCertificado();
    // The certificate file the operator chose (empty: none); tests put theirs.
    std::function<std::string()> EscolheArquivoCertificado;
    // A library combo changed by the operator (`chave` its key): a choice this platform lacks is
    // refused with a message; any other is set in the page's component, and the four combos show
    // the four libraries the component then has (`AtualizaCombosSSL`).
    void cbBibliotecaSSLChange(const std::string& chave);
    void AtualizaCombosSSL();
    QTabWidget* pcNFe = nullptr;  // the inner pages of "NFE / NFCe"
    void btSha256Click();
    void PreparaSAT();
    void EnviaVendaTesteSAT(bool imprimir);
    void ConfiguraExtratoSAT(bool escpos);
    void btSATClick(int qual);  // 0 activate, 1 query, 2 status, 3 end to end, 4 update, 5 log, 6 extract
    // The application form of the last test CF-e sent.
    std::string XmlVendaTeste;
    void btImportarIBPTClick();
    // The import of one file (what the button does once the file is chosen).
    void ImportaIBPT(const std::string& arquivo);
    QProgressBar* pbIBPT;
    QLabel* lbIBPT;

    // ECF and TEF pages.
    void bAtivarClick();
    // The page's printer set from the page (keys, signature key handler, the company's data),
    // not activated; the keys as the page holds them.
    ChavesECF PreparaECF();
    // The signature key's file: chosen with a file box ("..."), and what the page says of it
    // (lbECFChaveEAD: what is missing or wrong, or that the files are signed). Tests put their
    // chooser (empty: cancelled).
    void btECFChaveEADClick();
    void MostraSituacaoChaveEAD();
    std::function<std::string()> EscolheArquivoChaveEAD;
    QLabel* lbECFChaveEAD = nullptr;
    // Under "Utiliza ECF": the other settings a coupon needs.
    QLabel* lbECFRequisitos = nullptr;
    // A button of the inner pages "Redução Z" and "Menu Fiscal", by its caption.
    void BotaoECFClick(const std::string& botao);
    void AtivaECF();
    void DesativaECF();
    void MostraRespostaECF();
    bool LeituraMemoriaFiscalECF(bool simplificada);
    bool ArquivoEscolhidoECF(const std::string& extensao, const std::string& filtro, std::string& arquivo);
    // The Z data the printer would hold now (or of its last Z), listed into mRZ.
    void ListaDadosRZ(bool ultima);
    QPushButton* bAtivar;
    QLabel* lbECFUltimoComando;
    QLabel* lbECFStatus;
    QPlainTextEdit* mResp;
    QPlainTextEdit* mRZ;
    // Inner page "Menu Fiscal": the file options and the range of the readings, on a control that
    // is not shown (its date page active).
    QCheckBox* ckECFGerarArquivo;
    QCheckBox* ckECFCotepe;
    QTabWidget* pcECFIntervalo;
    QDateEdit* edECFDataInicial;
    QDateEdit* edECFDataFinal;
    QSpinBox* edECFCOOInicial;
    QSpinBox* edECFCOOFinal;
    // The file a save box gives for `extensao` (".txt") and `filtro` ("Arquivos texto|*.txt");
    // false when cancelled. Tests put theirs.
    std::function<bool(const std::string& extensao, const std::string& filtro, std::string& arquivo)>
        PerguntaArquivoSalvar;
    void cbxGPChange();
    void AtualizaStatusTEF();
    void btInicializarTEFClick();
    void btAtivarGPClick();
    void btAdministrativoTEFClick();
    char EstadoSimuladorECF() const;
    QPlainTextEdit* MemoCupomTEF;
    QLabel* lMensagemOperador;
    QLabel* lMensagemCliente;
    QPushButton* btInicializarTEF;

    std::unique_ptr<ComponentesConfiguracao> Componentes;

    // "Cancelar" closes the screen; with changes not saved it asks first. Escape keeps the base
    // screens' rule: it only takes the focus off the control.
    void reject() override;
    bool AlteracoesPendentes() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void MontaPaginas();
    void MontaPaginaNFe();
    // Where a key's control or a company column stands: its page, or a group of an inner page.
    PaginaTela& Destino(Pagina pagina, const std::string& nome);
    // A new row of buttons at the foot of the group `grupo` of the "NFE / NFCe" page.
    QWidget* LinhaBotoesNFe(const char* grupo);
    void MontaControle(const ChaveConfiguracao& c);
    void MontaEmpresa();
    void MontaBotoes();
    void MontaTEF();
    void MontaMenuFiscalECF(QWidget* grupo);
    void PreencheListas();
    void MostraEmpresa();
    void EmpresaAlterada(const std::string& coluna);
    void HabilitaCampos();
    void Confirma();  // the steps after the question; EAbort when a check refuses
    // An option key's stored index (`padrao` when missing); one no item stands for shows as
    // "valor desconhecido" and stays as stored until the operator chooses an item.
    void DefineIndiceGravado(const std::string& chave, const NumeroGravado& n, int padrao);
    void MostraValorDesconhecido(const std::string& chave, const std::string& gravado);
    // What the confirmation would have written right after the load: a key whose write is still
    // the same keeps its stored form.
    std::vector<GravacaoConfiguracao> gravacoesAoAbrir_;

    std::map<std::string, QWidget*> controles_;
    std::map<std::string, QWidget*> camposEmpresa_;
    std::vector<PaginaTela*> paginas_;
    std::map<std::string, PaginaTela*> gruposNFe_;
    bool mostrado_ = false;
    bool carregando_ = false;  // FormShow is setting the controls from the store
    bool mostrandoEmpresa_ = false;
    bool ocultarMenuFiscalAoAbrir_ = false;
};

}  // namespace vantre
