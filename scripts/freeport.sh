#!/usr/bin/env bash
# Prints a TCP port of 127.0.0.1 that nothing listens on, from the range given (default 54320-54999).
lo=${1:-54320}; hi=${2:-54999}
for _ in $(seq 1 200); do
  p=$(( lo + RANDOM % (hi - lo + 1) ))
  if ! (exec 3<>/dev/tcp/127.0.0.1/$p) 2>/dev/null; then echo "$p"; exit 0; fi
done
echo "freeport: no free port in $lo-$hi" >&2; exit 1
