/*
 * Reads the JSON content description into a ContentPlan and unrolls its phases into one slot per
 * chain level. Load passes the file's text to Parse, which hands the parsed document to Read;
 * small helpers there fetch one field each, check its type and range, and throw a PlanError that
 * names the field's place in the document. Parse turns that exception into the caller's error
 * text, so a plan comes back complete or not at all. ChainSlots works the chain out from the
 * phases and rules anew on each call and stores nothing in the plan.
 */
#include "gen/ContentPlan.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Levels/LevelGenerator.h"

namespace levelgen {

namespace {

using nlohmann::json;

// A fault in the description, with where it is.
struct PlanError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Returns a reference into the document, so obj must outlive its use. Most other helpers go
// through here, which is how a missing field and a parent that is not an object get their
// messages.
const json& Member(const json& obj, const char* name, const std::string& where)
{
    if (!obj.is_object()) {
        throw PlanError(where + " is not an object");
    }
    const auto it = obj.find(name);
    if (it == obj.end()) {
        throw PlanError(fmt::format("{} has no \"{}\"", where, name));
    }
    return *it;
}

int Int(const json& obj, const char* name, const std::string& where, int lo, int hi)
{
    const json& v = Member(obj, name, where);
    // The range is checked on the wide value before narrowing to int, so 4294967297 is refused
    // instead of wrapping round to 1. A number written as 3.0 is refused as well, because the JSON
    // library keeps it as a floating-point value.
    if (!v.is_number_integer() || v.get<long long>() < lo || v.get<long long>() > hi) {
        throw PlanError(fmt::format("{}.{} must be a whole number from {} to {}", where, name, lo, hi));
    }
    return v.get<int>();
}

// The fallback stands in only for an absent field; one that is present but of the wrong type or
// out of range still throws.
int IntOr(const json& obj, const char* name, const std::string& where, int lo, int hi, int fallback)
{
    return obj.contains(name) ? Int(obj, name, where, lo, hi) : fallback;
}

std::string String(const json& obj, const char* name, const std::string& where)
{
    const json& v = Member(obj, name, where);
    // An empty text is refused like a missing one, so callers can use emptiness to mean that a
    // field was not given.
    if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
        throw PlanError(fmt::format("{}.{} must be a text", where, name));
    }
    return v.get<std::string>();
}

// File names become parts of resource paths: keep them to plain characters.
std::string Name(const json& obj, const char* name, const std::string& where)
{
    std::string text = String(obj, name, where);
    for (const char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-';
        if (!ok) {
            throw PlanError(fmt::format("{}.{} may hold only letters, digits, '_' and '-'", where, name));
        }
    }
    return text;
}

// Resource folders stay below "Levels/" so build-content never writes or clears anything else.
std::string Folder(const json& obj, const char* name, const std::string& where)
{
    const std::string text = String(obj, name, where);
    std::istringstream parts(text);
    std::string part;
    int count = 0;
    while (std::getline(parts, part, '/')) {
        // Dots are not in the allowed set, so ".." cannot climb out of the folder. A leading or
        // doubled slash yields an empty part and is refused too.
        const bool ok = !part.empty() && part.find_first_not_of(
                                              "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-") ==
                                              std::string::npos;
        if (!ok || (count == 0 && part != "Levels")) {
            throw PlanError(fmt::format("{}.{} must be a folder below Levels/, like \"Levels/Normal\"", where, name));
        }
        ++count;
    }
    // "Levels" on its own passes the loop with a count of 1; at least one folder below it is
    // required.
    if (count < 2) {
        throw PlanError(fmt::format("{}.{} must be a folder below Levels/, like \"Levels/Normal\"", where, name));
    }
    return text;
}

LevelDifficulty Difficulty(const json& obj, const char* name, const std::string& where)
{
    const std::string text = String(obj, name, where);
    const auto d = ParseLevelDifficulty(text);
    if (!d) {
        throw PlanError(fmt::format("{}.{}: unknown difficulty \"{}\"", where, name, text));
    }
    return *d;
}

BoardStep Step(const json& obj, const char* name, const std::string& where)
{
    const std::string at = where + "." + name;
    const json& v = Member(obj, name, where);
    BoardStep step;
    step.width = Int(v, "Width", at, 2, 200);
    step.height = Int(v, "Height", at, 2, 200);
    step.geckos = Int(v, "Geckos", at, 1, 20000);
    return step;
}

LevelSeries Series(const json& obj, const char* name, const std::string& where, bool shaped)
{
    const std::string at = where + "." + name;
    const json& v = Member(obj, name, where);
    LevelSeries s;
    s.prefix = Name(v, "Prefix", at);
    s.count = Int(v, "Count", at, 1, 10000);
    s.from = Step(v, "From", at);
    s.to = Step(v, "To", at);
    // The number of plain files cannot exceed the length of the series; without the field it is 0.
    s.plainCount = IntOr(v, "PlainCount", at, 0, s.count, 0);
    if (shaped) {
        const json& shapes = Member(v, "Shapes", at);
        if (!shapes.is_array() || shapes.empty()) {
            throw PlanError(at + ".Shapes must list shape names");
        }
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            // Name looks a field up in an object, so the bare array element is wrapped in one. The
            // index in the place text still points to the real element.
            const json wrapper = {{"Shape", shapes[i]}};
            s.shapes.push_back(Name(wrapper, "Shape", fmt::format("{}.Shapes[{}]", at, i)));
        }
    }
    return s;
}

// Stops at the first fault, so a description with several faults shows them one at a time.
ContentPlan Read(const json& doc, const std::filesystem::path& baseFolder)
{
    ContentPlan plan;
    plan.baseFolder = baseFolder;
    const std::string top = "content";
    const json& seed = Member(doc, "Seed", top);
    // The JSON library stores whole numbers from 0 up as unsigned, so this refuses negative
    // numbers and fractions. The helper for int is not used because a seed may fill all 64 bits.
    if (!seed.is_number_unsigned()) {
        throw PlanError("content.Seed must be a whole number from 0 up");
    }
    plan.seed = seed.get<std::uint64_t>();
    plan.shapedLevelFrequency = Int(doc, "ShapedLevelFrequency", top, 0, 1000);

    const json& onboarding = Member(doc, "Onboarding", top);
    plan.onboarding.folder = Folder(onboarding, "Folder", "content.Onboarding");
    plan.onboarding.prefix = Name(onboarding, "Prefix", "content.Onboarding");
    const json& levels = Member(onboarding, "Levels", "content.Onboarding");
    if (!levels.is_array() || levels.empty()) {
        throw PlanError("content.Onboarding.Levels must list the hand-drawn levels");
    }
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const std::string at = fmt::format("content.Onboarding.Levels[{}]", i);
        OnboardingLevel level;
        level.sketch = String(levels[i], "Sketch", at);
        // The difficulty of a hand-drawn level is optional; without one, the level gets no entry
        // among the config's onboarding difficulties.
        if (levels[i].contains("Difficulty")) {
            level.difficulty = Difficulty(levels[i], "Difficulty", at);
        }
        plan.onboarding.levels.push_back(std::move(level));
    }

    const json& buckets = Member(doc, "Buckets", top);
    if (!buckets.is_array() || buckets.empty()) {
        throw PlanError("content.Buckets must list the difficulty buckets");
    }
    for (std::size_t i = 0; i < buckets.size(); ++i) {
        const std::string at = fmt::format("content.Buckets[{}]", i);
        BucketPlan b;
        b.difficulty = Difficulty(buckets[i], "Difficulty", at);
        b.folder = Folder(buckets[i], "Folder", at);
        b.ordinary = Series(buckets[i], "Ordinary", at, false);
        // A bucket may do without shaped levels, but its ordinary series is required.
        if (buckets[i].contains("Shaped")) {
            b.shaped = Series(buckets[i], "Shaped", at, true);
        }
        plan.buckets.push_back(std::move(b));
    }

    const json& daily = Member(doc, "Daily", top);
    const std::string dat = "content.Daily";
    plan.daily.folder = Folder(daily, "Folder", dat);
    plan.daily.prefix = Name(daily, "Prefix", dat);
    plan.daily.count = Int(daily, "Count", dat, 1, 10000);
    plan.daily.plainCount = IntOr(daily, "PlainCount", dat, 0, plan.daily.count, 0);
    const json& even = Member(daily, "Even", dat);
    const json& odd = Member(daily, "Odd", dat);
    plan.daily.evenDifficulty = Difficulty(even, "Difficulty", dat + ".Even");
    plan.daily.evenFrom = Step(even, "From", dat + ".Even");
    plan.daily.evenTo = Step(even, "To", dat + ".Even");
    plan.daily.oddDifficulty = Difficulty(odd, "Difficulty", dat + ".Odd");
    plan.daily.oddFrom = Step(odd, "From", dat + ".Odd");
    plan.daily.oddTo = Step(odd, "To", dat + ".Odd");

    const json& chain = Member(doc, "Chain", top);
    if (!chain.is_array() || chain.empty()) {
        throw PlanError("content.Chain must list the phases of the difficulty chain");
    }
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const std::string at = fmt::format("content.Chain[{}]", i);
        ChainPhase phase;
        phase.count = Int(chain[i], "Count", at, 1, 100000);
        // Pattern wins over Base, which is not even read when both are given. As String refuses an
        // empty text, an empty phase.pattern tells ChainSlots to use the base.
        if (chain[i].contains("Pattern")) {
            phase.pattern = String(chain[i], "Pattern", at);
            if (phase.pattern.find_first_not_of("NHSXnhs") != std::string::npos) {
                throw PlanError(at + ".Pattern may hold only the letters N H S X n h s");
            }
        } else {
            phase.base = Difficulty(chain[i], "Base", at);
        }
        if (chain[i].contains("Accents")) {
            const json& accents = chain[i]["Accents"];
            if (!accents.is_array()) {
                throw PlanError(at + ".Accents must be a list");
            }
            for (std::size_t k = 0; k < accents.size(); ++k) {
                const std::string aat = fmt::format("{}.Accents[{}]", at, k);
                ChainAccent accent;
                accent.every = Int(accents[k], "Every", aat, 1, 100000);
                accent.offset = IntOr(accents[k], "Offset", aat, 0, 100000, 0);
                accent.difficulty = Difficulty(accents[k], "Difficulty", aat);
                // The order of the list matters: where two accents fall on the same level, the
                // later one wins in ChainSlots.
                phase.accents.push_back(accent);
            }
        }
        // Rest and MaxStreak belong together: a rest without a streak length is a fault, and a
        // streak length without a rest is ignored.
        if (chain[i].contains("Rest")) {
            phase.rest = Difficulty(chain[i], "Rest", at);
            phase.maxStreak = Int(chain[i], "MaxStreak", at, 1, 1000);
        }
        plan.chain.push_back(std::move(phase));
    }
    if (doc.contains("ChainRules")) {
        const json& rules = doc["ChainRules"];
        const std::string at = "content.ChainRules";
        // The rules are optional one by one. 0 for either number asks for nothing, since no level
        // comes before level 0 and no two bosses are closer than 0.
        plan.rules.noRepeatBefore = IntOr(rules, "NoRepeatBefore", at, 0, 1000000, 0);
        plan.rules.minBossGap = IntOr(rules, "MinBossGap", at, 0, 1000, 0);
        if (rules.contains("ShapedAtMost")) {
            plan.rules.shapedAtMost = Difficulty(rules, "ShapedAtMost", at);
        }
        if (rules.contains("RestAfterBoss")) {
            if (!rules["RestAfterBoss"].is_boolean()) {
                throw PlanError(at + ".RestAfterBoss must be true or false");
            }
            plan.rules.restAfterBoss = rules["RestAfterBoss"].get<bool>();
        }
    }
    return plan;
}

}  // namespace

std::optional<ContentPlan> ContentPlan::Parse(const std::string& text, const std::filesystem::path& baseFolder,
                                              std::string& error)
{
    // With exceptions turned off the parser returns a discarded value for broken text, which the
    // next check turns into a message.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error = "the content description is not valid JSON";
        return std::nullopt;
    }
    try {
        return Read(doc, baseFolder);
    } catch (const PlanError& e) {
        error = e.what();
        return std::nullopt;
    }
}

std::optional<ContentPlan> ContentPlan::Load(const std::filesystem::path& file, std::string& error)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The file's own folder becomes the base folder, so the shapes are looked up beside the
    // description, whatever the working directory is.
    auto plan = Parse(text.str(), file.parent_path(), error);
    if (!plan) {
        // Parse knows nothing of the file, so its name is put in front here.
        error = file.string() + ": " + error;
    }
    return plan;
}

std::vector<ChainSlot> ContentPlan::ChainSlots() const
{
    using D = LevelDifficulty;
    // A capital letter fixes the difficulty. A small one puts the designed difficulty first and
    // allows the planner one alternative: 'n' may become Hard, while 'h' and 's' may drop one
    // step.
    const auto fromLetter = [](char letter) -> ChainSlot {
        switch (letter) {
        case 'N': return {D::Normal, {D::Normal}};
        case 'H': return {D::Hard, {D::Hard}};
        case 'S': return {D::SuperHard, {D::SuperHard}};
        case 'X': return {D::Nightmare, {D::Nightmare}};
        case 'n': return {D::Normal, {D::Normal, D::Hard}};
        case 'h': return {D::Hard, {D::Hard, D::Normal}};
        case 's': return {D::SuperHard, {D::SuperHard, D::Hard}};
        // Read refuses all other letters, so this serves only plans filled in some other way.
        default: return {D::Normal, {D::Normal}};
        }
    };
    std::vector<ChainSlot> out;
    for (const ChainPhase& phase : chain) {
        for (int i = 0; i < phase.count; ++i) {
            // The pattern starts over with each phase and repeats to fill it: "NnH" with a count
            // of 5 gives N, n, H, N, n.
            ChainSlot slot = phase.pattern.empty()
                                 ? ChainSlot{phase.base, {phase.base}}
                                 : fromLetter(phase.pattern[static_cast<std::size_t>(i) % phase.pattern.size()]);
            for (const ChainAccent& accent : phase.accents) {
                // Counted from the start of the phase: every 10 with offset 9 hits indexes 9, 19,
                // 29 and so on. The offset is tested first because a negative difference could
                // also divide evenly.
                if (i >= accent.offset && (i - accent.offset) % accent.every == 0) {
                    // An accent replaces the whole slot, alternatives included, so the planner has
                    // no choice left there.
                    slot = {accent.difficulty, {accent.difficulty}};
                }
            }
            const auto cap = rules.shapedAtMost;
            // out.size() is this slot's index in the whole chain, so it must be read before the
            // push. The cap comes after the accents and so limits them as well.
            if (cap && LevelGenerator::IsShapedIndex(static_cast<std::int64_t>(out.size()), shapedLevelFrequency)) {
                slot.difficulty = std::min(slot.difficulty, *cap);
                for (LevelDifficulty& d : slot.allowed) {
                    d = std::min(d, *cap);
                }
                // Capping can make alternatives equal: 's' allows SuperHard and Hard, and a cap of
                // Hard turns that into Hard twice, of which one stays. unique drops only
                // neighbours, which is enough for the two entries a slot holds at most.
                slot.allowed.erase(std::unique(slot.allowed.begin(), slot.allowed.end()), slot.allowed.end());
            }
            out.push_back(std::move(slot));
        }
    }
    return out;
}

// Gives the designed difficulties after accents and the cap, without the alternatives. The chain
// in ContentLayout can differ from this where the planner moved an entry.
std::vector<LevelDifficulty> ContentPlan::ChainDifficulties() const
{
    std::vector<LevelDifficulty> out;
    for (const ChainSlot& slot : ChainSlots()) {
        out.push_back(slot.difficulty);
    }
    return out;
}

}  // namespace levelgen
