#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "Frame/Singleton.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

class BaseWindow;
class MaskItemView;

// Finds windows by class name, makes each once (hidden) from "ui/Win_<name>" and keeps it for the run,
// opens and closes them, remembers the open ones in opening order, closes them by group and lends out
// dimming backdrops.
class WindowMgr : public Singleton<WindowMgr> {
public:
    // Shared UI templates under "ui/Prefabs/".
    static constexpr const char* WINDOW_CLOSE = "WindowClose";
    static constexpr const char* WINDOW_MASK = "WindowMask";

    void Init() {}
    // Forgets every window, open name and backdrop; no object is destroyed.
    void Clear();

    template <class T>
    void OpenWindow()
    {
        OpenWindow(T::TYPE_NAME);
    }
    void OpenWindow(std::string_view winName);
    template <class T>
    void CloseWindow()
    {
        CloseWindow(T::TYPE_NAME);
    }
    void CloseWindow(std::string_view winName);
    void CloseGroupWindow(int group);
    // The back gesture (Esc on the desktop): offered to the open windows from the topmost down (higher
    // layers first, then the later opened) until one uses it. Whether one did.
    bool Back();

    // The window of that name, made hidden on first request; nullptr when it cannot be made (never retried).
    BaseWindow* GetWindow(std::string_view name);
    // Lends a backdrop and places it directly behind the window.
    std::shared_ptr<MaskItemView> GetMaskView(eng::Transform& winTR);

    const std::vector<std::string>& OpenList() const { return openList; }
    bool IsOpen(std::string_view name) const;
    std::size_t MaskPoolSize() const { return maskItemViewList.size(); }

    // A shared UI template instantiated at the scene root; nullptr (logged) when missing.
    eng::GameObject* InstantiateTemplate(std::string_view name) const;

private:
    friend class Singleton<WindowMgr>;
    WindowMgr() = default;

    BaseWindow* InstantiateWin(const std::string& winName);
    void WinSetParent(BaseWindow& window);

    std::map<std::string, eng::Ref<BaseWindow>, std::less<>> allList;
    std::vector<std::string> openList;
    std::vector<std::shared_ptr<MaskItemView>> maskItemViewList;
};
