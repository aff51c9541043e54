#!/bin/sh
# Restores a caller's file: copies it from the archive into the download
# directory. Put this file in the door directory as KVRN3.BAT and set the
# three paths below. The door runs it with the file name the caller typed,
# the port number, the connection rate and the caller's note; a note names
# the archive volume, a subdirectory of ARCHIVE, to take the file from.
#
# Exit status: 0 restored, 1 refused or not found, 75 "try again later"
# (the archive is not there, the copy or RESTORE.LOG cannot be written now):
# the door keeps that request in UNSENT.LOG, and --resend hands it over
# again.

ARCHIVE=/srv/bbs/archive      # the archive: files at the top, volumes below
DOWNLOADS=/srv/bbs/downloads  # where restored files go for the caller
LOG=RESTORE.LOG               # what was done, one line a request

request=$*
name=$1
port=$2
volume=$4

log() {
  printf '%s [%s] %s\n' "$(date '+%Y-%m-%d %H:%M:%S')" "$request" "$1" >>"$LOG"
}

# One line for the operator, one for the log, and the exit status. What
# the log did not take has not been done as far as the operator knows: it
# is to be tried again.
finish() {
  if ! log "$2" 2>/dev/null; then
    echo "$2; RESTORE.LOG cannot be written, try again later"
    exit 75
  fi
  echo "$2"
  exit "$1"
}

refuse() {
  finish 1 "Not restored: $1"
}

# The door splits the caller's answers at blanks: a file name with a blank
# (or one of blanks only) moves the port number off the second place.
if [ $# -lt 3 ] || [ ${#port} -ne 1 ]; then
  refuse "a file name must be one word"
fi
shift 3
[ $# -le 1 ] || volume="$*"

# Each of the caller's words names one entry of one directory.
check_word() {
  case $2 in
    */*) refuse "$1 '$2' holds a '/'" ;;
    .*) refuse "$1 '$2' begins with a '.'" ;;
  esac
}
check_word "file name" "$name"
[ -z "$volume" ] || check_word "volume" "$volume"

upper() {
  printf '%s' "$1" | tr '[:lower:]' '[:upper:]'
}

# The entry of the directory with that name, the exact name first, else
# the one that matches it when letter case is ignored.
entry() {
  if [ -e "$1/$2" ] || [ -L "$1/$2" ]; then
    printf '%s\n' "$2"
    return 0
  fi
  wanted=$(upper "$2")
  for path in "$1"/*; do
    candidate=${path##*/}
    if [ "$(upper "$candidate")" = "$wanted" ]; then
      printf '%s\n' "$candidate"
      return 0
    fi
  done
  return 1
}

archive=$(realpath -e -- "$ARCHIVE" 2>/dev/null) ||
  finish 75 "Not restored: no archive at $ARCHIVE (not mounted?), try again later"
from=$archive
where="the archive"
if [ -n "$volume" ]; then
  if ! found=$(entry "$archive" "$volume") || [ ! -d "$archive/$found" ]; then
    refuse "no volume '$volume' in the archive"
  fi
  from=$archive/$found
  where="volume $found"
fi
found=$(entry "$from" "$name") || refuse "no file '$name' in $where"

# Links are followed: what they lead to must still be inside the archive.
source=$(realpath -e -- "$from/$found" 2>/dev/null) || refuse "'$found' leads nowhere"
case $source in
  "$archive"/*) ;;
  *) refuse "'$found' leads outside the archive" ;;
esac
[ -f "$source" ] || refuse "'$found' is not a file"

# Copied under a hidden name first, so nobody downloads half a file.
partial=$DOWNLOADS/.restoring.$$
if ! cp -- "$source" "$partial" 2>/dev/null || ! mv -f -- "$partial" "$DOWNLOADS/$found"; then
  rm -f -- "$partial"
  finish 75 "Not restored: $found could not be copied to $DOWNLOADS, try again later"
fi
finish 0 "Restored $found from ${source#"$archive"/} to $DOWNLOADS"
