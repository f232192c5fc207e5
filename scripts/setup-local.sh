#!/usr/bin/env bash
# Prepares a program folder to run against a local PostgreSQL cluster:
#   scripts/setup-local.sh PROGRAM_FOLDER DATA_FOLDER PORT [PRINT_FOLDER PRINT_PORT]
# - the cluster in DATA_FOLDER (kept between runs), started on 127.0.0.1:PORT, password login over TCP;
#   its Unix socket (trusted, reachable only by its owner) serves this set-up alone;
# - PROGRAM_FOLDER/CONF/INSTALACAO.INI created at the first run (random scrambler key, default database
#   password, business key, the reports' role and its password), through vantre-setup;
# - the program's own login role "vantre" (no superuser power; the installation's default database
#   password) and the reports' role, which reads every column but the protected ones, through
#   vantre-setup banco (run again once the schema stands); the superuser keeps no password (the
#   installation file never holds a superuser's);
# - database "vantre" owned by the program's role, with the schema (re-applied every run as that
#   role, every file is re-runnable) and, when the database is new, the demo data; a database made
#   by an earlier set-up passes to the program's role;
# - PROGRAM_FOLDER/CONF/SERVER.XML pointing at 127.0.0.1:PORT as the program's role;
# - the demo users ADMIN and GARCOM with random passwords, printed once when the database is new (only
#   their hashes are stored);
# - the demo workstation's sale modules switched on in PROGRAM_FOLDER/CONF/CONFIGURACAO.XML;
# - the demo's printer: with PRINT_FOLDER and PRINT_PORT, a private cupsd (scripts/cups.sh, kept in
#   PRINT_FOLDER and started or reused on 127.0.0.1:PRINT_PORT) with the raw queue "Vantre_Caixa",
#   whose every job is appended to PRINT_FOLDER/impressoes/CAIXA.txt (a report, a PDF, is kept
#   beside it): the receipt printer ("RAW:Vantre_Caixa") and the reports' printer (CAMIMP<role>) of
#   the roles CAIXA, COZINHA (this workstation prints the kitchen's tickets, a table's or a tab's
#   lines as they are launched) and DELIVERY. The program finds that cupsd through CUPS_SERVER
#   (scripts/run.sh exports it). Without them, each role's receipt printer is the file
#   PROGRAM_FOLDER/impressoes/<role>.txt, which holds its last ticket only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prog=${1:?program folder}
data=${2:?data folder}
port=${3:?port}
cupsdir=${4:-}
cupsport=${5:-}
setup="$prog/vantre-setup"
[ -x "$setup" ] || { echo "setup-local: $setup not found (build first)" >&2; exit 1; }

bash "$root/scripts/pg.sh" start "$data" "$port" local
sock="$data/socket"
export PGOPTIONS="--client-min-messages=warning"
app=vantre
psql_as() {
  local user=$1; shift
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- psql -X -q -h "$sock" -p "$port" -U "$user" "$@"
  else psql -X -q -h "$sock" -p "$port" -U "$user" "$@"; fi
}
psql_owner() { psql_as postgres "$@"; }

"$setup" instalacao --pasta "$prog"
new=0
[ "$(psql_owner -d postgres -Atc "SELECT 1 FROM pg_database WHERE datname='vantre'")" = 1 ] || new=1
# The roles and the database; passwords never appear on a command line: vantre-setup sends their
# verifiers over the socket.
"$setup" banco --pasta "$prog" --host "$sock" --porta "$port" --banco vantre --usuario "$app"
# An earlier set-up gave the superuser the installation's password: it logs in over the socket only.
psql_owner -d postgres -c "ALTER ROLE postgres PASSWORD NULL" >/dev/null
for f in "$root"/db/schema/*.sql "$root"/db/functions/*.sql; do
  [ -e "$f" ] || continue
  psql_as "$app" -v ON_ERROR_STOP=1 -d vantre -f "$f" >/dev/null
done
if [ "$new" = 1 ]; then
  version=$("$setup" versao)
  senha_admin=$(head -c 64 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | cut -c1-10)
  senha_garcom=$(head -c 64 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | cut -c1-10)
  hash_admin=$(printf '%s\n' "$senha_admin" | "$setup" hash-senha)
  hash_garcom=$(printf '%s\n' "$senha_garcom" | "$setup" hash-senha)
  for f in "$root"/db/demo/*.sql; do
    [ -e "$f" ] || continue
    psql_as "$app" -v ON_ERROR_STOP=1 -v versao="$version" -v hash_admin="$hash_admin" -v hash_garcom="$hash_garcom" \
      -d vantre -f "$f" >/dev/null
  done
  echo "Usuários de demonstração (anote: as senhas não são mostradas de novo):"
  echo "  ADMIN  senha: $senha_admin"
  echo "  GARCOM senha: $senha_garcom"
fi
# Again, now that the schema stands: the reports' role is granted its columns by name.
"$setup" banco --pasta "$prog" --host "$sock" --porta "$port" --banco vantre --usuario "$app"
"$setup" servidor --pasta "$prog" --servidor 127.0.0.1 --porta "$port" --banco vantre --usuario "$app"
"$setup" modulos --pasta "$prog" --chaves CKPERMITEACESSOMESAECOMANDA,CKPERMITEACESSOPDV,CKPERMITEACESSODELIVERY,CKPERMITEACESSOFECHAMENTODECONTAS,CKPERMITEACESSOMONITORPREPARO,CKPERMITEACESSOBALCAO,CHECKBOX1,CHECKBOX2
# The demo's receipt printer: a queue that keeps every ticket, or a file. It serves every role the
# demo prints to: the cash register's receipts and reports (CAIXA), the kitchen's production
# tickets (COZINHA, printed by this workstation) and the delivery receipts (DELIVERY), each as
# tagged text on the receipt printer.
papeis="CAIXA COZINHA DELIVERY"
if [ -n "$cupsdir" ]; then
  bash "$root/scripts/cups.sh" start "$cupsdir" "${cupsport:?print port}" Vantre_Caixa "$cupsdir/impressoes/CAIXA.txt" >/dev/null
  for papel in $papeis; do
    # A folder set up before the queue existed printed into a file: it passes to the queue.
    "$setup" impressora --pasta "$prog" --papel "$papel" --porta RAW:Vantre_Caixa --em-lugar-de "$prog/impressoes/$papel.txt"
    "$setup" texto --pasta "$prog" --chave "CAMIMP$papel" --valor Vantre_Caixa
  done
else
  mkdir -p "$prog/impressoes"
  for papel in $papeis; do
    "$setup" impressora --pasta "$prog" --papel "$papel" --porta "$prog/impressoes/$papel.txt"
  done
fi
for papel in $papeis; do
  "$setup" numero --pasta "$prog" --chave "CXMODOIMP$papel" --valor 1
done
"$setup" modulos --pasta "$prog" --chaves CKIMPRIMEPEDIDOSCOZINHA,CKIMPRESSAOAUTOMATICALANCARITEMMESA,CKIMPRESSAOAUTOMATICALANCARITEMCOMANDA
