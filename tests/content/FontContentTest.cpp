// The fonts under Fonts/: every face opens, and every text has a glyph in the face its language uses.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/res/Resources.h"
#include "support/SdlSurface.h"

namespace fs = std::filesystem;

namespace {

// Closes the font when its owner goes out of scope. unique_ptr does not call this for null, so a
// failed open needs no special care.
struct FontDeleter {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using FontPtr = std::unique_ptr<TTF_Font, FontDeleter>;

// Code points of UTF-8 text; a broken sequence gives U+FFFD so it fails the glyph check visibly.
std::vector<std::uint32_t> CodePoints(std::string_view text)
{
    std::vector<std::uint32_t> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // Counts the continuation bytes that follow the lead byte; 4 marks a byte that cannot
        // start a sequence.
        std::size_t extra = 4;  // not a lead byte
        if (lead < 0x80) {
            extra = 0;
        } else if ((lead >> 5) == 0x6) {
            extra = 1;
        } else if ((lead >> 4) == 0xE) {
            extra = 2;
        } else if ((lead >> 3) == 0x1E) {
            extra = 3;
        }
        // The second condition catches a sequence cut off by the end of the text, which keeps the
        // loop below from reading past it.
        if (extra == 4 || i + extra >= text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
        // three extra bytes. For C3 A9 this gives 3, and the loop then makes (3 << 6) | 0x29 =
        // 0xE9.
        std::uint32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        bool ok = true;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            ok = ok && (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        // After a broken sequence only the lead byte is skipped, so a valid character right behind
        // it is still read.
        i += ok ? extra + 1 : 1;
    }
    return out;
}

// The shaper splits some characters into others before it looks up glyphs (Thai SARA AM becomes
// NIKHAHIT and SARA AA), so the face needs those parts too.
struct ShaperSplit {
    // Matched against each code point of a text; on a match both parts are required in addition to
    // the character itself.
    std::uint32_t from;
    std::uint32_t parts[2];
};
constexpr ShaperSplit SHAPER_SPLITS[] = {{0x0E33, {0x0E4D, 0x0E32}}};

// Column name -> every text of that column, from a tab-separated table (line 2 names the columns).
std::map<std::string, std::vector<std::string>> ReadColumns(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(all, line)) {
        // getline splits at the line feed only, so a file with CRLF endings would leave a carriage
        // return at the end of the last field.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Blank lines are dropped before counting, so the column names come from the second line
        // that is not blank.
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    const auto split = [](const std::string& row) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        // Empty fields are kept, so later columns do not shift: "a", tab, tab, "b" gives "a", ""
        // and "b". What follows the last tab is added after the loop.
        for (std::size_t tab; (tab = row.find('\t', start)) != std::string::npos; start = tab + 1) {
            fields.push_back(row.substr(start, tab - start));
        }
        fields.push_back(row.substr(start));
        return fields;
    };
    std::map<std::string, std::vector<std::string>> columns;
    // Without a row of names there are no columns to fill; the caller notices because the "Key"
    // column is absent.
    if (lines.size() < 2) {
        return columns;
    }
    const auto names = split(lines[1]);
    for (std::size_t r = 2; r < lines.size(); ++r) {
        const auto fields = split(lines[r]);
        // Rows may be shorter or longer than the row of names: absent fields are skipped and
        // surplus ones ignored.
        for (std::size_t c = 0; c < fields.size() && c < names.size(); ++c) {
            columns[names[c]].push_back(fields[c]);
        }
    }
    return columns;
}

class FontContent : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
        std::ifstream in(eng::Resources::Root() / "Fonts" / "fonts.json");
        // With exceptions turned off, a missing or broken file gives a discarded value instead of
        // a throw. Each test therefore checks is_object before it indexes the manifest.
        manifest = nlohmann::json::parse(in, nullptr, false);
    }

    // Fonts must be closed before this, so tests hold them in local FontPtr objects and never in
    // the fixture.
    static void TearDownTestSuite() { TTF_Quit(); }

    static FontPtr Open(const std::string& file)
    {
        const fs::path path = eng::Resources::Root() / "Fonts" / file;
        // The size of 32 has no bearing on the checks: which glyphs a face provides does not
        // depend on it.
        FontPtr font(TTF_OpenFont(path.string().c_str(), 32));
        // Records a failure but still returns, so a caller that uses the font must assert that it
        // is not null.
        EXPECT_TRUE(font) << file << ": " << TTF_GetError();
        return font;
    }

    // Both weights of the face a language column is drawn with.
    static std::vector<std::string> FilesOfColumn(const std::string& column)
    {
        std::string face = manifest["fallback"].get<std::string>();
        // Asking first matters, because indexing a mutable json object with an unknown key would
        // insert a null entry into the shared manifest.
        if (manifest["languages"].contains(column)) {
            face = manifest["languages"][column].get<std::string>();
        }
        std::vector<std::string> files;
        for (const auto& [weight, file] : manifest["faces"][face].items()) {
            files.push_back(file.get<std::string>());
        }
        return files;
    }

    // The characters of the texts that the font lacks, as "U+XXXX" words.
    static std::string Missing(TTF_Font* font, const std::vector<std::string>& texts)
    {
        // The set reports each missing character once and in code point order, however many texts
        // use it.
        std::set<std::uint32_t> missing;
        for (const std::string& text : texts) {
            for (const std::uint32_t cp : CodePoints(text)) {
                // The character stays in the list beside its parts, so U+0E33 asks for three
                // glyphs: U+0E33, U+0E4D and U+0E32.
                std::vector<std::uint32_t> needed{cp};
                for (const ShaperSplit& split : SHAPER_SPLITS) {
                    if (split.from == cp) {
                        needed.insert(needed.end(), std::begin(split.parts), std::end(split.parts));
                    }
                }
                for (const std::uint32_t n : needed) {
                    // Control characters below 0x20, such as line breaks, are not drawn and need
                    // no glyph.
                    if (n >= 0x20 && !TTF_GlyphIsProvided32(font, n)) {
                        missing.insert(n);
                    }
                }
            }
        }
        std::string out;
        for (const std::uint32_t cp : missing) {
            // The longest word is "U+10FFFF " with 9 characters and the terminator, which fits in
            // 16 bytes.
            char buf[16];
            std::snprintf(buf, sizeof buf, "U+%04X ", cp);
            out += buf;
        }
        return out;
    }

    static inline nlohmann::json manifest;
};

}  // namespace

TEST_F(FontContent, EveryFaceOpensInBothWeights)
{
    ASSERT_TRUE(manifest.is_object()) << "fonts.json missing or broken";
    ASSERT_TRUE(manifest["faces"].contains(manifest["fallback"].get<std::string>()));
    for (const auto& [face, weights] : manifest["faces"].items()) {
        SCOPED_TRACE(face);
        for (const char* weight : {"regular", "bold"}) {
            ASSERT_TRUE(weights.contains(weight)) << weight;
            // The check is inside Open, and the returned temporary closes the font at once.
            Open(weights[weight].get<std::string>());
        }
    }
    // Each language has to point to a listed face; with an unknown name FilesOfColumn would find
    // no files and the glyph tests would have nothing to check.
    for (const auto& [column, face] : manifest["languages"].items()) {
        EXPECT_TRUE(manifest["faces"].contains(face.get<std::string>())) << column;
    }
}

TEST_F(FontContent, LanguageNamesAndNumbersHaveGlyphsInTheirOwnFace)
{
    ASSERT_TRUE(manifest.is_object());
    struct Case {
        const char* column;
        const char* displayName;
    };
    const Case cases[] = {
        {"Key", "English"}, {"CN", "简体中文"}, {"ZH_TW", "繁體中文"}, {"DE", "Deutsch"}, {"ES", "Español"},
        {"FR", "français"}, {"ID", "Bahasa Indonesia"}, {"IT", "Italiano"}, {"JA", "日本語"}, {"KO", "한국인"},
        {"PT", "português"}, {"RU", "русский"}, {"TH", "ไทย"}, {"TR", "Türk"}, {"VI", "Tiếng Việt"},
    };
    // Numbers are formatted into texts of every language ("Level {0}", "Day 3").
    const std::string digits = "0123456789{}%+-:/.,!?";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        for (const std::string& file : FilesOfColumn(c.column)) {
            const FontPtr font = Open(file);
            ASSERT_TRUE(font);
            // An empty result means full coverage; on failure the comparison prints the missing
            // code points themselves.
            EXPECT_EQ(Missing(font.get(), {c.displayName, digits}), "") << file;
        }
    }
}

TEST_F(FontContent, EveryInterfaceTextHasGlyphsInTheFaceOfItsLanguage)
{
    ASSERT_TRUE(manifest.is_object());
    const auto table = eng::Resources::Resolve("refdata/language", eng::ResourceKind::Text);
    if (!table) {
        GTEST_SKIP() << "no language table";
    }
    const auto columns = ReadColumns(*table);
    // Guards against a misread table: with no columns at all, the loop below would pass without
    // checking a single text.
    ASSERT_TRUE(columns.count("Key"));
    for (const auto& [column, texts] : columns) {
        SCOPED_TRACE(column);
        // A column without an entry under "languages" is checked against the fallback face, so
        // each column of the table is covered.
        for (const std::string& file : FilesOfColumn(column)) {
            const FontPtr font = Open(file);
            ASSERT_TRUE(font);
            EXPECT_EQ(Missing(font.get(), texts), "") << file;
        }
    }
}

TEST_F(FontContent, EveryFaceKeepsTheLayoutTablesShapingNeeds)
{
    ASSERT_TRUE(manifest.is_object());
    // Thai stacks its vowel and tone marks through these; a subset without them draws marks on top of
    // each other.
    for (const auto& [face, weights] : manifest["faces"].items()) {
        for (const auto& [weight, file] : weights.items()) {
            SCOPED_TRACE(file.get<std::string>());
            std::ifstream in(eng::Resources::Root() / "Fonts" / file.get<std::string>(), std::ios::binary);
            // The file starts with a 12-byte header that holds the number of tables as a
            // big-endian 16-bit value at bytes 4 and 5; bytes 00 12 mean 18 tables.
            std::vector<unsigned char> head(12);
            ASSERT_TRUE(in.read(reinterpret_cast<char*>(head.data()), 12));
            const int tables = head[4] << 8 | head[5];
            std::set<std::string> tags;
            for (int t = 0; t < tables; ++t) {
                // The table records follow directly, 16 bytes each, with the tag in the first
                // four.
                char record[16];
                ASSERT_TRUE(in.read(record, 16));
                // The length is given explicitly because a tag has no terminating zero.
                tags.emplace(record, 4);
            }
            // Besides the two layout tables, cmap is required because it maps characters to
            // glyphs.
            for (const char* tag : {"GSUB", "GPOS", "cmap"}) {
                EXPECT_TRUE(tags.count(tag)) << tag;
            }
        }
    }
}
