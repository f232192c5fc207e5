/*
 * Stands in for a manager by carrying its kind and name while its start and activation calls throw
 * EDAZaTEFDErro.
 */
#include "tef/DAZaTEFDIndisponivel.h"

namespace vantre {

namespace {

[[noreturn]] void Recusar(const std::string& nome) {
    throw EDAZaTEFDErro("O gerenciador TEF \"" + nome +
                        "\" ainda não está disponível nesta versão do programa.\nEscolha outro gerenciador TEF.");
}

}  // namespace

TDAZaTEFDIndisponivel::TDAZaTEFDIndisponivel(TDAZaTEFD* owner, TDAZaTEFDTipo tipo, const std::string& nome)
    : TDAZaTEFDClass(owner) {
    // Kind and name are set at construction because the refusal text quotes Name().
    SetTipo(tipo);
    SetName(nome);
}

void TDAZaTEFDIndisponivel::Inicializar() { Recusar(Name()); }
void TDAZaTEFDIndisponivel::AtivarGP() { Recusar(Name()); }
void TDAZaTEFDIndisponivel::VerificaAtivo() { Recusar(Name()); }

}  // namespace vantre
