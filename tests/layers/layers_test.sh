#!/usr/bin/env bash
# The layer check (scripts/layers.py): the repository's sources keep the tiers; a copy of them with
# one upward include (a shell room's, a service room's, a fiscal-printer room's) fails, naming the file and line; and the
# table's rules, case by case, on a small tree of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
check="$root/scripts/layers.py"
work=$(mktemp -d /tmp/vantre-layers-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

python3 "$check" "$root/src" || fail "the repository's sources break the tiers"

# The sources with a room including a room after it.
mkdir -p "$work/copia"
cp -r "$root/src" "$work/copia/src"
printf '#include "shell/db/Conexao.h"\n\n#include "shell/menu/uMenu.h"\n' > "$work/copia/src/shell/db/Acima.cpp"
if python3 "$check" "$work/copia/src" 2> "$work/saida"; then fail "an upward include passed"; fi
grep -q "src/shell/db/Acima.cpp:3: shell/db" "$work/saida" || { cat "$work/saida" >&2; fail "the fault does not name the file and line"; }
[ "$(grep -c ':[0-9]*: ' "$work/saida")" = 1 ] || { cat "$work/saida" >&2; fail "more than the one include was reported"; }
rm "$work/copia/src/shell/db/Acima.cpp"

# The sources with a service room including a room after it.
printf '#include "service/mesa/VendaMesa.h"\n\n#include "service/delivery/uControleDelivery.h"\n' \
  > "$work/copia/src/service/mesa/Acima.cpp"
if python3 "$check" "$work/copia/src" 2> "$work/saida"; then fail "a service room's include of a later room passed"; fi
grep -q "src/service/mesa/Acima.cpp:3: service/mesa" "$work/saida" || { cat "$work/saida" >&2; fail "the fault does not name the file and line"; }
[ "$(grep -c ':[0-9]*: ' "$work/saida")" = 1 ] || { cat "$work/saida" >&2; fail "more than the one include was reported"; }

# The sources with a fiscal-printer room including a room after it.
rm "$work/copia/src/service/mesa/Acima.cpp"
printf '#include "ecf/DAZaECFClass.h"\n\n#include "ecf/componente/DAZaECF.h"\n' > "$work/copia/src/ecf/emulacao/Acima.cpp"
if python3 "$check" "$work/copia/src" 2> "$work/saida"; then fail "an ECF room's include of a later room passed"; fi
grep -q "src/ecf/emulacao/Acima.cpp:3: ecf/emulacao" "$work/saida" || { cat "$work/saida" >&2; fail "the fault does not name the file and line"; }
[ "$(grep -c ':[0-9]*: ' "$work/saida")" = 1 ] || { cat "$work/saida" >&2; fail "more than the one include was reported"; }

# One file per case: folder/file, the include, whether it passes.
casos=(
  "base/A.cpp|base/Text.h|passa"
  "base/A.cpp|ui/Edits.h|falha"
  "ui/A.cpp|report/Report.h|falha"
  "devices/screens/A.cpp|devices/DAZaDevice.h|passa"
  "fiscal/transport/A.cpp|fiscal/model/pcnNFe.h|passa"
  "fiscal/model/A.cpp|fiscal/transport/Assina.h|falha"
  "fiscal/model/tests/ATest.cpp|fiscal/transport/Assina.h|passa"
  "shell/forms/A.cpp|shell/db/Query.h|passa"
  "shell/venda/A.cpp|shell/menu/uMenu.h|falha"
  "shell/printing/A.cpp|shell/menu/uMenu.h|falha"
  "shell/printing/tests/ATest.cpp|shell/menu/uMenu.h|passa"
  "shell/menu/A.cpp|sales/caixa/uCaixaStatus.h|falha"
  "shell/db/A.cpp|shell/Conexao.h|falha"
  "sales/A.cpp|sales/caixa/uCaixaStatus.h|passa"
  "sales/caixa/A.cpp|sales/TelasSales.h|falha"
  "service/mesa/A.cpp|sales/caixa/RelatoriosTicketCaixa.h|passa"
  "service/mesa/A.cpp|sales/uVendaItemFracionado.h|passa"
  "service/mesa/A.cpp|finance/uDetalheCliente.h|falha"
  "service/mesa/A.cpp|service/touch/uVendaTouch.h|falha"
  "service/mesa/A.cpp|service/TelasService.h|falha"
  "service/mesa/tests/ATest.cpp|service/TelasService.h|passa"
  "service/touch/A.cpp|service/mesa/VendaMesa.h|passa"
  "service/touch/A.cpp|service/delivery/uControleDelivery.h|falha"
  "service/delivery/A.cpp|service/touch/uVendaTouch.h|passa"
  "service/delivery/A.cpp|service/producao/uMonitorpreparo.h|falha"
  "service/delivery/tests/ATest.cpp|finance/uDetalheCliente.h|passa"
  "service/touch/tests/ATest.cpp|finance/uDetalheCliente.h|falha"
  "service/producao/A.cpp|service/delivery/uControleDelivery.h|passa"
  "service/TelasService.cpp|service/producao/uMonitorpreparo.h|passa"
  "service/A.cpp|sales/caixa/RelatoriosTicketCaixa.h|passa"
  "sales/A.cpp|service/mesa/uControleMesa.h|falha"
  "finance/tests/ATest.cpp|service/mesa/tests/FechamentoMesaTeste.h|passa"
  "finance/A.cpp|service/mesa/VendaMesa.h|falha"
  "app/A.cpp|service/TelasService.h|passa"
  "sales/A.cpp|TelasTeste.h|passa"
  "ecf/A.cpp|ecf/DAZaECFKit.h|passa"
  "ecf/A.cpp|ecf/emulacao/DAZaECFVirtualClass.h|falha"
  "ecf/A.cpp|ecf/drivers/DAZaECFDrivers.h|falha"
  "ecf/tests/ATest.cpp|ecf/paf/DAZaECFDAV.h|passa"
  "ecf/emulacao/A.cpp|ecf/DAZaECFClass.h|passa"
  "ecf/emulacao/A.cpp|ecf/componente/DAZaECF.h|falha"
  "ecf/componente/A.cpp|ecf/emulacao/DAZaECFEmuladorNaoFiscal.h|passa"
  "ecf/componente/A.cpp|ecf/paf/DAZaECFDAV.h|falha"
  "ecf/paf/A.cpp|ecf/componente/DAZaECF.h|passa"
  "ecf/drivers/daruma/A.cpp|ecf/componente/DAZaECF.h|passa"
  "ecf/drivers/daruma/A.cpp|ecf/drivers/epson/DAZaECFEpson.h|falha"
  "ecf/drivers/escecf/A.cpp|ecf/drivers/epson/DAZaECFEpson.h|passa"
  "ecf/drivers/epson/A.cpp|ecf/drivers/escecf/DAZaECFEscECF.h|falha"
  "ecf/drivers/bematech/A.cpp|ecf/drivers/DAZaECFDrivers.h|falha"
  "ecf/drivers/bematech/tests/ATest.cpp|ecf/drivers/DAZaECFDrivers.h|passa"
  "ecf/drivers/bematech/tests/ATest.cpp|ecf/drivers/sweda/DAZaECFSweda.h|falha"
  "ecf/drivers/DAZaECFDrivers.cpp|ecf/drivers/yanco/DAZaECFYanco.h|passa"
  "fiscal/emission/A.cpp|ecf/componente/DAZaECF.h|passa"
)
for caso in "${casos[@]}"; do
  IFS='|' read -r arquivo include esperado <<< "$caso"
  arvore="$work/caso"
  rm -rf "$arvore"
  mkdir -p "$arvore/$(dirname "$arquivo")"
  for d in base ui report devices fiscal ecf shell sales service finance app; do mkdir -p "$arvore/$d"; done
  printf '// case\n#include "%s"\n' "$include" > "$arvore/$arquivo"
  if python3 "$check" "$arvore" 2> "$work/saida"; then resultado=passa; else resultado=falha; fi
  [ "$resultado" = "$esperado" ] || { cat "$work/saida" >&2; fail "$arquivo including $include: $resultado, expected $esperado"; }
  if [ "$resultado" = falha ]; then
    grep -q "^$arvore/$arquivo:2: " "$work/saida" || { cat "$work/saida" >&2; fail "$arquivo: the fault does not name the file and line"; }
  fi
done
echo "layers: ok"
