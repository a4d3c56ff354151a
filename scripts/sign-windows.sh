#!/usr/bin/env bash
# Signs Windows files (PE images, MSIs) in place with Authenticode, SHA-256, through
# osslsigncode:
#   scripts/sign-windows.sh [KEY] [--timestamp URL] FILE...
# KEY is one of
#   --pkcs11-module MODULE --key PKCS11_URI --cert CERT   a key on a token or an HSM (the
#       token's PKCS#11 module, the key's pkcs11: URI without the PIN, and the certificate
#       chain as a PEM file or the certificate's pkcs11: URI on the token)
#   --pkcs12 FILE                                          a key and certificate in a PKCS#12 file
# The PIN or password comes from FAMENU_SIGNING_PIN, or is asked once on the terminal; it
# never stands on a command line. --timestamp names an RFC 3161 time-stamp server.
# Without KEY nothing is signed and the script says so. All or nothing: every file is signed
# to a copy first, the copies are staged beside the files, and only when every one is in place
# do they replace the files, in one step that an interruption does not cut short.
set -euo pipefail

module='' key='' cert='' pkcs12='' timestamp=''
while (($#)); do
  case $1 in
    --pkcs11-module) module=$2; shift 2 ;;
    --key) key=$2; shift 2 ;;
    --cert) cert=$2; shift 2 ;;
    --pkcs12) pkcs12=$2; shift 2 ;;
    --timestamp) timestamp=$2; shift 2 ;;
    --) shift; break ;;
    -*) echo "sign-windows: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
files=("$@")

if [[ -z $module$key$cert$pkcs12 ]]; then
  echo "sign-windows: no signing key named; ${#files[@]} files left unsigned"
  exit 0
fi
if [[ -n $pkcs12 && -n $module$key$cert ]]; then
  echo "sign-windows: name a PKCS#11 key or a PKCS#12 file, not both" >&2
  exit 2
fi
if [[ -z $pkcs12 && (-z $module || -z $key || -z $cert) ]]; then
  echo "sign-windows: a PKCS#11 key needs --pkcs11-module, --key and --cert" >&2
  exit 2
fi

signer=()
if [[ -n $pkcs12 ]]; then
  signer=(-pkcs12 "$pkcs12")
else
  engine="$(openssl version -e | sed -n 's/^ENGINESDIR: "\(.*\)"$/\1/p')/pkcs11.so"
  [[ -f $engine ]] || { echo "sign-windows: no PKCS#11 engine at $engine (libengine-pkcs11-openssl)" >&2; exit 1; }
  signer=(-pkcs11engine "$engine" -pkcs11module "$module" -key "$key")
  if [[ $cert == pkcs11:* ]]; then signer+=(-pkcs11cert "$cert"); else signer+=(-certs "$cert"); fi
fi
[[ -n $timestamp ]] && signer+=(-ts "$timestamp")

if [[ -z ${FAMENU_SIGNING_PIN+set} ]]; then
  [[ -t 0 ]] || { echo "sign-windows: set FAMENU_SIGNING_PIN (no terminal to ask on)" >&2; exit 1; }
  read -r -s -p "PIN or password of the signing key: " FAMENU_SIGNING_PIN
  echo
fi

work=$(mktemp -d)
staged=()
trap 'rm -rf "$work"; rm -f "${staged[@]}"' EXIT
trap 'exit 130' INT TERM HUP
# The packages hold the same DLLs seven times: each content is signed once.
declare -A signed_copy
sums=()
for file in "${files[@]}"; do
  sum=$(sha256sum "$file" | cut -d' ' -f1)
  sums+=("$sum")
  [[ -n ${signed_copy[$sum]:-} ]] && continue
  signed_copy[$sum]=$work/$sum
  if ! osslsigncode sign "${signer[@]}" -readpass <(printf '%s' "$FAMENU_SIGNING_PIN") -h sha256 \
    -in "$file" -out "$work/$sum" >"$work/log" 2>&1; then
    cat "$work/log" >&2
    echo "sign-windows: signing $file failed; no file was changed" >&2
    exit 1
  fi
done
# Each signed copy beside its file, on the same file system, so that putting it in place is a
# rename; a failure or an interruption until then leaves every file as it was.
for i in "${!files[@]}"; do
  staged[i]=$(mktemp "${files[i]}.signing.XXXXXX")
  if ! cp "${signed_copy[${sums[i]}]}" "${staged[i]}" || ! chmod --reference="${files[i]}" "${staged[i]}"; then
    echo "sign-windows: cannot write beside ${files[i]}; no file was changed" >&2
    exit 1
  fi
done
# The swap: renames only, with the signals that would stop it halfway held off.
trap '' INT TERM HUP
for i in "${!files[@]}"; do
  mv -f "${staged[i]}" "${files[i]}"
done
staged=()
trap 'exit 130' INT TERM HUP
echo "sign-windows: ${#files[@]} files signed (${#signed_copy[@]} different ones)"
