/*
 * Loads a vendor library's functions by name into a table and refuses the payment and
 * administrative operations defined here. Inicializar fills the table through
 * CarregarFuncoesCappta and then checks pending transactions; DesInicializar empties it and
 * releases the library. The table runs parallel to the list of names, and its pointers must belong
 * to the file that is loaded.
 */
#include "tef/DAZaTEFDCappta.h"

#include "base/PastaExterna.h"
#include "base/Text.h"

namespace vantre {

// The position of a name here is its index in FPontos, which is sized from this list.
const std::vector<std::string>& TDAZaTEFDCappta::NomesFuncoes() {
    static const std::vector<std::string> nomes = {
        "AutenticarPdv",       "CancelarPagamento", "ConfirmarPagamentos", "DesfazerPagamentos",   "EnviarParametro",
        "IniciarMultiCartoes", "PagamentoDebito",   "ReimprimirCupom",     "ReimprimirUltimoCupom"};
    return nomes;
}

TDAZaTEFDCappta::TDAZaTEFDCappta(TDAZaTEFD* owner) : TDAZaTEFDClass(owner), FPontos(NomesFuncoes().size(), nullptr) {
    SetTipo(TDAZaTEFDTipo::gpCappta);
    SetName("Cappta");
    SetArqReq("");
    SetArqResp("");
    SetArqSTS("");
    SetArqTemp("");
    SetGPExeName("");
    auto r = std::make_unique<TDAZaTEFDResp>();
    r->TipoGP = TDAZaTEFDTipo::gpCappta;
    SetResp(std::move(r));
}

// Without PathDLL the bare name goes to the system's library search. Otherwise a missing separator
// is added in the folder's own style: "/opt/cappta" gets "/", and a path containing "\" gets "\".
std::string TDAZaTEFDCappta::NomeBiblioteca() const {
    std::string pasta = Trim(PathDLL);
    if (pasta.empty()) return kBiblioteca;
    if (pasta.back() != '/' && pasta.back() != '\\') pasta += pasta.find('\\') != std::string::npos ? '\\' : '/';
    return CaminhoSobPastaDoPrograma(pasta + kBiblioteca);
}

bool TDAZaTEFDCappta::FuncoesCarregadas() const {
    for (void* p : FPontos)
        if (!p) return false;
    return true;
}

void TDAZaTEFDCappta::CarregarFuncoesCappta() {
    const std::string arquivo = NomeBiblioteca();
    // Functions of another file are never kept beside the new one's.
    if (FBiblioteca.Carregada() && FBiblioteca.Arquivo() != arquivo) DescarregarFuncoesCappta();
    // Only empty slots are looked up. If a name is missing Funcao throws, the pointers already
    // found stay, and a later call goes on from there.
    for (size_t i = 0; i < FPontos.size(); ++i)
        if (!FPontos[i]) FPontos[i] = FBiblioteca.Funcao(arquivo, NomesFuncoes()[i].c_str(), kBiblioteca);
}

void TDAZaTEFDCappta::DescarregarFuncoesCappta() {
    FBiblioteca.Liberar();
    // Pointers into a closed library are invalid, and a slot left filled would be skipped by the
    // next load.
    for (void*& p : FPontos) p = nullptr;
}

void TDAZaTEFDCappta::Inicializar() {
    if (Inicializado()) return;
    CarregarFuncoesCappta();
    GravaLog(Name() + " Inicializado Cappta");
    VerificarTransacoesPendentesClass(true);
    // Set last, so an exception from the load or the pending check does not leave the manager
    // marked as initialised.
    SetInicializado(true);
}

void TDAZaTEFDCappta::DesInicializar() {
    DescarregarFuncoesCappta();
    TDAZaTEFDClass::DesInicializar();
}

void TDAZaTEFDCappta::AtivarGP() { throw EDAZaTEFDErro("Cappta não pode ser ativado localmente"); }

// Always throws, so the bool operations below have no value to return.
void TDAZaTEFDCappta::Recusar() const { throw EDAZaTEFDErro("Operação não disponível para o gerenciador Cappta."); }

void TDAZaTEFDCappta::ATV() { Recusar(); }
bool TDAZaTEFDCappta::ADM() { Recusar(); }
bool TDAZaTEFDCappta::CRT(double, const std::string&, const std::string&, int) { Recusar(); }
bool TDAZaTEFDCappta::CDP(const std::string&, std::string&) { Recusar(); }
bool TDAZaTEFDCappta::CHQ(double, const std::string&, const std::string&, const std::string&, char, const std::string&,
                          TDateTime, const std::string&, const std::string&, const std::string&, const std::string&,
                          const std::string&, const std::string&, const std::string&, const std::string&) {
    Recusar();
}
void TDAZaTEFDCappta::NCN() { Recusar(); }
void TDAZaTEFDCappta::NCN(const std::string&, const std::string&, const std::string&, double, const std::string&) {
    Recusar();
}
void TDAZaTEFDCappta::CNF() { Recusar(); }
void TDAZaTEFDCappta::CNF(const std::string&, const std::string&, const std::string&, const std::string&) { Recusar(); }
bool TDAZaTEFDCappta::CNC() { Recusar(); }
bool TDAZaTEFDCappta::CNC(const std::string&, const std::string&, TDateTime, double, const std::string&) { Recusar(); }
bool TDAZaTEFDCappta::PRE(double, const std::string&, int) { Recusar(); }

}  // namespace vantre
