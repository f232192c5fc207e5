#include "catalog/TelasCatalog.h"

#include <QDialog>

#include "catalog/uBuscafornecedores.h"
#include "catalog/uDetalheCategoria.h"
#include "catalog/uDetalheComposicao.h"
#include "catalog/uDetalheCondicaoPagamento.h"
#include "catalog/uDetalheFormaPgto.h"
#include "catalog/uDetalheFornecedor.h"
#include "catalog/uDetalheOpcional.h"
#include "catalog/uDetalheSetor.h"
#include "catalog/uDetalheUnidade.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uConsCadastro.h"

namespace vantre {

void RegistraTelasCatalog() {
    for (const char* lista : {"TfrmConsComposicao", "TfrmConsSetor", "TfrmConsFornecedor", "TfrmConsFormaPgto",
                              "TfrmConsCondicaoPagamento", "TfrmConsUnidade", "TfrmConsCategoria", "TfrmConsOpcionais"})
        RegistraConsultaCadastro(lista);
    RegistraTelaId<TfrmDetalheComposicao>("TfrmDetalheComposicao");
    RegistraTelaId<TfrmDetalheSetor>("TfrmDetalheSetor");
    RegistraTelaId<TfrmDetalheFornecedor>("TfrmDetalheFornecedor");
    RegistraTelaId<TfrmDetalheFormaPgto>("TfrmDetalheFormaPgto");
    RegistraTelaId<TfrmDetalheCondicaoPagamento>("TfrmDetalheCondicaoPagamento");
    RegistraTelaId<TfrmDetalheUnidade>("TfrmDetalheUnidade");
    RegistraTelaId<TfrmDetalheCategoria>("TfrmDetalheCategoria");
    RegistraTelaId<TfrmDetalheOpcional>("TfrmDetalheOpcional");
    RegistraTela("TfrmBuscafornecedores", [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmBuscafornecedores>(owner);
    });
}

}  // namespace vantre
