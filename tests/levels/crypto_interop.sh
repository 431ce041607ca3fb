#!/usr/bin/env bash
# The encrypted level form must be readable and writable with standard tools alone:
# PBKDF2-HMAC-SHA1 from python's hashlib, openssl enc for AES-256-CBC, gzip.
set -euo pipefail
tool="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

password='Tq7!mZ#2pL@9xW$4vR^6nK&8bY*1cH(3'
salt='s4Lt-For-Interop18'

key_and_iv() {
  python3 - "$password" "$salt" <<'PY'
import hashlib, sys
m = hashlib.pbkdf2_hmac("sha1", sys.argv[1].encode("utf-8"), sys.argv[2].encode("utf-8"), 10000, 48)
print(m[:32].hex(), m[32:].hex())
PY
}
read -r key iv < <(key_and_iv)

printf '%s' '{"XSize":3,"YSize":2,"Arrows":[{"Dx":1,"Dy":0,"X":2,"Y":0,"Indices":[2,1,0],"BendCount":0},{"Dx":0,"Dy":1,"X":0,"Y":1,"Indices":[3,4],"BendCount":0}],"Note":"壁虎"}' \
  > "$work/level.json"

# Ours -> standard tools.
"$tool" encrypt "$work/level.json" "$work/ours.bytes" --password "$password" --salt "$salt" >/dev/null
openssl enc -d -aes-256-cbc -K "$key" -iv "$iv" -in "$work/ours.bytes" | gunzip > "$work/ours.json"
# The tool may pad with trailing spaces so that the file never starts like JSON.
if ! python3 - "$work/level.json" "$work/ours.json" <<'PY'
import sys
a = open(sys.argv[1], "rb").read()
b = open(sys.argv[2], "rb").read()
sys.exit(0 if b.rstrip(b" ") == a else 1)
PY
then
  echo "FAIL: standard tools did not read back the level gecko-levels encrypted"
  exit 1
fi

# Standard tools -> ours.
gzip -c "$work/level.json" | openssl enc -aes-256-cbc -K "$key" -iv "$iv" -out "$work/theirs.bytes"
"$tool" decrypt "$work/theirs.bytes" --password "$password" --salt "$salt" > "$work/theirs.json"
if ! cmp -s "$work/level.json" "$work/theirs.json"; then
  echo "FAIL: gecko-levels did not read back the level the standard tools encrypted"
  exit 1
fi

# A wrong password must fail, never print garbage.
if "$tool" decrypt "$work/theirs.bytes" --password "not-the-password" --salt "$salt" > "$work/wrong.json" 2>/dev/null; then
  echo "FAIL: a wrong password decrypted"
  exit 1
fi
[ ! -s "$work/wrong.json" ] || { echo "FAIL: a wrong password printed output"; exit 1; }
echo "interop: 3 passed, 0 failed"
