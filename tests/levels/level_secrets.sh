#!/usr/bin/env bash
# The source that builds the level secrets in: masked (the secrets never stand in it as text), with the key
# the derivation gives, and with none at all when the settings file is missing.
set -euo pipefail
tool="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

password='Secrets-Test-Password-32-chars!!'
salt='Secrets-Test-Salt1'
printf '{"password": "%s", "salt": "%s"}\n' "$password" "$salt" >"$work/levels.json"
"$tool" "$work/levels.json" "$work/with.cpp"
! grep -qF -- "$password" "$work/with.cpp" || { echo "the password stands in the source"; exit 1; }
! grep -qF -- "$salt" "$work/with.cpp" || { echo "the salt stands in the source"; exit 1; }

# Unmask the key with the mask the source carries and compare it with the derivation.
python3 - "$work/with.cpp" "$password" "$salt" <<'PY'
import hashlib, re, sys
text = open(sys.argv[1]).read()
def bytes_of(name):
    body = re.search(r"constexpr unsigned char %s\[\] = \{(.*?)\};" % name, text, re.S).group(1)
    return [int(v) for v in body.replace("\n", " ").split(",") if v.strip()]
mask = bytes_of("MASK")
unmask = lambda data: bytes(b ^ mask[i % len(mask)] for i, b in enumerate(data))
assert unmask(bytes_of("PASSWORD")).decode() == sys.argv[2], "password"
assert unmask(bytes_of("SALT")).decode() == sys.argv[3], "salt"
key = hashlib.pbkdf2_hmac("sha1", sys.argv[2].encode(), sys.argv[3].encode(), 10000, 48)
assert unmask(bytes_of("KEY")) == key, "derived key"
PY

"$tool" "$work/missing.json" "$work/without.cpp" 2>"$work/err"
grep -q "return nullptr" "$work/without.cpp" || { echo "a build without settings must have no secrets"; exit 1; }
grep -q "missing.json is missing" "$work/err" || { echo "no word about the missing settings"; exit 1; }

printf '{"password": ""}\n' >"$work/broken.json"
if "$tool" "$work/broken.json" "$work/broken.cpp" 2>/dev/null; then
  echo "a settings file without a password must fail the build"; exit 1
fi
echo "level secrets source passed"
