#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "Frame/BroadcastCallBack.h"
#include "UI/Framework/BaseWindowWrapper.h"

namespace eng {
class Button;
class Label;
}  // namespace eng

// A screen that shows the interface kit at work until the home screen exists: a line in every language,
// buttons that play "Tap", the tip, the loading window, the transition mask and a language switch.
class ShowcaseWindow : public BaseWindowWrapper<ShowcaseWindow> {
    ENG_COMPONENT("ShowcaseWindow")

public:
    // The sample line each language shows in its own words.
    static constexpr const char* SAMPLE_KEY = "Tap a gecko to help it escape!";

    void OnLangChange(const SendArgs& objs);
    int Transitions() const { return m_transitions; }

protected:
    void InitCtrl() override;
    void InitMsg() override;
    void ClearMsg() override;

private:
    struct Listener {
        eng::Ref<eng::Button> button;
        int id = 0;
    };
    void BuildSamples();
    void ShowLanguage();
    void ShowTransitions();
    void Listen(const char* path, void (ShowcaseWindow::*action)());
    void OnPlayClick();
    void OnMaskClick();
    void OnLoadingClick();
    void OnLanguageClick();

    eng::Ref<eng::Label> txtLevel;
    eng::Ref<eng::Label> txtLanguage;
    std::vector<Listener> m_listeners;
    int m_transitions = 1;
};
