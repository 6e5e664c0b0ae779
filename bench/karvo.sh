#!/usr/bin/env bash
# Compares the headless karvo with lftp and curl against two local FTP servers,
# Debian's vsftpd and pyftpdlib: one file down (--get) and up (--put), and a tree
# of many small files down (--mirror, beside lftp's mirror).
# Usage: bench/karvo.sh [SIZE_MIB] [ROUNDS] [FILES] [FOLDERS]
#        (defaults: 1024 MiB, best of 3, 2000 files in 50 folders)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
size=${1:-1024}
rounds=${2:-3}
files=${3:-2000}
folders=${4:-50}

bench_init karvo
root="$work/served"
mkdir -p "$root/pub"
sum=$(random_file "$root/pub/one.bin" "$size")
cp "$root/pub/one.bin" "$work/docs/up.bin"
# The tree: FILES files of 1 to 16 KiB spread over FOLDERS folders.
for f in $(seq 1 "$files"); do
  d="$root/pub/tree/folder$((f % folders))"
  mkdir -p "$d"
  head -c $((1024 + (f * 37) % 15360)) /dev/urandom >"$d/file$f.dat"
done
tree_sum=$(content_sum "$root/pub/tree")
# vsftpd refuses a writable root for anonymous logins; "pub" takes the uploads.
chmod 555 "$root"
chmod 777 "$root/pub"

wait_for_ftp() {
  for _ in $(seq 1 100); do
    curl -sf -o /dev/null "ftp://127.0.0.1:$1/" && return
    sleep 0.05
  done
}

vsftpd_port=$(free_port)
mkdir -p "$work/empty"
cat >"$work/vsftpd.conf" <<CONF
listen=YES
listen_address=127.0.0.1
listen_port=$vsftpd_port
background=NO
run_as_launching_user=YES
anonymous_enable=YES
local_enable=NO
anon_root=$root
no_anon_password=YES
write_enable=YES
anon_upload_enable=YES
anon_mkdir_write_enable=YES
anon_other_write_enable=YES
seccomp_sandbox=NO
pasv_enable=YES
pasv_address=127.0.0.1
connect_from_port_20=NO
xferlog_enable=NO
syslog_enable=NO
vsftpd_log_file=$work/vsftpd.log
check_shell=NO
secure_chroot_dir=$work/empty
CONF
/usr/sbin/vsftpd "$work/vsftpd.conf" >"$work/vsftpd.out" 2>&1 &
bench_pids+=($!)

pyftpd_port=$(free_port)
/usr/bin/python3 -c '
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
authorizer = DummyAuthorizer()
authorizer.add_anonymous(sys.argv[1], perm="elradfmwMT")
FTPHandler.authorizer = authorizer
FTPServer(("127.0.0.1", int(sys.argv[2])), FTPHandler).serve_forever()
' "$root" "$pyftpd_port" 2>"$work/pyftpd.log" &
bench_pids+=($!)
wait_for_ftp "$vsftpd_port"
wait_for_ftp "$pyftpd_port"

command_for() {
  local out=$2 base="ftp://anonymous:karvo%40example.org@127.0.0.1:$port/pub"
  case $1:$job in
    karvo:get) cmd=("$karvo" --get "$base/one.bin" "$out") ;;
    lftp:get) cmd=(lftp -c "set net:max-retries 1; open -u anonymous,karvo@example.org -p $port 127.0.0.1; get pub/one.bin -o $out") ;;
    curl:get) cmd=(curl -s -o "$out" "$base/one.bin") ;;
    karvo:put) cmd=("$karvo" --put "$work/docs/up.bin" "$base/up.bin") ;;
    lftp:put) cmd=(lftp -c "set net:max-retries 1; open -u anonymous,karvo@example.org -p $port 127.0.0.1; put $work/docs/up.bin -o pub/up.bin") ;;
    curl:put) cmd=(curl -s -T "$work/docs/up.bin" "$base/up.bin") ;;
    karvo:mirror) cmd=("$karvo" --mirror "$base/tree" "$out") ;;
    lftp:mirror) cmd=(lftp -c "set net:max-retries 1; open -u anonymous,karvo@example.org -p $port 127.0.0.1; mirror pub/tree $out") ;;
  esac
}

echo "$(machine_line), vsftpd $(dpkg-query -W -f='${Version}' vsftpd), pyftpdlib $(/usr/bin/python3 -c 'import pyftpdlib; print(pyftpdlib.__ver__)'), lftp $(dpkg-query -W -f='${Version}' lftp), curl $(dpkg-query -W -f='${Version}' curl)"
for server in vsftpd pyftpdlib; do
  if [ "$server" = vsftpd ]; then port=$vsftpd_port; else port=$pyftpd_port; fi
  job=get
  compare "$server: ${size} MiB --get" "$sum" "$rounds" karvo lftp curl
  # Uploads are checked where they land, on the server's side.
  job=put
  compare_out="$root/pub/up.bin"
  compare "$server: ${size} MiB --put" "$sum" "$rounds" karvo lftp curl
  unset compare_out
  job=mirror
  compare "$server: --mirror of $files files in $folders folders" "$tree_sum" "$rounds" karvo lftp
done
