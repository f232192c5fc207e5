/*
 * Loads the CliSiTef library at run time and forwards calls to it, converting text to CP1252 on
 * the way in and to UTF-8 on the way out. Each export's address sits in a slot of FPontos, which
 * the matching method casts to its signature. Most methods load the library on first use and let a
 * loading error escape as an exception; the two that read typed PIN-pad data return empty text
 * when their slot is unbound. An interactive operation is started, continued step by step with
 * answers passed through a shared buffer, and then finalized. Unloading clears all the slots
 * together.
 */
#include "tef/DAZaTEFCliSiTefAPI.h"

#include "base/Format.h"
#include "base/Text.h"
#include "tef/DAZaTEFComum.h"

#include <cstring>
#include <dlfcn.h>

namespace vantre {

const std::array<const char*, 11> TDAZaTEFCliSiTefAPI::kFuncoes = {
    "ConfiguraIntSiTefInterativoEx",   "IniciaFuncaoSiTefInterativo",        "FinalizaFuncaoSiTefInterativo",
    "ContinuaFuncaoSiTefInterativo",   "EscreveMensagemPermanentePinPad",    "ObtemQuantidadeTransacoesPendentes",
    "EnviaRecebeSiTefDireto",          "ValidaCampoCodigoEmBarras",          "VerificaPresencaPinPad",
    "ObtemDadoPinPadDiretoEx",         "LeDigitoPinPad"};

namespace {

// Indexes into FPontos, in the same order as kFuncoes. Moving an entry in only one of the two
// lists would call an export through another one's signature.
enum Ponto {
    pConfigura, pInicia, pFinaliza, pContinua, pEscreveMensagem, pPendentes, pEnviaRecebe, pValidaCodigo,
    pPresencaPinPad, pDadoPinPad, pDigitoPinPad
};

// Texts to and from the library's 8-bit code page; plain ASCII needs no conversion.
bool Ascii(const std::string& s) {
    // The unsigned type matters: where char is signed, bytes from 0x80 up would be negative and
    // pass for ASCII.
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}
std::string ParaAnsi(const std::string& s) { return Ascii(s) ? s : ToCodePage(s, "CP1252"); }
std::string DeAnsi(const std::string& s) { return Ascii(s) ? s : FromCodePage(s, "CP1252"); }

// A text the library left in a buffer: up to its first zero byte (at most `tamanho` bytes),
// trailing blanks and control characters removed.
std::string LerBuffer(const char* buffer, size_t tamanho) {
    // The size is tested before the byte is read, so a buffer without a zero byte is not overrun.
    // The cast below keeps accented CP1252 letters, which a signed char would make negative and
    // trim away.
    size_t n = 0;
    while (n < tamanho && buffer[n] != '\0') ++n;
    while (n > 0 && static_cast<unsigned char>(buffer[n - 1]) < 33) --n;
    return DeAnsi(std::string(buffer, n));
}

std::string Agora(const char* mascara) { return FormatDateTime(mascara, Now()); }

}  // namespace

// Closes the modules still open, including those of a load that stopped halfway. Copying is
// disabled, so two objects cannot close the same handle.
TDAZaTEFCliSiTefAPI::~TDAZaTEFCliSiTefAPI() { DescarregarFuncoes(); }

std::string TDAZaTEFCliSiTefAPI::ArquivoBiblioteca() const {
    if (PathDLL.empty()) return kNomeBiblioteca;
    // A folder works with or without its final slash.
    return PathDLL.back() == '/' ? PathDLL + kNomeBiblioteca : PathDLL + "/" + kNomeBiblioteca;
}

void TDAZaTEFCliSiTefAPI::SetInicializada(bool v) {
    // Repeating the current state does nothing, so a new PathDLL takes effect only after unloading
    // and loading again.
    if (v == FInicializada) return;
    if (v)
        CarregarFuncoes();
    else
        DescarregarFuncoes();
}

void* TDAZaTEFCliSiTefAPI::ProcurarFuncao(void* Modulo, const char* Nome) { return dlsym(Modulo, Nome); }

// Fills the empty slots one by one and stops at the first failure. If the fifth export is missing,
// slots 0 to 3 stay bound and the next attempt starts at slot 4. PathDLL may change between
// attempts, so the slots can end up pointing into more than one module.
void TDAZaTEFCliSiTefAPI::CarregarFuncoes() {
    const std::string arquivo = ArquivoBiblioteca();
    for (size_t i = 0; i < kFuncoes.size(); ++i) {
        if (FPontos[i]) continue;
        void* modulo = nullptr;
        // Reuses the handle already opened for this path, so each path is opened and later closed
        // once.
        for (const auto& [caminho, m] : FModulos)
            if (caminho == arquivo) modulo = m;
        bool novo = false;
        if (!modulo) {
            // RTLD_NOW makes unresolved symbols fail here instead of during a payment; RTLD_LOCAL
            // keeps the library's symbols from serving modules loaded later.
            modulo = dlopen(arquivo.c_str(), RTLD_NOW | RTLD_LOCAL);
            novo = modulo != nullptr;
        }
        void* ponto = modulo ? ProcurarFuncao(modulo, kFuncoes[i]) : nullptr;
        if (novo) {
            // A module stays open only while something bound from it.
            if (ponto)
                FModulos.emplace_back(arquivo, modulo);
            else
                dlclose(modulo);
        }
        // A file that did not open and an export that was not found end in the same error. The
        // throw comes after the handle was either recorded or closed, so none is lost.
        if (!ponto)
            throw EDAZaTEFErro(std::string("Erro ao carregar a função:") + kFuncoes[i] + " de: " + kNomeBiblioteca);
        FPontos[i] = ponto;
    }
    // Reached only when no slot is empty.
    FInicializada = true;
}

void TDAZaTEFCliSiTefAPI::DescarregarFuncoes() {
    for (auto& [caminho, m] : FModulos) dlclose(m);
    FModulos.clear();
    // The addresses are invalid once their module is closed; emptying the slots also makes the
    // next load bind them again.
    FPontos.fill(nullptr);
    FInicializada = false;
}

// Either returns true or throws EDAZaTEFErro, so callers ignore the result. The -1 that follows an
// empty slot in the calling methods is a second guard, and TraduzirErroTransacao reads it as a
// module not initialized.
bool TDAZaTEFCliSiTefAPI::CarregarSeNecessario() {
    if (!FInicializada) CarregarFuncoes();
    return true;
}

int TDAZaTEFCliSiTefAPI::ConfiguraIntSiTefInterativo(const std::string& EnderecoIP, const std::string& CodigoLoja,
                                                     const std::string& NumeroTerminal, int16_t ConfiguraResultado,
                                                     const std::string& ParametrosAdicionais) {
    CarregarSeNecessario();
    auto f = reinterpret_cast<TConfiguraIntSiTefInterativoEx>(FPontos[pConfigura]);
    if (!f) return -1;
    // The converted strings are temporaries that live until the end of this statement, long enough
    // for the call to read their pointers.
    return f(ParaAnsi(EnderecoIP).c_str(), ParaAnsi(CodigoLoja).c_str(), ParaAnsi(NumeroTerminal).c_str(),
             ConfiguraResultado, ParaAnsi(ParametrosAdicionais).c_str());
}

int TDAZaTEFCliSiTefAPI::IniciaFuncaoSiTefInterativo(int Modalidade, const std::string& Valor,
                                                     const std::string& Documento, const std::string& DataFiscal,
                                                     const std::string& HoraFiscal, const std::string& Operador,
                                                     const std::string& Restricoes) {
    CarregarSeNecessario();
    auto f = reinterpret_cast<TIniciaFuncaoSiTefInterativo>(FPontos[pInicia]);
    if (!f) return -1;
    // The date and time go through without conversion, so they must already be plain ASCII.
    return f(Modalidade, ParaAnsi(Valor).c_str(), ParaAnsi(Documento).c_str(), DataFiscal.c_str(), HoraFiscal.c_str(),
             ParaAnsi(Operador).c_str(), ParaAnsi(Restricoes).c_str());
}

// One step of the interactive dialogue. The outputs are replaced whatever the status, so the
// caller has to check the status before using them. FBuffer belongs to the object, so calls on the
// same object must not overlap.
int TDAZaTEFCliSiTefAPI::ContinuaFuncaoSiTefInterativo(int& ProximoComando, int& TipoCampo, int& TamanhoMinimo,
                                                       int& TamanhoMaximo, std::string& Buffer,
                                                       int ContinuaNavegacao) {
    CarregarSeNecessario();
    auto f = reinterpret_cast<TContinuaFuncaoSiTefInterativo>(FPontos[pContinua]);
    if (!f) return -1;
    const std::string entrada = ParaAnsi(Buffer);
    // An answer is cut to 20000 bytes, leaving room for the zero byte in the buffer of 20001.
    const size_t n = entrada.size() < size_t(kTamanhoBuffer - 1) ? entrada.size() : size_t(kTamanhoBuffer - 1);
    std::memcpy(FBuffer.data(), entrada.data(), n);
    FBuffer[n] = '\0';
    FBuffer[kTamanhoBuffer - 1] = '\0';
    // The locals have the exact widths the library writes. Passing the caller's int for the 16-bit
    // sizes would set only part of it.
    int32_t comando = 0, tipo = 0;
    int16_t minimo = 0, maximo = 0;
    const int32_t sts = f(&comando, &tipo, &minimo, &maximo, FBuffer.data(), kTamanhoBuffer, ContinuaNavegacao);
    // Only the low 16 bits survive, as a signed number: 65535 would become -1.
    ProximoComando = static_cast<int16_t>(comando);
    TipoCampo = tipo;
    TamanhoMinimo = minimo;
    TamanhoMaximo = maximo;
    Buffer = LerBuffer(FBuffer.data(), kTamanhoBuffer);
    return sts;
}

void TDAZaTEFCliSiTefAPI::FinalizaFuncaoSiTefInterativo(int Confirma, const std::string& Documento,
                                                        const std::string& DataFiscal, const std::string& HoraFiscal,
                                                        const std::string& ParamAdic) {
    CarregarSeNecessario();
    auto f = reinterpret_cast<TFinalizaFuncaoSiTefInterativo>(FPontos[pFinaliza]);
    // There is no status to return, so an empty slot ends the call silently.
    if (!f) return;
    f(static_cast<int16_t>(Confirma), ParaAnsi(Documento).c_str(), DataFiscal.c_str(), HoraFiscal.c_str(),
      ParaAnsi(ParamAdic).c_str());
}

int TDAZaTEFCliSiTefAPI::ObtemQuantidadeTransacoesPendentes(TDateTime DataFiscal, const std::string& Documento) {
    CarregarSeNecessario();
    auto f = reinterpret_cast<TObtemQuantidadeTransacoesPendentes>(FPontos[pPendentes]);
    if (!f) return -1;
    return f(FormatDateTime("yyyymmdd", DataFiscal).c_str(), ParaAnsi(Documento).c_str());
}

int TDAZaTEFCliSiTefAPI::EnviaRecebeSiTefDireto(int16_t RedeDestino, int16_t FuncaoSiTef, int16_t OffsetCartao,
                                                const std::string& DadosTx, int32_t& CodigoResposta,
                                                int16_t TempoEsperaRx, const std::string& Documento,
                                                const std::string& Operador, int TipoTransacao,
                                                std::string& Recebido) {
    // Cleared before loading, so neither an exception nor a failed call leaves an earlier reply
    // behind.
    Recebido.clear();
    CarregarSeNecessario();
    auto f = reinterpret_cast<TEnviaRecebeSiTefDireto>(FPontos[pEnviaRecebe]);
    if (!f) return -1;
    const std::string dados = ParaAnsi(DadosTx);
    std::vector<char> rx(kTamanhoBuffer, '\0');
    // The length sent includes the terminating zero: three characters are announced as 4.
    const int32_t n = f(RedeDestino, FuncaoSiTef, OffsetCartao, dados.c_str(), int32_t(dados.size() + 1), rx.data(),
                        kTamanhoBuffer, &CodigoResposta, TempoEsperaRx, ParaAnsi(Documento).c_str(),
                        Agora("yyyymmdd").c_str(), Agora("hhnnss").c_str(), ParaAnsi(Operador).c_str(), TipoTransacao);
    if (n > 0) {
        // The reported length is limited to the buffer before indexing. Zero bytes inside the
        // reply are kept, unlike in LerBuffer, and only trailing ones go: "AB", a blank and two
        // zeros, reported as 5, become "AB".
        size_t tamanho = size_t(n) < rx.size() ? size_t(n) : rx.size();
        while (tamanho > 0 && static_cast<unsigned char>(rx[tamanho - 1]) < 33) --tamanho;
        Recebido = DeAnsi(std::string(rx.data(), tamanho));
    }
    // The library's number is returned unclamped; zero or less comes with an empty Recebido.
    return n;
}

int TDAZaTEFCliSiTefAPI::ValidaCampoCodigoEmBarras(const std::string& Dados, int16_t& Tipo) {
    CarregarSeNecessario();
    auto f = reinterpret_cast<TValidaCampoCodigoEmBarras>(FPontos[pValidaCodigo]);
    if (!f) return -1;
    return f(ParaAnsi(Dados).c_str(), &Tipo);
}

bool TDAZaTEFCliSiTefAPI::VerificaPresencaPinPad() {
    CarregarSeNecessario();
    auto f = reinterpret_cast<TVerificaPresencaPinPad>(FPontos[pPresencaPinPad]);
    // Any answer other than 1 counts as absent, but a library that cannot be loaded still throws.
    return f && f() == 1;
}

// Bound to the export EscreveMensagemPermanentePinPad, despite the different method name.
int TDAZaTEFCliSiTefAPI::DefineMensagemPermanentePinPad(const std::string& Mensagem) {
    CarregarSeNecessario();
    auto f = reinterpret_cast<TEscreveMensagemPermanentePinPad>(FPontos[pEscreveMensagem]);
    if (!f) return -1;
    return f(ParaAnsi(Mensagem).c_str());
}

std::string TDAZaTEFCliSiTefAPI::EntradaPinPad(int TipoDocumento) {
    switch (TipoDocumento) {
        case 1: return "011111DIGITE O CPF                    CONFIRME O CPF  |xxx.xxx.xxx-xx  ";
        case 2:
            // The two literals join into one text that asks for the CNPJ in two parts, 8 digits
            // and then 6; ObtemDadoPinPadDiretoEx puts the parts together again.
            return "020808CNPJ Entre os 8 digitos iniciais Confirma os 8 ?|xx.xxx.xxx/     "
                   "0606CNPJ Entre os 6 digitos finais  Confirma os 6 ? |xxxx-xx         ";
        case 3: return "011111NUMERO CELULAR                  CONFIRME NUMERO |(xx) xxxxx-xxxx  ";
        default: return "";
    }
}

// An unknown kind, an unbound slot and a failed read all return empty text, so the caller cannot
// tell them apart.
std::string TDAZaTEFCliSiTefAPI::ObtemDadoPinPadDiretoEx(int TipoDocumento, const std::string& ChaveAcesso,
                                                         const std::string& Identificador) {
    const std::string entrada = EntradaPinPad(TipoDocumento);
    auto f = reinterpret_cast<TObtemDadoPinPadDiretoEx>(FPontos[pDadoPinPad]);
    if (entrada.empty() || !f) return "";
    char saida[64] = {};
    if (f(ParaAnsi(ChaveAcesso).c_str(), ParaAnsi(Identificador).c_str(), entrada.c_str(), saida) != 0) return "";
    saida[sizeof saida - 1] = '\0';
    // Reads at most 23 characters: the 4 that are skipped below plus the longest field, 19.
    size_t n = 0;
    while (n < 23 && saida[n] != '\0') ++n;
    while (n > 0 && saida[n - 1] == ' ') --n;
    const std::string lido = DeAnsi(std::string(saida, n));
    // The CNPJ comes in 19 characters, the CPF in 14 and the mobile number in the 15 of its mask.
    const size_t tamanho = TipoDocumento == 2 ? 19 : TipoDocumento == 3 ? 15 : 14;
    // A reply of 4 characters or fewer holds no data and gives empty text.
    std::string r = lido.size() > 4 ? lido.substr(4, tamanho) : std::string();
    // Removes the two characters between the CNPJ parts: "12345678--901234" becomes
    // "12345678901234". The size test matters because erase throws when its start lies past the
    // end.
    if (TipoDocumento == 2 && r.size() > 8) r.erase(8, 2);
    return r;
}

// Needs the library loaded beforehand, otherwise the answer is empty, just as after a failed read.
// At most six characters are taken, without trailing blanks.
std::string TDAZaTEFCliSiTefAPI::LeDigitoPinPad(const std::string& MensagemDisplay) {
    auto f = reinterpret_cast<TLeDigitoPinPad>(FPontos[pDigitoPinPad]);
    if (!f) return "";
    char saida[32] = {};
    if (f(ParaAnsi(MensagemDisplay).c_str(), saida) != 0) return "";
    size_t n = 0;
    while (n < 6 && saida[n] != '\0') ++n;
    while (n > 0 && saida[n - 1] == ' ') --n;
    return DeAnsi(std::string(saida, n));
}

// For the status of ConfiguraIntSiTefInterativo. Unlisted codes, 0 among them, give empty text, so
// an empty result does not prove success.
std::string TDAZaTEFCliSiTefAPI::TraduzirErroInicializacao(int Status) {
    switch (Status) {
        case 1: return "Endereço IP inválido ou não resolvido";
        case 2: return "Código da loja inválido";
        case 3: return "Código de terminal inválido";
        case 6: return "Erro na inicialização do TCP/IP";
        case 7: return "Falta de memória";
        case 8: return "Não encontrou a CliSiTef ou ela está com problemas";
        case 10:
            return "Erro de acesso na pasta CliSiTef (possível falta de permissão para escrita) \r\n"
                   "ou o PinPad não está devidamente configurado no arquivo CliSiTef.ini \r\n"
                   "ou parâmetros IdLoja e IdTerminal inválidos";
        case 11: return "Dados inválidos passados pela automação.";
        case 12: return "Modo seguro não ativo (possível falta de configuração no servidor SiTef do arquivo .cha).";
        case 13: return "Caminho da DLL inválido (o caminho completo das bibliotecas está muito grande).";
        default: return "";
    }
}

// For transaction statuses, where the sign decides what an unlisted code means: -7 is reported as
// an internal error and 51 as a refusal by the authorizer. A positive result of
// EnviaRecebeSiTefDireto is a byte count and would wrongly read as a refusal here.
std::string TDAZaTEFCliSiTefAPI::TraduzirErroTransacao(int Status) {
    switch (Status) {
        case 0: return "";
        case -1: return "Módulo não inicializado";
        case -2: return "Operação cancelada pelo operador";
        case -3: return "Fornecido um código de função inválido";
        case -4: return "Falta de memória para rodar a função";
        case -5: return "Sem comunicação com o SiTef";
        case -6: return "Operação cancelada pelo usuário no PinPad";
        case -8: return "A CliSiTef não possui a implementação da função necessária, provavelmente está desatualizada";
        case -9:
            return "A automação chamou a rotina ContinuaFuncaoSiTefInterativo sem antes iniciar uma função iterativa";
        case -10: return "Algum parâmetro obrigatório não foi passado pela automação comercial";
        case -12:
            return "Erro na execução da rotina iterativa. Provavelmente o processo iterativo anterior não foi "
                   "executado até o final";
        case -13: return "Documento fiscal não encontrado nos registros da CliSiTef.";
        case -15: return "Operação cancelada pela automação comercial";
        case -20: return "Parâmetro inválido passado para a função";
        case -21: return "Utilizada uma palavra proibida, por exemplo SENHA, para coletar dados em aberto no pinpad.";
        case -25: return "Erro no Correspondente Bancário: Deve realizar sangria.";
        case -30: return "Erro de acesso a arquivo";
        case -40: return "Transação negada pelo SiTef";
        case -41: return "Dados inválidos";
        case -43: return "Problema na execução de alguma das rotinas no pinpad";
        case -50: return "Transação não segura";
        case -100: return "Result interno do módulo";
        default:
            if (Status < 0) return "Erros detectados internamente pela rotina (" + IntToStr(Status) + ")";
            return "Negada pelo autorizador (" + IntToStr(Status) + ")";
    }
}

}  // namespace vantre
