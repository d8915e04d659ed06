#!/bin/sh
# Runs a command under an X server of its own: with-xvfb.sh WxHxDEPTH COMMAND [ARG...]
#
# The server picks its display number itself (-displayfd), so many of these run side by side
# without two ever sharing a display or one client reaching another's server, as xvfb-run -a can
# when started at the same moment. The command's exit status is this script's; 1 when the server
# could not be started.
set -u
if [ $# -lt 2 ]; then
  echo "usage: with-xvfb.sh WxHxDEPTH COMMAND [ARG...]" >&2
  exit 2
fi
screen=$1
shift

dir=$(mktemp -d "${TMPDIR:-/tmp}/tuppel-xvfb.XXXXXX") || exit 1
server=
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

auth=$dir/Xauthority
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
# The server takes every cookie in its file whatever display the entry names; clients look
# theirs up by number, added below once the server has said which.
: >"$auth"
xauth -q -f "$auth" add :0 . "$cookie" 2>/dev/null || { echo "with-xvfb.sh: xauth failed" >&2; exit 1; }

mkfifo "$dir/ready" || exit 1
Xvfb -displayfd 3 -screen 0 "$screen" -auth "$auth" -nolisten tcp 3>"$dir/ready" \
  >"$dir/server.log" 2>&1 &
server=$!
display=
read -r display <"$dir/ready"
case $display in
  '' | *[!0-9]*)
    echo "with-xvfb.sh: Xvfb did not start:" >&2
    tail -n 5 "$dir/server.log" >&2
    exit 1
    ;;
esac
xauth -q -f "$auth" add ":$display" . "$cookie" 2>/dev/null || { echo "with-xvfb.sh: xauth failed" >&2; exit 1; }

DISPLAY=:$display XAUTHORITY=$auth "$@"
status=$?
exit $status
