#pragma once
// The main window: the start-up from the program's entry to the ribbon (installation file, server
// file, connection and its second try, version check, login, company row, cash register shift,
// module visibility), the status bar, the ribbon's commands and the services the screens call.

#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

#include "shell/db/Conexao.h"
#include "shell/db/Query.h"

class QLabel;
class QTimer;

namespace vantre {

class TImpressaoProducaoAutomatica;
class TRibbon;
class TStatusBar;

class TfrmMenu : public QMainWindow {
    Q_OBJECT
public:
    TfrmMenu();
    ~TfrmMenu() override;

    TConexao conexao;
    std::unique_ptr<TQuery> qrEmpresa, qrAux1, qrAux2, qrAux3;
    TRibbon* dxRibbon1;
    TStatusBar* StatusBar1;
    QLabel* imgLOGO;
    QTimer* tmStatus;
    QTimer* TmImpMobile;  // production tickets: its run works on a thread of its own
    // The production run behind TmImpMobile (created by FormCreate with the connection's data).
    std::unique_ptr<TImpressaoProducaoAutomatica> ImpressaoProducao;

    std::string cabecalho;
    bool usa_touch = false;
    std::vector<std::string> FSlImpressaoTef;

    // The whole start-up: FormCreate, then FormShow. False: the program ends.
    bool Inicia();
    // At a real first start without CONF/INSTALACAO.INI: asks whether this is the first
    // workstation of the business; yes creates it, no stops with the message to copy it. A file
    // that others may read is made private (0600, with a line on the standard error); a damaged
    // one shows its own reason and the program ends (false).
    bool VerificaArquivoInstalacao();
    // CONF/CONFIGURACAO.XML that cannot be read: a box naming the file and the reason; the
    // program goes on with the defaults and never overwrites it. Run by the constructor.
    void VerificaArquivoConfiguracao();
    void FormCreate();
    bool FormShow();

    bool ConectaBanco();
    // The server dialog; `motivo` says why the program opens it.
    bool InformaServidor(const std::string& motivo = {});
    void conexaoAfterConnect();
    bool ExecutaLogin();
    void LoadConfiguracoes();
    void carregaCaixaUsuario();
    void verifica_modulo_sistema();
    void tmStatusTimer();
    void StatusBar1DblClick();
    void FechaTelasAbertas();

    // The workstation store CONF/CONFIGURACAO.XML (created when missing) and its exact lookups.
    void AbreXMLCFG();
    const std::string& ArquivoCFG() const { return arquivoCFG_; }
    bool LerBoolean(const std::string& sNome, bool Default);
    std::string LerString(const std::string& sNome, const std::string& Default);

    void VerificaPermissaoAcesso(bool flag);
    bool ConfirmacaoSenha(const std::string& campo_permissao, int& id_usuario);
    void VerificaCaixaAberto();
    // The minimum-stock warning of a sale line (see uEstoque.h), by the workstation's keys.
    void AvisaEsoqueMinimo(int id_material, const std::string& tipo_venda, double qtd_mov);
    void AbreFormRelatoriosVendas(int indice);
    void AbreFormRelatoriosEstoque(int indice);

    // The texts of the status bar panels, in order.
    std::vector<std::string> TextosStatus() const;
    // Re-applies which entries the ribbon offers: an entry is shown when its screen exists, the
    // workstation's module keys allow it and (for the back office) the workstation is not
    // waiter-only. Run after every change of those.
    void AtualizaRibbon();

private:
    struct Comando;
    void MontaRibbon();
    void Executa(const Comando& c);
    bool Disponivel(const Comando& c) const;
    void SuporteRemoto();
    std::string ProgramaSuporte() const;

    std::string arquivoCFG_;
    std::vector<Comando> comandos_;
    bool caixaGarcom_ = false;
    std::vector<std::pair<std::string, bool>> modulos_;  // key, value at the last verifica_modulo_sistema
};

// The main window of the run (nullptr before it is created).
TfrmMenu* frmMenu();

// The screens of the shell, registered once at start.
void RegistraTelasShell();

}  // namespace vantre
