/*
 * Builds the name of a daily file from maker code, serial number and date, turning each date part
 * into one character so that the extension always has three.
 */
#include "ecf/DAZaECFCAT52.h"

#include "base/Text.h"

namespace vantre {

char CaractereBase36(int valor) {
    if (valor < 0) valor = 0;
    if (valor <= 9) return char('0' + valor);
    if (valor <= 34) return char('A' + valor - 10);
    return 'Z';
}

std::string NomeArquivoCAT52(const std::string& codigo, const std::string& numSerie, TDateTime data) {
    std::string nome = codigo.substr(0, 3);
    nome.resize(3, '1');
    const std::string serie = Trim(numSerie);
    // At most 5 characters remain, so the zero count below cannot go negative.
    std::string ultimos = serie.size() > 5 ? serie.substr(serie.size() - 5) : serie;
    nome += std::string(5 - ultimos.size(), '0') + ultimos + ".";
    const DateParts p = DecodeDateTime(data);
    nome += CaractereBase36(p.Day);
    nome += CaractereBase36(p.Month);
    nome += CaractereBase36(p.Year % 100);
    return nome;
}

}  // namespace vantre
