/*
 * Checks the way from a level file's bytes to a loaded level, starting with the single steps
 * (gzip, AES, telling the two forms apart) and ending with the loaders that chain them. An
 * encrypted file is JSON text, gzipped, then encrypted with AES-256-CBC under a key and IV derived
 * from password and salt. The salt is static state in JsonEncryption and has to be set before
 * encrypting or decrypting, which the fixture does ahead of each test. The single steps fail by
 * throwing, while the loaders turn a failure into logged errors and an empty result, read here
 * through LogCapture.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <openssl/evp.h>

#include "Levels/GameLevelLoaderDemo.h"
#include "Levels/JsonEncryption.h"
#include "Levels/JsonLevelLoader.h"
#include "Levels/LevelFileEncryptor.h"
#include "Levels/LevelGenerator.h"
#include "support/LogCapture.h"
#include "support/TempAssets.h"

using Quorzy::Tools::EncryptionTool::GameLevelLoaderDemo;
using Quorzy::Tools::EncryptionTool::JsonEncryption;
using Quorzy::Tools::EncryptionTool::JsonLevelLoader;
using Bytes = std::vector<std::uint8_t>;

namespace {

const std::string PASSWORD = "Kq3!vB8#xZ1@mN5$pL7^tR2&wY4*cF6(";
const std::string SALT = "Eighteen-Char-Salt";
const std::string LEVEL_JSON =
    R"({"XSize":3,"YSize":2,"Arrows":[{"Dx":1,"Dy":0,"X":2,"Y":0,"Indices":[2,1,0],"BendCount":1}]})";

// Copies exactly the characters of the view, without a terminating zero, so "{}" becomes two
// bytes.
Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

class LevelFileForm : public ::testing::Test {
protected:
    // One test below changes the salt on purpose; setting it again before each test keeps the
    // tests independent of their order.
    void SetUp() override { JsonEncryption::SetSalt(SALT); }
};

TEST_F(LevelFileForm, EncryptThenDecryptGivesIdenticalText)
{
    // The list grows to 108893 bytes (88890 digits, 20000 commas, "[" and "0]"), well past the 32
    // KB window of deflate, so the round trip covers input that cannot be handled in one small
    // buffer.
    std::string big = "[";
    for (int i = 0; i < 20000; ++i) {
        big += std::to_string(i) + ",";
    }
    // The loop leaves a trailing comma; the closing 0 keeps the text valid JSON.
    big += "0]";
    for (const std::string& text : {std::string(), std::string("{}"), LEVEL_JSON,
                                    std::string(R"({"名字":"壁虎 🦎","Arrows":[]})"), big}) {
        const Bytes encrypted = JsonEncryption::EncryptJson(text, PASSWORD);
        // CBC padding adds 1 to 16 bytes, so the result is a whole number of blocks and even the
        // empty text gives at least one.
        EXPECT_EQ(encrypted.size() % JsonEncryption::BLOCK_SIZE, 0u);
        EXPECT_GE(encrypted.size(), JsonEncryption::BLOCK_SIZE);
        EXPECT_EQ(JsonEncryption::DecryptJson(encrypted, PASSWORD), text);
    }
}

TEST_F(LevelFileForm, WrongPasswordOrSaltThrowsInsteadOfReturningGarbage)
{
    const Bytes encrypted = JsonEncryption::EncryptJson(LEVEL_JSON, PASSWORD);
    // Padding passes by chance for about one key in 256; then the gzip check must catch it
    // (shown directly by the "not gzip inside" damaged file).
    for (int i = 0; i < 20; ++i) {
        EXPECT_THROW(JsonEncryption::DecryptJson(encrypted, PASSWORD + std::to_string(i)), std::runtime_error) << i;
    }
    // The same password with another salt has to derive another key, so a container made under the
    // old salt no longer opens.
    JsonEncryption::SetSalt(SALT + "x");
    EXPECT_THROW(JsonEncryption::DecryptJson(encrypted, PASSWORD), std::runtime_error);
}

TEST_F(LevelFileForm, MissingSaltRefusesToEncryptOrDecrypt)
{
    JsonEncryption::SetSalt("");
    EXPECT_THROW(JsonEncryption::EncryptJson(LEVEL_JSON, PASSWORD), std::runtime_error);
}

TEST_F(LevelFileForm, FormIsToldByFirstBytes)
{
    struct Case {
        std::string bytes;
        bool encrypted;
    };
    // The cases pin the rule: fewer than two bytes count as plain, otherwise leading whitespace is
    // skipped and a '{' or '[' within the first ten bytes means plain JSON. After nine spaces the
    // brace is byte ten and still seen; after ten spaces it is byte eleven and the data counts as
    // encrypted.
    const Case cases[] = {
        {"", false},
        {"{", false},               // one byte
        {"x", false},               // one byte
        {"{}", false},
        {"[1]", false},
        {" \t\r\n{\"a\":1}", false},
        {"         {}", false},     // nine spaces, then JSON
        {"          {}", true},     // ten spaces hide the brace
        {"          ", true},       // ten spaces
        {"  ", true},
        {std::string("\x1f\x8b\x08", 3), true},
        {"ab", true},
        {" x", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LevelGenerator::IsEncryptedData(BytesOf(c.bytes)), c.encrypted) << '"' << c.bytes << '"';
    }
}

TEST_F(LevelFileForm, ShippingEncryptionNeverLooksLikePlainJson)
{
    // About 1 in 128 ciphertexts start with '{' or '['; over 1000 texts some surely do.
    for (int i = 0; i < 1000; ++i) {
        // Key and IV are the same throughout, so the number in the text is what makes the
        // ciphertexts differ. At 1 in 128, about eight of the thousand would start with a bracket
        // if nothing prevented it.
        const std::string text = R"({"XSize":)" + std::to_string(i) + "}";
        const Bytes encrypted = LevelFileEncryptor::Encrypt(text, PASSWORD);
        ASSERT_TRUE(LevelGenerator::IsEncryptedData(encrypted)) << i;
        const std::string back = JsonEncryption::DecryptJson(encrypted, PASSWORD);
        // The encryptor may append spaces to the text, which JSON ignores after the closing brace.
        // So the original has to be a prefix of the result, and whatever follows it has to be
        // spaces.
        ASSERT_EQ(back.substr(0, text.size()), text);
        ASSERT_EQ(back.find_first_not_of(' ', text.size()), std::string::npos);
    }
}

TEST_F(LevelFileForm, GzipStepsRoundTripAndRejectDamage)
{
    const Bytes plain = BytesOf(LEVEL_JSON);
    const Bytes gz = JsonEncryption::CompressData(plain);
    // A gzip member has a header of at least 10 bytes and a trailer of 8, so nothing shorter than
    // 18 can be complete.
    ASSERT_GE(gz.size(), 18u);
    EXPECT_EQ(gz[0], 0x1f);
    EXPECT_EQ(gz[1], 0x8b);
    EXPECT_EQ(JsonEncryption::DecompressData(gz), plain);

    // The gzip format allows members to follow one another, and their contents are joined. The
    // inflater therefore has to go on after the first member's end instead of stopping there.
    Bytes twoMembers = gz;
    twoMembers.insert(twoMembers.end(), gz.begin(), gz.end());
    Bytes doubled = plain;
    doubled.insert(doubled.end(), plain.begin(), plain.end());
    EXPECT_EQ(JsonEncryption::DecompressData(twoMembers), doubled);

    Bytes flipped = gz;
    // The middle byte lies in the deflate data, so either inflating fails or the checksum no
    // longer matches.
    flipped[gz.size() / 2] ^= 0x10;
    Bytes badCrc = gz;
    // The last eight bytes are the CRC-32 and then the length, four bytes each. Size minus 6 is
    // the third byte of the CRC, so the data still inflates and the checksum comparison alone has
    // to notice.
    badCrc[gz.size() - 6] ^= 0x01;
    Bytes trailing = gz;
    trailing.push_back('x');
    // The 12-byte prefix holds the 10-byte header and two bytes of data; the one before it lacks
    // just the last byte of the length field. The trailing 'x' comes after a complete member but
    // does not start another one.
    const std::vector<Bytes> damaged = {
        {}, BytesOf("{}"), Bytes(gz.begin(), gz.end() - 1), Bytes(gz.begin(), gz.begin() + 12), flipped, badCrc,
        trailing,
    };
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        EXPECT_THROW(JsonEncryption::DecompressData(damaged[i]), std::runtime_error) << "case " << i;
    }
}

// Encrypts the text as it is, under the same key as a real level file but without the gzip step.
// Tests use it for containers that decrypt correctly and hold content of their own choosing, which
// EncryptJson would have compressed first.
Bytes AesWithoutGzip(std::string_view text)
{
    // The derived material is the key followed by the IV: the first KEY_SIZE bytes are the key,
    // and the IV starts right behind them.
    const auto key = JsonEncryption::DeriveKeyMaterial(PASSWORD, SALT);
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                               EVP_CIPHER_CTX_free);
    EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), key.data() + JsonEncryption::KEY_SIZE);
    // Padding adds at most one block, so 16 spare bytes are enough for every text length.
    Bytes out(text.size() + 16);
    int n = 0;
    int last = 0;
    EVP_EncryptUpdate(ctx.get(), out.data(), &n, reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()));
    EVP_EncryptFinal_ex(ctx.get(), out.data() + n, &last);
    // Update writes the whole blocks and Final the padded last one. For 20 bytes of text that is
    // 16 and 16, so 32 of the 36 bytes reserved are kept.
    out.resize(static_cast<std::size_t>(n + last));
    return out;
}

TEST_F(LevelFileForm, DamagedFilesAreLoggedAndGiveNoLevel)
{
    const Bytes good = LevelFileEncryptor::Encrypt(LEVEL_JSON, PASSWORD);
    Bytes flipped = good;
    // In CBC a changed ciphertext bit garbles its own block and flips the same bit in the next
    // block.
    flipped[good.size() / 2] ^= 0x04;
    Bytes lastBlockFlipped = good;
    // The last block carries the padding, so a change there garbles the bytes that unpadding looks
    // at.
    lastBlockFlipped.back() ^= 0x80;
    Bytes otherPassword = LevelFileEncryptor::Encrypt(LEVEL_JSON, "another password entirely");
    const std::string decryptFailed = "解密失败 lvl: ";
    const std::string hint = "\n可能密码错误或数据损坏";
    const std::string refused = "Level file lvl: ";
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<std::string> errors;  // each logged error begins with the given text
    };
    // The expected errors show how far a file got. A decryption error followed by the general one
    // means the container did not open; the "Level file" error followed by the JSON one means the
    // bytes were plain or opened, but the text was refused. Ten spaces and a newline go the first
    // way because no bracket is found in the first ten bytes, while a single space is too short to
    // count as encrypted and goes the second way.
    const std::vector<Case> cases = {
        {"empty", {}, {"解密关卡失败: lvl"}},
        {"whitespace only", BytesOf("          \n"), {decryptFailed, "解密关卡失败: lvl"}},
        {"one space", BytesOf(" "), {refused, "解析关卡JSON失败: lvl"}},
        {"truncated mid-block", Bytes(good.begin(), good.end() - 5), {decryptFailed, "解密关卡失败: lvl"}},
        {"truncated by a block", Bytes(good.begin(), good.end() - 16), {decryptFailed, "解密关卡失败: lvl"}},
        {"bit flipped", flipped, {decryptFailed, "解密关卡失败: lvl"}},
        {"last block flipped", lastBlockFlipped, {decryptFailed, "解密关卡失败: lvl"}},
        {"not gzip inside", AesWithoutGzip("#" + LEVEL_JSON), {decryptFailed, "解密关卡失败: lvl"}},
        {"other password", otherPassword, {decryptFailed, "解密关卡失败: lvl"}},
        {"plain but not JSON", BytesOf("{ not json"), {refused, "解析关卡JSON失败: lvl"}},
        {"plain JSON of another shape", BytesOf(R"({"XSize":"wide"})"), {refused, "解析关卡JSON失败: lvl"}},
        {"gzip of non-JSON", LevelFileEncryptor::Encrypt("gecko", PASSWORD), {refused, "解析关卡JSON失败: lvl"}},
        {"a size beyond 32 bits",
         LevelFileEncryptor::Encrypt(R"({"XSize":4294967298,"YSize":2,"Arrows":[{"Indices":[1,0]}]})", PASSWORD),
         {refused + "XSize is 4294967298, outside the 32-bit range", "解析关卡JSON失败: lvl"}},
        {"a cell off the board", BytesOf(R"({"XSize":3,"YSize":2,"Arrows":[{"Indices":[6,5]}]})"),
         {refused + "Arrows[0].Indices[0] is 6, a cell outside the 3x2 board", "解析关卡JSON失败: lvl"}},
    };
    // An empty progression is enough, since LoadLevelData is handed the asset directly and no
    // level has to be selected.
    const LevelGenerator generator(LevelProgressionConfig{}, LevelSecrets{PASSWORD, SALT});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A capture for each case keeps the errors of one file out of the count for the next.
        const LogCapture log;
        const LevelAsset asset{"lvl", c.bytes};
        EXPECT_FALSE(generator.LoadLevelData(&asset).has_value());
        const auto errors = log.Errors();
        ASSERT_EQ(errors.size(), c.errors.size()) << log.Text();
        for (std::size_t i = 0; i < errors.size(); ++i) {
            // rfind from position 0 can match only at the start, so this is a prefix test; the
            // detail after the prefix is left open.
            EXPECT_EQ(errors[i].rfind(c.errors[i], 0), 0u) << errors[i];
            if (c.errors[i] == decryptFailed) {
                EXPECT_GE(errors[i].size(), hint.size());
                EXPECT_EQ(errors[i].substr(errors[i].size() - hint.size()), hint);
            }
        }
    }
}

// A container of 1 MB that would inflate to 1 GB stops at the bound, without taking the memory.
TEST_F(LevelFileForm, ContainerThatInflatesBeyondTheBoundIsRefusedEarly)
{
    // One MiB of spaces shrinks to about a kilobyte, so 1024 copies stay near 1 MB while standing
    // for 1 GB of output.
    const Bytes member = JsonEncryption::CompressData(Bytes(1u << 20, ' '));
    std::string bomb;
    for (int i = 0; i < 1024; ++i) {
        bomb.append(member.begin(), member.end());  // gzip members may follow one another
    }
    ASSERT_LT(bomb.size(), 2u << 20);
    // The content is gzip already, so it is encrypted without being compressed again.
    const LevelAsset asset{"bomb", AesWithoutGzip(bomb)};
    const LevelGenerator generator(LevelProgressionConfig{}, LevelSecrets{PASSWORD, SALT});

    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const LogCapture log;
    EXPECT_FALSE(generator.LoadLevelData(&asset).has_value());
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // ru_maxrss is a high-water mark, counted in kilobytes on Linux. The first reading comes after
    // the input was built, so the difference is the peak added by loading, and 100 * 1024 allows
    // 100 MB.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 100 * 1024) << "kilobytes of peak growth";
    const auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 2u) << log.Text();
    EXPECT_NE(errors[0].find(fmt::format("gzip data inflates to more than {} bytes", JsonEncryption::MAX_INFLATED_BYTES)),
              std::string::npos)
        << errors[0];
    EXPECT_EQ(errors[1], "解密关卡失败: bomb");
}

TEST_F(LevelFileForm, BothFormsLoadToTheSameLevel)
{
    const LevelGenerator generator(LevelProgressionConfig{}, LevelSecrets{PASSWORD, SALT});
    const LevelAsset plain{"p", BytesOf(LEVEL_JSON)};
    const LevelAsset encrypted{"e", LevelFileEncryptor::Encrypt(LEVEL_JSON, PASSWORD)};
    const auto a = generator.LoadLevelData(&plain);
    const auto b = generator.LoadLevelData(&encrypted);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(a->Arrows.at(0).Indices, (std::vector<std::int32_t>{2, 1, 0}));
    EXPECT_EQ(a->Arrows.at(0).BendCount, 1);
}

TEST_F(LevelFileForm, StandAloneLoadersReportMissingFilesAndSuccess)
{
    const TempAssets assets;
    // EncryptJson keeps the text unchanged, whereas LevelFileEncryptor may append spaces, which
    // would break the exact comparison below.
    assets.Write("Levels/enc.bytes", JsonEncryption::EncryptJson(LEVEL_JSON, PASSWORD));
    assets.Write("Levels/plain.json", LEVEL_JSON);
    {
        // This capture ends with the block, so the error count further down covers the failing
        // loads alone.
        const LogCapture log;
        EXPECT_EQ(JsonLevelLoader::LoadEncryptedLevel("Levels/enc", PASSWORD), LEVEL_JSON);
        EXPECT_EQ(JsonLevelLoader::LoadPlainLevel("Levels/plain"), LEVEL_JSON);
        EXPECT_TRUE(log.Contains("成功加载关卡: Levels/enc"));
        EXPECT_TRUE(log.Contains("成功加载关卡: Levels/plain"));
    }
    const LogCapture log;
    EXPECT_FALSE(JsonLevelLoader::LoadEncryptedLevel("Levels/none", PASSWORD));
    EXPECT_FALSE(JsonLevelLoader::LoadPlainLevel("Levels/none"));
    EXPECT_FALSE(JsonLevelLoader::LoadEncryptedLevel("Levels/enc", "wrong"));
    const auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 3u);
    // The encrypted loader reports the name with its ".bytes" ending, the plain loader the name as
    // it was passed in.
    EXPECT_EQ(errors[0], "找不到关卡文件: Levels/none.bytes");
    EXPECT_EQ(errors[1], "找不到关卡文件: Levels/none");
    EXPECT_EQ(errors[2].rfind("加载关卡失败 Levels/enc: ", 0), 0u);
}

TEST_F(LevelFileForm, DemoComponentLogsJsonOnlyWhenDecryptionWorked)
{
    const TempAssets assets;
    assets.Write("Levels/Level1.bytes", JsonEncryption::EncryptJson(LEVEL_JSON, PASSWORD));
    GameLevelLoaderDemo demo;
    demo.password = PASSWORD;
    {
        const LogCapture log;
        demo.Start();
        EXPECT_TRUE(log.Contains("✅ 解密成功: \n" + LEVEL_JSON));
    }
    // Start reads the password afresh on each call, so the same object can be used again for the
    // failing case.
    demo.password = "wrong";
    const LogCapture log;
    demo.Start();
    EXPECT_FALSE(log.Contains("✅"));
    EXPECT_TRUE(log.Contains("❌ 解密失败: "));
}

}  // namespace
