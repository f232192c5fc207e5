#pragma once
// What every sale screen that sells by weight shares: the label of a label-printing scale read from
// a typed or scanned code, the workstation's checkout scale set up from its settings, and one
// weighing of a product with the reason told to the operator when no weight came.

#include <memory>
#include <string>

namespace vantre {

class TDAZaBAL;

// The label layout of the workstation (EDBALANCALARGURACODIGOBARRAS, EDBALANCALARGURACODIGOPRODUTO,
// EDBALANCACODIGOBARRASDIGITOINICIAL; 0 when not set).
struct LayoutEtiquetaBalanca {
    int largura = 0;          // characters of a whole label
    int largura_produto = 0;  // characters of the product code, after the first digit
    int digito = 0;           // the first digit that marks a label
    static LayoutEtiquetaBalanca Configuracao();
};

enum class TEtiquetaBalanca { tbNenhuma, tbValida, tbInvalida };

// A text of the label's length that begins with its digit is a label: the product code is the
// product field as an integer (leading zeros dropped; EConvertError when it is no number), the
// value the rest without its last character (the check digit, not verified) divided by 1000, and
// `valor_campo` (when given) the value field as it stands. tbInvalida when the value is no number
// (the product code is set); tbNenhuma for any other text (outputs untouched).
TEtiquetaBalanca LeEtiquetaBalanca(const std::string& texto, const LayoutEtiquetaBalanca& layout,
                                   std::string& codigo, double& valor, double* valor_campo = nullptr);

// The workstation's scale (CBBALANCA* settings) with its log Log/Balanca/Balanca_<ddmmyyyy>.log of
// the program folder (the folder is made when missing). Data bits or baud that are no number stop
// it with the conversion error; a screen may give their defaults for missing settings.
std::unique_ptr<TDAZaBAL> CriaBalancaVenda(const std::string& bits_padrao = "", const std::string& baud_padrao = "");

// The reason of a reading that gave no weight (0 time-out, -1, -2, -9, -10, any other).
std::string MotivoPesoNaoLido(int leitura);

// One weighing: the scale is switched off when on, on, asked for one weight within `timeout_ms` and
// off again. A weight above 0 gives the quantity: the weight less the tare when the tare is set and
// not above the weight, else the whole weight. No weight, or an error of the scale, is told to the
// operator (its reason, or the error with its class) and gives 0.
double PesaProdutoBalanca(TDAZaBAL& balanca, int timeout_ms, double tara);

}  // namespace vantre
