/*
 * Drives a fixed table of named readers with raw bytes and throws their results away. Find turns a
 * name into a row of the table, and the caller then passes inputs to that row's run pointer, one
 * after another in the same process. Prepare has to come before the first of them, because it
 * starts the headless platform and registers the script verbs. The table and template targets
 * touch process-wide state, so they reset it after use to keep one input from influencing the
 * next.
 */
#include "FuzzTargets.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include "Board/LevelData.h"
#include "Data/D2TableMgr.h"
#include "Data/RefDataMgr.h"
#include "Data/RefLanguage.h"
#include "Data/RefShop.h"
#include "Data/RefSign.h"
#include "Data/RefTask.h"
#include "Data/RefUnits.h"
#include "engine/anim/Routines.h"
#include "engine/anim/Tweens.h"
#include "engine/app/ScriptRunner.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "Frame/AutoPlay.h"
#include "Frame/BoardScriptVerbs.h"
#include "Levels/JsonEncryption.h"
#include "Levels/LevelAsset.h"
#include "Levels/LevelGenerator.h"
#include "UI/Framework/UIScriptVerbs.h"

namespace fs = std::filesystem;

namespace {

// A view of the same bytes, not a copy: it lasts only as long as the input buffer and has no
// terminating null.
std::string_view Text(std::span<const std::uint8_t> data)
{
    return {reinterpret_cast<const char*>(data.data()), data.size()};
}

// Find hands out pointers into this array, which stay valid because it lives as long as the
// process.
constexpr std::array<FuzzTargets::Target, 5> TARGETS = {{
    {"level", &FuzzTargets::LevelReader, "Levels", ".json"},
    {"container", &FuzzTargets::ContainerReader, "Levels", ".json .bytes"},
    {"table", &FuzzTargets::TableParser, "refdata", ".txt"},
    {"template", &FuzzTargets::TemplateReader, "", ".json"},
    {"script", &FuzzTargets::ScriptReader, "", ".txt"},
}};

// The headless screen's data folder, removed when the process ends.
class ScratchData {
public:
    ScratchData()
    {
        // mkdtemp overwrites the six X characters in place, so it needs a writable string, and
        // pattern names a real folder only once the call succeeds. On failure m_path stays empty.
        std::string pattern = (fs::temp_directory_path() / "gecko-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data())) {
            m_path = pattern;
        }
    }
    ~ScratchData()
    {
        // With an error_code a failed removal is reported here instead of thrown, which in a
        // destructor would end the process.
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

}  // namespace

std::span<const FuzzTargets::Target> FuzzTargets::All() { return TARGETS; }

const FuzzTargets::Target* FuzzTargets::Find(std::string_view name)
{
    for (const Target& t : TARGETS) {
        if (name == t.name) {
            return &t;
        }
    }
    return nullptr;
}

void FuzzTargets::Prepare()
{
    // Later calls return at once, so the platform starts and the verbs register a single time. It
    // is a plain bool, so calls must not race.
    static bool prepared = false;
    if (prepared) {
        return;
    }
    prepared = true;
    // Every rejected input logs an error; millions of them would drown the fuzzer's own report.
    spdlog::set_level(std::getenv("GECKO_FUZZ_LOG") ? spdlog::level::trace : spdlog::level::off);
    // Static because the platform is given this path and the folder has to outlast the call.
    static ScratchData data;
    eng::PlatformOptions options;
    options.headless = true;
    options.dataDir = data.Path();
    eng::Platform::Init(options);
    BoardScriptVerbs::Register();
    UIScriptVerbs::Register();
    AutoPlay::Register();
}

void FuzzTargets::LevelReader(std::span<const std::uint8_t> data) { (void)LevelData::FromJson(Text(data)); }

void FuzzTargets::ContainerReader(std::span<const std::uint8_t> data)
{
    // The game's own reading of a level file: plain or encrypted with the shipped password, then its JSON.
    static const LevelGenerator generator;
    LevelAsset asset;
    asset.name = "fuzz";
    asset.bytes.assign(data.begin(), data.end());
    (void)generator.LoadLevelData(&asset);
    // The gzip layer sits behind the cipher, which random bytes never pass; it is read on its own too.
    try {
        (void)Quorzy::Tools::EncryptionTool::JsonEncryption::DecompressData(data);
    } catch (const std::runtime_error&) {
        // Its way of refusing damaged data.
    }
}

void FuzzTargets::TableParser(std::span<const std::uint8_t> data)
{
    // One parsed table goes to all five row types, so each input tries every one of them,
    // whichever it was written for.
    const D2Table table = D2TableMgr::LoadTableByText("fuzz", Text(data), D2TableMgr::FIELD_LINE,
                                                      D2TableMgr::CONTENT_LINE);
    D2TableMgr::LoadByTable<RefLanguage>(table, "language");
    D2TableMgr::LoadByTable<RefUnits>(table, "units");
    D2TableMgr::LoadByTable<RefShop>(table, "shop");
    D2TableMgr::LoadByTable<RefSign>(table, "sign");
    D2TableMgr::LoadByTable<RefTask>(table, "task");
    RefDataMgr::Instance().Clear();
}

void FuzzTargets::TemplateReader(std::span<const std::uint8_t> data)
{
    // The last argument turns exceptions off: malformed JSON comes back as a discarded value.
    nlohmann::json doc = nlohmann::json::parse(Text(data), nullptr, false);
    if (doc.is_discarded()) {
        return;
    }
    const auto node = std::make_shared<const nlohmann::json>(std::move(doc));
    eng::Prefab::Instantiate(node, nullptr, true, nullptr);
    // The objects go, and with them whatever their components started.
    eng::Routines::Reset();
    eng::Tweens::Reset();
    eng::World::Get().Reset();
}

void FuzzTargets::ScriptReader(std::span<const std::uint8_t> data)
{
    // Receives the parsed commands and is dropped; nothing here runs them.
    std::vector<eng::ScriptRunner::Command> commands;
    (void)eng::ScriptRunner::Parse(std::string(Text(data)), "fuzz", commands);
}
