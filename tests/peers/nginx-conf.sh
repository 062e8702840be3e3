# Shared by the nginx peers (sourced by their scripts): write_nginx_conf
# SERVERS writes $dir/nginx.conf, the settings every test nginx runs with
# around the given server blocks, and start_nginx launches it. Besides
# access.log, connections.log has "port connection request-on-it pipe uri
# agent" for each request, which tells exactly which requests shared a
# connection, whether nginx found the request waiting behind the one before
# ("p", else "."), and, by the user agent, whose they were.
write_nginx_conf() {
    local user_line=""
    if [ "$(id -u)" = 0 ]; then
        user_line="user root root;"
    fi
    cat >"$dir/nginx.conf" <<CONF
$user_line
daemon off;
master_process on;
worker_processes 1;
pid nginx.pid;
error_log stderr notice;
events { worker_connections 256; }
http {
    log_format connections '\$server_port \$connection \$connection_requests \$pipe \$request_uri \$http_user_agent';
    access_log access.log;
    access_log connections.log connections;
    client_body_temp_path temp/body;
    proxy_temp_path temp/proxy;
    fastcgi_temp_path temp/fastcgi;
    uwsgi_temp_path temp/uwsgi;
    scgi_temp_path temp/scgi;
    default_type application/octet-stream;
    keepalive_timeout 30;
    sendfile on;
$1
}
CONF
}

start_nginx() {
    launch nginx nginx -e stderr -p "$dir/" -c "$dir/nginx.conf"
}
