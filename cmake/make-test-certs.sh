#!/usr/bin/env bash
# Makes the local test certificate authority and the certificates of the local test
# servers (127.0.0.1 and localhost), plus a second, untrusted authority with its own
# server certificate for the "untrusted certificate" cases. Keys never leave the build tree.
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"
umask 077

make_ca() { # name subject
  openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 -keyout "$1.key" -out "$1.pem" \
    -subj "$2" -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
}
make_server() { # name ca
  openssl req -newkey rsa:2048 -nodes -sha256 -keyout "$1.key" -out "$1.csr" -subj "/CN=127.0.0.1" 2>/dev/null
  printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1,DNS:localhost\n' > "$1.ext"
  openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial -sha256 -days 825 \
    -extfile "$1.ext" -out "$1.pem" 2>/dev/null
  rm -f "$1.csr" "$1.ext"
}

make_ca ca "/CN=Brenmoor local test CA"
make_server server ca
make_ca untrusted-ca "/CN=Untrusted test CA"
make_server untrusted-server untrusted-ca
chmod 644 ca.pem server.pem untrusted-ca.pem untrusted-server.pem
