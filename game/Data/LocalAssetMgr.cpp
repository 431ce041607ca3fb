/*
 * Turns short asset names into resource paths, loads what lies there and logs a failure with its
 * path; callers see the failure as null, an empty optional or a callback that is not called. The
 * template check has two stages: CheckGameTemplateFiles tests that the listed files exist and
 * keeps the missing ones in m_missingFiles, then CheckGameTemplatesLater reads the contents over
 * later frames and skips those. Run them in that order, or a missing file is not held back from
 * the second report. The editor tools at the end work on ordinary files outside the resources.
 */
#include "Data/LocalAssetMgr.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/anim/Routine.h"
#include "engine/core/Prefab.h"
#include "engine/core/World.h"
#include "engine/render/ImageFiles.h"
#include "engine/platform/Platform.h"
#include "engine/res/JsonPrefetch.h"
#include "engine/res/Resources.h"
#include "engine/render/Renderer.h"
#include "Frame/CoDelegator.h"
#include "Levels/LevelProgressionConfig.h"

namespace fs = std::filesystem;

namespace {

// A name from a caller must stay a file name inside the editor folder.
bool IsPlainFileName(const std::string& name)
{
    // Both separators are refused on every platform, so "a/b" and "a\b" fail alike. The test
    // covers the bare name; callers add the extension afterwards.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name != "." && name != "..";
}

// Creates dir when it is absent, then scans it once for each extension. The result is grouped in
// the order of exts and sorted by path inside each group. The extension match is case-sensitive,
// so ".png" does not take "A.PNG". A folder that cannot be opened leaves its error in ec and adds
// nothing.
std::vector<fs::path> ListByExtension(const fs::path& dir, bool recursive, std::initializer_list<const char*> exts)
{
    std::vector<fs::path> out;
    std::error_code ec;
    fs::create_directories(dir, ec);
    for (const char* ext : exts) {
        std::vector<fs::path> found;
        auto take = [&](const fs::directory_entry& e) {
            if (e.is_regular_file() && e.path().extension() == ext) {
                found.push_back(e.path());
            }
        };
        if (recursive) {
            for (const auto& e : fs::recursive_directory_iterator(dir, ec)) {
                take(e);
            }
        } else {
            for (const auto& e : fs::directory_iterator(dir, ec)) {
                take(e);
            }
        }
        // Directory iterators promise no order; sorting makes the list the same on each run.
        std::sort(found.begin(), found.end());
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

}  // namespace

const std::vector<std::string>& LocalAssetMgr::GameTemplates()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all = {
            "Gecko/GeckoBody",   "Gecko/GeckoBodyPoint", "Gecko/GeckoBodyPoint_corner", "Gecko/GeckoRedOutline",
            "Gecko/GeckoRedHeadOutLine", "Gecko/LineFore", "Gecko/LineHind", "Gecko/GeckoAssistLine",
            "Gecko/GeckoHintLine", "Gecko/GeckoWhirlEyes", "Gecko/GeckoForeLeg", "Gecko/GeckoHindLeg", "Gecko/GeckoHead", "Other/pr_dot", "Other/pr_dot_marker", "Other/Hole",
            "Scene/GameScenes",  "Scene/MainUIScenes",   "Scene/MainCamera",
        };
        // One hole effect per gecko colour.
        for (int colour = 1; colour <= 7; ++colour) {
            // Gives Particle/holeEatFX_1 to Particle/holeEatFX_7. An effect numbered 8 would stay
            // out of the start-up check until the bound is raised.
            all.push_back("Particle/holeEatFX_" + std::to_string(colour));
        }
        return all;
    }();
    return names;
}

namespace {

// The templates a node and its children stand for ("prefab" members), as resource paths.
void CollectNamedTemplates(const nlohmann::json& node, std::vector<std::string>& out)
{
    // Walks the tree depth first and appends to out without looking for duplicates; TemplateCheck
    // drops repeats when it takes the names up. A node that is not an object ends its branch.
    if (!node.is_object()) {
        return;
    }
    if (const auto it = node.find("prefab"); it != node.end() && it->is_string()) {
        out.push_back(it->get<std::string>());
    }
    if (const auto it = node.find("children"); it != node.end() && it->is_array()) {
        for (const nlohmann::json& child : *it) {
            CollectNamedTemplates(child, out);
        }
    }
}

}  // namespace

const std::vector<std::string>& LocalAssetMgr::WindowTemplates()
{
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> all;
        for (const char* window :
             {"BattleWindow", "ConsentWindow", "DesktopAdWindow", "DesktopBannerWindow", "GameOverWindow",
              "LanguageWindow", "LoadingWindow", "MainWindow", "MaskWindow", "PauseWindow", "QZMsgTipWindow",
              "RateWindow", "SettingWindow", "ShopWindow", "ShowcaseWindow", "SignWindow", "VictoryWindow"}) {
            // The prefix must match the one Load_UI puts before a name, or the check would look at
            // other files than the game loads.
            all.push_back(std::string("ui/Win_") + window);
        }
        for (const char* part : {"WindowClose", "WindowMask"}) {
            // Gives "ui/Prefabs/WindowClose" and "ui/Prefabs/WindowMask", the form Load_UITemplate
            // builds.
            all.push_back(std::string("ui/") + TEMPLATE_FOLDER + "/" + part);
        }
        return all;
    }();
    return paths;
}

std::vector<std::string> LocalAssetMgr::CheckTemplates(const std::vector<std::string>& names)
{
    std::vector<std::string> paths;
    for (const std::string& name : names) {
        // "Gecko/GeckoBody" becomes "Prefabs/Gecko/GeckoBody". The check compares whole path
        // strings, so a listed name must have its folder before it can match a path found inside a
        // template.
        paths.push_back(std::string(TEMPLATE_FOLDER) + "/" + name);
    }
    return CheckTemplatePaths(std::move(paths));
}

namespace {

void ReportMissing(const std::string& path)
{
    spdlog::error("Missing template {}: the objects made from it cannot be built", path);
}

// Templates still to read, one at a time, with those it named joining the queue.
class TemplateCheck {
public:
    explicit TemplateCheck(std::vector<std::string> pending) : m_pending(std::move(pending)) {}

    // Taken as already reported: they are neither read nor named again.
    void Skip(const std::vector<std::string>& paths) { m_seen.insert(paths.begin(), paths.end()); }
    // More than a query: it drops entries already seen from the end of the list, so that on false
    // the last entry is one Step has not read. A template named by ten others is thus read once.
    bool Done()
    {
        while (!m_pending.empty() && m_seen.count(m_pending.back()) > 0) {
            m_pending.pop_back();
        }
        return m_pending.empty();
    }

    // Reads the next template not read yet (call after Done answers false).
    void Step()
    {
        // Copied before the pop, which destroys the string in the list. The path is marked as seen
        // before its contents are searched, so templates that name each other in a circle still
        // come to an end.
        const std::string path = m_pending.back();
        m_pending.pop_back();
        m_seen.insert(path);
        // One kept for use is read already; others are read only to be checked, so a window the player never
        // opens keeps no parsed copy in memory.
        std::optional<nlohmann::json> read;
        // Points into either kept or read. Both are declared at function level so that the
        // document lives until the names have been collected.
        const nlohmann::json* doc = nullptr;
        const TemplateRef kept = eng::Prefab::Cached(path);
        if (kept) {
            doc = kept.get();
        } else if ((read = eng::Resources::LoadJson(path))) {
            doc = &*read;
        }
        // A file that parses to something other than an object, such as an array, counts as
        // missing just like an absent one.
        if (!doc || !doc->is_object()) {
            ReportMissing(path);
            m_missing.push_back(path);
            return;
        }
        // New names go to the end of the list, where the next Step takes from, so nested templates
        // are read before the rest of the listed ones.
        CollectNamedTemplates(*doc, m_pending);
    }

    std::vector<std::string> Missing() const
    {
        std::vector<std::string> sorted = m_missing;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }

private:
    std::vector<std::string> m_pending;
    std::set<std::string> m_seen;
    std::vector<std::string> m_missing;
};

// Windows come last here, and TemplateCheck takes from the end, so their files are read before the
// object templates.
std::vector<std::string> GameTemplatePaths()
{
    std::vector<std::string> paths;
    for (const std::string& name : LocalAssetMgr::GameTemplates()) {
        paths.push_back(std::string(LocalAssetMgr::TEMPLATE_FOLDER) + "/" + name);
    }
    const std::vector<std::string>& windows = LocalAssetMgr::WindowTemplates();
    paths.insert(paths.end(), windows.begin(), windows.end());
    return paths;
}

// The list is taken by value because a coroutine outlives the call that starts it; its frame then
// holds its own copy whatever happens to m_missingFiles. Missing is not asked for at the end, so
// the log is the only result of this check.
eng::Routine CheckOverFrames(std::vector<std::string> missingFiles)
{
    TemplateCheck check(GameTemplatePaths());
    // Has to come before the first Done, which is where skipped paths are filtered out.
    check.Skip(missingFiles);
    co_await eng::NextFrame{};
    while (!check.Done()) {
        check.Step();
        co_await eng::NextFrame{};
    }
}

}  // namespace

// The same loop as CheckOverFrames without the waits: it returns only when all reachable templates
// have been read. The answer is sorted by path, not in reading order.
std::vector<std::string> LocalAssetMgr::CheckTemplatePaths(std::vector<std::string> pending)
{
    TemplateCheck check(std::move(pending));
    while (!check.Done()) {
        check.Step();
    }
    return check.Missing();
}

std::vector<std::string> LocalAssetMgr::CheckGameTemplates() { return CheckTemplatePaths(GameTemplatePaths()); }

std::vector<std::string> LocalAssetMgr::CheckGameTemplateFiles()
{
    std::vector<std::string> missing;
    for (const std::string& path : GameTemplatePaths()) {
        // Only looks the file up and parses nothing, so a file with broken contents passes here
        // and is found by the later check.
        if (!eng::Resources::Resolve(path, eng::ResourceKind::Json)) {
            ReportMissing(path);
            missing.push_back(path);
        }
    }
    std::sort(missing.begin(), missing.end());
    // Replaces the list of an earlier run. CheckGameTemplatesLater passes it to Skip, which keeps
    // the same path from being logged twice.
    m_missingFiles = missing;
    return missing;
}

void LocalAssetMgr::PrefetchStartFiles()
{
    std::vector<std::string> paths = {std::string(TEMPLATE_FOLDER) + "/Scene/MainUIScenes",
                                      std::string(TEMPLATE_FOLDER) + "/Scene/GameScenes",
                                      "ui/Win_MainWindow",
                                      "ui/Win_BattleWindow",
                                      std::string(LevelProgressionConfig::RESOURCE_PATH)};
    // The meshes of both scenes.
    for (std::string& mesh : eng::Resources::List("Meshes/Scene", eng::ResourceKind::Json)) {
        // The loop variable is a reference into the temporary list, which the loop keeps alive, so
        // each path can be moved out rather than copied.
        paths.push_back(std::move(mesh));
    }
    // Pairs with EndPrefetch, which drops what has not been taken.
    eng::JsonPrefetch::Start(paths, PREFETCH_THREADS);
}

void LocalAssetMgr::EndPrefetch() { eng::JsonPrefetch::Drop(); }

void LocalAssetMgr::CheckGameTemplatesLater()
{
    // Stopping under the same tag first makes a second call restart the check instead of running
    // two side by side.
    CoDelegator::StopCoroutine(LATER_CHECK);
    CoDelegator::StartCoroutine(CheckOverFrames(m_missingFiles), LATER_CHECK);
}

// Until this or SetEditorFilePath runs, m_editorFilePath is empty, so call it before the tools
// that write there. Only the path is set; CreateOrOpenFile and CreatPng create the folder when
// they need it.
void LocalAssetMgr::Init()
{
    // The editor folder keeps the platform's own separators.
    m_editorFilePath = eng::Platform::DataDir() / "StreamingAssets" / "Editor";
}

// The callback runs before this returns, so it may capture the caller's locals by reference, as
// LoadGeneric does. When the text is missing it is not called, and the caller's variables keep
// what they held.
void LocalAssetMgr::Load_RefData(const std::string& name,
                                 const std::function<void(const std::string& text)>& callback)
{
    const std::string path = "refdata/" + name;
    std::optional<std::string> text = eng::Resources::LoadText(path);
    if (!text) {
        spdlog::error("Failed Load_RefData from {}", path);
        return;
    }
    if (callback) {
        callback(*text);
    }
}

// Shared by the template loaders. It folds "no document" and "not an object" into null, and logs
// nothing itself so that each caller can name its own kind of asset.
TemplateRef LocalAssetMgr::LoadTemplateAt(const std::string& path)
{
    TemplateRef doc = eng::Prefab::Load(path);
    if (!doc || !doc->is_object()) {
        return nullptr;
    }
    return doc;
}

// "SettingWindow" is read from "ui/Win_SettingWindow". Null comes back after the error is logged,
// so callers must test the result.
TemplateRef LocalAssetMgr::Load_UI(const std::string& name)
{
    const std::string path = "ui/Win_" + name;
    TemplateRef doc = LoadTemplateAt(path);
    if (!doc) {
        spdlog::error("Failed UIPrb_Local from {}", path);
    }
    return doc;
}

TemplateRef LocalAssetMgr::Load_Template(const std::string& name)
{
    // The name includes its category: "Gecko/GeckoHead" gives "Prefabs/Gecko/GeckoHead".
    const std::string path = std::string(TEMPLATE_FOLDER) + "/" + name;
    TemplateRef doc = LoadTemplateAt(path);
    if (!doc) {
        spdlog::error("Failed Load_Template from {}", path);
    }
    return doc;
}

TemplateRef LocalAssetMgr::Load_UITemplate(const std::string& name)
{
    // This folder lies under "ui/", apart from the one Load_Template reads: "WindowMask" gives
    // "ui/Prefabs/WindowMask".
    const std::string path = "ui/" + std::string(TEMPLATE_FOLDER) + "/" + name;
    TemplateRef doc = LoadTemplateAt(path);
    if (!doc) {
        spdlog::error("Failed Load_UITemplate from {}", path);
    }
    return doc;
}

std::shared_ptr<eng::Texture> LocalAssetMgr::Load_UISprite(const std::string& pack, const std::string& name)
{
    const std::string path = "Atlas/" + pack + "/" + name;
    // LoadSprite is called only for a path known to exist; an absent file and a failed load both
    // end as null with the error below.
    std::shared_ptr<eng::Texture> sprite =
        eng::Resources::Exists(path, eng::ResourceKind::Sprite) ? eng::Texture::LoadSprite(path) : nullptr;
    if (!sprite) {
        spdlog::error("Load_UISprite: sprite = {}, failed!", path);
    }
    return sprite;
}

// Finds the file without opening or decoding it, so a result says only that the path exists.
std::optional<fs::path> LocalAssetMgr::Load_Music(const std::string& name)
{
    const std::string path = "Sound/" + name;
    std::optional<fs::path> file = eng::Resources::Resolve(path, eng::ResourceKind::Audio);
    if (!file) {
        spdlog::error("Failed Load_Music from {}", path);
    }
    return file;
}

TemplateRef LocalAssetMgr::Load_Avatar(const std::string& name)
{
    const std::string path = "Atlas/Avatar/" + name;
    TemplateRef doc = LoadTemplateAt(path);
    if (!doc) {
        spdlog::error("Failed Load_Avatar from {}", path);
    }
    return doc;
}

TemplateRef LocalAssetMgr::Load_Anim(const std::string& name)
{
    const std::string path = "Atlas/Anim/" + name;
    TemplateRef doc = LoadTemplateAt(path);
    if (!doc) {
        spdlog::error("Failed Load_Anim from {}", path);
    }
    return doc;
}

// An empty file gives a pointer to an empty vector; null means the file was not found or could not
// be opened. Binary mode keeps line endings from being translated on Windows.
std::shared_ptr<const std::vector<std::uint8_t>> LocalAssetMgr::Load_Asset(const std::string& path,
                                                                          const std::string& name)
{
    const std::string full = path + "/" + name;
    std::optional<fs::path> file = eng::Resources::Resolve(full, eng::ResourceKind::Any);
    if (file) {
        std::ifstream in(*file, std::ios::binary);
        if (in) {
            auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                                     std::istreambuf_iterator<char>());
            return bytes;
        }
    }
    spdlog::error("Failed Load_Asset from {}", full);
    return nullptr;
}

void LocalAssetMgr::Load_Scene(const std::string& name)
{
    spdlog::warn("Load_Scene : {}", name);
    eng::World::Get().LoadScene(name);
}

// Replaces a file of the same name. LoadFile hands back the first line only, so text stored here
// for it must fit on one line.
void LocalAssetMgr::CreateOrOpenFile(const std::string& name, const std::string& info)
{
    if (!IsPlainFileName(name)) {
        spdlog::error("CreateOrOpenFile: {} is not a file name", name);
        return;
    }
    try {
        fs::create_directories(m_editorFilePath);
        std::ofstream out(m_editorFilePath / (name + ".dp"), std::ios::binary | std::ios::trunc);
        out << info << '\n';
    } catch (const std::exception& e) {
        spdlog::error("CreateOrOpenFile {} failed: {}", name, e.what());
    }
}

// SDL reads pixels from the current render target, not from an ordinary texture, so the picture is
// drawn into a temporary target of the same size and read from there. It needs a live renderer and
// changes its target for the length of the call.
void LocalAssetMgr::CreatPng(const std::string& name, const eng::Texture& texture)
{
    if (!IsPlainFileName(name)) {
        spdlog::error("CreatPng: {} is not a file name", name);
        return;
    }
    try {
        fs::create_directories(m_editorFilePath);
        SDL_Renderer* renderer = eng::Renderer::Handle();
        if (!renderer || !texture.Handle()) {
            spdlog::error("CreatPng {}: no renderer", name);
            return;
        }
        // Kept so that drawing can go on afterwards where it was; null stands for the default
        // target.
        SDL_Texture* previous = SDL_GetRenderTarget(renderer);
        SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET,
                                                texture.Width(), texture.Height());
        if (!target) {
            spdlog::error("CreatPng {}: {}", name, SDL_GetError());
            return;
        }
        SDL_SetRenderTarget(renderer, target);
        SDL_RenderCopy(renderer, texture.Handle(), nullptr, nullptr);
        // Surface and read-back use the same pixel format, so the rows fit the buffer as they are.
        // The pitch comes from the surface because its rows may be padded.
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormat(0, texture.Width(), texture.Height(), 32, SDL_PIXELFORMAT_ABGR8888);
        if (surface) {
            // Has to run while target is still the render target.
            SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, surface->pixels, surface->pitch);
            eng::ImageFiles::SavePng(surface, (m_editorFilePath / (name + ".png")).string());
            SDL_FreeSurface(surface);
        }
        // Outside the test on surface, so the old target comes back even when no surface could be
        // made. It is restored before the temporary texture is destroyed, so the renderer is not
        // left drawing to a texture that is gone.
        SDL_SetRenderTarget(renderer, previous);
        SDL_DestroyTexture(target);
    } catch (const std::exception& e) {
        spdlog::error("CreatPng {} failed: {}", name, e.what());
    }
}

// Adds ".dp" to the name and passes on the first line without its line feed, so "abc" written by
// CreateOrOpenFile comes back as "abc". A missing file and an empty first line give the same log
// text, and the callback is not called.
void LocalAssetMgr::LoadFile(const fs::path& filePath, const std::string& name,
                             const std::function<void(const std::string&)>& callback)
{
    try {
        std::ifstream in(filePath / (name + ".dp"), std::ios::binary);
        std::string line;
        if (!in || !std::getline(in, line) || line.empty()) {
            spdlog::error("line is null");
            return;
        }
        if (callback) {
            callback(line);
        }
    } catch (const std::exception& e) {
        spdlog::error("LoadFile {} failed: {}", name, e.what());
    }
}

// Unlike in LoadFile, the name carries its own extension. The callback runs before the return, and
// not at all when the image cannot be loaded.
void LocalAssetMgr::LoadPng(const fs::path& filePath, const std::string& name,
                            const std::function<void(std::shared_ptr<eng::Texture>)>& callback)
{
    try {
        SDL_Surface* surface = eng::ImageFiles::Load((filePath / name).string());
        if (!surface) {
            spdlog::error("LoadPng {}: {}", name, SDL_GetError());
            return;
        }
        std::shared_ptr<eng::Texture> texture = eng::Texture::FromSurface(surface, name);
        // The surface belongs to this function and is released before the callback, which receives
        // only the texture.
        SDL_FreeSurface(surface);
        if (callback) {
            callback(texture);
        }
    } catch (const std::exception& e) {
        spdlog::error("LoadPng {} failed: {}", name, e.what());
    }
}

// Asking for the list also creates the folder when it is absent, and then answers an empty list.
std::vector<fs::path> LocalAssetMgr::GetAllDP(const fs::path& path, bool recursive)
{
    return ListByExtension(path, recursive, {".dp"});
}

std::vector<fs::path> LocalAssetMgr::GetAllPng(const fs::path& path, bool recursive)
{
    // Takes ".jpg" files too, after all the ".png" ones: "b.png" comes before "a.jpg".
    return ListByExtension(path, recursive, {".png", ".jpg"});
}
