/*
 * Turns level JSON into gzip data encrypted with AES-256-CBC, and back. EncryptJson compresses and
 * then encrypts; DecryptJson decrypts and then inflates, with a limit on the output size. Both
 * directions go through RunCipher, which takes key and IV from a small shared cache and derives
 * them on a miss. The salt is shared state too, set by SetSalt or resolved at first use. Failures
 * are thrown as std::runtime_error, and the holder types release contexts, streams and key bytes
 * on the way out.
 */
#include "Levels/JsonEncryption.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <zlib.h>

#include "Levels/LevelSecrets.h"

namespace Quorzy::Tools::EncryptionTool {

namespace {

struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

// Key material is wiped when it goes out of scope, on success and on failure alike.
struct WipedKey {
    JsonEncryption::KeyMaterial bytes{};
    ~WipedKey() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

// The material is wiped when the entry is destroyed, which includes its replacement by a newer one
// in KeyCache.
struct CachedKey {
    std::string password;
    std::string salt;
    JsonEncryption::KeyMaterial material{};
    ~CachedKey() { OPENSSL_cleanse(material.data(), material.size()); }
};

// The derivation costs 10,000 HMAC rounds; levels are opened often with the same secrets.
class KeyCache {
public:
    // The slow derivation runs outside the lock, so other threads can still read the cache. Two
    // threads that miss on the same pair both derive it, and each stores an entry.
    void Lookup(std::string_view password, std::string_view salt, JsonEncryption::KeyMaterial& out)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            for (const auto& entry : m_entries) {
                if (entry && entry->password == password && entry->salt == salt) {
                    out = entry->material;
                    return;
                }
            }
        }
        out = JsonEncryption::DeriveKeyMaterial(password, salt);
        Remember(password, salt, out);
    }

    void Remember(std::string_view password, std::string_view salt, const JsonEncryption::KeyMaterial& material)
    {
        // The entry is built before the lock is taken, to keep the locked part short.
        auto entry = std::make_unique<CachedKey>();
        entry->password = std::string(password);
        entry->salt = std::string(salt);
        entry->material = material;
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Slots are reused in turn, regardless of use: the fifth entry replaces the first, even if
        // that was looked up a moment ago.
        m_entries[m_next] = std::move(entry);
        m_next = (m_next + 1) % m_entries.size();
    }

private:
    std::mutex m_mutex;
    // Slots are null until filled, so Lookup tests the pointer before comparing.
    std::array<std::unique_ptr<CachedKey>, 4> m_entries;
    std::size_t m_next = 0;
};

KeyCache& Keys()
{
    static KeyCache cache;
    return cache;
}

// An unset salt means nobody has asked for or set one yet; an empty string means the lookup was
// made and found nothing.
struct SaltState {
    std::mutex mutex;
    std::optional<std::string> salt;
};

SaltState& SaltStorage()
{
    static SaltState state;
    return state;
}

std::string OpenSslError(std::string_view what)
{
    // Takes the oldest queued error and drops the rest, so that leftovers do not turn up in the
    // message of a later, unrelated failure.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) {
        return std::string(what);
    }
    char buf[256];
    ERR_error_string_n(code, buf, sizeof(buf));
    return fmt::format("{} ({})", what, buf);
}

const std::string& RequireSalt()
{
    const std::string& salt = JsonEncryption::Salt();
    if (salt.empty()) {
        throw std::runtime_error("no level salt is configured");
    }
    return salt;
}

int CheckedLength(std::size_t size)
{
    // OpenSSL takes lengths as int, and the output may be up to one block longer than the input,
    // so that block is kept free below INT_MAX.
    if (size > static_cast<std::size_t>(INT_MAX) - JsonEncryption::BLOCK_SIZE) {
        throw std::runtime_error("data too large to encrypt");
    }
    return static_cast<int>(size);
}

std::vector<std::uint8_t> RunCipher(std::span<const std::uint8_t> input, std::string_view password, bool encrypt)
{
    WipedKey key;
    Keys().Lookup(password, RequireSalt(), key.bytes);

    const CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) {
        throw std::runtime_error(OpenSslError("cannot create a cipher context"));
    }
    const std::uint8_t* keyBytes = key.bytes.data();
    // The derived bytes hold the key first and the IV straight after it. This split must stay the
    // same for encrypting and decrypting.
    const std::uint8_t* ivBytes = key.bytes.data() + JsonEncryption::KEY_SIZE;
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, keyBytes, ivBytes, encrypt ? 1 : 0) != 1) {
        throw std::runtime_error(OpenSslError("cannot set up AES-256-CBC"));
    }
    // Padding adds between 1 and 16 bytes, so one spare block is enough: 100 bytes encrypt to 112,
    // and 96 also to 112, because a full block is added when the input already fits.
    std::vector<std::uint8_t> out(input.size() + JsonEncryption::BLOCK_SIZE);
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, input.data(), CheckedLength(input.size())) != 1) {
        throw std::runtime_error(OpenSslError(encrypt ? "encryption failed" : "decryption failed"));
    }
    int last = 0;
    // Writes the held-back last block after what the update produced. When decrypting, this is
    // also where the padding is checked.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) {
        throw std::runtime_error(
            OpenSslError(encrypt ? "encryption failed" : "padding check failed (wrong password or damaged data)"));
    }
    out.resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(last));
    return out;
}

struct InflateStream {
    z_stream zs{};
    // Set only after the zlib set-up succeeds, so the destructor does not end a stream that was
    // never started.
    bool open = false;
    ~InflateStream()
    {
        if (open) {
            inflateEnd(&zs);
        }
    }
};

struct DeflateStream {
    z_stream zs{};
    bool open = false;
    ~DeflateStream()
    {
        if (open) {
            deflateEnd(&zs);
        }
    }
};

// 15 selects the largest window, 32 KB; adding 16 tells zlib to use the gzip wrapper instead of
// its own.
constexpr int GZIP_WINDOW_BITS = 15 + 16;
constexpr std::uint8_t GZIP_ID1 = 0x1f;
constexpr std::uint8_t GZIP_ID2 = 0x8b;
// A header of 10 bytes, an empty deflate block and the 8-byte trailer.
constexpr std::size_t GZIP_MIN_SIZE = 18;
constexpr std::size_t INFLATE_FIRST_BUFFER = 4096;

// Into a byte list or straight into a text, whichever the caller keeps.
template <typename Out>
Out Inflate(std::span<const std::uint8_t> data)
{
    if (data.size() < 2 || data[0] != GZIP_ID1 || data[1] != GZIP_ID2) {
        throw std::runtime_error("data is not a gzip stream");
    }
    // zlib counts the available input in an unsigned int, so a larger size would be cut off by the
    // cast below.
    if (data.size() > UINT_MAX) {
        throw std::runtime_error("gzip stream too large");
    }
    InflateStream stream;
    if (inflateInit2(&stream.zs, GZIP_WINDOW_BITS) != Z_OK) {
        throw std::runtime_error("cannot set up gzip decompression");
    }
    stream.open = true;
    stream.zs.next_in = const_cast<Bytef*>(data.data());
    stream.zs.avail_in = static_cast<uInt>(data.size());

    // The trailer's size field (of the last member) is a good first guess, never trusted beyond the limit;
    // one byte more than the limit is room to notice a stream that goes past it.
    const std::size_t n = data.size();
    // The size is stored lowest byte first: 0x10 0x27 0x00 0x00 reads as 10000. Input shorter than
    // a minimal gzip file has no usable trailer and gives 0.
    const std::size_t hint = n >= GZIP_MIN_SIZE ? (std::size_t{data[n - 4]} | std::size_t{data[n - 3]} << 8 |
                                                   std::size_t{data[n - 2]} << 16 | std::size_t{data[n - 1]} << 24)
                                                : 0;
    // A hint of 0 gives a buffer of 4097 bytes, provided the limit is not smaller. Round brackets
    // matter: they ask for that many zeros, while braces would make a vector of two elements.
    Out out(std::min(std::max(hint, INFLATE_FIRST_BUFFER), JsonEncryption::MAX_INFLATED_BYTES) + 1, 0);
    std::size_t written = 0;
    for (;;) {
        if (written == out.size()) {
            // Doubles up to one byte past the limit. A buffer filled at that size has already
            // thrown below, so this resize always adds room.
            out.resize(std::min(out.size() * 2, JsonEncryption::MAX_INFLATED_BYTES + 1));
        }
        // Set again in each round because a resize may have moved the buffer.
        stream.zs.next_out = reinterpret_cast<Bytef*>(out.data()) + written;
        stream.zs.avail_out = static_cast<uInt>(out.size() - written);
        const int rc = inflate(&stream.zs, Z_NO_FLUSH);
        written = out.size() - stream.zs.avail_out;
        // The count is not reset between members, so the limit applies to their combined output.
        if (written > JsonEncryption::MAX_INFLATED_BYTES) {
            throw std::runtime_error(fmt::format("gzip data inflates to more than {} bytes", JsonEncryption::MAX_INFLATED_BYTES));
        }
        if (rc == Z_STREAM_END) {
            if (stream.zs.avail_in == 0) {
                out.resize(written);
                return out;
            }
            // gzip allows several members back to back; anything else after the end is damage.
            if (stream.zs.avail_in < 2 || stream.zs.next_in[0] != GZIP_ID1 || stream.zs.next_in[1] != GZIP_ID2) {
                throw std::runtime_error("unexpected bytes after the end of the gzip stream");
            }
            // The reset keeps the input position, so the next member is read from where the last
            // one ended and its output is appended.
            if (inflateReset(&stream.zs) != Z_OK) {
                throw std::runtime_error("cannot continue gzip decompression");
            }
            continue;
        }
        if (rc == Z_OK) {
            continue;
        }
        // With output room always left, no progress and no input means the stream stopped before
        // its end marker.
        if (rc == Z_BUF_ERROR && stream.zs.avail_in == 0) {
            throw std::runtime_error("gzip stream is truncated");
        }
        throw std::runtime_error(
            fmt::format("gzip data is corrupt ({})", stream.zs.msg ? stream.zs.msg : zError(rc)));
    }
}

}  // namespace

// One PBKDF2 run with HMAC-SHA1 fills the whole array, key and IV together. Changing the hash, the
// iteration count or the array size changes the result, and data encrypted before could no longer
// be opened. Nothing is cached here; KeyCache does that for RunCipher.
JsonEncryption::KeyMaterial JsonEncryption::DeriveKeyMaterial(std::string_view password, std::string_view salt)
{
    KeyMaterial material{};
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          ITERATIONS, EVP_sha1(), static_cast<int>(material.size()), material.data()) != 1) {
        throw std::runtime_error(OpenSslError("key derivation failed"));
    }
    return material;
}

std::vector<std::uint8_t> JsonEncryption::EncryptJson(std::string_view jsonText, std::string_view password)
{
    const auto* text = reinterpret_cast<const std::uint8_t*>(jsonText.data());
    // Compression has to come first, since encrypted bytes look random and hardly shrink.
    const std::vector<std::uint8_t> compressed = CompressData(std::span<const std::uint8_t>(text, jsonText.size()));
    return RunCipher(compressed, password, true);
}

std::string JsonEncryption::DecryptJson(std::span<const std::uint8_t> encryptedData, std::string_view password)
{
    // Padded CBC output is at least one full block and a whole number of them, so other sizes are
    // rejected before any key is derived.
    if (encryptedData.empty() || encryptedData.size() % BLOCK_SIZE != 0) {
        throw std::runtime_error(
            fmt::format("encrypted data of {} bytes is not a whole number of AES blocks", encryptedData.size()));
    }
    const std::vector<std::uint8_t> compressed = RunCipher(encryptedData, password, false);
    // A wrong password can by chance produce valid padding; the gzip checks are then the next
    // barrier against returning garbage.
    return Inflate<std::string>(compressed);
}

std::vector<std::uint8_t> JsonEncryption::CompressData(std::span<const std::uint8_t> data)
{
    // Half the range leaves room for the output bound, which can exceed the input size and must
    // fit an unsigned int as well.
    if (data.size() > UINT_MAX / 2) {
        throw std::runtime_error("data too large to compress");
    }
    DeflateStream stream;
    if (deflateInit2(&stream.zs, Z_BEST_COMPRESSION, Z_DEFLATED, GZIP_WINDOW_BITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("cannot set up gzip compression");
    }
    stream.open = true;
    // The bound depends on the stream's settings, so it is asked for after the set-up. With that
    // much room a single finishing call completes the stream, and any result but Z_STREAM_END is a
    // failure.
    std::vector<std::uint8_t> out(deflateBound(&stream.zs, static_cast<uLong>(data.size())));
    stream.zs.next_in = const_cast<Bytef*>(data.data());
    stream.zs.avail_in = static_cast<uInt>(data.size());
    stream.zs.next_out = out.data();
    stream.zs.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream.zs, Z_FINISH) != Z_STREAM_END) {
        throw std::runtime_error("gzip compression failed");
    }
    out.resize(stream.zs.total_out);
    return out;
}

std::vector<std::uint8_t> JsonEncryption::DecompressData(std::span<const std::uint8_t> data)
{
    return Inflate<std::vector<std::uint8_t>>(data);
}

void JsonEncryption::RememberKeyMaterial(std::string_view password, std::string_view salt,
                                         const KeyMaterial& material)
{
    // Seeds the cache so that the next lookup of this pair skips the derivation. The material is
    // not checked: it must equal what DeriveKeyMaterial returns for the pair, or decryption with
    // it will fail.
    Keys().Remember(password, salt, material);
}

void JsonEncryption::SetSalt(std::string salt)
{
    SaltState& state = SaltStorage();
    const std::lock_guard<std::mutex> lock(state.mutex);
    // Cached keys need no clearing, as each is stored with its salt and will not match a new one.
    // Calling this before the first use of Salt also prevents the lookup there.
    state.salt = std::move(salt);
}

const std::string& JsonEncryption::Salt()
{
    SaltState& state = SaltStorage();
    const std::lock_guard<std::mutex> lock(state.mutex);
    // Resolved at most once: a failed lookup is stored as an empty salt and not repeated, and
    // RequireSalt turns it into an exception when a cipher is run.
    if (!state.salt) {
        const auto secrets = ResolveLevelSecrets();
        state.salt = secrets ? secrets->salt : std::string();
    }
    return *state.salt;
}

}  // namespace Quorzy::Tools::EncryptionTool
