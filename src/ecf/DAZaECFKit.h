#pragma once
// What every brand driver builds its frames with: number and text fields, check sums and packed
// BCD, line fitting, and the makers' libraries. Frames are 8-bit text in the printer's code page.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Variant.h"

namespace vantre {

class TDAZaLibrary;
class TSerialPort;

// --- number and text fields ---

// `valor` in decimal, padded on the left with "0" to `digitos` and cut to its first `digitos`
// characters when longer (a negative value keeps its sign in front). For counters and indexes;
// an amount goes through CampoValor, which never cuts.
std::string CampoNumerico(int64_t valor, int digitos);
// A text padded on the right with blanks to `largura` and cut to `largura`.
std::string CampoTexto(std::string_view texto, int largura);

// --- amounts (money, prices, quantities, percentages) ---
// An amount goes to the printer as valor x 10^casas rounded to the nearest integer with ties to
// even (on the decimal value a person sees: 2.675 with 2 places is 268). One that the printer
// cannot take is refused before anything is sent, with EDAZaECFCMDInvalido naming the field
// (`campo`, e.g. "Valor Unitário") and, for one too wide, the field's limit: "Valor Unitário:
// 1.000.000,00 excede o limite da impressora (999.999,99)". Refused are a value that is not a
// finite number, a negative one unless the field takes a sign (`comSinal`), and one beyond the
// field. An amount that fits goes out as it always did.

// The whole number of 10^-casas units (any sign, within ±999.999.999.999.999.999 units).
int64_t ValorInteiro(double valor, int casas, std::string_view campo);
// The same within ±`maximo` units, for a parameter of its own length (a 32-bit one).
int64_t ValorInteiroAte(double valor, int casas, int64_t maximo, std::string_view campo, bool comSinal = false);
// The amount in a field of `digitos` digits, padded on the left with "0" (a negative value's
// "-" takes the first place).
std::string CampoValor(double valor, int casas, int digitos, std::string_view campo, bool comSinal = false);
// The same for an amount already counted in 10^-casas units (cents, thousandths).
std::string CampoUnidades(int64_t unidades, int casas, int digitos, std::string_view campo, bool comSinal = false);
// The value itself, for a field the printer takes as decimal text of any length.
double ValorConferido(double valor, std::string_view campo, bool comSinal = false);

// The names the refusals give the operations' amounts.
inline constexpr std::string_view kCampoQuantidade = "Quantidade";
inline constexpr std::string_view kCampoValorUnitario = "Valor Unitário";
inline constexpr std::string_view kCampoTotalItem = "Total do Item";
inline constexpr std::string_view kCampoDescontoAcrescimoItem = "Desconto/Acréscimo do Item";
inline constexpr std::string_view kCampoDescontoAcrescimoSubtotal = "Desconto/Acréscimo do Subtotal";
inline constexpr std::string_view kCampoSubtotal = "Subtotal";
inline constexpr std::string_view kCampoPagamento = "Valor do Pagamento";
inline constexpr std::string_view kCampoNaoFiscal = "Valor do Comprovante Não Fiscal";
inline constexpr std::string_view kCampoVinculado = "Valor do Cupom Vinculado";
inline constexpr std::string_view kCampoEstorno = "Valor do Estorno";
inline constexpr std::string_view kCampoCheque = "Valor do Cheque";
inline constexpr std::string_view kCampoAliquota = "Alíquota";
// A number field read back: its digits divided by 10^casas and rounded to `decimais` places
// (halves to even); a field that is not a number reads as 0.
double LeCampoValor(std::string_view campo, int casas = 2, int decimais = 2);
// A counter field read back; a field that is not a number reads as 0.
int64_t LeCampoInteiro(std::string_view campo);

// Characters `de`..`ate` (1-based, both included) of a reply; what lies past its end reads as
// empty, never out of range.
std::string TrechoResposta(std::string_view texto, int de, int ate);

// What the printer sent and nobody read, thrown away before a frame. What the host wrote stays on
// its way: a purge of both directions could drop the acknowledgement of the previous reply.
void DescartaRecebidos(TSerialPort& porta);

// The text of an acknowledgement that did not come (0), was refused (NAK, 15h) or was another
// byte; `comCodigo` adds the byte on a line of its own (" (ACK = 21)"), as some printers' texts do.
std::string TextoFalhaACK(const std::string& modelo, uint8_t ack, bool comCodigo);

// --- check sums ---

uint8_t Soma8(std::string_view bytes);     // the bytes added, modulo 256
uint16_t Soma16(std::string_view bytes);   // the bytes added, modulo 65536
// Soma16 as two bytes: the high one first, or the low one first.
std::string Soma16Bytes(std::string_view bytes, bool altoPrimeiro);
uint8_t SomaZero(std::string_view bytes);  // the byte that brings the sum to 0 modulo 256
uint8_t XorBytes(std::string_view bytes);
// Packed BCD read as its digits: each byte gives its two nibbles ("\x12\x34" gives "1234").
std::string BCDParaDigitos(std::string_view bytes);

// --- text ---

// The program's Format of `modelo`; the pattern itself when it does not fit the arguments (a
// wait text typed by the user).
std::string FormataMensagem(const std::string& modelo, std::initializer_list<Variant> args);

// The lines as one text, each ended by CR LF.
std::string TextoDasLinhas(const std::vector<std::string>& linhas);
// The text on one line: blanks at its end and every CR and LF taken out (an observation).
std::string TextoEmUmaLinha(std::string_view texto);
// A Boolean as the logs and the records write it: "-1" or "0".
inline const char* TextoLogico(bool v) { return v ? "-1" : "0"; }

// The text in lines of at most `colunas` bytes: its line breaks kept (CR LF, LF), longer lines
// broken; a final line break ends the last line rather than opening an empty one.
std::vector<std::string> AjustaLinhas(std::string_view texto, int colunas);

// --- makers' libraries ---

// A maker's library, loaded through the devices' loader with every function the driver uses
// resolved at once. When one is missing the library is freed and none stays resolved.
class TDAZaECFBiblioteca {
public:
    struct Funcao {
        const char* Nome;
        void** Destino;
    };
    template <class F>
    static Funcao Entrada(const char* nome, F*& destino) {
        return {nome, reinterpret_cast<void**>(&destino)};
    }

    TDAZaECFBiblioteca();
    ~TDAZaECFBiblioteca();
    TDAZaECFBiblioteca(const TDAZaECFBiblioteca&) = delete;
    TDAZaECFBiblioteca& operator=(const TDAZaECFBiblioteca&) = delete;

    // How the load refusal names the library: by its path, or by its name alone as the maker's
    // documentation writes it.
    enum class TNomeNaMensagem { Caminho, Arquivo };

    // `pasta`: the drivers' PathDLL (empty: the program's library folder); `arquivo` the
    // library's name, as the maker names it: the Linux build of the same name with ".so" is
    // found first ("Bemafi32.dll" is looked for as "Bemafi32.so"). A library that does not load,
    // or lacks a function, raises EDAZaECFErro "Erro ao carregar a função:" + the function +
    // " de: " + the library's path (or `arquivo`).
    void Carrega(const std::string& pasta, const std::string& arquivo, std::initializer_list<Funcao> funcoes,
                 TNomeNaMensagem nome = TNomeNaMensagem::Caminho);
    void Libera();
    bool Carregada() const { return lib_ != nullptr; }

private:
    std::unique_ptr<TDAZaLibrary> lib_;
    std::vector<void**> destinos_;
};

}  // namespace vantre
