#pragma once

#include "engine/core/Ref.h"
#include "Frame/BroadcastCallBack.h"
#include "UI/Framework/BaseWindowWrapper.h"

namespace eng {
class Image;
}

// The loading screen. While open it hears LoadingProgress and shows it on its bar, when the template has
// one ("Root/Bar/Fill", a filled image).
class LoadingWindow : public BaseWindowWrapper<LoadingWindow> {
    ENG_COMPONENT("LoadingWindow")

public:
    void OnLoadingProgress(const SendArgs& objs);
    float Progress() const { return m_progress; }

protected:
    void InitCtrl() override;
    void OnPreOpen() override;
    void InitMsg() override;
    void ClearMsg() override;

private:
    void ShowProgress();

    eng::Ref<eng::Image> m_fill;
    float m_progress = 0.0f;
};
