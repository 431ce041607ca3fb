/*
 * Implements the commands that encrypt a level file, print one as JSON and make a password. Each
 * returns 2 for wrong usage, 1 for a failure reported on the error stream and 0 on success. Input
 * is checked before secrets are requested, and results go out only once they are complete.
 */
#include "CryptCommands.h"

#include <charconv>
#include <exception>
#include <fstream>
#include <ostream>

#include <nlohmann/json.hpp>

#include "LevelFiles.h"
#include "Levels/LevelAsset.h"
#include "Levels/LevelFileEncryptor.h"
#include "Levels/LevelGenerator.h"
#include "Levels/PasswordGenerator.h"
#include "ToolContext.h"

namespace fs = std::filesystem;

namespace levelstool {

int RunEncrypt(const std::vector<std::string>& args, ToolContext& context, std::ostream& out)
{
    if (args.size() != 2) {
        context.Err() << "usage: gecko-levels encrypt IN OUT\n";
        return 2;
    }
    const fs::path in(args[0]);
    const fs::path target(args[1]);
    const auto asset = LevelAsset::FromFile(in);
    if (!asset) {
        context.Err() << "error: " << in.string() << " cannot be read\n";
        return 1;
    }
    // Refuses input that already looks encrypted, so a file does not get a second layer.
    if (LevelGenerator::IsEncryptedData(asset->bytes)) {
        context.Err() << "error: " << in.string() << " does not start like plain JSON (already encrypted?)\n";
        return 1;
    }
    // With exceptions turned off, a syntax error yields a discarded value instead of a throw.
    if (nlohmann::json::parse(asset->Text(), nullptr, false).is_discarded()) {
        context.Err() << "error: " << in.string() << " is not valid JSON\n";
        return 1;
    }
    // Secrets reports its own failure, so none is added here. It also puts the salt in effect,
    // which is why Encrypt is handed just the password.
    const LevelSecrets* secrets = context.Secrets();
    if (!secrets) {
        return 1;
    }
    std::vector<std::uint8_t> encrypted;
    try {
        encrypted = LevelFileEncryptor::Encrypt(asset->Text(), secrets->password);
    } catch (const std::exception& e) {
        context.Err() << "error: " << in.string() << " cannot be encrypted: " << e.what() << "\n";
        return 1;
    }
    // Opening truncates the target, so this waits until encryption has succeeded; an earlier
    // failure leaves an existing file untouched.
    std::ofstream file(target, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(encrypted.data()), static_cast<std::streamsize>(encrypted.size()));
    file.close();
    if (!file) {
        context.Err() << "error: " << target.string() << " cannot be written\n";
        return 1;
    }
    out << "encrypted " << in.string() << " -> " << target.string() << " (" << encrypted.size() << " bytes)\n";
    return 0;
}

int RunDecrypt(const std::vector<std::string>& args, ToolContext& context, std::ostream& out)
{
    if (args.size() != 1) {
        context.Err() << "usage: gecko-levels decrypt IN\n";
        return 2;
    }
    std::string error;
    const auto text = LevelFiles::ReadText(args[0], context, error);
    if (!text) {
        context.Err() << "error: " << args[0] << " " << error << "\n";
        return 1;
    }
    // No newline is added, so redirected output holds exactly the level's text.
    out << *text;
    return 0;
}

int RunPassword(const std::vector<std::string>& args, ToolContext& context, std::ostream& out)
{
    int length = 0;
    const std::string word = args.size() == 1 ? args[0] : std::string();
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), length);
    // The number must use up the whole word: "12x" stops early and is refused, as are an empty
    // word and a value too large for int.
    if (args.size() != 1 || ec != std::errc() || end != word.data() + word.size()) {
        context.Err() << "usage: gecko-levels password LENGTH\n";
        return 2;
    }
    try {
        out << Quorzy::Tools::EncryptionTool::PasswordGenerator::Generate(length) << "\n";
        return 0;
    } catch (const std::exception& e) {
        context.Err() << "error: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace levelstool
