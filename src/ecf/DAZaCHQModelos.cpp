/*
 * Keeps the cheque layouts in a list with one entry per bank. Codes pass through the same
 * normalisation when stored and when searched, so the two sides always compare in one form.
 * Loading fills a separate table line by line and swaps it in at the end.
 */
#include "ecf/DAZaCHQModelos.h"

#include <fstream>

#include "base/Format.h"
#include "base/Text.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/DAZaECFKit.h"

namespace vantre {

namespace {

std::string BancoNormal(const std::string& banco) {
    int n = 0;
    // A code that is not a whole number, or is negative, is kept as trimmed text.
    if (!TryStrToInt(Trim(banco), n) || n < 0) return Trim(banco);
    return CampoNumerico(n, 3);
}

}  // namespace

std::vector<int> TDAZaCHQModelo::Posicoes() const {
    return {ColunaValor, ColunaExtenso1, ColunaExtenso2, ColunaFavorecido, ColunaLocal, ColunaDia, ColunaMes,
            ColunaAno,   LinhaValor,     LinhaExtenso1,  LinhaExtenso2,    LinhaFavorecido, LinhaLocal};
}

// The pointer aims into the table, so adding, loading or clearing layouts can invalidate it.
const TDAZaCHQModelo* TDAZaCHQModelos::AchaModeloBanco(const std::string& Banco) const {
    const std::string b = BancoNormal(Banco);
    for (const auto& m : modelos_)
        if (m.Banco == b) return &m;
    return nullptr;
}

void TDAZaCHQModelos::Adiciona(const TDAZaCHQModelo& modelo) {
    TDAZaCHQModelo m = modelo;
    m.Banco = BancoNormal(m.Banco);
    for (auto& existente : modelos_)
        if (existente.Banco == m.Banco) {
            existente = m;
            return;
        }
    modelos_.push_back(m);
}

void TDAZaCHQModelos::CarregaArquivo(const std::string& NomeArquivo) {
    std::ifstream in(NomeArquivo, std::ios::binary);
    if (!in) throw EDAZaECFErro("Arquivo de modelos de cheque não encontrado: " + NomeArquivo);
    TDAZaCHQModelos lidos;
    std::string linha;
    int numero = 0;
    while (std::getline(in, linha)) {
        ++numero;
        const std::string t = Trim(linha);
        if (t.empty() || t[0] == '#') continue;
        std::vector<std::string> campos;
        size_t inicio = 0;
        for (;;) {
            const size_t p = t.find(';', inicio);
            campos.push_back(Trim(t.substr(inicio, p == std::string::npos ? std::string::npos : p - inicio)));
            if (p == std::string::npos) break;
            inicio = p + 1;
        }
        int v[13] = {};
        // A ";" at the end of the line produces a fifteenth, empty field, and the line is refused.
        bool ok = campos.size() == 14 && !campos[0].empty();
        for (int i = 0; ok && i < 13; ++i) ok = TryStrToInt(campos[size_t(i + 1)], v[i]) && v[i] >= 0 && v[i] <= 255;
        if (!ok)
            throw EDAZaECFErro("Modelo de cheque inválido em " + NomeArquivo + ", linha " + IntToStr(numero));
        TDAZaCHQModelo m;
        m.Banco = campos[0];
        // This order must match the file's columns and Posicoes; a swap would print in the wrong
        // place without any error.
        int* destino[13] = {&m.ColunaValor, &m.ColunaExtenso1, &m.ColunaExtenso2, &m.ColunaFavorecido,
                            &m.ColunaLocal, &m.ColunaDia,      &m.ColunaMes,      &m.ColunaAno,
                            &m.LinhaValor,  &m.LinhaExtenso1,  &m.LinhaExtenso2,  &m.LinhaFavorecido,
                            &m.LinhaLocal};
        for (int i = 0; i < 13; ++i) *destino[i] = v[i];
        lidos.Adiciona(m);
    }
    // Reached only when all lines were valid, so an error above leaves the old table untouched.
    modelos_ = std::move(lidos.modelos_);
}

}  // namespace vantre
