/*
 * Creates windows on demand from templates, caches them by name and keeps the record of which are
 * open. Opening and closing both go through GetWindow, which builds a window on its first request,
 * so closing a name not seen before also instantiates it. allList holds what was ever requested,
 * while openList holds the names opened and not yet closed. Back and CloseGroupWindow both work
 * from openList, so a window must enter and leave it through OpenWindow and CloseWindow.
 */
#include "UI/Framework/WindowMgr.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "Data/LocalAssetMgr.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "UI/Framework/BaseWindow.h"
#include "UI/Framework/MaskItemView.h"
#include "UI/Framework/UIRootTwoD.h"
#include "UI/Framework/WindowInfo.h"

// Failed names are forgotten too, so the next request for one tries its template again.
void WindowMgr::Clear()
{
    allList.clear();
    openList.clear();
    maskItemViewList.clear();
}

bool WindowMgr::IsOpen(std::string_view name) const
{
    return std::find(openList.begin(), openList.end(), name) != openList.end();
}

eng::GameObject* WindowMgr::InstantiateTemplate(std::string_view name) const
{
    const TemplateRef doc = LocalAssetMgr::Instance().Load_UITemplate(std::string(name));
    return doc ? eng::Prefab::Instantiate(doc, nullptr) : nullptr;
}

BaseWindow* WindowMgr::GetWindow(std::string_view name)
{
    // The map's transparent comparator lets a string_view be looked up directly; a std::string is
    // built only on a miss.
    if (const auto found = allList.find(name); found != allList.end()) {
        return found->second.Get();
    }
    const std::string winName(name);
    BaseWindow* window = InstantiateWin(winName);
    // A failing name stays mapped to nothing, so it is not tried again.
    allList.emplace(winName, window);
    return window;
}

BaseWindow* WindowMgr::InstantiateWin(const std::string& winName)
{
    const TemplateRef doc = LocalAssetMgr::Instance().Load_UI(winName);
    if (!doc) {
        spdlog::error("无法获得窗口{}资源！", winName);
        return nullptr;
    }
    eng::GameObject* go = eng::Prefab::Instantiate(doc, nullptr);
    if (!go) {
        spdlog::error("无法获得窗口{}资源！", winName);
        return nullptr;
    }
    go->SetName("Win_" + winName);
    // Hidden before OnCreate runs, and it stays so until it is opened.
    go->SetActive(false);
    BaseWindow* window = nullptr;
    std::vector<BaseWindow*> candidates;
    go->GetComponents<BaseWindow>(candidates);
    for (BaseWindow* candidate : candidates) {
        // A prefab may carry several BaseWindow components; the one whose WindowName equals the
        // requested name is taken.
        if (candidate->WindowName() == winName) {
            window = candidate;
            break;
        }
    }
    if (!window) {
        spdlog::error("预制上没有挂对应的脚本:{}", winName);
        return nullptr;
    }
    WinSetParent(*window);
    window->OnCreate();
    return window;
}

void WindowMgr::WinSetParent(BaseWindow& window)
{
    UIRootTwoD::Ensure().SortWindow(window.transform(), window.windowInfo().windowType);
}

void WindowMgr::OpenWindow(std::string_view winName)
{
    BaseWindow* window = GetWindow(winName);
    if (!window) {
        spdlog::error("open window fail window is null {}", winName);
        return;
    }
    if (window->HasOpen()) {
        return;
    }
    // Group 0 means no group. The sweep comes before this name enters openList, so the window does
    // not close itself.
    if (const int group = window->windowInfo().group; group != 0) {
        CloseGroupWindow(group);
    }
    openList.emplace_back(winName);
    window->transform().SetAsLastSibling();
    window->DoOpen();
}

void WindowMgr::CloseWindow(std::string_view winName)
{
    BaseWindow* window = GetWindow(winName);
    if (!window) {
        spdlog::error("close window fail window is null {}", winName);
        return;
    }
    if (!window->HasOpen()) {
        return;
    }
    // The name leaves openList before DoClose, so IsOpen already answers false while the window
    // closes.
    if (const auto at = std::find(openList.begin(), openList.end(), winName); at != openList.end()) {
        openList.erase(at);
    }
    window->DoClose(true);
}

void WindowMgr::CloseGroupWindow(int group)
{
    // The closes remove names from openList while it is walked.
    const std::vector<std::string> names = openList;
    for (const std::string& name : names) {
        BaseWindow* window = GetWindow(name);
        if (window && window->windowInfo().group == group) {
            window->CloseWindow();
        }
    }
}

bool WindowMgr::Back()
{
    // openList is in opening order: walked backwards, each layer keeps its last opened first.
    std::vector<BaseWindow*> open;
    for (auto it = openList.rbegin(); it != openList.rend(); ++it) {
        if (BaseWindow* window = GetWindow(*it); window && window->HasOpen()) {
            open.push_back(window);
        }
    }
    // Opened as A (Normal), B (Tips), C (Normal), the reversed list is C, B, A and sorts to B, C,
    // A. A sort that was not stable could swap C and A.
    std::stable_sort(open.begin(), open.end(), [](BaseWindow* a, BaseWindow* b) {
        return static_cast<int>(a->windowInfo().windowType) > static_cast<int>(b->windowInfo().windowType);
    });
    // The walk uses a local list, so an OnBack that opens or closes windows does not disturb it.
    for (BaseWindow* window : open) {
        if (window->OnBack()) {
            return true;
        }
    }
    return false;
}

std::shared_ptr<MaskItemView> WindowMgr::GetMaskView(eng::Transform& winTR)
{
    std::shared_ptr<MaskItemView> view;
    for (const auto& candidate : maskItemViewList) {
        // An idle backdrop whose object still exists is reused; otherwise a new one joins the
        // pool, which shares ownership with the borrower.
        if (candidate->State == UIMaskState::None && candidate->ItemGO) {
            view = candidate;
            break;
        }
    }
    if (!view) {
        eng::GameObject* item = InstantiateTemplate(WINDOW_MASK);
        if (!item) {
            return nullptr;
        }
        view = std::make_shared<MaskItemView>(item);
        maskItemViewList.push_back(view);
    }
    view->SetData(winTR);
    return view;
}
