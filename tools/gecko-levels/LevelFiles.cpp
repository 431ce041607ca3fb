/*
 * Turns command line paths into a list of level files and reads them, encrypted or plain. Collect
 * records bad paths as entries with an error instead of stopping, and ReadLevel passes that error
 * on, so a caller can handle all entries in one loop. ReadLevel builds on ReadText, which decrypts
 * where needed.
 */
#include "LevelFiles.h"

#include <algorithm>
#include <exception>

#include <nlohmann/json.hpp>

#include "Levels/JsonEncryption.h"
#include "Levels/LevelAsset.h"
#include "Levels/LevelGenerator.h"
#include "ToolContext.h"

namespace fs = std::filesystem;

namespace levelstool {

namespace {

// The comparison is case-sensitive: "A.JSON" is skipped inside a folder.
bool IsLevelExtension(const fs::path& file)
{
    const std::string ext = file.extension().string();
    return ext == ".json" || ext == ".bytes";
}

}  // namespace

std::vector<LevelFiles::Entry> LevelFiles::Collect(const std::vector<std::string>& paths)
{
    std::vector<Entry> entries;
    for (std::size_t origin = 0; origin < paths.size(); ++origin) {
        const fs::path p(paths[origin]);
        std::error_code ec;
        if (fs::is_regular_file(p, ec)) {
            // A file given by name is taken whatever its extension.
            entries.push_back({p, true, {}, origin});
            continue;
        }
        if (!fs::is_directory(p, ec)) {
            entries.push_back({p, true, "no such file or folder", origin});
            continue;
        }
        std::vector<fs::path> found;
        // The error code overloads report trouble through ec instead of throwing, and an error
        // ends the walk.
        for (auto it = fs::recursive_directory_iterator(p, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->is_regular_file(ec) && IsLevelExtension(it->path())) {
                found.push_back(it->path());
            }
        }
        // A search that broke off gives one error entry; the files found so far are dropped rather
        // than passed off as the whole folder.
        if (ec) {
            entries.push_back({p, true, "cannot be searched: " + ec.message(), origin});
            continue;
        }
        if (found.empty()) {
            entries.push_back({p, true, "holds no level files", origin});
            continue;
        }
        // Directory iteration has no specified order, so sorting makes runs repeatable.
        std::sort(found.begin(), found.end());
        for (fs::path& file : found) {
            entries.push_back({std::move(file), false, {}, origin});
        }
    }
    return entries;
}

std::optional<std::string> LevelFiles::ReadText(const fs::path& file, ToolContext& context, std::string& error)
{
    const auto asset = LevelAsset::FromFile(file);
    if (!asset) {
        error = "cannot be read";
        return std::nullopt;
    }
    if (!LevelGenerator::IsEncryptedData(asset->bytes)) {
        return std::string(asset->Text());
    }
    // This call must come before DecryptJson, since it also puts the salt in effect.
    if (!context.Secrets()) {
        error = "is encrypted, but no level password and salt are configured";
        return std::nullopt;
    }
    try {
        return Quorzy::Tools::EncryptionTool::JsonEncryption::DecryptJson(asset->bytes, context.Secrets()->password);
    } catch (const std::exception& e) {
        error = std::string("cannot be decrypted: ") + e.what();
        return std::nullopt;
    }
}

LevelFiles::Read LevelFiles::ReadLevel(const Entry& entry, ToolContext& context)
{
    Read read;
    if (!entry.error.empty()) {
        read.error = entry.error;
        return read;
    }
    const auto text = ReadText(entry.path, context, read.error);
    if (!text) {
        return read;
    }
    std::string why;
    read.level = LevelData::FromJson(*text, &why);
    if (read.level) {
        return read;
    }
    // Other JSON assets may share a folder with levels; only named files must be levels.
    if (!entry.named) {
        // Text that is not JSON stays an error, and so does an object with "Arrows" or "XSize",
        // which counts as a broken level. An array such as [1, 2] is merely marked as not a level.
        const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
        if (!doc.is_discarded() && (!doc.is_object() || (!doc.contains("Arrows") && !doc.contains("XSize")))) {
            read.notALevel = true;
            return read;
        }
    }
    read.error = why;
    return read;
}

}  // namespace levelstool
