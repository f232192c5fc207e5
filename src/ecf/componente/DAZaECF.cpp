// The fiscal-printer component: creation, the change of model with the settings it carries over,
// activation, the settings kept apart from the driver, and the printer's figures as the
// component reads them (label, rounding, state change).
#include "ecf/componente/DAZaECF.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "ecf/componente/DAZaECFEAD.h"
#include "ecf/componente/DAZaECFLigacoes.h"
#include "ecf/componente/DAZaECFModelos.h"
#include "ecf/componente/DAZaECFVirtual.h"

namespace vantre {

namespace {

// IgnorarErroSemPapel set for one read and put back afterwards, also after an error.
class SemPapelIgnorado {
public:
    // The old setting is saved before it is overwritten, so guards can nest: an inner one puts
    // back true, the outer one the caller's value.
    explicit SemPapelIgnorado(TDAZaECFClass& driver) : driver_(driver), antes_(driver.IgnorarErroSemPapel()) {
        driver_.SetIgnorarErroSemPapel(true);
    }
    ~SemPapelIgnorado() { driver_.SetIgnorarErroSemPapel(antes_); }
    SemPapelIgnorado(const SemPapelIgnorado&) = delete;
    SemPapelIgnorado& operator=(const SemPapelIgnorado&) = delete;

private:
    // A reference only: the driver must outlive the guard, so the model must not change while one
    // is in scope.
    TDAZaECFClass& driver_;
    bool antes_;
};

// What a change of model carries from the old driver to the new one.
struct ConfiguracaoLevada {
    // A setting that should survive a change of model needs three places: a field here, its
    // reading in the constructor and its writing in SetModelo.
    bool ReTentar, ControlePorta, BloqueiaMouseTeclado, ArredondaPorQtd, ArredondaItemMFD, ExibeMensagem,
        DescricaoGrande, IgnorarTagsFormatacao;
    int TimeOut, IntervaloAposComando, PausaRelatorio, LinhasEntreCupons, MaxLinhasBuffer, DecimaisPreco,
        DecimaisQtd, TempoInicioMsg, MsgPoucoPapel;
    std::string MsgAguarde, MsgTrabalhando, Operador, MsgRelatorio, ArqLOG;
    TDAZaECFMsgAguarde OnMsgAguarde;
    TDAZaECFNotifyEvent OnMsgPoucoPapel;
    TDAZaECFMsgRetentar OnMsgRetentar;
    TDAZaECFNotifyEvent OnAguardandoRespostaChange;
    TDAZaGravarLog OnGravarLog;
    bool CupomMania, MinasLegal, ParaibaLegal, NotaLegalImprimir, NotaLegalProgramaDeCredito, RestauranteImprimir;
    std::string MD5;

    // Everything is copied by value, because the old driver may be destroyed before the values are
    // handed to the new one.
    explicit ConfiguracaoLevada(TDAZaECFClass& d)
        : ReTentar(d.Retentar()),
          ControlePorta(d.ControlePorta()),
          BloqueiaMouseTeclado(d.BloqueiaMouseTeclado()),
          ArredondaPorQtd(d.ArredondaPorQtd()),
          ArredondaItemMFD(d.ArredondaItemMFD()),
          ExibeMensagem(d.ExibeMensagem()),
          DescricaoGrande(d.DescricaoGrande()),
          IgnorarTagsFormatacao(d.IgnorarTagsFormatacao()),
          TimeOut(d.TimeOut()),
          IntervaloAposComando(d.IntervaloAposComando()),
          PausaRelatorio(d.PausaRelatorio()),
          LinhasEntreCupons(d.LinhasEntreCupons()),
          MaxLinhasBuffer(d.MaxLinhasBuffer()),
          DecimaisPreco(d.DecimaisPreco()),
          DecimaisQtd(d.DecimaisQtd()),
          TempoInicioMsg(d.TempoInicioMsg()),
          MsgPoucoPapel(d.MsgPoucoPapel()),
          MsgAguarde(d.MsgAguarde()),
          MsgTrabalhando(d.MsgTrabalhando()),
          Operador(d.Operador()),
          MsgRelatorio(d.MsgRelatorio()),
          ArqLOG(d.ArqLOG()),
          OnMsgAguarde(d.OnMsgAguarde),
          OnMsgPoucoPapel(d.OnMsgPoucoPapel),
          OnMsgRetentar(d.OnMsgRetentar),
          OnAguardandoRespostaChange(d.OnAguardandoRespostaChange),
          OnGravarLog(d.OnGravarLog),
          CupomMania(d.InfoRodapeCupom().CupomMania),
          MinasLegal(d.InfoRodapeCupom().MinasLegal),
          ParaibaLegal(d.InfoRodapeCupom().ParaibaLegal),
          NotaLegalImprimir(d.InfoRodapeCupom().NotaLegalDF.Imprimir),
          NotaLegalProgramaDeCredito(d.InfoRodapeCupom().NotaLegalDF.ProgramaDeCredito),
          RestauranteImprimir(d.InfoRodapeCupom().Restaurante.Imprimir),
          MD5(d.InfoRodapeCupom().MD5()) {}
};

}  // namespace

// ---- creation ----

TDAZaECF::TDAZaECF() {
    fsDevice.Name = "DAZaDevice";
    fsDevice.SetPorta("COM1");
    // The printer is this component's from its activation to its deactivation: another window of
    // the program on the same file or parallel port is told so and prints nothing between.
    fsDevice.SetExclusivo(true);
    // Tags and descriptions are two parallel lists, matched by position: 16 of each here and 19 of
    // each in the next call. A tag added to one list needs its text at the same place in the
    // other.
    fsTagProcessor.AddTags({"<e>", "</e>", "<a>", "</a>", "<n>", "</n>", "<s>", "</s>", "<c>", "</c>", "<i>", "</i>",
                            "</fn>", "</linha_simples>", "</linha_dupla>", "</pular_linhas>"},
                           {"Liga Expandido", "Desliga Expandido", "Liga Altura Dupla", "Desliga Altura Dupla",
                            "Liga Negrito", "Desliga Negrito", "Liga Sublinhado", "Desliga Sublinhado",
                            "Liga Condensado", "Desliga Condensado", "Liga Italico", "Desliga Italico",
                            "Fonte Normal", "Imprime Linha Simples", "Imprime Linha Dupla",
                            "Pula N Linhas de acordo com propriedade do componente"},
                           false);
    fsTagProcessor.AddTags(
        {"<ad>", "<ae>", "<ce>", "<ean8>", "<ean13>", "<std>", "<inter>", "<code11>", "<code39>", "<code93>",
         "<code128>", "<upca>", "<upce>", "<codabar>", "<msi>", "<code128a>", "<code128b>", "<code128c>", "<qrcode>"},
        {"Texto Alinhado a Direita", "Texto Alinhado a Esquerda", "Texto Centralizado",
         "Cod.Barras EAN8 - 7 numeros e 1 dig.verificador", "Cod.Barras EAN13 - 12 numeros e 1 dig.verificador",
         "Cod.Barras \"Standard 2 of 5\" - apenas números, tamanho livre",
         "Cod.Barras \"Interleaved 2 of 5\" - apenas números, tamanho PAR",
         "Cod.Barras Code11 - apenas números, tamanho livre",
         "Cod.Barras Code39 - Aceita: 0..9,A..Z, ,$,%,*,+,-,.,/, tamanho livre",
         "Cod.Barras Code93 - Aceita: 0..9,A..Z,-,., ,$,/,+,%, tamanho livre",
         "Cod.Barras Code128 - Todos os caracteres ASCII, tamanho livre",
         "Cod.Barras UPCA - 11 numeros e 1 dig.verificador", "Cod.Barras UPCE - 11 numeros e 1 dig.verificador",
         "Cod.Barras CodaBar - Aceita: 0..9,A..D,a..d,$,+,-,.,/,:, tamanho livre",
         "Cod.Barra MSI - Apenas números, 1 dígito verificador", "Cod.Barras Code128 - Subtipo A",
         "Cod.Barras Code128 - Subtipo B (padrão) = <code128>",
         "Cod.Barras Code128 - Subtipo C (informar valores em BCD)", "Cod.Barras QrCode"},
        true);
    // Both callbacks hold this component's address, so they are valid only while it stays alive at
    // the same place.
    fsTagProcessor.OnTraduzirTag = [this](const std::string& tag, std::string& traduzida) { TraduzirTag(tag, traduzida); };
    fsTagProcessor.OnTraduzirTagBloco = [this](const std::string& tag, const std::string& conteudo,
                                               std::string& traduzido) { TraduzirTagBloco(tag, conteudo, traduzido); };
    // A driver exists from here on, even with no model chosen; the readers and setters below use
    // fsECF without testing it for null.
    TrocaDriver(ConstrutorECF(ecfNenhum)(this), nullptr);
    fsConfigBarras.LarguraLinha = 0;
    fsConfigBarras.Altura = 0;
    fsConfigBarras.MostrarCodigo = true;
}

TDAZaECF::~TDAZaECF() {
    // An exception leaving a destructor would end the program, so a printer that fails to close is
    // ignored and the unlinking goes on.
    try {
        Desativar();
    } catch (...) {
    }
    // Each link is emptied before the partner is called, so a call back into this component
    // already finds it gone. The partner's own pointer is cleared only if it still points here,
    // which leaves a link to another component alone.
    if (TDAZaRFD* rfd = std::exchange(fsRFD, nullptr)) {
        rfd->RemoverDono(this);
        if (rfd->ECF() == this) rfd->SetECF(nullptr);
    }
    if (TDAZaAAC* aac = std::exchange(fsAAC, nullptr)) aac->RemoverDono(this);
    if (TDAZaEAD* ead = std::exchange(fsEAD, nullptr)) ead->RemoverDono(this);
    if (TDAZaECFMemoBobina* bobina = std::exchange(fsMemoBobina, nullptr)) bobina->RemoverDono(this);
    if (TDAZaECFVirtual* virtual_ = std::exchange(fsECFVirtual, nullptr)) {
        virtual_->RemoverDono(this);
        if (virtual_->ECF() == this) virtual_->SetECF(nullptr);
    }
    // The plain pointer is dropped first, then the owned driver is destroyed. A borrowed driver is
    // not deleted here; it belongs to the virtual printer.
    fsECF = nullptr;
    fsECFProprio.reset();
}

// Exactly one argument is meant to be set. The first assignment destroys the previously owned
// driver, or leaves none owned when one is borrowed, so whatever is needed from the old driver
// must be copied before this call.
void TDAZaECF::TrocaDriver(std::unique_ptr<TDAZaECFClass> proprio, TDAZaECFClass* emprestado) {
    fsECFProprio = std::move(proprio);
    fsECF = emprestado ? emprestado : fsECFProprio.get();
}

// ---- the model ----

void TDAZaECF::SetModelo(TDAZaECFModelo AValue) {
    // Asking for the current model returns before the active test, so it is accepted even while
    // the printer is active.
    if (AValue == fsModelo) return;
    if (fsAtivo) throw EDAZaECFErro("Não é possível mudar o Modelo com o ECF Ativo");
    // The checks come before any change: a model without a constructor, or a virtual one without
    // its printer, raises the error with the old driver still in use.
    TDAZaECFClass* emprestado = nullptr;
    TDAZaECFConstrutor construtor = nullptr;
    if (AValue == ecfECFVirtual) {
        if (!fsECFVirtual || !fsECFVirtual->ECFVirtualClass())
            throw EDAZaECFErro("DAZaECF.ECFVirtual não foi atribuido");
        emprestado = fsECFVirtual->ECFVirtualClass();
    } else {
        construtor = ConstrutorECF(AValue);
        if (!construtor)
            throw EDAZaECFErro(Format("Modelo %s ainda não disponível nesta versão", {NomeModeloECF(AValue)}));
    }

    // Must be taken while fsECF is still the old driver.
    const ConfiguracaoLevada levada(*fsECF);
    // A new own driver is built as the argument, before TrocaDriver starts; if its constructor
    // throws, the old driver and model remain.
    if (emprestado)
        TrocaDriver(nullptr, emprestado);
    else
        TrocaDriver(construtor(this), nullptr);

    TDAZaECFClass& d = *fsECF;
    d.SetRetentar(levada.ReTentar);
    d.SetControlePorta(levada.ControlePorta);
    // An own driver gets this component in its constructor; a borrowed one was made elsewhere and
    // has to be given the device here.
    if (emprestado) d.SetDevice(&fsDevice);
    // Must precede SetTempoInicioMsg, which caps its value at the time-out; in the other order the
    // new driver's own time-out would do the capping.
    d.SetTimeOut(levada.TimeOut);
    d.SetIntervaloAposComando(levada.IntervaloAposComando);
    SetTempoInicioMsg(levada.TempoInicioMsg);
    // Goes through the component's setter, so an operator that differs from the new driver's also
    // marks the operator to be identified at activation.
    SetOperador(levada.Operador);
    d.SetMsgAguarde(levada.MsgAguarde);
    d.SetMsgTrabalhando(levada.MsgTrabalhando);
    d.SetMsgRelatorio(levada.MsgRelatorio);
    d.SetPausaRelatorio(levada.PausaRelatorio);
    d.SetLinhasEntreCupons(levada.LinhasEntreCupons);
    d.SetMaxLinhasBuffer(levada.MaxLinhasBuffer);
    d.SetArredondaPorQtd(levada.ArredondaPorQtd);
    d.SetArredondaItemMFD(levada.ArredondaItemMFD);
    // The decimals go straight to the driver, past the range checks of the component's setters.
    d.SetDecimaisPreco(levada.DecimaisPreco);
    d.SetArqLOG(levada.ArqLOG);
    d.SetDecimaisQtd(levada.DecimaisQtd);
    d.SetExibeMensagem(levada.ExibeMensagem);
    d.SetBloqueiaMouseTeclado(levada.BloqueiaMouseTeclado);
    d.SetMsgPoucoPapel(levada.MsgPoucoPapel);
    d.OnMsgAguarde = levada.OnMsgAguarde;
    d.OnMsgPoucoPapel = levada.OnMsgPoucoPapel;
    d.OnMsgRetentar = levada.OnMsgRetentar;
    d.OnAguardandoRespostaChange = levada.OnAguardandoRespostaChange;
    d.OnGravarLog = levada.OnGravarLog;
    d.SetDescricaoGrande(levada.DescricaoGrande);
    d.SetIgnorarTagsFormatacao(levada.IgnorarTagsFormatacao);
    // Only the lasting footer settings are carried: programme flags, print flags and MD5. Data of
    // one coupon, such as the pre-sale number, starts empty in the new driver.
    TDAZaECFRodape& rodape = d.InfoRodapeCupom();
    rodape.CupomMania = levada.CupomMania;
    rodape.MinasLegal = levada.MinasLegal;
    rodape.ParaibaLegal = levada.ParaibaLegal;
    rodape.SetMD5(levada.MD5);
    rodape.NotaLegalDF.Imprimir = levada.NotaLegalImprimir;
    rodape.NotaLegalDF.ProgramaDeCredito = levada.NotaLegalProgramaDeCredito;
    rodape.Restaurante.Imprimir = levada.RestauranteImprimir;
    fsModelo = AValue;
}

// ---- activation ----

void TDAZaECF::Ativar() {
    if (fsAtivo) return;
    // Without a model the placeholder driver is in use, and it is not to be activated.
    if (fsModelo == ecfNenhum) throw EDAZaECFErro("Modelo não definido");
    const std::string porta = Trim(Porta());
    // An empty port or the word "procurar", in any letter case, asks for a search. The virtual
    // printer cannot be searched for and must have a port.
    if (porta.empty() || SameText(porta, "procurar")) {
        if (fsModelo == ecfECFVirtual) throw EDAZaECFErro("Porta não definida");
        // A port found is left active by the search's own activation.
        if (AcharPorta(3) && fsAtivo) return;
    }
    // The flag follows the driver's activation, so if that throws, the component stays inactive
    // and a later call tries again.
    fsECF->Ativar();
    fsAtivo = true;
    // The device now connected may be another printer, so a serial number read earlier must not be
    // reused.
    fsNumSerieCache.clear();

    const TDAZaECFEstado estado = Estado();
    // The printer may come up with a coupon still open from before. The item count, subtotal and
    // amount paid are then read from it, so the component's own counts continue from the printer's
    // figures.
    if (estado == estVenda || estado == estPagamento) {
        fsMemoItens = NumUltItem();
        fsSubTotalPagto = Subtotal();
        fsTotalPago = TotalPago();
    }
    if (MemoEmUso()) MemoLeParams();
    // The two non-fiscal models do without the RFD, and so does a printer with MFD when the RFD is
    // set to ignore those. MFD() is asked only once the earlier conditions hold.
    if (fsRFD && fsModelo != ecfNaoFiscal && fsModelo != ecfECFVirtual && !(MFD() && fsRFD->IgnoraEcfMfd())) {
        try {
            fsRFD->Ativar();
        } catch (...) {
            // If the RFD fails, the printer is deactivated again so that the two are not left half
            // active. A second error from that is swallowed, and the rethrow passes on the RFD's
            // error.
            try {
                Desativar();
            } catch (...) {
            }
            throw;
        }
    }
    // Raised by SetOperador when the name changes. A failure to identify the operator does not
    // undo the activation.
    if (fsIdentificarOperador) {
        try {
            IdentificaOperador(Operador());
        } catch (...) {
        }
    }
}

void TDAZaECF::Desativar() {
    if (!fsAtivo) return;
    // Labelled before the driver is closed, so that the closing is logged under this entry.
    SetComandoLOG(FormatDateTime("dd/mm/yyyy", Now()) + " Desativar");
    try {
        fsECF->Desativar();
    } catch (...) {
        // The component counts as inactive even when closing fails; otherwise the next Ativar
        // would return at once and never reopen the printer.
        fsAtivo = false;
        throw;
    }
    fsAtivo = false;
    if (fsRFD && fsRFD->Ativo()) fsRFD->Desativar();
}

bool TDAZaECF::EmLinha(int lTimeOut) { return fsECF->EmLinha(lTimeOut); }

bool TDAZaECF::TestarDialog() {
    const bool ativo = fsAtivo;
    // Puts the component back as it was found on every way out, also when activation or a reading
    // throws. Errors are swallowed because this runs in a destructor.
    struct Restaura {
        TDAZaECF& ecf;
        bool ativo;
        ~Restaura() {
            try {
                ecf.SetAtivo(ativo);
            } catch (...) {
            }
        }
    } restaura{*this, ativo};
    Ativar();
    // The readings are made before the message is built, so a failing one raises its error and no
    // partial dialog appears.
    const std::string serie = NumSerie();
    const std::string numero = NumECF();
    const TDateTime dataHora = DataHora();
    const std::string versao = NumVersao();
    MessageBox("Impressora: " + ModeloStr() + "\n" + "Versão: " + versao + "\n" + "Colunas: " + IntToStr(Colunas()) +
                   "\n" + "\n" + "Numero de Serie: " + serie + "\n" + "Numero do ECF: " + numero + "\n" +
                   "Data / Hora: " + FormatDateTime("dd/mm/yyyy hh:nn:ss ", dataHora),
               "Atenção", DialogIcon::Information);
    // The result is taken before restaura runs: a component that was inactive gives true here and
    // is then deactivated again.
    return fsAtivo;
}

// ---- settings ----

void TDAZaECF::SetOperador(const std::string& AValue) {
    // Compared before the driver takes the new name; after the assignment the two would be equal
    // and no change would be seen.
    if (AValue != fsECF->Operador()) fsIdentificarOperador = true;
    fsECF->SetOperador(AValue);
}

// The wait message may not start later than the time-out: with a time-out of 3, a value of 5 is
// stored as 3.
void TDAZaECF::SetTempoInicioMsg(int AValue) { fsECF->SetTempoInicioMsg(std::min(AValue, TimeOut())); }

void TDAZaECF::SetDecimaisPreco(int AValue) {
    if (AValue < 0 || AValue > 3) throw EDAZaECFErro("Valor de DecimaisPreco deve estar entre 0-3");
    fsECF->SetDecimaisPreco(AValue);
}

void TDAZaECF::SetDecimaisQtd(int AValue) {
    if (AValue < 0 || AValue > 4) throw EDAZaECFErro("Valor de DecimaisQtd deve estar entre 0-4");
    fsECF->SetDecimaisQtd(AValue);
}

// Starting a label also empties the last command and reply, so those of an earlier operation are
// not taken for the new one's.
void TDAZaECF::SetComandoLOG(const std::string& AValue) {
    fsECF->SetComandoLOG(AValue);
    fsECF->SetComandoEnviado({});
    fsECF->SetRespostaComando({});
}

void TDAZaECF::Rotula(const std::string& rotulo, bool sempre) {
    // With sempre false an outer label wins: MFAdicional sets "MF Adicional", and the NumSerie it
    // calls leaves that in place. An empty label is filled in either case.
    if (sempre || fsECF->ComandoLOG().empty()) SetComandoLOG(rotulo);
}

// ---- printer information ----

// A figure read under its label; `Sempre` false keeps a label an operation set.
#define VANTRE_ECF_LEITOR(Tipo, Nome, Rotulo, Sempre) \
    Tipo TDAZaECF::Nome() {                            \
        Rotula(Rotulo, Sempre);                        \
        return fsECF->Nome();                          \
    }
// A total: always labelled, rounded to cents (halves to even).
#define VANTRE_ECF_TOTAL(Nome)                        \
    double TDAZaECF::Nome() {                         \
        Rotula(#Nome);                                \
        return RoundHalfEven(fsECF->Nome(), 2);       \
    }

// The last argument decides whether the reader replaces a label already set. Labels may differ
// from the method name, as "NumUltimoItem" for NumUltItem. The readers returning a reference hand
// on the driver's own reference, not a copy.
VANTRE_ECF_LEITOR(TDateTime, DataHora, "DataHora", false)
VANTRE_ECF_LEITOR(std::string, NumCupom, "NumCupom", false)
VANTRE_ECF_LEITOR(std::string, NumECF, "NumECF", false)
VANTRE_ECF_LEITOR(std::string, NumLoja, "NumLoja", false)
VANTRE_ECF_LEITOR(std::string, NumSerie, "NumSerie", false)
VANTRE_ECF_LEITOR(bool, PoucoPapel, "PoucoPapel", false)
VANTRE_ECF_LEITOR(bool, HorarioVerao, "HorarioVerao", false)
VANTRE_ECF_LEITOR(std::string, UsuarioAtual, "UsuarioAtual", false)
VANTRE_ECF_LEITOR(TDateTime, DataMovimento, "DataMovimento", false)
VANTRE_ECF_LEITOR(TDateTime, DataHoraUltimaReducaoZ, "DataHoraUltimaReducaoZ", false)
VANTRE_ECF_LEITOR(TDAZaECFTipoDocumento, TipoUltimoDocumento, "TipoUltimoDocumento", false)
VANTRE_ECF_LEITOR(std::string, DadosReducaoZ, "DadosReducaoZ", false)
VANTRE_ECF_LEITOR(std::string, DadosUltimaReducaoZ, "DadosUltimaReducaoZ", false)
VANTRE_ECF_LEITOR(TDAZaECFDadosRZ&, DadosReducaoZClass, "DadosReducaoZClass", false)
VANTRE_ECF_LEITOR(std::string, NumCRO, "NumCRO", true)
VANTRE_ECF_LEITOR(std::string, NumCCF, "NumCCF", true)
VANTRE_ECF_LEITOR(std::string, NumGNFC, "NumGNFC", true)
VANTRE_ECF_LEITOR(std::string, NumGNF, "NumGNF", true)
VANTRE_ECF_LEITOR(std::string, NumGRG, "NumGRG", true)
VANTRE_ECF_LEITOR(std::string, NumCDC, "NumCDC", true)
VANTRE_ECF_LEITOR(std::string, NumCFC, "NumCFC", true)
VANTRE_ECF_LEITOR(std::string, NumCFD, "NumCFD", true)
VANTRE_ECF_LEITOR(std::string, NumNCN, "NumNCN", true)
VANTRE_ECF_LEITOR(std::string, NumCCDC, "NumCCDC", true)
VANTRE_ECF_LEITOR(std::string, NumSerieMFD, "NumSerieMFD", true)
VANTRE_ECF_LEITOR(std::string, NumVersao, "NumVersao", true)
VANTRE_ECF_LEITOR(std::string, NumReducoesZRestantes, "NumReducoesZRestantes", true)
VANTRE_ECF_LEITOR(TDateTime, DataHoraSB, "DataHoraSB", true)
VANTRE_ECF_LEITOR(std::string, SubModeloECF, "SubModeloECF", true)
VANTRE_ECF_LEITOR(std::string, PAF, "PAF", true)
VANTRE_ECF_LEITOR(std::string, NumCOOInicial, "NumCOOInicial", true)
VANTRE_ECF_LEITOR(std::string, NumCRZ, "NumCRZ", true)
VANTRE_ECF_LEITOR(int, NumUltItem, "NumUltimoItem", true)
VANTRE_ECF_LEITOR(bool, ParamDescontoISSQN, "ParamDescontoISSQNClass", true)
VANTRE_ECF_LEITOR(TDAZaECFTotalizadoresNaoTributados&, TotalizadoresNaoTributados, "TotalizadoresNaoTributados",
                  true)
VANTRE_ECF_LEITOR(bool, ChequePronto, "ChequePronto", true)

VANTRE_ECF_TOTAL(VendaBruta)
VANTRE_ECF_TOTAL(TotalCancelamentos)
VANTRE_ECF_TOTAL(TotalCancelamentosEmAberto)
VANTRE_ECF_TOTAL(TotalDescontos)
VANTRE_ECF_TOTAL(TotalAcrescimos)
VANTRE_ECF_TOTAL(TotalTroco)
VANTRE_ECF_TOTAL(TotalSubstituicaoTributaria)
VANTRE_ECF_TOTAL(TotalNaoTributado)
VANTRE_ECF_TOTAL(TotalIsencao)
VANTRE_ECF_TOTAL(TotalCancelamentosISSQN)
VANTRE_ECF_TOTAL(TotalCancelamentosEmAbertoISSQN)
VANTRE_ECF_TOTAL(TotalDescontosISSQN)
VANTRE_ECF_TOTAL(TotalAcrescimosISSQN)
VANTRE_ECF_TOTAL(TotalCancelamentosOPNF)
VANTRE_ECF_TOTAL(TotalDescontosOPNF)
VANTRE_ECF_TOTAL(TotalAcrescimosOPNF)
VANTRE_ECF_TOTAL(TotalSubstituicaoTributariaISSQN)
VANTRE_ECF_TOTAL(TotalNaoTributadoISSQN)
VANTRE_ECF_TOTAL(TotalIsencaoISSQN)
VANTRE_ECF_TOTAL(TotalNaoFiscal)

#undef VANTRE_ECF_LEITOR
#undef VANTRE_ECF_TOTAL

std::string TDAZaECF::MontaDadosReducaoZ() { return fsECF->DadosReducaoZClass().MontaDadosReducaoZ(); }

double TDAZaECF::GrandeTotal() {
    Rotula("GrandeTotal", false);
    // Needs a name: an unnamed guard would be destroyed at the end of this line and the setting
    // put back before the read.
    SemPapelIgnorado ignorado(*fsECF);
    return RoundHalfEven(fsECF->GrandeTotal(), 2);
}

std::string TDAZaECF::CNPJ() {
    Rotula("CNPJ", false);
    return Trim(fsECF->CNPJ());
}

std::string TDAZaECF::IE() {
    Rotula("IE", false);
    return Trim(fsECF->IE());
}

std::string TDAZaECF::IM() {
    // Unlike CNPJ and IE, this replaces a label already set.
    Rotula("IM");
    return Trim(fsECF->IM());
}

std::string TDAZaECF::Cliche() {
    Rotula("Cliche");
    std::string cliche = fsECF->Cliche();
    // Zero characters are ordinary content to std::string and would stay in the text, so they are
    // removed before the code page is converted.
    cliche.erase(std::remove(cliche.begin(), cliche.end(), '\0'), cliche.end());
    return DecodificarPaginaDeCodigoECF(cliche);
}

std::string TDAZaECF::MFAdicional() {
    Rotula("MF Adicional", false);
    const std::string serie = NumSerie();
    // The cast to unsigned matters because isalpha is undefined for negative values, which a plain
    // char above 127 may give. An empty serial uses 0, which is no letter.
    const unsigned char ultimo = serie.empty() ? 0 : static_cast<unsigned char>(serie.back());
    // Only the last character counts: a serial ending in "12A" gives "A", one ending in "123"
    // gives empty text.
    return std::isalpha(ultimo) ? std::string(1, char(ultimo)) : std::string();
}

bool TDAZaECF::Arredonda() {
    Rotula("Arredonda", false);
    // The driver's own rounding is enough; failing that, a printer with MFD rounds when
    // ArredondaItemMFD is set.
    return fsECF->Arredonda() || (fsECF->MFD() && fsECF->ArredondaItemMFD());
}

TDAZaECFEstado TDAZaECF::Estado() {
    // Held for the whole method, the event included, so lack of paper is also ignored in what the
    // handler reads from this driver.
    SemPapelIgnorado ignorado(*fsECF);
    // Gives the log entry in the catch a value when the driver fails before any state is obtained.
    TDAZaECFEstado estado = estDesconhecido;
    try {
        Rotula("Estado");
        estado = fsECF->Estado();
        if (estado != fpUltimoEstadoObtido) {
            const TDAZaECFEstado anterior = fpUltimoEstadoObtido;
            // The event comes before the new state is stored, so if the handler throws, the old
            // state stays and the next read reports the change again.
            if (OnChangeEstado) OnChangeEstado(anterior, estado);
            fpUltimoEstadoObtido = estado;
        }
    } catch (...) {
        // Logs estDesconhecido when the reading failed, or the state obtained when the handler
        // did; the error then goes on to the caller.
        fsECF->GravaLog(std::string("  ") + NomeEstadoECF(estado));
        throw;
    }
    fsECF->GravaLog(std::string("  ") + NomeEstadoECF(estado));
    return estado;
}

double TDAZaECF::Subtotal() {
    Rotula("Subtotal");
    // Rounded to cents as the other totals are; Ativar stores this value when it finds an open
    // coupon.
    return RoundHalfEven(fsECF->Subtotal(), 2);
}

double TDAZaECF::TotalPago() {
    Rotula("TotalPago");
    return RoundHalfEven(fsECF->TotalPago(), 2);
}

bool TDAZaECF::GavetaAberta() {
    Rotula("GavetaAberta");
    const bool aberta = fsECF->GavetaAberta();
    // For a drawer whose sensor works the other way round the reading is flipped: a driver answer
    // of false then means open.
    return fsGavetaSinalInvertido ? !aberta : aberta;
}

}  // namespace vantre
