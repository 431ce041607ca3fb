// Every text key the game's code and interface files use has a full row in refdata/language, and every
// character of every row can be drawn by the face its language is shown with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <SDL2/SDL_ttf.h>
#include <nlohmann/json.hpp>

#include "Data/D2TableMgr.h"
#include "engine/res/Resources.h"
#include "engine/ui/Utf8.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Key is in the list too, so its own cell is checked for text and glyphs like the translations.
const std::vector<std::string> COLUMNS = {"Key", "CN", "DE", "ES", "FR", "ID", "IT", "JA",
                                          "KO",  "PT", "RU", "TH", "TR", "VI", "ZH_TW"};

std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// A C++ string literal's body as the program sees it.
std::string Unescape(const std::string& body)
{
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\' || i + 1 == body.size()) {
            out += body[i];
            continue;
        }
        const char next = body[++i];
        // Only n and t are translated. Any other character after a backslash stands for itself,
        // which covers quotes and backslashes; a lone backslash at the very end is kept by the
        // branch above.
        out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    }
    return out;
}

// One place where a key is used; where only serves to point a failure message at the file or node.
struct Use {
    std::string key;
    std::string where;
};

void ScanSource(const fs::path& file, std::vector<Use>& uses)
{
    // Group 1 is the literal after a comma in a SetText or SetTextFormat call, group 2 the first
    // argument of a GetValue call. The [^;"] part cannot cross a semicolon or another quote, so
    // SetText(label, dynamicKey); matches nothing instead of borrowing a literal from a later
    // statement.
    static const std::regex call(
        R"((?:Util::SetTextFormat|Util::SetText)\s*\([^;"]*?,\s*"((?:[^"\\]|\\.)*)\"|RefLanguage::GetValue(?:Param|In)?\s*\(\s*"((?:[^"\\]|\\.)*)\")");
    const std::string text = ReadFile(file);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it) {
        const std::string body = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
        uses.push_back({Unescape(body), file.string()});
    }
}

// LangProxy components of authored objects: their key, or else the text of the label beside them.
void ScanNode(const nlohmann::json& node, const std::string& where, std::vector<Use>& uses)
{
    // Also ends the walk for JSON that failed to parse: UsedKeys parses with exceptions off, and
    // the discarded value it then gets is not an object.
    if (!node.is_object()) {
        return;
    }
    if (const auto comps = node.find("components"); comps != node.end() && comps->is_array()) {
        std::string labelText;
        const nlohmann::json* proxy = nullptr;
        for (const nlohmann::json& c : *comps) {
            const std::string type = c.value("type", "");
            if (type == "Label") {
                labelText = c.value("text", "");
            } else if (type == "LangProxy") {
                proxy = &c;
            }
        }
        // Decided only after the loop, since the Label may stand before or after the LangProxy in
        // the array. A node without a LangProxy adds nothing, whatever its label says.
        if (proxy) {
            const std::string key = proxy->value("key", "");
            const std::string used = key.empty() ? labelText : key;
            if (!used.empty()) {
                uses.push_back({used, where + " (" + node.value("name", "?") + ")"});
            }
        }
    }
    if (const auto children = node.find("children"); children != node.end() && children->is_array()) {
        for (const nlohmann::json& child : *children) {
            ScanNode(child, where, uses);
        }
    }
}

// The paths are relative, so the test has to run from the folder that holds game and assets. A
// missing game folder throws, while a missing asset folder is skipped.
std::vector<Use> UsedKeys()
{
    std::vector<Use> uses;
    for (const auto& entry : fs::recursive_directory_iterator("game")) {
        if (entry.is_regular_file() && entry.path().extension() == ".cpp") {
            ScanSource(entry.path(), uses);
        }
    }
    for (const char* folder : {"assets/ui", "assets/Prefabs"}) {
        if (!fs::exists(folder)) {
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file() && entry.path().extension() == ".json") {
                const nlohmann::json doc = nlohmann::json::parse(ReadFile(entry.path()), nullptr, false);
                ScanNode(doc, entry.path().string(), uses);
            }
        }
    }
    return uses;
}

// Gives an empty table when the text cannot be loaded, so a caller that needs rows must check for
// that first.
D2Table LanguageTable()
{
    const auto text = eng::Resources::LoadText("refdata/language");
    return text ? D2TableMgr::LoadTableByText("language", *text, 2, 3) : D2Table{};
}

// Lets unique_ptr close a font through the library's own call instead of delete.
struct FontCloser {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};

}  // namespace

TEST(LanguageKeys, ScannerFindsKeysInCallsAndAuthoredLabels)
{
    const TempFolder scratch("langkeys");
    const fs::path& dir = scratch.Path();
    fs::create_directories(dir);
    // Four calls, three keys: the last passes a variable and must not be picked up. The escaped
    // quotes check that Unescape is applied to what the pattern captured.
    std::ofstream(dir / "a.cpp") << "Util::SetText(txtTitle, \"Play\");\n"
                                    "Util::SetTextFormat(m_level, \"Level {0}\", {fmt::to_string(n)});\n"
                                    "auto s = RefLanguage::GetValue(\"Say \\\"hi\\\"\");\n"
                                    "Util::SetText(label, dynamicKey);\n";
    std::vector<Use> uses;
    ScanSource(dir / "a.cpp", uses);
    // A has a LangProxy without a key and falls back to its label, Continue. B's own key, Hard,
    // wins over its label x. C has no LangProxy, so its text is ignored.
    const nlohmann::json node = {
        {"name", "Root"},
        {"children",
         {{{"name", "A"}, {"components", {{{"type", "Label"}, {"text", "Continue"}}, {{"type", "LangProxy"}}}}},
          {{"name", "B"}, {"components", {{{"type", "Label"}, {"text", "x"}}, {{"type", "LangProxy"}, {"key", "Hard"}}}}},
          {{"name", "C"}, {"components", {{{"type", "Label"}, {"text", "not a key"}}}}}}}};
    ScanNode(node, "test", uses);
    std::vector<std::string> keys;
    for (const Use& u : uses) {
        keys.push_back(u.key);
    }
    // The order matters: source calls as they appear in the file, then nodes from the first child
    // to the last.
    EXPECT_EQ(keys, (std::vector<std::string>{"Play", "Level {0}", "Say \"hi\"", "Continue", "Hard"}));
}

TEST(LanguageKeys, EveryKeyUsedHasAFullRow)
{
    const D2Table table = LanguageTable();
    ASSERT_FALSE(table.empty()) << "refdata/language is missing or empty";
    std::map<std::string, const D2Row*> rows;
    for (const auto& [key, row] : table) {
        // Holds pointers into table, which therefore has to outlive rows and stay unchanged.
        rows[key] = &row;
    }
    for (const Use& use : UsedKeys()) {
        SCOPED_TRACE(use.where);
        const auto found = rows.find(use.key);
        // A missing row ends the test at once because found is dereferenced next; missing cells
        // are only noted, so one run lists every empty column of a row.
        ASSERT_NE(found, rows.end()) << "no row for \"" << use.key << "\"";
        for (const std::string& column : COLUMNS) {
            const auto cell = found->second->find(column);
            EXPECT_TRUE(cell != found->second->end() && !cell->second.empty())
                << "\"" << use.key << "\" has no " << column << " text";
        }
    }
}

TEST(LanguageKeys, EveryCharacterHasAGlyphInItsLanguagesFace)
{
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    const auto catalogue = eng::Resources::LoadJson("Fonts/fonts.json");
    ASSERT_TRUE(catalogue.has_value());
    std::map<std::string, std::unique_ptr<TTF_Font, FontCloser>> faces;
    for (const auto& [id, files] : (*catalogue)["faces"].items()) {
        // Only the stem of the catalogue's file name is passed on, leaving Resolve to find the
        // file with its extension.
        const auto path = eng::Resources::Resolve("Fonts/" + fs::path(files.value("regular", "")).stem().string(),
                                                  eng::ResourceKind::Any);
        ASSERT_TRUE(path.has_value()) << id;
        faces[id].reset(TTF_OpenFont(path->string().c_str(), 16));
        ASSERT_NE(faces[id], nullptr) << id << ": " << TTF_GetError();
    }
    // The last alternative is a backslash followed by the letter n, as written in the table, not a
    // real line break. Each match becomes a space: "<color=#FF0000>Go</color>" turns into " Go ",
    // so tag characters are not demanded of the face.
    static const std::regex markup(R"(<color=#[0-9A-Fa-f]{6,8}>|</color>|\\n)");
    // Placeholders become numbers; Thai SARA AM is drawn as NIKHAHIT + SARA AA by the shaper.
    const std::string extra = "0123456789";
    for (const auto& [key, row] : LanguageTable()) {
        for (const std::string& column : COLUMNS) {
            // A column the catalogue does not list, falls back to the latin face. The at calls
            // here throw if a face or a cell is absent.
            const std::string faceId = (*catalogue)["languages"].value(column, std::string("latin"));
            TTF_Font* face = faces.at(faceId).get();
            const std::string text = std::regex_replace(row.at(column), markup, " ") + extra;
            for (std::size_t at = 0; at < text.size();) {
                // Next moves at past the character it decodes, which is why the loop header has no
                // step of its own.
                const char32_t c = eng::Utf8::Next(text, at);
                std::vector<char32_t> needed{c};
                if (c == 0x0E33) {
                    needed = {0x0E4D, 0x0E32};
                }
                for (const char32_t n : needed) {
                    EXPECT_TRUE(TTF_GlyphIsProvided32(face, n))
                        << column << " (" << faceId << ") lacks U+" << std::hex << static_cast<unsigned>(n)
                        << " in \"" << row.at(column) << "\" of \"" << key << "\"";
                }
            }
        }
    }
    // The fonts must be closed while the library is still running. Left to the end of the scope,
    // the map would close them after TTF_Quit.
    faces.clear();
    TTF_Quit();
}
