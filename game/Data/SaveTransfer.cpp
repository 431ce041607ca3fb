#include "Data/SaveTransfer.h"

#include <cmath>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <variant>

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <spdlog/spdlog.h>

#include "Data/SaveKeySchema.h"
#include "engine/platform/Platform.h"
#include "engine/store/PrefsArchive.h"

namespace fs = std::filesystem;
using eng::Prefs;
// Members keep their written order, so the file reads top-down and the check sum sees what was written.
using json = nlohmann::ordered_json;

namespace {

constexpr const char* KIND_INT = "int";
constexpr const char* KIND_FLOAT = "float";
constexpr const char* KIND_STRING = "string";

std::string Sha256Hex(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        return {};
    }
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // Two digits for each byte, with a leading zero: 10 becomes "0a", so the 32 bytes of
        // SHA-256 give 64 characters.
        hex += fmt::format("{:02x}", digest[i]);
    }
    return hex;
}

// JSON has no NaN or infinities; a float that is one travels as its name.
json FloatValue(float value)
{
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value > 0 ? "inf" : "-inf";
    }
    // Each float fits a double exactly, so ReadFloat gets the same value back.
    return static_cast<double>(value);
}

std::optional<float> ReadFloat(const json& value)
{
    if (value.is_number()) {
        const double d = value.get<double>();
        // A number such as 1e39 is a valid double but lies beyond the float range, where the cast
        // below would be undefined.
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
            return std::nullopt;
        }
        return static_cast<float>(d);
    }
    // Comparing JSON of another type with a text is simply false, so null, lists and objects fall
    // through to the refusal at the end.
    if (value == "nan") {
        return std::numeric_limits<float>::quiet_NaN();
    }
    if (value == "inf" || value == "-inf") {
        return value == "inf" ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    }
    return std::nullopt;
}

// Writes key, kind and value in this fixed order. The order is part of the text the check sum is
// taken over, and the kind lets ReadEntry tell a float 3 from an int 3.
json EntriesJson(const std::vector<Prefs::Entry>& entries)
{
    json list = json::array();
    for (const Prefs::Entry& entry : entries) {
        json item = {{"key", entry.key}};
        if (const auto* i = std::get_if<std::int32_t>(&entry.value)) {
            item["kind"] = KIND_INT;
            item["value"] = *i;
        } else if (const auto* f = std::get_if<float>(&entry.value)) {
            item["kind"] = KIND_FLOAT;
            item["value"] = FloatValue(*f);
        } else {
            item["kind"] = KIND_STRING;
            item["value"] = std::get<std::string>(entry.value);
        }
        list.push_back(std::move(item));
    }
    return list;
}

// One entry of the list, or why it is refused.
std::optional<Prefs::Entry> ReadEntry(const json& item, std::size_t index, std::string& error)
{
    // Positions are counted from one for the reader: index 0 is reported as "entry 1".
    auto fail = [&](const std::string& why) -> std::optional<Prefs::Entry> {
        error = fmt::format("entry {} {}", index + 1, why);
        return std::nullopt;
    };
    if (!item.is_object() || !item.contains("key") || !item.contains("kind") || !item.contains("value")) {
        return fail("needs a key, a kind and a value");
    }
    const json& key = item["key"];
    const json& kind = item["kind"];
    const json& value = item["value"];
    // The type is tested first because get_ref throws on a value that is not a string, and Import
    // does not catch that.
    if (!key.is_string() || key.get_ref<const std::string&>().empty() ||
        key.get_ref<const std::string&>().size() > SaveTransfer::MAX_KEY_BYTES) {
        return fail("has no usable key");
    }
    Prefs::Entry entry{key.get<std::string>(), 0};
    if (kind == KIND_INT) {
        // A fraction such as 12.0 is not an integer to the JSON library and is refused. The
        // separate unsigned test is for huge values: 18446744073709551615 read as a signed number
        // would be -1 and pass the first two.
        if (!value.is_number_integer() || value.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
            value.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max() ||
            (value.is_number_unsigned() && value.get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max())) {
            return fail(fmt::format("(\"{}\") is not a 32-bit whole number", entry.key));
        }
        entry.value = value.get<std::int32_t>();
    } else if (kind == KIND_FLOAT) {
        const auto f = ReadFloat(value);
        if (!f) {
            return fail(fmt::format("(\"{}\") is not a 32-bit number", entry.key));
        }
        entry.value = *f;
    } else if (kind == KIND_STRING) {
        if (!value.is_string() || value.get_ref<const std::string&>().size() > SaveTransfer::MAX_TEXT_BYTES) {
            return fail(fmt::format("(\"{}\") is not a text the game keeps", entry.key));
        }
        entry.value = value.get<std::string>();
    } else {
        // A kind that is not even a string also ends here, which is why it is printed with dump.
        return fail(fmt::format("(\"{}\") has the unknown kind {}", entry.key, kind.dump()));
    }
    // The value now has a sound type; the schema adds the game's own limits for this key. Keys it
    // does not name pass.
    if (auto why = SaveKeySchema::Check(entry)) {
        return fail(*why);
    }
    return entry;
}

std::string LocalTimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return fmt::format("{:%Y-%m-%dT%H:%M:%S}", local);
}

std::optional<std::string> ReadWholeFile(const fs::path& file, std::string& error)
{
    std::error_code ec;
    // The size is taken before reading, so an oversized file is refused without being loaded into
    // memory.
    const auto size = fs::file_size(file, ec);
    if (ec) {
        error = fmt::format("{} cannot be read ({})", file.string(), ec.message());
        return std::nullopt;
    }
    if (size > SaveTransfer::MAX_FILE_BYTES) {
        error = fmt::format("{} is {} bytes, far larger than any save", file.string(), size);
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        error = fmt::format("{} cannot be read", file.string());
        return std::nullopt;
    }
    return text;
}

// Writes the whole text through a temporary beside the file, so the file is never half written; the error, if any.
std::optional<std::string> WriteWholeFile(const fs::path& file, std::string_view text)
{
    fs::path temporary = file;
    // Appended to the full name, as in "gecko-getaway-save.json.part". Being in the same folder,
    // the file can be moved into place by a plain rename.
    temporary += ".part";
    std::error_code ec;
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), ec);
    }
    {
        // The inner block closes the stream before the rename below.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Pushes the buffered bytes out now, so that a full disk shows in the stream state tested
        // next.
        out.flush();
        if (!out) {
            ec = std::make_error_code(std::errc::io_error);
        }
    }
    // The target is touched only after a complete write; on failure its old content is still
    // there.
    if (!ec) {
        fs::rename(temporary, file, ec);
    }
    if (ec) {
        // The message is taken before the clean-up, because remove overwrites ec.
        const std::string why = ec.message();
        fs::remove(temporary, ec);
        return why;
    }
    return std::nullopt;
}

// The outcome of a step, logged as an error (not ok) or as information.
SaveTransfer::Result Outcome(bool ok, std::string message, std::size_t count = 0)
{
    SaveTransfer::Result result;
    result.ok = ok;
    // A failed step reports no values, whatever count was passed.
    result.count = ok ? count : 0;
    result.message = std::move(message);
    if (ok) {
        spdlog::info("SaveTransfer: {}", result.message);
    } else {
        spdlog::error("SaveTransfer: {}", result.message);
    }
    return result;
}

std::string Refusal(const fs::path& file, std::string_view why)
{
    return fmt::format("{} was not imported: {}. Nothing was changed.", file.string(), why);
}

}  // namespace

std::string SaveTransfer::ToDocument(const std::vector<Prefs::Entry>& entries)
{
    // The same list is hashed and written, so the sum and the entries cannot differ. The sum is
    // taken over the compact dump, while the file itself is indented by one space.
    const json list = EntriesJson(entries);
    const json doc = {{"format", FORMAT},
                      {"version", VERSION},
                      {"exported", LocalTimeStamp()},
                      {"entries", list},
                      {"sha256", Sha256Hex(list.dump())}};
    return doc.dump(1) + "\n";
}

std::vector<Prefs::Entry> SaveTransfer::FromDocument(std::string_view text, std::string& error)
{
    error.clear();
    // With exceptions turned off, broken JSON gives a discarded value instead of a throw.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error = "it is not a complete save (cut short or not JSON)";
        return {};
    }
    // The object test must come first, since value() throws on anything else. A missing member
    // reads as null and fails the comparison.
    if (!doc.is_object() || doc.value("format", json()) != FORMAT) {
        error = "it is not a Gecko Getaway save";
        return {};
    }
    const json version = doc.value("version", json());
    if (!version.is_number_integer()) {
        error = "it has no format version";
        return {};
    }
    if (version.get<std::int64_t>() != VERSION) {
        error = fmt::format("it has format version {}; this game reads version {}", version.dump(), VERSION);
        return {};
    }
    const json entries = doc.value("entries", json());
    const json digest = doc.value("sha256", json());
    if (!entries.is_array() || !digest.is_string()) {
        error = "it has no list of values with its check sum";
        return {};
    }
    // The parsed list is dumped compactly again, and the ordered type keeps its members as
    // written. New spacing or indentation therefore does no harm, but a changed value or order
    // does. The export time lies outside the sum.
    if (digest.get<std::string>() != Sha256Hex(entries.dump())) {
        error = "its values do not match their check sum (the file was changed or damaged)";
        return {};
    }
    std::vector<Prefs::Entry> out;
    std::set<std::string, std::less<>> seen;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // One bad entry refuses the whole document; the entries read before it are dropped, and
        // ReadEntry has already set the error.
        auto entry = ReadEntry(entries[i], i, error);
        if (!entry) {
            return {};
        }
        // Two values for one key would leave open which of them counts, so the document is
        // refused.
        if (!seen.insert(entry->key).second) {
            error = fmt::format("\"{}\" appears twice", entry->key);
            return {};
        }
        out.push_back(std::move(*entry));
    }
    // The list may be empty on success too, so callers must go by the error text and not by the
    // number of entries.
    return out;
}

SaveTransfer::Result SaveTransfer::Export(const fs::path& file)
{
    const std::vector<Prefs::Entry> entries = Prefs::Entries();
    std::string document;
    try {
        document = ToDocument(entries);
    } catch (const json::exception& e) {
        return Outcome(false,
                       fmt::format("The save could not be written: a stored text is not valid text ({})", e.what()));
    }
    if (const auto error = WriteWholeFile(file, document)) {
        return Outcome(false, fmt::format("The save could not be written to {} ({})", file.string(), *error));
    }
    return Outcome(true, fmt::format("Saved {} values to {}", entries.size(), file.string()), entries.size());
}

SaveTransfer::Result SaveTransfer::Import(const fs::path& file)
{
    std::string error;
    const auto text = ReadWholeFile(file, error);
    // FromDocument clears the error at its start, so it runs only after a successful read;
    // otherwise the reason for a failed read would be lost.
    const std::vector<Prefs::Entry> entries = text ? FromDocument(*text, error) : std::vector<Prefs::Entry>();
    if (!error.empty()) {
        return Outcome(false, Refusal(file, error));
    }
    // Tested after the document, so a bad file is reported with its own reason even when the store
    // is read-only.
    if (Prefs::CurrentStorage() == Prefs::Storage::ReadOnly) {
        return Outcome(false, Refusal(file, "the saved game here cannot be written (" + Prefs::Problem() + ")"));
    }
    const eng::PrefsArchive::Result replaced = eng::PrefsArchive::ReplaceAll(entries);
    if (!replaced.ok) {
        return Outcome(false, Refusal(file, replaced.error));
    }
    Result result = Outcome(true,
                            replaced.backup.empty()
                                ? fmt::format("Imported {} values from {}", entries.size(), file.string())
                                : fmt::format("Imported {} values from {}; the previous save is kept as {}",
                                              entries.size(), file.string(), replaced.backup.string()),
                            entries.size());
    // Outcome knows nothing of backups, so the path is added afterwards; it is empty when none was
    // made.
    result.backup = replaced.backup;
    return result;
}

SaveTransfer::Result SaveTransfer::StageImport(const fs::path& file)
{
    std::string error;
    const auto text = ReadWholeFile(file, error);
    const std::vector<Prefs::Entry> entries = text ? FromDocument(*text, error) : std::vector<Prefs::Entry>();
    if (!error.empty()) {
        return Outcome(false, Refusal(file, error));
    }
    // Keeps the text exactly as read, so Import can check it again in full at the next start.
    // Staging a second file replaces the first.
    if (const auto writeError = WriteWholeFile(PendingImportFile(), *text)) {
        return Outcome(false, fmt::format("{} could not be kept for the next start ({})", file.string(), *writeError));
    }
    return Outcome(true,
                   fmt::format("{} values from {} go in when the game starts again", entries.size(), file.string()),
                   entries.size());
}

SaveTransfer::Result SaveTransfer::ApplyPendingImport()
{
    const fs::path pending = PendingImportFile();
    std::error_code ec;
    // A path that cannot be examined counts as nothing pending; the error code keeps this from
    // throwing at start-up.
    if (!fs::exists(pending, ec)) {
        return Result{true, {}, 0, {}};
    }
    Result result = Import(pending);
    // Tried once: a refused file is not tried again at every start.
    fs::remove(pending, ec);
    return result;
}

fs::path SaveTransfer::PendingImportFile() { return eng::Platform::DataDir() / "gecko-getaway-import.json"; }

std::string SaveTransfer::Digest(std::string_view entriesText) { return Sha256Hex(entriesText); }

fs::path SaveTransfer::DefaultFile() { return eng::Platform::DataDir() / "gecko-getaway-save.json"; }
