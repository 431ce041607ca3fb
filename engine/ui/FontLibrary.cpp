/*
 * Serves SDL_ttf fonts by face, weight and pixel size from one shared state, filled from the JSON
 * catalogue when first needed. A request goes from a language code to a face index, then to that
 * face's file, and last to a font opened over the file's bytes and cached by size. SetLanguage
 * moves the primary face and raises the version number, which tells callers that earlier layouts
 * are out of date. Calls that go through Load or Ready fill the state; the plain lookups only read
 * it and find no faces before then.
 */
#include "engine/ui/FontLibrary.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/res/Resources.h"
#include "engine/ui/UIJson.h"

namespace eng {

namespace {

// A unique_ptr skips its deleter when it holds null, so a size that failed to open can be stored
// as a null entry.
struct FontDeleter {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using FontPtr = std::unique_ptr<TTF_Font, FontDeleter>;

// A face file is read when a font is first opened from it: a language shows one or two of the catalogue's faces,
// and the others (the large CJK ones) stay on disk.
struct FaceFile {
    std::string path;                 // resource path; empty: no such file
    std::vector<std::uint8_t> bytes;  // kept alive while fonts read from it
    // Set after a failed read so that later calls neither try the file nor log again until Reset
    // drops the face.
    bool readFailed = false;
    // Declared after bytes so that it is destroyed first: members go in reverse order, and the
    // open fonts still read from those bytes.
    std::map<int, FontPtr> sizes;
};

struct Face {
    std::string id;
    FaceFile regular;
    FaceFile bold;  // empty bytes: the regular face, emboldened
};

struct FontLibraryState {
    // Means that loading was tried, while ready means that it succeeded with at least one face.
    bool loaded = false;
    bool ready = false;
    // True only when Load itself started SDL_ttf. Reset calls TTF_Quit only then, and otherwise
    // leaves the library running for whoever started it.
    bool ttfStarted = false;
    std::vector<std::unique_ptr<Face>> faces;
    std::map<std::string, std::string> languages;  // catalogue language -> face id
    int fallback = FontLibrary::NO_FACE;
    int primary = FontLibrary::NO_FACE;
    std::string language;
    unsigned version = 1;
    // Empty until Shaping has made its test, then the remembered answer.
    std::optional<bool> shaping;
};

FontLibraryState& SharedFontLibrary()
{
    static FontLibraryState state;
    return state;
}

std::string FontLibraryLower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) {
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which bytes above 127 have where char is signed.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// A plain file name: fonts.json may not reach outside the fonts folder.
bool PlainFileName(const std::string& name)
{
    // Two dots in a row are refused anywhere in the name, so "a..b.ttf" fails as well. An empty
    // name fails too, which is how a face without a "regular" entry gets rejected.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

bool ReadFace(const std::string& file, FaceFile& out)
{
    if (!PlainFileName(file)) {
        spdlog::error("Fonts: \"{}\" is not a file name in the fonts folder", file);
        return false;
    }
    // Resource paths carry no extension: "NotoSans-Regular.ttf" is cut at its last dot and becomes
    // "Fonts/NotoSans-Regular".
    const auto dot = file.rfind('.');
    const std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
    if (!Resources::Exists("Fonts/" + stem, ResourceKind::Bytes)) {
        spdlog::error("Fonts: {} is missing", file);
        return false;
    }
    out.path = "Fonts/" + stem;
    return true;
}

// The file's bytes, read on first need; false (logged once) when they cannot be.
bool ReadBytes(FaceFile& file)
{
    if (!file.bytes.empty()) {
        return true;
    }
    if (file.readFailed) {
        return false;
    }
    std::optional<std::vector<std::uint8_t>> bytes = Resources::LoadBytes(file.path);
    if (!bytes || bytes->empty()) {
        spdlog::error("Fonts: {} could not be read", file.path);
        file.readFailed = true;
        return false;
    }
    file.bytes = std::move(*bytes);
    return true;
}

void Load()
{
    FontLibraryState& s = SharedFontLibrary();
    if (s.loaded) {
        return;
    }
    // Set before any work, so a failed load is not repeated, nor its error logged again, on each
    // later call. Only Reset allows another try.
    s.loaded = true;
    if (!TTF_WasInit()) {
        if (TTF_Init() != 0) {
            spdlog::error("Fonts: SDL_ttf did not start: {}", TTF_GetError());
            return;
        }
        s.ttfStarted = true;
    }
    std::optional<nlohmann::json> doc = Resources::LoadJson("Fonts/fonts");
    if (!doc || !doc->is_object()) {
        spdlog::error("Fonts: Fonts/fonts.json is missing or not an object; labels show no text");
        return;
    }
    if (const auto faces = doc->find("faces"); faces != doc->end() && faces->is_object()) {
        for (const auto& [id, files] : faces->items()) {
            auto face = std::make_unique<Face>();
            face->id = id;
            const std::string regular = files.is_object() ? files.value("regular", std::string()) : std::string();
            // A face must have its regular file. Without it the face is dropped and takes up no
            // index.
            if (!ReadFace(regular, face->regular)) {
                continue;
            }
            const std::string bold = files.is_object() ? files.value("bold", std::string()) : std::string();
            // A missing bold file does not cost the face: its path stays empty, and FileOf then
            // picks the regular file.
            if (!bold.empty() && !ReadFace(bold, face->bold)) {
                face->bold.path.clear();
            }
            s.faces.push_back(std::move(face));
        }
    }
    if (const auto langs = doc->find("languages"); langs != doc->end() && langs->is_object()) {
        for (const auto& [code, face] : langs->items()) {
            if (face.is_string()) {
                s.languages[FontLibraryLower(code)] = face.get<std::string>();
            }
        }
    }
    if (s.faces.empty()) {
        spdlog::error("Fonts: no face could be read; labels show no text");
        return;
    }
    // FindFace reads the list without calling Load, so it can be used here while loading is still
    // under way. An unknown or absent fallback id gives the first face.
    s.fallback = FontLibrary::FindFace(doc->value("fallback", std::string()));
    if (s.fallback == FontLibrary::NO_FACE) {
        s.fallback = 0;
    }
    s.primary = s.fallback;
    // Until SetLanguage is called, the language is the fallback face's id rather than a language
    // code.
    s.language = s.faces[static_cast<std::size_t>(s.fallback)]->id;
    s.ready = true;
}

FaceFile* FileOf(int face, bool bold)
{
    FontLibraryState& s = SharedFontLibrary();
    if (face < 0 || face >= static_cast<int>(s.faces.size())) {
        return nullptr;
    }
    Face& f = *s.faces[static_cast<std::size_t>(face)];
    return bold && !f.bold.path.empty() ? &f.bold : &f.regular;
}

// Language tags: the script or region decides between the two Chinese faces.
std::string FaceForTag(const std::string& tag)
{
    const std::string primary = tag.substr(0, tag.find_first_of("-_"));
    if (primary == "zh") {
        // Expects a lower-case tag. "zh-tw" and "zh-hant" give "zh-Hant", while "zh" alone or
        // "zh-cn" gives "zh-Hans".
        const bool traditional = tag.find("hant") != std::string::npos || tag.find("tw") != std::string::npos ||
                                 tag.find("hk") != std::string::npos || tag.find("mo") != std::string::npos;
        return traditional ? "zh-Hant" : "zh-Hans";
    }
    if (primary == "th") {
        return "thai";
    }
    return primary;
}

}  // namespace

bool FontLibrary::Ready()
{
    Load();
    return SharedFontLibrary().ready;
}

int FontLibrary::FaceCount() { return static_cast<int>(SharedFontLibrary().faces.size()); }

// An index out of range, NO_FACE included, gives a reference to a static empty string. A reference
// to a real id lasts only until Reset.
const std::string& FontLibrary::FaceId(int face)
{
    static const std::string NONE;
    const FontLibraryState& s = SharedFontLibrary();
    return face >= 0 && face < FaceCount() ? s.faces[static_cast<std::size_t>(face)]->id : NONE;
}

int FontLibrary::FindFace(std::string_view id)
{
    const FontLibraryState& s = SharedFontLibrary();
    for (std::size_t i = 0; i < s.faces.size(); ++i) {
        if (UIJson::EqualsIgnoreCase(s.faces[i]->id, id)) {
            return static_cast<int>(i);
        }
    }
    return NO_FACE;
}

namespace {

// The face a code names, or none.
int LookupFace(std::string_view code)
{
    const FontLibraryState& s = SharedFontLibrary();
    // Catalogue keys were lowered when loaded, so "zh-TW" is looked up as "zh_tw" and matches an
    // entry written "ZH_TW". If no entry leads to a loaded face, the code is tried as a face id,
    // and after that as a language tag.
    std::string key = FontLibraryLower(code);
    std::replace(key.begin(), key.end(), '-', '_');
    int face = FontLibrary::NO_FACE;
    if (const auto it = s.languages.find(key); it != s.languages.end()) {
        face = FontLibrary::FindFace(it->second);
    }
    if (face == FontLibrary::NO_FACE) {
        face = FontLibrary::FindFace(code);
    }
    if (face == FontLibrary::NO_FACE) {
        face = FontLibrary::FindFace(FaceForTag(FontLibraryLower(code)));
    }
    return face;
}

}  // namespace

int FontLibrary::FaceForLanguage(std::string_view code)
{
    if (!Ready()) {
        return NO_FACE;
    }
    const int face = LookupFace(code);
    return face == NO_FACE ? SharedFontLibrary().fallback : face;
}

bool FontLibrary::SetLanguage(std::string_view code)
{
    if (!Ready()) {
        return false;
    }
    FontLibraryState& s = SharedFontLibrary();
    int face = LookupFace(code);
    // English is the fallback face's own language, whatever the catalogue calls it.
    const bool known = face != NO_FACE || FaceForTag(FontLibraryLower(code)) == "en";
    if (face == NO_FACE) {
        face = s.fallback;
    }
    // Stored as given even when the code is unknown and the fallback face is used.
    s.language = std::string(code);
    // Two languages sharing a face leave the version alone, so switching between them does not
    // mark layouts as outdated.
    if (face != s.primary) {
        s.primary = face;
        ++s.version;
        spdlog::info("Fonts: {} is shown with the {} face", code, FaceId(face));
    }
    return known;
}

const std::string& FontLibrary::Language() { return SharedFontLibrary().language; }

int FontLibrary::PrimaryFace()
{
    Load();
    return SharedFontLibrary().primary;
}

unsigned FontLibrary::Version() { return SharedFontLibrary().version; }

TTF_Font* FontLibrary::Font(int face, bool bold, int pixelSize)
{
    if (!Ready()) {
        return nullptr;
    }
    FaceFile* file = FileOf(face, bold);
    if (!file) {
        return nullptr;
    }
    // Clamped before the cache lookup, so requests for 600 and 900 px share the 512 px font.
    pixelSize = std::clamp(pixelSize, 1, 512);
    if (const auto it = file->sizes.find(pixelSize); it != file->sizes.end()) {
        return it->second.get();
    }
    // SDL_RWFromConstMem does not copy, so the face's bytes must stay in place for as long as the
    // font is open.
    SDL_RWops* rw =
        ReadBytes(*file) ? SDL_RWFromConstMem(file->bytes.data(), static_cast<int>(file->bytes.size())) : nullptr;
    // The 1 passes ownership of rw to SDL_ttf, which closes it along with the font, or at once if
    // opening fails.
    FontPtr font(rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr);
    if (!font) {
        spdlog::error("Fonts: {} at {} px could not be opened: {}", FaceId(face), pixelSize, TTF_GetError());
        // Remembering the failure makes the next request for this size return null from the cache
        // without a second attempt or log line.
        file->sizes.emplace(pixelSize, nullptr);
        return nullptr;
    }
    TTF_SetFontHinting(font.get(), TTF_HINTING_LIGHT);
    if (bold && file == FileOf(face, false)) {
        TTF_SetFontStyle(font.get(), TTF_STYLE_BOLD);
    }
    TTF_Font* raw = font.get();
    file->sizes.emplace(pixelSize, std::move(font));
    return raw;
}

bool FontLibrary::HasGlyph(int face, char32_t cp)
{
    // Asking about a glyph opens the face at 16 px, which reads its file if no font has needed it
    // yet.
    TTF_Font* font = Font(face, false, 16);
    return font && TTF_GlyphIsProvided32(font, static_cast<Uint32>(cp)) != 0;
}

int FontLibrary::FaceFor(char32_t cp, int preferred)
{
    if (!Ready()) {
        return NO_FACE;
    }
    const FontLibraryState& s = SharedFontLibrary();
    // NO_FACE or a stale index means no preference, and the primary face takes its place.
    if (preferred < 0 || preferred >= FaceCount()) {
        preferred = s.primary;
    }
    if (HasGlyph(preferred, cp)) {
        return preferred;
    }
    if (s.fallback != preferred && HasGlyph(s.fallback, cp)) {
        return s.fallback;
    }
    // Comes last because each test may load another face file. With four faces, preferred 2 and
    // fallback 0, the order tried is 2, 0, 1, 3.
    for (int f = 0; f < FaceCount(); ++f) {
        if (f != preferred && f != s.fallback && HasGlyph(f, cp)) {
            return f;
        }
    }
    // No face has the character, yet the caller still gets a usable index instead of NO_FACE.
    return preferred;
}

bool FontLibrary::Shaping()
{
    FontLibraryState& s = SharedFontLibrary();
    if (!s.shaping) {
        TTF_Font* font = Font(PrimaryFace(), false, 16);
        // Works as a probe: without HarfBuzz, SDL_ttf rejects a script name with a nonzero result.
        // If no font could be opened the answer is false as well, but no warning is logged.
        s.shaping = font && TTF_SetFontScriptName(font, "Latn") == 0;
        if (font && !*s.shaping) {
            spdlog::warn("Fonts: SDL_ttf is built without HarfBuzz; Thai and other complex scripts are not shaped");
        }
    }
    return *s.shaping;
}

std::size_t FontLibrary::OpenFontCount()
{
    std::size_t n = 0;
    for (const auto& f : SharedFontLibrary().faces) {
        n += f->regular.sizes.size() + f->bold.sizes.size();
    }
    return n;
}

std::size_t FontLibrary::FaceBytesRead()
{
    std::size_t n = 0;
    for (const auto& f : SharedFontLibrary().faces) {
        n += f->regular.bytes.size() + f->bold.bytes.size();
    }
    return n;
}

void FontLibrary::Reset()
{
    FontLibraryState& s = SharedFontLibrary();
    const bool started = s.ttfStarted;
    // Destroying the faces closes their fonts, which has to happen before TTF_Quit below. Pointers
    // that Font returned earlier are invalid from here on.
    s.faces.clear();
    s.languages.clear();
    s.loaded = false;
    s.ready = false;
    s.fallback = s.primary = NO_FACE;
    s.language.clear();
    s.shaping.reset();
    // Raised rather than set back to 1, so a version remembered from before the reset does not
    // match the new one.
    ++s.version;
    if (started) {
        TTF_Quit();
    }
    s.ttfStarted = false;
}

}  // namespace eng
