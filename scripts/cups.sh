#!/usr/bin/env bash
# A private CUPS server for the tests: scripts/cups.sh start|stop DIR [PORT]
#
#   start DIR PORT [QUEUE [OUTPUT]]
#                   writes its own configuration under DIR (never the system's /etc/cups or spool),
#                   with `FileDevice Yes` and one raw queue QUEUE (default "vantre_raw") whose device
#                   is the file OUTPUT (default DIR/saida.prn, emptied at each start; an OUTPUT given
#                   is kept and grows), and starts cupsd on 127.0.0.1:PORT. Prints
#                   CUPS_SERVER=127.0.0.1:PORT once that cupsd (not another server that took the port)
#                   answers with QUEUE; fails otherwise. A cupsd of DIR still running is reused.
#                   CUPS 2.4 completes raw jobs of a "file:" device without writing them (no filter
#                   runs), so the queue's device is "vantrefile:" + path, a backend of this folder's
#                   own ServerBin that appends each job to the file. For an OUTPUT given (the demo's
#                   printer) a job that is a PDF document (a report) is kept whole beside it instead,
#                   as OUTPUT without its extension + "-" + the job's number + ".pdf".
#   stop DIR        stops it; nothing when it is not running.
# Reached by the tests through CUPS_SERVER; VANTRE_CUPSDIR tells them where the queue writes.
# scripts/setup-local.sh starts one for the demo's printer.
set -euo pipefail
cmd=${1:?usage: cups.sh start|stop DIR [PORT]}
dir=${2:?folder}

case "$cmd" in
  start)
    port=${3:?port}
    queue=${4:-vantre_raw}
    output=${5:-$dir/saida.prn}
    scheme=vantrefile
    [ -n "${5:-}" ] && scheme=vantrefiles
    if [ -f "$dir/cupsd.pid" ] && kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null \
        && lpstat -h "127.0.0.1:$port" -p "$queue" >/dev/null 2>&1; then
      echo "CUPS_SERVER=127.0.0.1:$port"; exit 0
    fi
    # A cupsd of DIR that does not answer there (another port, or stuck) gives way to the new one.
    bash "$0" stop "$dir"
    mkdir -p "$dir"/{spool/tmp,cache,state,log,conf/ppd,conf/ssl,bin/backend}
    for sub in filter cgi-bin daemon monitor notifier driver; do
      [ -e "/usr/lib/cups/$sub" ] && ln -sfn "/usr/lib/cups/$sub" "$dir/bin/$sub"
    done
    cat > "$dir/bin/backend/vantrefile" <<'SH'
#!/bin/sh
# vantrefile:<path> appends the job's bytes to <path>; vantrefiles:<path> does the same but keeps a
# PDF job whole beside it (<path without extension>-<job>.pdf).
if [ $# -eq 0 ]; then echo "direct $(basename "$0") \"Unknown\" \"Arquivo de teste\""; exit 0; fi
scheme=${DEVICE_URI%%:*}
out=${DEVICE_URI#*:}
if [ "$scheme" = vantrefile ]; then
  if [ -n "$6" ]; then cat "$6" >> "$out"; else cat >> "$out"; fi
  exit 0
fi
job=$(mktemp "${TMPDIR:-/tmp}/vantrefile.XXXXXX") || exit 1
if [ -n "$6" ]; then cat "$6" > "$job"; else cat > "$job"; fi
if [ "$(head -c 5 "$job")" = "%PDF-" ]; then cat "$job" > "${out%.*}-$1.pdf"; else cat "$job" >> "$out"; fi
rm -f "$job"
SH
    ln -sfn vantrefile "$dir/bin/backend/vantrefiles"
    chmod 0755 "$dir/bin/backend/vantrefile" "$dir/bin" "$dir/bin/backend"
    chmod 0755 "$dir"
    # cupsd runs its children as an unprivileged user: the spool and the output must be theirs too.
    user=$(id -un); group=$(id -gn)
    if [ "$(id -u)" -eq 0 ]; then user=lp; group=lp; fi
    if [ "$output" = "$dir/saida.prn" ]; then : > "$output"; fi
    mkdir -p "$(dirname "$output")"
    [ -e "$output" ] || : > "$output"
    chown -R "$user:$group" "$dir/spool" "$dir/cache" "$dir/state" "$output" 2>/dev/null || true
    # The backend writes the PDF jobs beside the output: a folder of its own is made theirs too.
    if [ "$(dirname "$output")" != "$dir" ]; then chown "$user:$group" "$(dirname "$output")" 2>/dev/null || true; fi
    chmod 0666 "$output"
    cat > "$dir/conf/cups-files.conf" <<CONF
ServerRoot $dir/conf
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
DataDir /usr/share/cups
ServerBin $dir/bin
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
FileDevice Yes
User $user
Group $group
SystemGroup root
CONF
    cat > "$dir/conf/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
LogLevel warn
Browsing No
DefaultAuthType None
WebInterface No
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow from 127.0.0.1
  </Limit>
</Policy>
CONF
    cat > "$dir/conf/printers.conf" <<CONF
<Printer $queue>
Info Fila de teste
DeviceURI $scheme:$output
State Idle
StateTime 0
Type 4
Accepting Yes
Shared No
</Printer>
CONF
    /usr/sbin/cupsd -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" -f </dev/null >"$dir/log/cupsd.out" 2>&1 &
    echo $! > "$dir/cupsd.pid"
    pid=$(cat "$dir/cupsd.pid")
    for _ in $(seq 1 100); do
      # Something else may hold the port (another test took it between the choice and the start): the
      # one answering must be this cupsd, alive, with this queue, or the caller would print elsewhere.
      kill -0 "$pid" 2>/dev/null || break
      grep -q "Unable to open listen socket" "$dir/log/error_log" 2>/dev/null && break
      if (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null; then
        if lpstat -h "127.0.0.1:$port" -p "$queue" >/dev/null 2>&1 && kill -0 "$pid" 2>/dev/null; then
          echo "CUPS_SERVER=127.0.0.1:$port"; exit 0
        fi
      fi
      sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    rm -f "$dir/cupsd.pid"
    echo "cups.sh: cupsd did not start on 127.0.0.1:$port (see $dir/log/error_log)" >&2
    cat "$dir/log/error_log" >&2 2>/dev/null || true
    exit 1
    ;;
  stop)
    if [ -f "$dir/cupsd.pid" ]; then
      pid=$(cat "$dir/cupsd.pid")
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      rm -f "$dir/cupsd.pid"
    fi
    ;;
  *) echo "usage: cups.sh start|stop DIR [PORT]" >&2; exit 2 ;;
esac
