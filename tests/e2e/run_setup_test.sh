#!/usr/bin/env bash
# The set-up of scripts/run.sh on a fresh program folder and cluster, then the program itself, offscreen:
# it must connect to its database (seen from the server's side) and stay up until it is closed.
set -euo pipefail
bin=${1:?folder of the built programs}
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/vantre-e2e-XXXXXX)
pgdir=$(mktemp -d /tmp/vantre-e2e-pg-XXXXXX)
cupsdir=$(mktemp -d /tmp/vantre-e2e-cups-XXXXXX)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  bash "$root/scripts/cups.sh" stop "$cupsdir" || true
  bash "$root/scripts/pg.sh" stop "$pgdir" || true
  rm -rf "$work" "$pgdir" "$cupsdir"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/vantre.log" ] && cat "$work/vantre.log" >&2; exit 1; }

prog=$work/prog
mkdir -p "$prog"
cp "$bin/vantre" "$bin/vantre-setup" "$prog/"
port=$(bash "$root/scripts/freeport.sh")

# A folder set up before the demo's printer queue existed: its file port passes to the queue.
primeira=$(bash "$root/scripts/setup-local.sh" "$prog" "$pgdir" "$port")
senha_admin=$(printf '%s\n' "$primeira" | sed -n 's/^  ADMIN  senha: //p')
[ -n "$senha_admin" ] || fail "the first set-up did not print the demo's ADMIN password"
grep -q "impressoes/CAIXA.txt" "$prog/CONF/IMP_CAIXA.xml" || fail "the receipt printer without a queue is not the file"
# The print port is chosen just before its cupsd starts; another test may still take it first, and
# then the start fails and a new port is tried.
for _ in 1 2 3 4 5; do
  cupsport=$(bash "$root/scripts/freeport.sh")
  bash "$root/scripts/setup-local.sh" "$prog" "$pgdir" "$port" "$cupsdir" "$cupsport" && break
  cupsport=""
done
[ -n "$cupsport" ] || fail "the demo's printer queue did not start"
# A second run reuses everything and changes nothing that matters.
key1=$(md5sum "$prog/CONF/INSTALACAO.INI")
bash "$root/scripts/setup-local.sh" "$prog" "$pgdir" "$port" "$cupsdir" "$cupsport"
[ "$key1" = "$(md5sum "$prog/CONF/INSTALACAO.INI")" ] || fail "the installation file was rewritten"
[ "$(stat -c %a "$prog/CONF/INSTALACAO.INI")" = 600 ] || fail "INSTALACAO.INI is not mode 0600"
grep -q 'SERVER="127.0.0.1"' "$prog/CONF/SERVER.XML" || fail "SERVER.XML does not name 127.0.0.1"
grep -q 'RAW:Vantre_Caixa' "$prog/CONF/IMP_CAIXA.xml" || fail "the demo receipt printer of the cash register is not the queue"
grep -q 'Vantre_Caixa' "$prog/CONF/CONFIGURACAO.XML" || fail "the cash reports' printer (CAMIMPCAIXA) is not set"
# Every role the demo prints to has the queue, its receipts as tagged text (an option, stored as a
# number as the settings screen stores it).
for papel in CAIXA COZINHA DELIVERY; do
  grep -q "RAW:Vantre_Caixa" "$prog/CONF/IMP_$papel.xml" || fail "the demo's $papel receipt printer is not the queue"
  grep -q "<ROW NOME=\"CXMODOIMP$papel\" NUMERO=\"1\"/>" "$prog/CONF/CONFIGURACAO.XML" \
    || fail "CXMODOIMP$papel is not the number 1"
done

# The demo's printer keeps every ticket: two in a row are both in its output, and a report (a PDF)
# is kept whole beside it.
printf 'PRIMEIRO TICKET\n' > "$work/t1"
printf 'SEGUNDO TICKET\n' > "$work/t2"
printf '%%PDF-1.4 relatorio\n%%%%EOF\n' > "$work/r.pdf"
for f in t1 t2 r.pdf; do lp -h "127.0.0.1:$cupsport" -d Vantre_Caixa -o raw "$work/$f" >/dev/null || fail "lp $f"; done
saida="$cupsdir/impressoes/CAIXA.txt"
for _ in $(seq 1 50); do
  grep -q SEGUNDO "$saida" 2>/dev/null && ls "$cupsdir"/impressoes/CAIXA-*.pdf >/dev/null 2>&1 && break
  sleep 0.1
done
[ "$(cat "$saida")" = "$(printf 'PRIMEIRO TICKET\nSEGUNDO TICKET')" ] || fail "the demo printer did not keep both tickets: $(cat "$saida")"
ls "$cupsdir"/impressoes/CAIXA-*.pdf >/dev/null 2>&1 || fail "the report was not kept beside the tickets"

psql_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- psql -X -q -At -h "$pgdir/socket" -p "$port" -U postgres "$@"
  else psql -X -q -At -h "$pgdir/socket" -p "$port" -U postgres "$@"; fi
}
[ "$(psql_owner -d vantre -c 'select count(*) from log_versao')" -ge 1 ] || fail "no log_versao row"
[ "$(psql_owner -d vantre -c "select count(*) from relatorios where nome = 'Vendas do dia por forma de pagamento'")" = 1 ] \
  || fail "the demo report is not installed"
# The demo's courier, for the delivery orders to leave.
[ "$(psql_owner -d vantre -c "select count(*) from usuarios where b_funcao_entregador and sit_001 is distinct from 5")" -ge 1 ] \
  || fail "the demo has no courier"
# The demo company can issue: its tax regime and state registration are there.
[ "$(psql_owner -d vantre -c "select crt_codigo || '|' || emp_005 from empresas where emp_001 = 1")" = "1|110042490114" ] \
  || fail "the demo company has no tax regime or state registration"

QT_QPA_PLATFORM=offscreen "$prog/vantre" >"$work/vantre.log" 2>&1 &
pid=$!
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || fail "the program ended on its own"
  n=$(psql_owner -d postgres -c "select count(*) from pg_stat_activity where application_name='Vantre' and datname='vantre'")
  [ "$n" -ge 1 ] && break
  sleep 0.2
done
[ "$n" -ge 1 ] || fail "the program did not connect to its database"
# As its own role, which has no power over the server.
[ "$(psql_owner -d postgres -c "select string_agg(distinct usename, ',') from pg_stat_activity where application_name='Vantre' and datname='vantre'")" = vantre ] \
  || fail "the program did not connect as its own role"
[ "$(psql_owner -d postgres -c "select rolsuper or rolcreaterole or rolcreatedb from pg_roles where rolname='vantre'")" = f ] \
  || fail "the program's role has powers over the server"
[ "$(psql_owner -d postgres -c "select count(*) from pg_auth_members m join pg_roles r on r.oid=m.roleid join pg_roles u on u.oid=m.member where u.rolname in ('vantre', 'vantre_relatorios') and (r.rolname like 'pg\_%' or r.rolname = 'vantre')")" = 0 ] \
  || fail "a program role is a member of a server role or the reports' role of the program's"
[ "$(psql_owner -d vantre -c "select count(*) from pg_tables where schemaname='public' and tableowner<>'vantre'")" = 0 ] \
  || fail "a table of the database is not the program role's"
[ "$(psql_owner -d postgres -c "select rolpassword is null from pg_authid where rolname='postgres'")" = t ] \
  || fail "the superuser keeps a password"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the program ended after connecting"
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""

# A new user's whole day on the demo, under the real windows: open, counter, table, delivery,
# closed, every receipt in the demo's queue.
VANTRE_DEMO_PASTA=$prog VANTRE_DEMO_SENHA_ADMIN=$senha_admin VANTRE_DEMO_IMPRESSOES=$saida \
  CUPS_SERVER=127.0.0.1:$cupsport QT_QPA_PLATFORM=offscreen \
  "$bin/vantre_app_tests" --gtest_filter='DiaDemo.*' --gtest_brief=1 || fail "the demo's day"
echo "2 passed, 0 failed"
