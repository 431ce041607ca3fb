/*
 * Turns resource paths without extension into files below one root folder and reads them as text,
 * bytes or JSON. Resolve is the centre: it refuses paths that leave the root and tries the
 * extensions of the wanted kind in table order, and the loaders build on it. LoadJson first asks
 * JsonPrefetch for a document already parsed and only then reads the file. List goes the other
 * way, from files on disk back to resource paths. The root is shared state, found at first use and
 * replaced by SetRoot.
 */
#include "engine/res/Resources.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/res/JsonPrefetch.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

// GECKO_ASSETS, else the assets installed beside the binary (found from the binary's own path, so an
// installed tree can be moved), else the source tree of a development build, else the install prefix.
fs::path FindRoot()
{
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv("GECKO_ASSETS"); env && *env) {
        return fs::path(env);
    }
    std::error_code ec;
    // Linux's link to the running program. If it cannot be read, the search goes on with the fixed
    // folders below.
    const fs::path binary = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path beside = (binary.parent_path() / GECKO_ASSETS_FROM_BINARY).lexically_normal();
        if (fs::is_directory(beside, ec)) {
            return beside;
        }
    }
    if (fs::is_directory(GECKO_SOURCE_ASSETS, ec)) {
        return fs::path(GECKO_SOURCE_ASSETS);
    }
    return fs::path(GECKO_INSTALL_ASSETS);
}

fs::path& RootStorage()
{
    // FindRoot runs once, the first time anyone asks. SetRoot comes through here as well, so the
    // search has run even when its result is replaced at once.
    static fs::path root = FindRoot();
    return root;
}

constexpr std::array<std::string_view, 4> TEXT_EXT{".txt", ".tsv", ".json", ".bytes"};
// Fonts are read as bytes and handed to SDL_ttf.
constexpr std::array<std::string_view, 5> BYTES_EXT{".bytes", ".bin", ".json", ".ttf", ".otf"};
constexpr std::array<std::string_view, 1> JSON_EXT{".json"};
constexpr std::array<std::string_view, 2> SPRITE_EXT{".png", ".jpg"};
constexpr std::array<std::string_view, 3> AUDIO_EXT{".ogg", ".wav", ".mp3"};
// Order is priority: with both map.json and map.png present, "map" resolves to map.json.
constexpr std::array<std::string_view, 12> ANY_EXT{".json", ".txt", ".tsv", ".bytes", ".bin",
                                                   ".png", ".jpg", ".ogg", ".wav", ".mp3", ".ttf", ".otf"};

// Compares whole path parts, so "a..b" passes, while "a/../b" is refused even though it would stay
// inside the root. An empty path passes; Resolve turns that away itself, and List takes it as the
// root.
bool SafeRelative(std::string_view path)
{
    // Resource paths never climb out of the assets folder.
    const fs::path p(path);
    if (p.is_absolute()) {
        return false;
    }
    return std::none_of(p.begin(), p.end(), [](const fs::path& part) { return part == ".."; });
}

}  // namespace

const fs::path& Resources::Root() { return RootStorage(); }

void Resources::SetRoot(fs::path root) { RootStorage() = std::move(root); }

std::span<const std::string_view> Resources::Extensions(ResourceKind kind)
{
    switch (kind) {
    case ResourceKind::Text: return TEXT_EXT;
    case ResourceKind::Bytes: return BYTES_EXT;
    case ResourceKind::Json: return JSON_EXT;
    case ResourceKind::Sprite: return SPRITE_EXT;
    case ResourceKind::Audio: return AUDIO_EXT;
    case ResourceKind::Any: return ANY_EXT;
    }
    // Reached only by a value outside the enumeration.
    return ANY_EXT;
}

std::optional<fs::path> Resources::Resolve(std::string_view path, ResourceKind kind)
{
    if (path.empty() || !SafeRelative(path)) {
        return std::nullopt;
    }
    const fs::path base = Root() / fs::path(path);
    std::error_code ec;
    for (std::string_view ext : Extensions(kind)) {
        // The extension is added, not swapped in: "map.v2" becomes "map.v2.json", where replacing
        // it would give "map.json".
        fs::path candidate = base;
        candidate += ext;
        if (fs::is_regular_file(candidate, ec)) {
            return candidate;
        }
    }
    // A path that already carries its extension.
    if (base.has_extension() && fs::is_regular_file(base, ec)) {
        // Reached only when no added extension matched: "map.json" is first looked for as
        // "map.json.json". The extension must still belong to the kind and is compared by exact
        // case, so a picture is not handed out as JSON.
        const std::string ext = base.extension().string();
        const auto exts = Extensions(kind);
        if (std::find(exts.begin(), exts.end(), ext) != exts.end()) {
            return base;
        }
    }
    return std::nullopt;
}

bool Resources::Exists(std::string_view path, ResourceKind kind) { return Resolve(path, kind).has_value(); }

std::optional<std::string> Resources::LoadText(std::string_view path)
{
    const auto file = Resolve(path, ResourceKind::Text);
    if (!file) {
        return std::nullopt;
    }
    std::ifstream in(*file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return std::move(ss).str();
}

std::optional<std::vector<std::uint8_t>> Resources::LoadBytes(std::string_view path)
{
    const auto file = Resolve(path, ResourceKind::Bytes);
    if (!file) {
        return std::nullopt;
    }
    std::ifstream in(*file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<nlohmann::json> Resources::LoadJson(std::string_view path)
{
    // The outer optional says whether the document was prefetched, the inner one whether it could
    // be read. A prefetched failure is therefore returned as nothing, without trying the file
    // again.
    if (std::optional<std::optional<nlohmann::json>> ahead = JsonPrefetch::Take(path)) {
        return std::move(*ahead);
    }
    const auto file = Resolve(path, ResourceKind::Json);
    if (!file) {
        return std::nullopt;
    }
    return ParseJsonFile(*file);
}

std::optional<nlohmann::json> Resources::ParseJsonFile(const fs::path& file)
{
    // Parsed from memory: reading a stream one character at a time costs more than the parse itself.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string bytes = std::move(text).str();
    // With exceptions off, bad input gives a discarded value instead of a throw. A file that could
    // not be opened leaves the text empty, which fails to parse and ends in the same error.
    nlohmann::json doc = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (doc.is_discarded()) {
        spdlog::error("Resource {} is not valid JSON", file.string());
        return std::nullopt;
    }
    return doc;
}

std::string Resources::NameOf(std::string_view path)
{
    // A path without a slash is its own name; one ending in a slash has an empty name.
    const auto slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return std::string(name);
}

std::vector<std::string> Resources::List(std::string_view folder, ResourceKind kind)
{
    std::vector<std::string> out;
    if (!SafeRelative(folder)) {
        return out;
    }
    const fs::path dir = Root() / fs::path(folder);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        return out;
    }
    const auto exts = Extensions(kind);
    for (const auto& entry : fs::recursive_directory_iterator(dir, ec)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        const std::string ext = entry.path().extension().string();
        if (std::find(exts.begin(), exts.end(), ext) == exts.end()) {
            continue;
        }
        // Relative to the root, not to the folder asked for, so the result can go straight into
        // Resolve: listing "icons" gives "icons/a" for icons/a.png.
        fs::path rel = fs::relative(entry.path(), Root(), ec);
        rel.replace_extension();
        out.push_back(rel.generic_string());
    }
    std::sort(out.begin(), out.end());
    // a.png and a.jpg both become "a" and count once. unique drops only equal neighbours, so the
    // sort has to come first.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace eng
