#pragma once
// The coupon records (venda_ecf) a fiscal printer still has open ("A"), whatever sale wrote them,
// settled by what the printer shows before anything else is done on it: at the start of every
// coupon and every reading, before its card manager starts. A coupon a crash cut off is so settled
// by the next document on its printer, whichever sale or reading that is:
//   - the printer is in that coupon (its COO, in sale or payment): cancelled, under its record;
//   - the printer is free at that COO: the coupon closed; its record closed, its cards kept;
//   - the printer is free at the COO before it: the coupon never opened; its record goes;
//   - anything else (the printer went on past that COO, another record holds it): left open, for
//     its sale's retry to settle with the operator and a supervisor (GerarECF).
// A coupon open at the printer that no open record claims (another program's) is cancelled, logged.
// The card manager then settles at once what it still holds of the cards of the records settled
// (by their rows: confirmed with a closed coupon, undone with a cancelled one). No card manager of
// the workstation starts while an approval it holds belongs to a record still open
// (VerificaCartaoDeCupomPendente): its start would undo an approval whose coupon may be printed.

#include <string>

#include "ecf/componente/DAZaECF.h"
#include "tef/DAZaTEFD.h"

namespace vantre {

class TAcertoCuponsECF {
public:
    // The printer (active), its card component and the manager kind the workstation uses
    // (gpNenhum: none), the company whose records these are, and the printer's serial number when
    // already read (empty: read when needed).
    TAcertoCuponsECF(TDAZaECF& ecf, TDAZaTEFD& tef, TDAZaTEFDTipo tipo, int id_empresa, std::string serie = {});

    // Settles every open record of this printer as above (a report left open is closed first),
    // then has the card manager settle their cards.
    void Acerta();
    // The coupon the printer has open (sale or payment) cancelled, under the open record that
    // claims its COO (that record cancelled first), or logged when no record claims it; that
    // record's id in `cancelado` (0: none). False when the printer has no coupon open.
    bool CancelaCupomAberto(int* cancelado = nullptr);
    // A report or linked voucher left open closed (TPonteECF::FechaRelatorioDeixado), its card
    // manager settling first unless an approval waits for a coupon still open. True when closed.
    bool FechaRelatorioDeixado();
    // The card manager settles now what it still holds of the coupons' cards, unless an approval
    // of a record still open other than `exceto` waits at it (then its next start does); a manager
    // that cannot is said to the operator and left to its next start.
    void AcertaCartoes(int exceto = 0);
    // The card manager started for a coupon's charges, when not yet: ECartaoDeCupomPendente when
    // an approval it holds waits for a record still open other than `exceto`.
    void IniciaGerenciador(int exceto = 0);

    const std::string& Serie();

private:
    TDAZaECF& ecf_;
    TDAZaTEFD& tef_;
    TDAZaTEFDTipo tipo_;
    int id_empresa_;
    std::string serie_;
};

// The coupon record `id` closed and its card approvals kept ("C"), in one transaction: a cut finds
// both or neither. A record cancelled meanwhile stays cancelled and keeps its approvals "A".
void RegistraCupomFechado(int id_venda_ecf);
// The coupon record `id` moved to `situacao` from the state it leaves only: an open coupon closes,
// an open or closed one is cancelled; a cancelled one is never written back by a late writer.
void RegistraSituacaoCupom(int id_venda_ecf, char situacao);

}  // namespace vantre
