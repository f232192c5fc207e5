#pragma once
// The actions of a table or tab account that the map and order entry share: the workstation's
// settings of the kind, the supervisor authorisation, pre-bill, close, reopen, cancel, release, and
// the screens of the account (rename, persons, reservation, join, move, advance payments, line
// transfer, utilities, reprint) opened by class name through the screen registry. An action whose
// screen is not registered is not offered (Disponivel).
//
// What those screens give back travels in their modal result (1 confirmed) and in properties of
// the screen: "venda_retorno" (pre-close dialog), "id_mesa_destino" (move), "id_venda_destino"
// (line transfer). The pre-bill printing form "TfrmControleMesaRelatorios" is created hidden once
// by the owner of these actions and prints through its invokable ImprimeVenda(int id_venda,
// bool preview).

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

namespace vantre {

// A workstation setting that comes in a pair: the table's key and the tab's key.
struct ParMesaComanda {
    bool mesa = false, comanda = false;
    bool De(const std::string& tipo_venda) const { return tipo_venda == "M" ? mesa : comanda; }
};

// The settings the map and order entry read once at creation (LerLogicoXML, default false).
struct ConfiguracaoMesa {
    ParMesaComanda exige_garcom;         // CKEXIGIRGARCOMLANCARITEM / ...COMANDA
    ParMesaComanda taxa_servico;         // TAXAADICIONAL / TAXAADICIONALCOMANDA
    ParMesaComanda senha_cancelamento;   // CKEXIGIRSENHACANCELAMENTOITENS / ...COMANDA
    ParMesaComanda exige_prefechamento;  // CKEXIGEPREFECHAMENTOMESA / ...COMANDA
    ParMesaComanda senha_reabrir;        // CKEXIGIRSENHAREABRIRMESA / ...COMANDA
    ParMesaComanda senha_prefechamento;  // CKEXIGIRSENHAPREFECHAMENTOMESA / ...COMANDA
    ParMesaComanda senha_fechamento;     // CKEXIGIRSENHAFECHAMENTOMESA / ...COMANDA
    ParMesaComanda senha_juntar;         // CKEXIGIRSENHAJUNTARMESA / ...COMANDA
    bool senha_transferencia = false;    // CKEXIGIRSENHATRANSFMESA
    bool exige_nome = false;             // ckExigirnomemesa
    static ConfiguracaoMesa Le();
};

// "mesa" for "M", "comanda" otherwise.
std::string NomeTipoMesa(const std::string& tipo_venda);

class TAcoesMesa {
public:
    // `dono` owns the screens opened; the pre-bill printing form is created when registered.
    explicit TAcoesMesa(QWidget* dono);
    ~TAcoesMesa();
    TAcoesMesa(const TAcoesMesa&) = delete;
    TAcoesMesa& operator=(const TAcoesMesa&) = delete;

    ConfiguracaoMesa cfg;
    QWidget* Dono() const { return dono_; }

    // True when the screen of that class is registered.
    static bool Disponivel(const char* classe);
    // Pre-bill and close need the pre-close dialog and their printing form or closing screen.
    bool PreFechamentoDisponivel() const;
    bool FechamentoDisponivel() const;

    // The supervisor identification with `direito` when `exige`; not asked: the logged-in user.
    // False when refused (nothing is to be written).
    bool Autoriza(bool exige, const std::string& direito, int& id_usuario) const;
    // The supervisor identification itself: ConfirmaSupervisor when set (the touch screens' own
    // dialog), else the shell's ConfirmacaoSenha.
    bool Confirma(const std::string& direito, int& id_usuario) const;
    std::function<bool(const std::string& direito, int& id_usuario)> ConfirmaSupervisor;

    // The stored total of the sale recomputed (fn_calcula_total_venda).
    static void AtualizaTotalMesa(int id_venda);

    // Pre-bill: the authorisation of the kind, the pre-close dialog (kind, number), the pre-bill
    // printed and the sale awaiting closing. The sale id; 0 when nothing was done.
    int PreFechamento(const std::string& tipo_venda, int numero);
    // The pre-bill of a sale printed and the sale marked awaiting closing (21). False when it could
    // not be marked.
    bool ImprimePreConta(int id_venda);
    // Close: the authorisation, the pre-close dialog; for its sale, when open or awaiting closing
    // (`situacao` its status, `tem_itens` its lines): the pre-bill first when the kind asks for it,
    // the total, and the closing screen. True when the closing screen was shown.
    bool Fechamento(const std::string& tipo_venda, int numero);

    // Reopen of an account awaiting closing (21).
    enum class TReabertura { rbNao, rbRecusada, rbReaberta };
    TReabertura Reabre(int id_venda, const std::string& tipo_venda);

    // Cancel of an open or awaiting account: refused after an advance payment; asked; with lines
    // the authorisation and the sale's cancellation, without lines the sale deleted.
    enum class TCancelamento { cmNada, cmCancelada, cmExcluida };
    TCancelamento Cancela(int id_venda, const std::string& tipo_venda, int status);

    // Release of a closed account waiting for it; false when answered No or nothing was released.
    bool Libera(int id_venda, const std::string& tipo_venda);

    // The account's screens (true when the screen reported it did its work).
    bool Junta(int id_venda, const std::string& tipo_venda, const std::string& descricao, double total);
    // Move of a table's sale: the destination table's id; 0 when not moved; -1 when refused.
    int Move(int id_venda, int numero);
    void PagamentoAntecipado(int id_venda);
    void Renomeia(int id_venda);
    void Pessoas(int id_venda);
    void Reserva(int numero);
    // Line transfer: the authorisation, the screen; both sales' totals when lines moved. 1 moved,
    // 0 the screen closed without moving, -1 refused.
    int TransfereItens(int id_venda);
    void Utilitarios();
    void Reimpressao();
    // The CF-e of the company's most recent closed sale.
    static void EmiteSAT();

private:
    QWidget* dono_;
    std::unique_ptr<QDialog> relatorios_;  // the hidden pre-bill printing form
};

}  // namespace vantre
