# vsftpd as a writable FTP destination: anonymous logon, uploads that may
# overwrite, RNFR/RNTO, DELE, MKD, MDTM read and set. Port: control. The
# writable folder is /up (RUNDIR/ftpdest/anon/up), emptied at every start;
# tests make a folder of their own in it with MKD.
peer_start() {
    local port=$1
    need_program vsftpd
    need_root
    id ftp >/dev/null 2>&1 || skip_peer "the ftp user is missing"
    mkdir -p "$dir/empty" "$dir/anon"
    chown root:root "$dir/empty" "$dir/anon"
    chmod 555 "$dir/empty" "$dir/anon"
    rm -rf "$dir/anon/up"
    mkdir -p "$dir/anon/up"
    chown ftp:ftp "$dir/anon/up"
    chmod 755 "$dir/anon/up"

    cat >"$dir/vsftpd.conf" <<CONF
listen=YES
listen_ipv6=NO
listen_address=127.0.0.1
listen_port=$port
background=NO
secure_chroot_dir=$dir/empty
pasv_enable=YES
pasv_address=127.0.0.1
port_enable=YES
connect_from_port_20=NO
anonymous_enable=YES
anon_root=$dir/anon
no_anon_password=YES
local_enable=NO
write_enable=YES
anon_upload_enable=YES
anon_mkdir_write_enable=YES
anon_other_write_enable=YES
anon_umask=022
mdtm_write=YES
ascii_upload_enable=YES
delay_failed_login=0
delay_successful_login=0
seccomp_sandbox=NO
xferlog_enable=YES
log_ftp_protocol=YES
vsftpd_log_file=$dir/vsftpd-protocol.log
CONF
    chown root:root "$dir/vsftpd.conf"
    chmod 600 "$dir/vsftpd.conf"
    launch vsftpd vsftpd "$dir/vsftpd.conf"
    wait_port "$port"
}
