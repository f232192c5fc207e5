#pragma once
// GerarCFe: the CF-e of a closed sale, for every closing screen, the coupon re-issue and the
// fiscal documents console. Created without arguments, one operation with the sale and company
// ids, then `codigoRet` and `mensagem` read when it answered false.
//
// The CF-e is an external effect that must never be lost nor issued twice:
//   1. before the sale is sent its session is drawn and stored in the sale (ven_033), in a
//      statement of its own, and the sale is sent under it;
//   2. after the device authorised it (6000), the CF-e, the sale's lines and its payments are
//      recorded in one transaction;
//   3. the receipt prints after the recording (a printer error is shown, never undoes the CF-e);
//   4. a sale that holds a session and no key asks the device for that session first: an
//      authorised sale is recorded and nothing is issued again; an unknown session (11003) or a
//      sale the device refused issues under a new session; any other answer refuses.
// A sale whose CF-e is recorded issues none: the new closing only gets its fiscal status and
// the payments' fiscal codes.
// Each write of the sale states the state it changes from, so that two workstations never both
// act on one sale: the session is taken over only from the one read, on a sale without a key; the
// CF-e is recorded only on a sale without a key; the cancellation only on the key it cancelled and
// while none is recorded. A write another workstation got ahead of fails with the messages below.

#include <functional>
#include <string>

namespace vantre {

extern const char* const kMsgCFeJaRegistrado;    // the CF-e was recorded by another workstation
extern const char* const kMsgCFeEmOutraEstacao;  // another workstation took the sale's session
extern const char* const kMsgCFeJaCancelado;     // "Este cupom já foi cancelado!"

class GerarCFe {
public:
    bool Autorizar(int Ven_001, int Emp_001);
    bool Cancelar(int Ven_001, int Emp_001);
    bool Consultar(int Ven_001, int Emp_001);
    // A closing retried over a sale whose CF-e is recorded: that closing's fiscal status and its
    // payments' fiscal codes. Nothing for a sale of another document.
    void MarcarEncerramento(int Ven_001, int Emp_001);

    std::string mensagem;
    int codigoRet = -1;

    // Tests: called at "lido" (the sale read, nothing written), "sessao" (the session stored),
    // "autorizado" (the device authorised, the reply not yet read by the sale), "gravando"
    // (inside the recording transaction) and "cancelado" (the device cancelled, the sale not yet
    // written).
    static std::function<void(const char* ponto)> PontoTeste;

private:
    int iVen_001 = 0;
    int iEmp_001 = 0;
};

}  // namespace vantre
