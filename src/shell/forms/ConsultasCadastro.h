#pragma once
// The register lists the ribbon opens: for each list screen, its query, the columns shown with
// their captions, the searchable columns, the default search field and the condition (the company
// id appended as a number; empty for lists shared by all companies), and the record screen its
// "Novo" and "Abrir" open (by class name, with the key of the current row or 0).

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace vantre {

class TfrmModeloConsultaTabelaUnica;

struct TConsultaCadastro {
    std::string Classe;
    std::string Caption;
    std::string Sql;
    std::vector<int> CamposVisiveis;
    std::vector<std::string> Captions;
    std::vector<int> CamposFiltro;
    int Padrao = 1;
    std::string Condicao;  // without the company id
    bool PorEmpresa = true;
    std::string Detalhe;  // the record screen's class; empty: the list opens none
    std::string Chave;    // the key column passed to it
    bool AtualizaAposNovo = true;  // the list is read again after "Novo"
    // The condition as the list runs it: Condicao + the login company's id.
    std::string Filtro() const;
};

// nullptr when the class is not one of the register lists.
const TConsultaCadastro* ConsultaCadastro(const std::string& classe);

}  // namespace vantre
