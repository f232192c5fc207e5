#pragma once
// The workstation's database backup: the dump of the shared database by the PostgreSQL client's
// pg_dump, zipped with the CONF folder (without the installation file, which holds the business
// key and is kept apart), optionally copied to a second folder; and the weekly automatic run with
// the removal of older archives.
//
// Files in the backup folder, named from the start time: BKP_dd_mm_yyyy_hh_nn.zip (mode 0600)
// holding BKP_dd_mm_yyyy_hh_nn.backup (tar format with large objects) and CONF/...; and
// Log_dd_mm_yyyy_hh_nn.txt, the dump program's error and progress output.

#include <optional>
#include <string>
#include <vector>

#include "base/DateTime.h"

namespace vantre {

// The dump program used when EDCAMINHOPGDUMP is empty: the Debian client's.
inline constexpr const char* kPgDumpPadrao = "/usr/bin/pg_dump";

// One backup, with the workstation's settings and the shared connection's values. With
// `exibe_alertas` every outcome is told in a box. True only when the archive was written (and,
// with a second folder, copied). A failed dump is never reported as a success.
bool ExecutaBackup(bool exibe_alertas);

// At show time: when this workstation's automatic backup is on and the newest archive is older
// than a week, runs ExecutaBackup; then removes older archives and logs when asked to.
void BackupAutomatico();

// ---- The pieces, for the procedures above and their tests ----

struct ArquivoBackup {
    std::string Nome;                // without folder
    std::string Tipo;                // "zip" or "txt"
    std::optional<TDateTime> Data;   // from characters 5 to 20 of the name; none when they do not parse
};
// The *.zip and *.txt files of the folder, oldest first (undated ones before every dated one).
std::vector<ArquivoBackup> ListaArquivosBackup(const std::string& pasta);
// Due when no archive is listed or the whole days between `hoje` at 00:00 and the newest archive
// are more than 6.
bool BackupDevido(const std::vector<ArquivoBackup>& lista, TDateTime hoje);
// Removes the oldest listed archives, then the oldest listed logs, until three of each remain.
void RemoveBackupsAntigos(const std::string& pasta, std::vector<ArquivoBackup>& lista);
// Copies every plain file of `origem` to `destino`, except where `destino` holds a newer file of
// the same name; the copies keep their modification time. EInOutError on failure.
void CopiaParaSegundaPasta(const std::string& origem, const std::string& destino);
// Zips the dump (under its file name) and the folder `pastaConf` (as CONF/..., without
// INSTALACAO.INI) into `arquivo`, created new with mode 0600. EInOutError on failure.
void CompactaBackup(const std::string& arquivo, const std::string& dump, const std::string& pastaConf);

}  // namespace vantre
