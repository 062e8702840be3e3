# vsftpd: anonymous and user logon, a multi-line greeting, SIZE, MDTM read and
# set, REST, passive and active mode, TYPE A uploads and STOR. Port: control
# (passive data ports are any free ones). The local test user "zolkftp" has
# the password "ftp-secret" and its home under the run folder.
ftp_user=zolkftp
ftp_password=ftp-secret

peer_start() {
    local port=$1
    need_program vsftpd
    need_root
    id ftp >/dev/null 2>&1 || skip_peer "the ftp user is missing"
    mkdir -p "$dir/empty" "$dir/anon/files" "$dir/anon/upload" "$dir/home"
    chown root:root "$dir/empty" "$dir/anon" "$dir/anon/files"
    chmod 555 "$dir/empty"
    chmod 755 "$dir/anon" "$dir/anon/files"
    if [ ! -f "$dir/anon/files/file.bin" ]; then
        head -c 1000000 /dev/urandom >"$dir/anon/files/file.bin"
        printf 'first line\nsecond line\r\nthird line\n' >"$dir/anon/files/list.LST"
        printf 'private\n' >"$dir/home/private.bin"
    fi
    # A fresh upload folder per run: anonymous uploads cannot overwrite.
    rm -rf "$dir/anon/upload"
    mkdir -p "$dir/anon/upload"
    chown ftp:ftp "$dir/anon/upload"
    chmod 755 "$dir/anon/upload"
    printf 'Zolk test server\nsecond line of the greeting\n' >"$dir/banner.txt"

    if ! id "$ftp_user" >/dev/null 2>&1; then
        useradd --no-create-home --home-dir "$dir/home" --shell /usr/sbin/nologin "$ftp_user"
    fi
    usermod --home "$dir/home" "$ftp_user" >/dev/null 2>&1 || true
    echo "$ftp_user:$ftp_password" | chpasswd
    chown -R "$ftp_user" "$dir/home"
    # Plain password checks without the failure delay of the stock service.
    printf 'auth required pam_unix.so nodelay\naccount required pam_unix.so\n' \
        >/etc/pam.d/zolk-vsftpd-test

    cat >"$dir/vsftpd.conf" <<CONF
listen=YES
listen_ipv6=NO
listen_address=127.0.0.1
listen_port=$port
background=NO
secure_chroot_dir=$dir/empty
pam_service_name=zolk-vsftpd-test
pasv_enable=YES
pasv_address=127.0.0.1
port_enable=YES
connect_from_port_20=NO
anonymous_enable=YES
anon_root=$dir/anon
no_anon_password=YES
write_enable=YES
anon_upload_enable=YES
anon_other_write_enable=YES
anon_umask=022
local_enable=YES
local_umask=022
chroot_local_user=YES
allow_writeable_chroot=YES
mdtm_write=YES
ascii_upload_enable=YES
delay_failed_login=0
delay_successful_login=0
banner_file=$dir/banner.txt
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
