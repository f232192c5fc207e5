/*
 * Joins three parts behind one component: a device that carries the bytes, a tag processor that
 * finds the tags and a command set that knows the bytes of a printer model. The settings come
 * first, as plain fields or through setters that pass the value on to the part that holds it;
 * Ativar and the print operations follow. The command set keeps a pointer back to its printer and
 * reads settings such as the code page from it while it builds commands. A small line buffer and
 * the cheque layouts belong to the same object, so one instance holds the whole state of one
 * printer.
 */
#pragma once
// TDAZaPosPrinter: the receipt-printer component. Callers hand it tag-language text in UTF-8; it
// converts the text to the printer's code page, translates the tags into the bytes of the command
// set chosen by the model and sends them through its device, the initialisation in front of the
// first transmission.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "devices/DAZaDevice.h"
#include "devices/DAZaPosCheque.h"
#include "devices/DAZaPosPrinterClass.h"
#include "devices/DAZaPosPrinterTypes.h"
#include "devices/DAZaTagProcessor.h"

namespace vantre {

// Only declared here. As fHook is a unique_ptr to this type, the destructor of TDAZaPosPrinter has
// to be defined where the hook is a complete type.
class TDAZaPosPrinterHook;

using TDAZaGravarLog = std::function<void(const std::string& ALogLine, bool& Tratado)>;
using TDAZaEnviarStringDevice = std::function<void(const std::string& AString, bool& Tratado)>;
using TDAZaAguardarCheque =
    std::function<void(TDAZaPosPrinterStatus AStatus, TDAZaPosOperacaoCheque Operacao, bool& CancelarEspera)>;

// The line buffer of the component: every change checks LinhasBuffer.
class TDAZaPosBuffer {
public:
    void Add(const std::string& linha);
    void Clear();
    int Count() const { return int(lines_.size()); }
    // A reference to the live lines, not a copy: a change of the buffer shows through it and can
    // invalidate iterators taken from it.
    const std::vector<std::string>& Lines() const { return lines_; }
    std::function<void()> OnChange;

private:
    std::vector<std::string> lines_;
};

// ComandoInicializa reads EspacoEntreLinhas and PaginaDeCodigo at the moment it builds its bytes,
// so both must hold their final values before the initialisation is built. A later change of the
// field alone sends nothing.
class TDAZaPosPrinter {
public:
    TDAZaPosPrinter();
    ~TDAZaPosPrinter();
    // Not copyable: the device, command set and hook have a single owner, and the command set
    // points back at the printer it serves, which in a copy would be the wrong one.
    TDAZaPosPrinter(const TDAZaPosPrinter&) = delete;
    TDAZaPosPrinter& operator=(const TDAZaPosPrinter&) = delete;

    // Settings.
    TDAZaPosPrinterModelo Modelo() const { return fModelo; }
    void SetModelo(TDAZaPosPrinterModelo AValue);
    // The device holds the port name and this class keeps no second copy, so a port set directly
    // through Device() is seen here as well.
    std::string Porta() const { return fDevice->Porta(); }
    void SetPorta(const std::string& v) { fDevice->SetPorta(v); }
    TDAZaDevice& Device() { return *fDevice; }
    TDAZaPosPaginaCodigo PaginaDeCodigo = pc850;
    int ColunasFonteNormal = 48;
    // 0 selects the default spacing command of the command set; 1 to 255 is sent as the argument
    // byte of its spacing command.
    uint8_t EspacoEntreLinhas = 0;
    TDAZaECFConfigBarras ConfigBarras;
    TDAZaConfigQRCode ConfigQRCode;
    TDAZaConfigLogo ConfigLogo;
    TDAZaConfigGaveta ConfigGaveta;
    TDAZaConfigModoPagina ConfigModoPagina;
    int LinhasEntreCupons = 0;
    bool CortaPapel = true;
    TDAZaPosTipoCorte TipoCorte = ctTotal;
    // Both tag switches live in the tag processor; these accessors only forward, so a change made
    // through TagProcessor() shows here too.
    bool TraduzirTags() const { return fTagProcessor.TraduzirTags; }
    void SetTraduzirTags(bool v) { fTagProcessor.TraduzirTags = v; }
    bool IgnorarTags() const { return fTagProcessor.IgnorarTags; }
    void SetIgnorarTags(bool v) { fTagProcessor.IgnorarTags = v; }
    int LinhasBuffer = 0;
    bool ControlePorta = false;
    bool VerificarImpressora = false;
    std::string ArqLOG;
    TDAZaGravarLog OnGravarLog;
    TDAZaEnviarStringDevice OnEnviarStringDevice;
    TDAZaAguardarCheque OnAguardarCheque;

    // Run-time state.
    bool Ativo() const { return fAtivo; }
    // Calls Ativar or Desativar even when the printer is already in the state asked for, as
    // nothing here compares v with fAtivo.
    void SetAtivo(bool v) { v ? Ativar() : Desativar(); }
    // Refers to the command set in use at the moment of the call. Fetch it again after a change of
    // model rather than keeping the reference.
    TDAZaPosPrinterClass& PosPrinter() { return *fPosPrinterClass; }
    // Null while no hook is held, so test the result before use.
    TDAZaPosPrinterHook* Hook() const { return fHook.get(); }
    TDAZaTagProcessor& TagProcessor() { return fTagProcessor; }
    const std::vector<std::string>& TagsNaoSuportadas() const { return fPosPrinterClass->TagsNaoSuportadas; }
    TDAZaPosBuffer Buffer;
    int Colunas() const;
    int ColunasFonteExpandida() const;
    int ColunasFonteCondensada() const;
    TDAZaPosFonte FonteStatus;
    TDAZaPosTipoAlinhamento Alinhamento = alEsquerda;
    bool Inicializada() const { return fInicializada; }
    bool ModoPagina() const { return fModoPagina; }
    int TemGuilhotina();
    int TemCheque();
    int TemAutenticacao();
    int TemMICR();
    std::string LeituraCheque;
    TDAZaPosPrinterClass* ModeloExterno() const { return fModeloExterno; }
    void SetModeloExterno(TDAZaPosPrinterClass* AValue);

    void Ativar();
    void Desativar();
    void Imprimir(const std::string& AString = "", bool PulaLinha = false, bool DecodificarTags = true,
                  bool CodificarPagina = true, int Copias = 1);
    void ImprimirLinha(const std::string& AString);
    void ImprimirCmd(const std::string& AString);
    void Zerar();
    void Inicializar();
    void Reset();
    void PularLinhas(int NumLinhas = 0);
    void CortarPapel(bool Parcial = false);
    void AbrirGaveta(int NumGaveta = 1);
    void ImprimirTags();
    void RetornarTags(std::vector<std::string>& AStringList, bool IncluiAjuda = true) const;
    TDAZaPosPrinterStatus LerStatusImpressora(int Tentativas = 1);
    std::string LerInfoImpressora();
    std::string TxRx(const std::string& ACmd, int BytesToRead = 1, int ATimeOut = 0, bool WaitForTerminator = false);
    void GravarLog(const std::string& AString, bool Traduz = false, bool AdicionaTempo = true);

    void ImprimirImagemStream(const std::string& ABMPStream);
    void ImprimirImagemArquivo(const std::string& ArquivoBMP);
    void ImprimirImagemRasterStr(const std::string& ARasterStr, int AWidth, int AHeight);
    void ImprimirLogo(int AKC1 = -1, int AKC2 = -1, int AFatorX = -1, int AFatorY = -1);
    void GravarLogoStream(const std::string& ABMPStream, int AKC1 = -1, int AKC2 = -1);
    void GravarLogoArquivo(const std::string& ArquivoBMP, int AKC1 = -1, int AKC2 = -1);
    void ApagarLogo(int AKC1 = -1, int AKC2 = -1);
    bool ValidaLogoBmp(const std::string& APathLogo) const;

    int CalcularAlturaTexto(int ALinhas) const;
    int CalcularLinhasAltura(int AAltura) const;
    // Static, so the result can depend on the data alone and not on the QR code settings of an
    // instance.
    static int CalcularAlturaQRCodeAlfaNumM(const std::string& QRCodeData);
    std::string ConfigurarRegiaoModoPagina(int AEsquerda, int ATopo, int AAltura, int ALargura,
                                           TDAZaPosDirecao ADirecao) const;
    static std::string AjustarCodBarras(const std::string& ABarCode, const std::string& ABarCodeTag);
    bool PodeLerDaPorta() const;

    // Cheques: the layouts and the operations.
    TDAZaPosCheques& Cheques() { return *fCheques; }
    void ImprimirCheque(int CodBanco, double AValor, TDateTime ADataEmissao, const std::string& AFavorecido,
                        const std::string& ACidade, const std::string& AComplemento, bool LerCMC7 = false,
                        int SegundosEspera = 0);
    void ImprimirTextoCheque(int X, int Y, const std::string& AString, bool AguardaCheque = false,
                             int SegundosEspera = 0);
    void LerCMC7(bool AguardaCheque = true, int SegundosEspera = 0);
    void EjetarCheque();
    // The bound of a wait for a cheque when no waiting time is given (seconds).
    void SetEsperaChequePadrao(int segundos) { fEsperaChequePadrao = segundos; }

    // The byte string of a text as the printer receives it (steps up to the transmission).
    std::string CodificarPaginaDeCodigo(const std::string& ATexto) const;
    void EnviarStringDevice(const std::string& AString);
    // A pause of the printer's operations (the waits after a cut and the drawer); tests set it short.
    static void SetPausaMs(int ms);

private:
    void TraduzirTag(const std::string& ATag, std::string& TagTraduzida);
    void TraduzirTagBloco(const std::string& ATag, const std::string& ConteudoBloco, std::string& BlocoTraduzido);
    void AtualizarEstado(const std::string& ATag);
    void LimparFonte(bool manterFonteB);
    void VerificarBuffer();
    void AtivarHook();
    void LerCapacidades();
    void Pausa(int ms);
    bool AguardarCheque(TDAZaPosOperacaoCheque AOperacao, int SegundosEspera);
    std::string TextoNaPagina(TPoint APonto, const std::string& ATexto, const TPoint& ADimensao);
    std::string PrepararModoPaginaCheque();

    // Members are destroyed in reverse order of declaration. The device stands first, so it is
    // still alive while the tag processor, the cheques, the hook and the command set are
    // destroyed; keep it above them.
    std::unique_ptr<TDAZaDevice> fDevice;
    std::unique_ptr<TDAZaPosPrinterClass> fPosPrinterClassOwned;
    // The set that the accessors go through. PosPrinter and TagsNaoSuportadas dereference it
    // without a test, so the null is only a starting value and must be replaced before either is
    // called.
    TDAZaPosPrinterClass* fPosPrinterClass = nullptr;
    // A plain pointer keeps nothing alive: the object behind it must exist for as long as it is
    // set here.
    TDAZaPosPrinterClass* fModeloExterno = nullptr;
    std::unique_ptr<TDAZaPosPrinterHook> fHook;
    std::unique_ptr<TDAZaPosCheques> fCheques;
    bool fCancelarCheque = false;
    int fEsperaChequePadrao = 30;
    TDAZaTagProcessor fTagProcessor;
    TDAZaPosPrinterModelo fModelo = ppTexto;
    TDAZaEnviarStringDevice fDefaultEnviar;
    bool fAtivo = false;
    bool fInicializada = false;
    bool fModoPagina = false;
    bool fEsvaziando = false;
    // These are int because they start at -2, which a bool could not hold. Compare with explicit
    // values: a bare truth test would take the starting value as yes.
    int fTemGuilhotina = -2, fTemCheque = -2, fTemAutenticacao = -2, fTemMICR = -2;
};

}  // namespace vantre
