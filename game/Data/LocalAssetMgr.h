#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/render/Texture.h"
#include "Frame/Singleton.h"

using TemplateRef = std::shared_ptr<const nlohmann::json>;

// Where each kind of asset lives under the read-only resources, with one error text per kind.
class LocalAssetMgr : public Singleton<LocalAssetMgr> {
public:
    // Folder of the object templates (gecko parts, dots, effects, scenes).
    static constexpr const char* TEMPLATE_FOLDER = "Prefabs";

    void Init();

    // Every object template the game builds from, by category and name ("Gecko/GeckoBody").
    static const std::vector<std::string>& GameTemplates();
    // Loads each template (category/name under the template folder) and every template it names inside; logs one
    // error per missing or unreadable one, naming its path, and answers their paths. Run at start-up, so a missing
    // template is reported once and by name rather than failing later in play.
    std::vector<std::string> CheckTemplates(const std::vector<std::string>& names);
    // Every window template and the parts windows share, as resource paths ("ui/Win_MainWindow").
    static const std::vector<std::string>& WindowTemplates();
    // CheckTemplates over full resource paths.
    std::vector<std::string> CheckTemplatePaths(std::vector<std::string> paths);
    // The object templates and the window templates, read through (CheckTemplatePaths).
    std::vector<std::string> CheckGameTemplates();
    // The start-up check: the file of every listed template is there (a missing one is named as CheckTemplates
    // names it). What they hold, and the templates they name, are read by the full check over the frames after
    // (one template a frame, those already kept for use from memory), so reading them does not delay the first
    // frame.
    std::vector<std::string> CheckGameTemplateFiles();
    void CheckGameTemplatesLater();

    // The big files every start parses, read on threads of their own from now on while the window, the store and
    // the first scene open; what the start does not take is let go at the end of start-up (EndPrefetch).
    static void PrefetchStartFiles();
    static void EndPrefetch();

    void Load_RefData(const std::string& name, const std::function<void(const std::string& text)>& callback);
    TemplateRef Load_UI(const std::string& name);
    TemplateRef Load_Template(const std::string& name);
    TemplateRef Load_UITemplate(const std::string& name);
    std::shared_ptr<eng::Texture> Load_UISprite(const std::string& pack, const std::string& name);
    // The audio file behind a sound name; the sound manager opens it.
    std::optional<std::filesystem::path> Load_Music(const std::string& name);
    TemplateRef Load_Avatar(const std::string& name);
    TemplateRef Load_Anim(const std::string& name);
    // Any file under path; its bytes, or nothing.
    std::shared_ptr<const std::vector<std::uint8_t>> Load_Asset(const std::string& path, const std::string& name);
    void Load_Scene(const std::string& name);

    // Development file utilities under EditorFilePath; no game flow uses them.
    const std::filesystem::path& EditorFilePath() const { return m_editorFilePath; }
    void SetEditorFilePath(std::filesystem::path path) { m_editorFilePath = std::move(path); }
    void CreateOrOpenFile(const std::string& name, const std::string& info);
    void CreatPng(const std::string& name, const eng::Texture& texture);
    void LoadFile(const std::filesystem::path& filePath, const std::string& name,
                  const std::function<void(const std::string&)>& callback);
    void LoadPng(const std::filesystem::path& filePath, const std::string& name,
                 const std::function<void(std::shared_ptr<eng::Texture>)>& callback);
    std::vector<std::filesystem::path> GetAllDP(const std::filesystem::path& path, bool recursive);
    std::vector<std::filesystem::path> GetAllPng(const std::filesystem::path& path, bool recursive);

private:
    friend class Singleton<LocalAssetMgr>;
    LocalAssetMgr() = default;

    TemplateRef LoadTemplateAt(const std::string& path);

    static constexpr const char* LATER_CHECK = "LocalAssetMgr.CheckTemplatesLater";
    // About the time of the largest file: the rest is shared out around it.
    static constexpr int PREFETCH_THREADS = 3;

    std::filesystem::path m_editorFilePath;
    std::vector<std::string> m_missingFiles;  // named by the start-up check already
};
