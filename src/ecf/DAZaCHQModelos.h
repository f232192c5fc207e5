#pragma once
// The cheque layouts by bank: for each three-digit bank code, the columns and lines where a
// cheque printer puts the amount, the amount in words (two lines), the payee, the place and the
// date. The table starts empty; the program loads it from a layout file of its own, and the
// Bematech driver, finding it empty at its first cheque, from "DAZaCHQModelos.txt" in the makers'
// library folder (PathDLL; the program's folder when that is empty) when the file is there.
//
// Layout file: one bank per line, 14 fields separated by ";": the bank (three digits), then
// ColunaValor, ColunaExtenso1, ColunaExtenso2, ColunaFavorecido, ColunaLocal, ColunaDia,
// ColunaMes, ColunaAno, LinhaValor, LinhaExtenso1, LinhaExtenso2, LinhaFavorecido, LinhaLocal
// (whole numbers 0 to 255). Blank lines and lines starting with "#" are skipped.

#include <string>
#include <vector>

namespace vantre {

struct TDAZaCHQModelo {
    std::string Banco;  // "001"
    int ColunaValor = 0, ColunaExtenso1 = 0, ColunaExtenso2 = 0, ColunaFavorecido = 0, ColunaLocal = 0,
        ColunaDia = 0, ColunaMes = 0, ColunaAno = 0;
    int LinhaValor = 0, LinhaExtenso1 = 0, LinhaExtenso2 = 0, LinhaFavorecido = 0, LinhaLocal = 0;

    // The 13 positions in the order above (columns, then lines).
    std::vector<int> Posicoes() const;
};

class TDAZaCHQModelos {
public:
    // The layout of the bank (its code as three digits, "1" finds "001"); null when missing.
    const TDAZaCHQModelo* AchaModeloBanco(const std::string& Banco) const;
    // Adds the layout, replacing one of the same bank.
    void Adiciona(const TDAZaCHQModelo& modelo);
    // Reads a layout file, replacing the table (EDAZaECFErro naming the file and the line when a
    // line is not a layout; the table is then left as it was).
    void CarregaArquivo(const std::string& NomeArquivo);
    int Count() const { return int(modelos_.size()); }
    void Clear() { modelos_.clear(); }

private:
    std::vector<TDAZaCHQModelo> modelos_;
};

}  // namespace vantre
