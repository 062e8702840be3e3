# tlsnginx: nginx over TLS with certificates from a test CA made here at start
# (ca.crt in the run folder is the root the tests trust; nothing else trusts
# it). Ports: a good certificate for 127.0.0.1 and localhost; one for another
# name; an expired one; one from a CA nobody trusts; plain HTTP (the target of
# a redirect down from HTTPS). /slow/ serves the files at 50 KB/s. All serve this peer's www folder, with the
# network update mirrors at /mirrors/ once the mirrors peer has made them.
source "$here/nginx-conf.sh"

make_certificates() {
    local c=$dir/certs
    rm -rf "$c"
    mkdir -p "$c/issued"
    : >"$c/index.txt"
    echo 1000 >"$c/serial"
    local ca_ext="-addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign"
    # shellcheck disable=SC2086
    openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=Zolk Test CA" $ca_ext \
        -keyout "$c/ca.key" -out "$c/ca.crt" 2>/dev/null
    # shellcheck disable=SC2086
    openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=Zolk Stranger CA" $ca_ext \
        -keyout "$c/stranger.key" -out "$c/stranger.crt" 2>/dev/null
    cat >"$c/ca.cnf" <<CNF
[ca]
default_ca = test
[test]
database = $c/index.txt
serial = $c/serial
new_certs_dir = $c/issued
default_md = sha256
policy = any
unique_subject = no
copy_extensions = none
[any]
commonName = supplied
CNF
    # issue NAME SUBJECT_ALT_NAMES CA START END
    issue() {
        printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\nsubjectAltName=%s\n' \
            "$2" >"$c/$1.ext"
        openssl req -newkey rsa:2048 -nodes -subj "/CN=$1" -keyout "$c/$1.key" \
            -out "$c/$1.csr" 2>/dev/null
        openssl ca -batch -config "$c/ca.cnf" -cert "$c/$3.crt" -keyfile "$c/$3.key" \
            -startdate "$4" -enddate "$5" -extfile "$c/$1.ext" -notext \
            -in "$c/$1.csr" -out "$c/$1.crt" 2>/dev/null
    }
    local from to
    from=$(date -u -d '-1 day' +%Y%m%d%H%M%SZ)
    to=$(date -u -d '+30 days' +%Y%m%d%H%M%SZ)
    issue good "IP:127.0.0.1,DNS:localhost" ca "$from" "$to"
    issue wrongname "DNS:other.example" ca "$from" "$to"
    issue expired "IP:127.0.0.1,DNS:localhost" ca 20200101000000Z 20200201000000Z
    issue unknown "IP:127.0.0.1,DNS:localhost" stranger "$from" "$to"
    cp "$c/ca.crt" "$dir/ca.crt"
}

peer_start() {
    local good=$1 wrongname=$2 expired=$3 unknown=$4 plain=$5
    need_program nginx
    need_program openssl
    mkdir -p "$dir/www/files" "$dir/temp"
    if [ ! -f "$dir/www/files/file.bin" ]; then
        head -c 1000000 /dev/urandom >"$dir/www/files/file.bin"
        printf 'hello over tls\r\n' >"$dir/www/files/small.txt"
    fi
    ln -sfn "$rundir/mirrors/www" "$dir/www/mirrors"
    make_certificates || return 1
    local servers="" name port
    for name in good wrongname expired unknown; do
        eval "port=\$$name"
        servers+="
    server {
        listen 127.0.0.1:$port ssl;
        ssl_certificate $dir/certs/$name.crt;
        ssl_certificate_key $dir/certs/$name.key;
        ssl_protocols TLSv1.2 TLSv1.3;
        root $dir/www;
        location = /tohttp { return 302 http://127.0.0.1:$plain/files/file.bin; }
        location = /tohttps { return 302 https://localhost:$good/files/small.txt; }
        location /slow/ { alias $dir/www/files/; limit_rate 50k; }
    }"
    done
    write_nginx_conf "$servers
    server {
        listen 127.0.0.1:$plain;
        access_log plain-access.log;
        root $dir/www;
    }"
    start_nginx
    local p
    for p in "$@"; do
        wait_port "$p" || return 1
    done
}
