#!/bin/sh
# Run by the door for every restore request, with the file name, the port
# number, the connection rate and the caller's note. Logs the request for the
# operator, who does the restoring. When RESTORE.LOG cannot be written the
# request is not lost: exit status 75 ("try again later") has the door keep
# it in UNSENT.LOG for --resend.
if ! printf '%s %s\n' "$(date '+%Y-%m-%d %H:%M:%S')" "$*" 2>/dev/null >>RESTORE.LOG; then
  echo "Restore request for $1 not logged: RESTORE.LOG cannot be written, try again later"
  exit 75
fi
echo "Restore request for $1 logged in RESTORE.LOG"
