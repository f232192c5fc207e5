#pragma once
// The NFC-e numbers of a company: the ledger (nfce_numeracao) that hands each number out once and
// follows it to its end, and the workstation's reservation file dfe.ini (section "NFCE", keys
// "Numero", "CNumero", "Serie"; 0 in "Numero" means none). The ledger is the truth: the file is
// written only after the ledger committed the reservation and is trusted only while the ledger
// still holds that number reserved for this workstation, so a copied or stale file never hands
// out a number twice.

#include <string>
#include <vector>

#include "fiscal/emission/AutorizarNFCe.h"  // NumeroNFCe

namespace vantre {

class TConexao;

// One row of the ledger.
struct LinhaNumeracaoNFCe {
    int id_empresa = 0, serie = 0, numero = 0, cnumero = 0, id_venda = 0;
    std::string estacao, chave, xml, situacao, motivo;
    int cstat = 0;
};

// This workstation in the ledger: the host name and the program folder (two installations on one
// host are two workstations; a copied dfe.ini does not copy the workstation).
std::string EstacaoNFCe();

// <program folder>/dfe.ini.
std::string ArquivoReservaNFCe();
NumeroNFCe LerReservaNFCe();
void GravarReservaNFCe(const NumeroNFCe& n);
// LimparNumeroReservado: 0 in the three keys.
void LimparReservaNFCe();

// ReservarNumeroNFCe, for a sale that has no stored number: in one transaction, the sale's own row
// still reserved (taken over by this workstation), else the number of dfe.ini when the ledger holds
// it reserved for this workstation and for no sale, else another row this workstation holds so,
// else the company's counter advanced (numbers the ledger already holds are skipped) with its row;
// then dfe.ini. The row taken is locked and written only while still so: a reserved number belongs
// to its sale from then on, and two windows of one workstation each get their own. The series is
// the company's current one. Raises when the sale already has a document.
NumeroNFCe ReservarNumeroNFCe(int id_empresa, int id_venda);

// The number this workstation reserved for the sale and never sent goes back to the workstation,
// for its next sale (an issue that failed before the send, or that the authority refused without
// using the number).
void LiberarReservaNFCe(int id_empresa, int id_venda);

// The write-ahead before a send: the row of the number gets the sale, the key and the signed XML
// and the state "enviando", committed at once. A first send needs the number reserved for the sale
// at this workstation; a document already stored with the sale (offline, 217, 103) may be sent from any
// workstation. A number the ledger never handed out (stored before the ledger) gets its row here.
// Raises, before anything is sent, when the number is held by another sale or workstation.
// Returns the row's state before ("reservado" for a new row), to restore on a refusal.
std::string GravarEnvioNFCe(int id_empresa, const NumeroNFCe& n, int id_venda, const std::string& chave,
                     const std::string& xml);

// The answer, in the caller's transaction (with the sale's columns): the row's state, code, reason
// and, when given, key and XML.
void RegistrarSituacaoNFCe(TConexao& conexao, int id_empresa, const NumeroNFCe& n, int id_venda,
                           const std::string& situacao, int cstat, const std::string& motivo,
                           const std::string& chave, const std::string& xml);

// Numbers the authority voided, `numero_inicial` to `numero_final` of the series, in one
// transaction: a row still only reserved becomes "inutilizado", a number the ledger never handed
// out gets its row "inutilizado" (no sale, this workstation's); rows of documents stay as they are.
void RegistrarInutilizacaoNFCe(int id_empresa, int serie, int numero_inicial, int numero_final);

// The rows left "enviando" that must be resolved before the sale or this workstation's reservation
// is used again: those of the sale (id_venda > 0) and those this workstation holds.
std::vector<LinhaNumeracaoNFCe> EnviosPendentesNFCe(int id_empresa, int id_venda);

// The ledger row of a number (false when it has none).
bool LinhaNumeracaoNFCeDe(int id_empresa, int serie, int numero, LinhaNumeracaoNFCe& linha);

}  // namespace vantre
