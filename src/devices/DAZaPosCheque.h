#pragma once
// Cheque layouts of the receipt printers with a cheque station: where each text of a Brazilian
// bank cheque goes, read from "DAZaPosCheque.ini" or from the same text built into the program.

#include <memory>
#include <string>
#include <vector>

#include "devices/DAZaDevice.h"

namespace vantre {

struct TDAZaPosCheque {
    int CodBanco = 0;
    std::string Nome;
    TPoint Valor, Extenso, Favorecido, Cidade, Dia, Mes, Ano, Complemento;
};

class TDAZaPosCheques {
public:
    TDAZaPosCheques();
    const std::string& FileName() const { return fFileName; }
    void SetFileName(const std::string& AValue);  // "Arquivo: %s não encontrado" for a missing file
    std::string ResourceName = "DAZaPosCheque";
    TPoint Dimensao{154, 93};
    int BancoPadrao = 0;

    void Clear();
    void Load();
    const TDAZaPosCheque* FindPosCheque(int ACodBanco, bool UsaPadraoSeNaoAchar = true);
    const std::vector<TDAZaPosCheque>& Items() const { return fItems; }
    // The layout text built into the program.
    static const std::string& TextoPadrao();

private:
    void LerTexto(const std::string& texto);
    std::string fFileName;
    std::vector<TDAZaPosCheque> fItems;
    bool fCarregado = false;
};

// "mil duzentos e trinta e quatro reais e cinquenta centavos".
std::string ValorPorExtenso(double AValor);
// The bank number of a CMC-7 line (its first three digits); EConvertError when it has none.
int BancoDoCMC7(const std::string& ACMC7);
// "Janeiro" .. "Dezembro".
const char* NomeMes(int AMes);

}  // namespace vantre
