#!/bin/sh
# make-signing-keys.sh DIR NAME
# A test CA ("NAME CA", DIR/ca.pem and ca.key) that certifies two code signers
# a and b ("NAME signer a", DIR/a.pem and a.key, ...), each also as
# DIR/a.p12 with the password "test a". Valid for two days.
set -eu
keys=$1
name=$2
mkdir -p "$keys"
cat > "$keys/ext" <<'X'
[signer]
basicConstraints=CA:false
keyUsage=critical,digitalSignature
extendedKeyUsage=codeSigning
X
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$keys/ca.key" -out "$keys/ca.pem" \
    -days 2 -subj "/CN=$name CA" -addext basicConstraints=critical,CA:true \
    -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
for n in a b; do
    openssl req -newkey rsa:2048 -nodes -keyout "$keys/$n.key" -out "$keys/$n.csr" \
        -subj "/CN=$name signer $n" 2>/dev/null
    openssl x509 -req -in "$keys/$n.csr" -CA "$keys/ca.pem" -CAkey "$keys/ca.key" \
        -set_serial "0x$(openssl rand -hex 8)" -days 2 -extfile "$keys/ext" -extensions signer \
        -out "$keys/$n.pem" 2>/dev/null
    openssl pkcs12 -export -inkey "$keys/$n.key" -in "$keys/$n.pem" \
        -certfile "$keys/ca.pem" -passout pass:"test $n" -out "$keys/$n.p12"
done
