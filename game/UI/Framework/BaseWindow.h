#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/TweenHandle.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng {
class AlphaGroup;
class GameObject;
}  // namespace eng

class MaskItemView;
class WindowInfo;

// The base of every window: one component on the window's root object, beside its WindowInfo. The window's
// name is its class name, which is also the name its template registers the component under.
//
// closed -> opening (hasOpen, OnOpen pending) -> open -> closing (hasOpen clear, OnClose pending) -> closed.
// Opening during the closing animation cancels that animation (its OnClose never runs), and the other way
// round. InitMsg runs at each opening and ClearMsg at each closing.
class BaseWindow : public eng::Component {
public:
    // The window's class name.
    std::string_view WindowName() const { return TypeName(); }

    // Made once by the window manager, right after the instance: click catcher, InitCtrl, alpha group.
    void OnCreate();

    void DoOpen();
    void DoClose(bool needPlay);
    // A window destroyed while open (the world torn down) stops listening first.
    void OnDestroy() override;
    // Asks the window manager to close this window by its name.
    virtual void CloseWindow();
    // The back gesture reached this open window; whether it was used here. By default the template's
    // back setting decides (close the window, use it up, or leave it to the window below).
    virtual bool OnBack();

    WindowInfo& windowInfo();
    bool HasOpen() const { return hasOpen; }
    bool IsAnimating() const;
    eng::AlphaGroup* CanvasGroup() const { return canvasGroup.Get(); }
    eng::GameObject* EmptyClose() const { return emptyClose.Get(); }
    MaskItemView* Mask() const { return mask.get(); }

protected:
    // Find the controls by child path.
    virtual void InitCtrl() {}
    // Never called by the framework: windows live for the whole run.
    virtual void DestroyUI() {}
    virtual void OnPreOpen() {}
    // The opening animation has finished.
    virtual void OnOpen() {}
    virtual void OnPreClose() {}
    // The closing animation has finished; an override ends by calling this one (it returns the backdrop and
    // hides the window).
    virtual void OnClose();
    // Subscribe and unsubscribe button listeners and bus messages.
    virtual void InitMsg() {}
    virtual void ClearMsg() {}
    // Never called by the framework.
    virtual void InitBtn() {}

private:
    void ResetWindow();
    void PlayOpenAnim();
    void PlayCloseAnim();
    void AddMask();
    void AddClose();
    void StopAnim();
    void OpenAnimDone();
    void CloseAnimDone();

    eng::Ref<eng::GameObject> emptyClose;
    std::shared_ptr<MaskItemView> mask;
    WindowInfo* m_windowInfo = nullptr;
    bool hasOpen = false;
    eng::TweenHandle tweener;
    // The fade that runs beside a ScaleAndAlpha scale; stopped with it.
    eng::TweenHandle alphaTweener;
    eng::Ref<eng::AlphaGroup> canvasGroup;
    bool m_created = false;
};
