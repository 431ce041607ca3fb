/*
 * Converts the level progression config between JSON and its structs. Load and FromJsonText obtain
 * a document and hand it to FromJson, which reads member by member through ConfigReader; ToJson
 * writes the same members back. Reading is lenient: a missing or null member keeps its default
 * silently, and one of the wrong type keeps it with a logged problem. Only a missing, unparsable
 * or non-object document gives no config. ConfigWhere carries the position along, so that a
 * problem can name the exact element.
 */
#include "Levels/LevelProgressionConfig.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/res/Resources.h"

namespace {

using nlohmann::json;

// ConfigWhere a value sits in the document; spelled out only when a misfit is reported, since a config holds
// thousands of list elements.
class ConfigWhere {
public:
    // Keeps only the address of the string, which must outlive this object.
    ConfigWhere(const std::string& base) : m_base(&base) {}  // NOLINT: a place is often just a name
    // A literal has no std::string to point at, so it is stored here and m_base points into this
    // same object. Pass a ConfigWhere by reference: a copy would still point at the original's
    // m_owned.
    ConfigWhere(const char* base) : m_owned(base), m_base(&m_owned) {}  // NOLINT
    ConfigWhere(const std::string& base, std::size_t index) : m_base(&base), m_index(index), m_indexed(true) {}

    // Base "LevelBuckets" with index 3 gives "LevelBuckets[3]".
    std::string Text() const { return m_indexed ? fmt::format("{}[{}]", *m_base, m_index) : *m_base; }

private:
    std::string m_owned;
    const std::string* m_base;
    std::size_t m_index = 0;
    bool m_indexed = false;
};

// Reads members by name and reports every misfit with its place in the document.
class ConfigReader {
public:
    // problems may be null, in which case misfits are only logged. The list stays the caller's and
    // must outlive the reader.
    explicit ConfigReader(std::vector<std::string>* problems) : m_problems(problems) {}

    void Read(const json& obj, const char* member, const ConfigWhere& where, std::int32_t& out) const
    {
        const json* value = Find(obj, member);
        if (!value) {
            return;
        }
        // nlohmann stores 3.0 as a float, so it is refused here although its value is whole.
        if (!value->is_number_integer()) {
            Misfit(where, member, "an integer");
            return;
        }
        out = value->get<std::int32_t>();
    }

    // Integers are accepted as well, so 2 and 2.0 both work.
    void Read(const json& obj, const char* member, const ConfigWhere& where, float& out) const
    {
        const json* value = Find(obj, member);
        if (!value) {
            return;
        }
        if (!value->is_number()) {
            Misfit(where, member, "a number");
            return;
        }
        out = value->get<float>();
    }

    // Takes a name or the number of the enum value, so 1 gives Hard. An unknown name and a number
    // such as 4 fall through to the same report.
    void Read(const json& obj, const char* member, const ConfigWhere& where, LevelDifficulty& out) const
    {
        const json* value = Find(obj, member);
        if (!value) {
            return;
        }
        if (value->is_string()) {
            if (const auto parsed = ParseLevelDifficulty(value->get_ref<const std::string&>())) {
                out = *parsed;
                return;
            }
        } else if (value->is_number_integer()) {
            const auto n = value->get<std::int64_t>();
            // Checked before the cast so that out never holds a value outside the enum. A
            // difficulty added after Nightmare needs this bound moved.
            if (n >= 0 && n <= static_cast<std::int64_t>(LevelDifficulty::Nightmare)) {
                out = static_cast<LevelDifficulty>(n);
                return;
            }
        }
        Misfit(where, member, "a difficulty name");
    }

    // An element that is not a string stays in the list as an empty string and is reported by its
    // index, e.g. "LevelNames[4] is not a string".
    void Read(const json& obj, const char* member, const ConfigWhere& where, std::vector<std::string>& out) const
    {
        ReadList(obj, member, where, out, [&](const json& item, const ConfigWhere& at, std::string& s) {
            if (!item.is_string()) {
                Misfit(at, "", "a string");
                return;
            }
            s = item.get<std::string>();
        });
    }

    void Read(const json& obj, const char* member, const ConfigWhere& where, std::vector<std::int32_t>& out) const
    {
        ReadList(obj, member, where, out, [&](const json& item, const ConfigWhere& at, std::int32_t& n) {
            if (!item.is_number_integer()) {
                Misfit(at, "", "an integer");
                return;
            }
            n = item.get<std::int32_t>();
        });
    }

    // A list of records; each element is read by the given function. Broken elements keep their
    // place (with defaults) so that the indices of the others do not shift.
    template <class T, class ReadElement>
    void ReadList(const json& obj, const char* member, const ConfigWhere& where, std::vector<T>& out,
                  ReadElement readElement) const
    {
        const json* value = Find(obj, member);
        if (!value) {
            return;
        }
        // Tested before out is touched, so a member of the wrong type leaves the previous content
        // in place.
        if (!value->is_array()) {
            Misfit(where, member, "an array");
            return;
        }
        // Clearing before the resize makes each element start from its defaults; resize alone
        // would keep old elements, and a broken entry would then show stale values.
        out.clear();
        out.resize(value->size());
        // Built once and kept for the whole loop, because each ConfigWhere below points at it.
        const std::string at = Join(where, member);
        for (std::size_t i = 0; i < value->size(); ++i) {
            readElement((*value)[i], ConfigWhere(at, i), out[i]);
        }
    }

    // find() on a JSON value that is not an object just finds nothing, so without this check a
    // broken record would turn into defaults with no report.
    bool RequireObject(const json& value, const ConfigWhere& where) const
    {
        if (!value.is_object()) {
            Misfit(where, "", "an object");
            return false;
        }
        return true;
    }

    // Either part may be empty. "LevelBuckets[3]" and "LevelNames" give
    // "LevelBuckets[3].LevelNames"; a top-level member is just its name, and an element without a
    // member is just its place.
    static std::string Join(const ConfigWhere& where, const char* member)
    {
        const std::string text = where.Text();
        if (text.empty()) {
            return member;
        }
        return *member ? fmt::format("{}.{}", text, member) : text;
    }

private:
    // Null counts as absent, so it is not reported as a misfit. The pointer leads into obj and is
    // valid only while the document lives unchanged.
    static const json* Find(const json& obj, const char* member)
    {
        const auto it = obj.find(member);
        if (it == obj.end() || it->is_null()) {
            return nullptr;
        }
        return &*it;
    }

    // Only reports; the default survives because callers return without writing to out. The text
    // is logged before it is moved into the list.
    void Misfit(const ConfigWhere& where, const char* member, const char* expected) const
    {
        std::string problem = fmt::format("{} is not {}", Join(where, member), expected);
        spdlog::error("LevelProgressionConfig: {}; it keeps its default", problem);
        if (m_problems) {
            m_problems->push_back(std::move(problem));
        }
    }

    std::vector<std::string>* m_problems;
};

// Shared by Counts and TotalCounts, whose elements have the same form.
void ReadCount(const ConfigReader& r, const json& item, const ConfigWhere& at, DifficultyCount& out)
{
    if (r.RequireObject(item, at)) {
        r.Read(item, "Difficulty", at, out.Difficulty);
        r.Read(item, "CumulativeCount", at, out.CumulativeCount);
    }
}

// ordered_json keeps members in the order they are added, where plain json would sort them by
// name. Starting from array() makes an empty list come out as [] instead of null.
nlohmann::ordered_json CountsToJson(const std::vector<DifficultyCount>& counts)
{
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const DifficultyCount& c : counts) {
        out.push_back({{"Difficulty", ToString(c.Difficulty)}, {"CumulativeCount", c.CumulativeCount}});
    }
    return out;
}

}  // namespace

std::optional<LevelProgressionConfig> LevelProgressionConfig::FromJson(const json& doc,
                                                                     std::vector<std::string>* problems)
{
    // Without this test an array or a number would find no members and pass as a config made of
    // defaults.
    if (!doc.is_object()) {
        spdlog::error("LevelProgressionConfig: the document is not a JSON object");
        if (problems) {
            problems->push_back("the document is not a JSON object");
        }
        return std::nullopt;
    }
    const ConfigReader r(problems);
    // The empty place of top-level members. It is a named variable because ConfigWhere keeps its
    // address, and Join leaves it out of the text.
    const std::string top;
    LevelProgressionConfig config;
    r.Read(doc, "OnboardingLevelNames", top, config.OnboardingLevelNames);
    r.Read(doc, "LevelNames", top, config.LevelNames);
    r.Read(doc, "ShapedLevelNames", top, config.ShapedLevelNames);
    r.Read(doc, "DailyLevelNames", top, config.DailyLevelNames);
    r.ReadList(doc, "OnboardingDifficulties", top, config.OnboardingDifficulties,
               [&](const json& item, const ConfigWhere& at, DifficultyPreset& out) {
                   if (r.RequireObject(item, at)) {
                       r.Read(item, "Level", at, out.Level);
                       r.Read(item, "Difficulty", at, out.Difficulty);
                   }
               });
    r.Read(doc, "ShapedLevelFrequency", top, config.ShapedLevelFrequency);
    r.ReadList(doc, "DifficultyPattern", top, config.DifficultyPattern,
               [&](const json& item, const ConfigWhere& at, DifficultyRange& out) {
                   if (r.RequireObject(item, at)) {
                       r.Read(item, "Min", at, out.Min);
                       r.Read(item, "Max", at, out.Max);
                   }
               });
    // A single nested object rather than a list, so absence and null are tested here by hand;
    // another type is reported by RequireObject.
    if (const auto chain = doc.find("DifficultyChain"); chain != doc.end() && !chain->is_null()) {
        if (r.RequireObject(*chain, "DifficultyChain")) {
            const auto readCount = [&](const json& item, const ConfigWhere& at, DifficultyCount& out) {
                ReadCount(r, item, at, out);
            };
            // Order matters: LevelGenerator looks up Counts by position, so a broken element must
            // hold its place.
            r.ReadList(*chain, "Counts", "DifficultyChain", config.DifficultyChain.Counts, readCount);
            r.ReadList(*chain, "TotalCounts", "DifficultyChain", config.DifficultyChain.TotalCounts, readCount);
        }
    }
    r.Read(doc, "BucketCutoffs", top, config.BucketCutoffs);
    // The position of a bucket is the index LevelGenerator puts into BucketIdx, and the first
    // bucket of a difficulty is the one it uses. A broken bucket stays in the list with default
    // values.
    r.ReadList(doc, "LevelBuckets", top, config.LevelBuckets,
               [&](const json& item, const ConfigWhere& at, LevelBucket& out) {
                   if (r.RequireObject(item, at)) {
                       r.Read(item, "LevelNames", at, out.LevelNames);
                       r.Read(item, "ShapedLevelNames", at, out.ShapedLevelNames);
                       r.Read(item, "Difficulty", at, out.Difficulty);
                       r.Read(item, "MinCellCount", at, out.MinCellCount);
                       r.Read(item, "MaxCellCount", at, out.MaxCellCount);
                   }
               });
    return config;
}

std::optional<LevelProgressionConfig> LevelProgressionConfig::FromJsonText(std::string_view text)
{
    // The false turns exceptions off, so a syntax error comes back as a discarded value instead of
    // being thrown.
    const json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
        spdlog::error("LevelProgressionConfig: the text is not valid JSON");
        return std::nullopt;
    }
    // No problem list is passed, so misfits in the text appear in the log only.
    return FromJson(doc);
}

// Gives nothing when the resource is absent or cannot be read as JSON; LevelGenerator then carries
// on with a default config.
std::optional<LevelProgressionConfig> LevelProgressionConfig::Load()
{
    if (!eng::Resources::Exists(RESOURCE_PATH, eng::ResourceKind::Json)) {
        spdlog::error("LevelProgressionConfig: resource \"{}\" not found", RESOURCE_PATH);
        return std::nullopt;
    }
    const auto doc = eng::Resources::LoadJson(RESOURCE_PATH);
    if (!doc) {
        return std::nullopt;
    }
    return FromJson(*doc);
}

// Writes each member FromJson reads, under the same name, so a new member has to be added to both.
// Difficulties are written as names even if they were read as numbers, and values that were
// misfits come out as their defaults.
nlohmann::ordered_json LevelProgressionConfig::ToJson() const
{
    using ojson = nlohmann::ordered_json;
    ojson presets = ojson::array();
    for (const DifficultyPreset& p : OnboardingDifficulties) {
        presets.push_back({{"Level", p.Level}, {"Difficulty", ToString(p.Difficulty)}});
    }
    ojson pattern = ojson::array();
    for (const DifficultyRange& r : DifficultyPattern) {
        pattern.push_back({{"Min", ToString(r.Min)}, {"Max", ToString(r.Max)}});
    }
    ojson buckets = ojson::array();
    for (const LevelBucket& b : LevelBuckets) {
        buckets.push_back({{"LevelNames", b.LevelNames},
                           {"ShapedLevelNames", b.ShapedLevelNames},
                           {"Difficulty", ToString(b.Difficulty)},
                           {"MinCellCount", b.MinCellCount},
                           {"MaxCellCount", b.MaxCellCount}});
    }
    ojson doc = ojson::object();
    doc["OnboardingLevelNames"] = OnboardingLevelNames;
    doc["LevelNames"] = LevelNames;
    doc["ShapedLevelNames"] = ShapedLevelNames;
    doc["DailyLevelNames"] = DailyLevelNames;
    doc["OnboardingDifficulties"] = std::move(presets);
    doc["ShapedLevelFrequency"] = ShapedLevelFrequency;
    doc["DifficultyPattern"] = std::move(pattern);
    doc["DifficultyChain"] = {{"Counts", CountsToJson(DifficultyChain.Counts)},
                              {"TotalCounts", CountsToJson(DifficultyChain.TotalCounts)}};
    doc["BucketCutoffs"] = BucketCutoffs;
    doc["LevelBuckets"] = std::move(buckets);
    return doc;
}
