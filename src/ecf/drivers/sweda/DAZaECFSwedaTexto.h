#pragma once
// TDAZaECFSwedaTexto: what the printers of the ESC "." text protocol (the older Sweda printers and
// the Quattro) share. A command goes as ESC "." + command + "}", with no length, sequence or
// check byte; the reply is a text that begins ".+" (accepted) or ".-" (refused or a printer
// fault) and ends with "}". Readings that come back as text are fetched in blocks ("++") until
// the printer sends ".]}". Positions in replies are 1-based; a position past a reply's end reads
// as a blank (a field as empty or shorter).

#include <initializer_list>
#include <string>
#include <vector>

#include "ecf/DAZaECFClass.h"
#include "ecf/DAZaECFMarcasKit.h"

namespace vantre {

class TDAZaECFSwedaTexto : public TDAZaECFClass {
public:
    explicit TDAZaECFSwedaTexto(TDAZaECFDono* AOwner);
    ~TDAZaECFSwedaTexto() override;

    // What a reply says, as the printer's rules read it.
    struct TDAZaECFSwedaAnalise {
        std::string Erro;
        bool Verifique = false;   // append the check-the-printer lines
        bool FimDePapel = false;  // the end of paper: the command was not carried out
        bool PoucoPapel = false;  // paper low, the command was carried out
    };
    // The status digits' sequence (positions 9..12) against the last accepted one.
    static void AnalisaPapel(const std::string& R, const std::string& seqAnterior, TDAZaECFSwedaAnalise& a);

    static constexpr char kESC = 0x1B;
    // ESC "." + the command + "}".
    static std::string QuadroSweda(const std::string& cmd);
    // Characters de..ate (1-based); what lies past the end is left out.
    static std::string PosSweda(const std::string& s, int de, int ate);
    // The character at `pos` (1-based); a blank past the end.
    static char LetraSweda(const std::string& s, int pos);
    // A reply's "}" end: its last three characters "}" CR LF, or "}" among its last two.
    static bool RespostaCompletaSweda(const std::string& r);

    // A counter field re-written with `n` digits; empty when it is not a number.
    static std::string ContadorTexto(const std::string& campo, int n);
    // A register's reply when it begins with `prefixo` (".+C", ".+T"), else empty.
    std::string Registro(const std::string& cmd, const char* prefixo = ".+C");

    // The day's totals and date in register "271", the same on every printer of the protocol.
    TDateTime DataMovimento() override;
    double GrandeTotal() override;
    double VendaBruta() override;
    double TotalCancelamentos() override;
    double TotalDescontos() override;

    std::string EnviaComando_ECF(const std::string& cmd) override;
    void LinhaRelatorioGerencial(const std::string& Linha, int IndiceBMP) override;
    void LinhaCupomVinculado(const std::string& Linha) override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool EHorarioVerao) override;

    // Waits up to `ms` milliseconds until Estado is one of `estados`.
    void AguardaEstado(std::initializer_list<TDAZaECFEstado> estados, int ms);
    // A reading whose text comes in blocks: the command, then "++" until ".]}"; the lines.
    void LeRelatorioSerial(const std::string& cmd, std::vector<std::string>& linhas);
    // Drains and logs what is still arriving, then purges the port.
    void DescartaRecepcao(const std::string& rotulo);

protected:
    // The activation: a serial port only, the base activation, then `prova` (which raises when the
    // printer does not answer as it should); any failure deactivates the driver and is raised again.
    template <class F>
    void AtivaTexto(F&& prova) {
        if (fpAtivo) return;
        ExigePortaSerialLF(*this);
        TDAZaECFClass::Ativar();
        try {
            prova();
        } catch (...) {
            Desativar();
            throw;
        }
    }
    // The line the handshake drops while the host writes (DTR, or RTS).
    void LinhaEnvio(bool ligada);
    // Before and after the frame is written; the reply as classified from what was received.
    virtual void AntesDoQuadro() = 0;
    virtual void AposQuadro() = 0;
    virtual TDAZaECFSwedaAnalise AnalisaResposta(std::string& R) = 0;
    virtual void AposComando() {}
    // ".+": the accepted reply's sequence is kept.
    void GuardaSequencia(const std::string& R) {
        if (R.compare(0, 2, ".+") == 0) fsOldSeq = PosSweda(R, 3, 6);
    }

    // The "28" reply's date and time, relative to its "!" (0 without it).
    static TDateTime DataHoraStatus(const std::string& r);
    // A date "ddmmyy" at position `p` of `r` (0 when it is none).
    static TDateTime DataTexto(const std::string& r, int p);
    // The item command's shared checks (quantity and surcharge texts); the description with its unit.
    void ValidaItem(double Qtd, double ValorDescontoAcrescimo, const std::string& TipoDescontoAcrescimo);
    // The item total, rounded (ABNT NBR 5891) or truncated to cents.
    static double TotalItem(double Qtd, double ValorUnitario, bool arredonda);
    // The rate records of 16 characters (type letter, number at 2..3, rate at 9..12).
    void CarregaAliquotas16(const std::string& T);
    // A new rate at the first free number (or the given one), programmed with "33".
    void ProgramaAliquotaSweda(double Aliquota, char Tipo, const std::string& Posicao);
    // The voucher type test ("&", "+", "-"; empty is "+"), naming the brand in its text.
    std::string TipoCNFValido(const std::string& Tipo, const std::string& marca, bool comGrupos);
    // The footer lines of a close: "0" + each line padded to Colunas, at most 8.
    std::string LinhasRodape(const std::string& Observacao);

    std::string fsOldSeq;
};

// A whole non-fiscal voucher through the component: open, item, subtotal and payment (their
// failures ignored: the printers close what was paid), close; a failed item or close cancels it.
void NaoFiscalCompletoSweda(TDAZaECFComponente& c, const std::string& CodCNF, double Valor,
                            const std::string& CodFormaPagto, const std::string& Obs, int IndiceBMP);

}  // namespace vantre
