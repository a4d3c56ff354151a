#!/usr/bin/env bash
# A throw-away code-signing key for the tests, made on the spot in a software token:
#   tests/windows/make_signing_key.sh DIR
# DIR/softhsm2.conf  the token's configuration (SOFTHSM2_CONF), its store in DIR/tokens
# DIR/cert.pem       a self-signed code-signing certificate for the key
# DIR/key.p12        the same key and certificate as a PKCS#12 file
# DIR/signing.env    what scripts/sign-windows.sh and scripts/package-windows.sh need, sourced:
#                    SOFTHSM2_CONF, FAMENU_SIGNING_PIN and the signing_options array
# The key leaves nothing outside DIR; the PIN and the PKCS#12 password are the test's own.
set -euo pipefail
dir=$(realpath -m "$1")
rm -rf "$dir"
mkdir -p "$dir/tokens"
pin=4711
printf 'directories.tokendir = %s/tokens\nobjectstore.backend = file\nlog.level = ERROR\n' "$dir" \
  >"$dir/softhsm2.conf"
export SOFTHSM2_CONF=$dir/softhsm2.conf
softhsm2-util --init-token --free --label famenu-test --pin "$pin" --so-pin 0815 >/dev/null
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$dir/key.pem" 2>/dev/null
openssl req -new -x509 -key "$dir/key.pem" -out "$dir/cert.pem" -days 2 -subj "/CN=famenu test signer" \
  -addext "extendedKeyUsage=codeSigning" 2>/dev/null
softhsm2-util --import "$dir/key.pem" --token famenu-test --label signer --id 01 --pin "$pin" >/dev/null
openssl pkcs12 -export -inkey "$dir/key.pem" -in "$dir/cert.pem" -out "$dir/key.p12" -passout "pass:$pin"
rm "$dir/key.pem"  # from here on the key lives in the token (and the PKCS#12 file)
cat >"$dir/signing.env" <<ENV
export SOFTHSM2_CONF=$dir/softhsm2.conf FAMENU_SIGNING_PIN=$pin
signing_options=(--pkcs11-module /usr/lib/softhsm/libsofthsm2.so --key 'pkcs11:token=famenu-test;object=signer'
  --cert $dir/cert.pem)
ENV
