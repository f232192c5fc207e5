/*
 * Holds the one Projeto record of the run and fills in its developer texts for a known identifier,
 * leaving it untouched for others.
 */
#include "shell/db/uProjeto.h"

#include "base/Workstation.h"

namespace vantre {

Projeto& ProjetoAtual() {
    // Created on the first call, then shared by reference.
    static Projeto projeto;
    return projeto;
}

bool TextosDesenvolvedor(const std::string& identificador, Projeto& projeto) {
    if (identificador != "VANTRE") return false;
    const std::string versao = VersaoArquivo("");
    projeto.sInfoDevSistema1 = "Vantre " + versao;
    projeto.sInfoDevSistema2 = "Vantre\nVersão " + versao;
    projeto.sSiteDevSistema = "";
    projeto.sFoneDevSistema = "";
    return true;
}

}  // namespace vantre
