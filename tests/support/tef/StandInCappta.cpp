// A Cappta card library of our own ("Cappta.Gp.Api.Com.so") with the nine names the manager binds;
// built once complete and once without ReimprimirUltimoCupom. Every call is written to the ledger
// in the environment's VANTRE_CAPPTA_PASTA ("razao.txt"), so a test sees that none was made.

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

int Registrar(const char* nome) {
    if (const char* p = std::getenv("VANTRE_CAPPTA_PASTA")) std::ofstream(std::string(p) + "/razao.txt", std::ios::app) << "CHAMADA " << nome << "\n";
    return 0;
}

}  // namespace

extern "C" {
int AutenticarPdv() { return Registrar("AutenticarPdv"); }
int CancelarPagamento() { return Registrar("CancelarPagamento"); }
int ConfirmarPagamentos() { return Registrar("ConfirmarPagamentos"); }
int DesfazerPagamentos() { return Registrar("DesfazerPagamentos"); }
int EnviarParametro() { return Registrar("EnviarParametro"); }
int IniciarMultiCartoes() { return Registrar("IniciarMultiCartoes"); }
int PagamentoDebito() { return Registrar("PagamentoDebito"); }
int ReimprimirCupom() { return Registrar("ReimprimirCupom"); }
#ifndef SEM_REIMPRIMIR_ULTIMO
int ReimprimirUltimoCupom() { return Registrar("ReimprimirUltimoCupom"); }
#endif
}
