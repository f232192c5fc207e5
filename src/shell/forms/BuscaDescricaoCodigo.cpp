/*
 * Looks up the code typed in a box and keeps id and label in step: both are filled when it is
 * found, both reset otherwise. A blank box runs no query and does not take the focus back, so it
 * can be left empty.
 */
#include "shell/forms/BuscaDescricaoCodigo.h"

#include <QLabel>
#include <QLineEdit>

#include "base/Format.h"
#include "base/Text.h"
#include "shell/db/Funcao_DB.h"

namespace vantre {

bool BuscaDescricaoCodigo(int& id, QLineEdit* edit, QLabel* label, const std::string& sql,
                          const VariantArray& parametros, const std::string& nome, bool mostra_mensagem, bool limpa) {
    const std::string texto = Trim(edit->text().toStdString());
    if (texto.empty()) {
        id = 0;
        label->clear();
        return false;
    }
    int codigo = 0;
    if (!TryStrToInt(texto, codigo)) codigo = 0;
    // The code comes first: 12 with the extra parameter 3 gives 12, 3.
    VariantArray valores{codigo};
    valores.insert(valores.end(), parametros.begin(), parametros.end());
    std::string descricao;
    if (BuscaValorString(descricao, sql, valores, nome, mostra_mensagem)) {
        id = codigo;
        label->setText(QString::fromStdString(descricao));
        return true;
    }
    id = 0;
    label->clear();
    if (limpa) edit->clear();
    edit->setFocus();
    return false;
}

}  // namespace vantre
