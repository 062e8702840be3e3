# nginx: files with Range support, Basic auth, redirects, 404, keep-alive and a
# chunked location; /bigerror answers 404 with a body of 1,000,000 bytes;
# /few/ serves the update mirrors (once the mirrors peer has
# made them) closing each connection after its second request. Ports: main server, second server (another host:port for
# redirects). Listens on [::1] too, for a target only reachable by name
# through a proxy. /proxyauth answers 407 as if it were a proxy, and
# /rotherauth redirects to /auth/ on the second server; both log the
# credentials each request carried to credentials.log ("path|Authorization|
# Proxy-Authorization", "-" for none).
source "$here/nginx-conf.sh"

peer_start() {
    local port=$1 port2=$2
    need_program nginx
    mkdir -p "$dir/www/files" "$dir/www/auth" "$dir/temp"
    # Test files: 1,000,000 random bytes, and a small text. The chunked
    # location rewrites "zzzz" in any case, so the random bytes hold no "z".
    if [ ! -f "$dir/www/files/file.bin" ]; then
        head -c 1000000 /dev/urandom | tr 'zZ' 'yY' >"$dir/www/files/file.bin"
        cp "$dir/www/files/file.bin" "$dir/www/auth/file.bin"
        printf 'hello, zolk\r\n' >"$dir/www/files/small.txt"
        : >"$dir/www/files/empty.bin"
    fi
    # user "zolk", password "secret"
    echo "zolk:$(openssl passwd -apr1 secret)" >"$dir/htpasswd"
    write_nginx_conf "
    log_format credentials '\$request_uri|\$http_authorization|\$http_proxy_authorization';
    server {
        listen 127.0.0.1:$port;
        listen [::1]:$port;
        root $dir/www;
        absolute_redirect off;
        location /auth/ { auth_basic \"zolk\"; auth_basic_user_file $dir/htpasswd; }
        location = /r301 { return 301 /files/file.bin; }
        location = /r302 { return 302 files/small.txt; }
        location = /rother { return 302 http://127.0.0.1:$port2/files/file.bin; }
        location = /rotherauth { return 302 http://127.0.0.1:$port2/auth/file.bin; }
        location = /loop { return 302 /loop; }
        location = /bigerror { error_page 404 =404 /files/file.bin; return 404; }
        location = /proxyauth {
            access_log credentials.log credentials;
            add_header Proxy-Authenticate 'Basic realm=\"zolk\"' always;
            return 407;
        }
        location /few/ { alias $dir/www/mirrors/; keepalive_requests 2; }
        location /chunked/ {
            alias $dir/www/files/;
            sub_filter_types *;
            sub_filter 'zzzz' 'zzzz';
            sub_filter_once off;
        }
    }
    server {
        listen 127.0.0.1:$port2;
        root $dir/www;
        location /auth/ {
            auth_basic \"zolk\";
            auth_basic_user_file $dir/htpasswd;
            access_log credentials.log credentials;
        }
    }"
    start_nginx
    wait_port "$port" && wait_port "$port2"
}
