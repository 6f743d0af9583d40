#!/usr/bin/env bash
# Makes a PDF print queue available to the tests: starts the print scheduler
# when it is not running and adds the queue SpoolVaultPDF on the cups-pdf
# driver. Installs nothing; scripts/packages.sh lists the packages.
set -euo pipefail
queue=SpoolVaultPDF

if ! command -v cupsd >/dev/null || ! command -v lpadmin >/dev/null; then
  echo "cups.sh: CUPS is not installed; the printing tests will be skipped" >&2
  exit 0
fi

if ! lpstat -r 2>/dev/null | grep -q "is running"; then
  cupsd
  for _ in $(seq 50); do
    lpstat -r 2>/dev/null | grep -q "is running" && break
    sleep 0.2
  done
fi
if ! lpstat -r 2>/dev/null | grep -q "is running"; then
  echo "cups.sh: the print scheduler did not start; the printing tests will be skipped" >&2
  exit 0
fi

if ! lpstat -p "$queue" >/dev/null 2>&1; then
  ppd=$(ls /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd /usr/share/ppd/cups-pdf/*.ppd 2>/dev/null | head -n 1 || true)
  if [ -n "$ppd" ]; then
    lpadmin -p "$queue" -v cups-pdf:/ -P "$ppd" -E
  else
    lpadmin -p "$queue" -v cups-pdf:/ -m "$(lpinfo -m | awk '/cups-pdf/ {print $1; exit}')" -E
  fi
fi
# PostScript from pdftocairo keeps the text readable in the PDF the driver
# writes; the other renderers lose the fonts' character map on the way.
lpadmin -p "$queue" -o pdftops-renderer-default=pdftocairo
cupsenable "$queue"
cupsaccept "$queue"

# Where the driver writes: the Out folder of its settings (the submitting
# user's home expanded), else the anonymous folder.
out=$(sed -n 's/^Out[[:space:]]\+//p' /etc/cups/cups-pdf.conf 2>/dev/null | head -n 1)
out=${out//\$\{HOME\}/$HOME}
echo "cups.sh: queue $queue ready; PDFs go to ${out:-/var/spool/cups-pdf/ANONYMOUS}"
