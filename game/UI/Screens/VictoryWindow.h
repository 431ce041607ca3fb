#pragma once

#include <array>
#include <string_view>

#include "engine/core/Ref.h"
#include "Levels/LevelDifficulty.h"
#include "UI/Framework/BaseWindowWrapper.h"

namespace eng {
class GameObject;
class Label;
}  // namespace eng

// Shown when a level is won (cleared or skipped): a praise word, then for main levels the number of the
// level just won rolling over to the next with its difficulty; the main level advances and the home screen
// follows. A challenge day returns to the calendar. Closing may ask for the rating prompt and an interstitial.
class VictoryWindow : public BaseWindowWrapper<VictoryWindow> {
    ENG_COMPONENT("VictoryWindow")

public:
    static constexpr std::array<std::string_view, 21> descList = {
        "Great!",        "Excellent!", "Unbelievable!", "Congratulations!", "Well Done!", "Fantastic!",
        "Amazing!",      "Brilliant!", "Perfect!",      "Magnificent!",     "Great Job!", "Superb!",
        "Splendid!",     "Outstanding!", "Exceptional!", "Remarkable!",     "Stunning!",  "Superb!",
        "Brilliant!",    "Exemplary!", "Transcendent!"};
    static constexpr float PRAISE_TIME = 2.0f;
    static constexpr float PRAISE_FADE = 1.0f;
    static constexpr float CUT_TIME = 0.5f;
    static constexpr float NEXT_DELAY = 0.5f;
    // The numbers roll this far: the next one comes down from above, the last one leaves below.
    static constexpr float ROLL_DISTANCE = 40.0f;

    // The praise key for winning main level `level`.
    static std::string_view PraiseKey(int level);

    void OpenAni(bool hasCutAni);
    void Update() override;

    bool IsAniing() const { return isAniing; }
    LevelDifficulty NextDifficulty() const { return levelDifficulty; }

protected:
    void InitCtrl() override;
    void OnPreOpen() override;
    void OnClose() override;

private:
    void CutAni();
    void NextLevel();
    void CloseWin();
    void BackToCalendar();

    eng::Ref<eng::Label> txtDesc;
    eng::Ref<eng::Label> txtHard;
    eng::Ref<eng::Label> txtCurLevel;
    eng::Ref<eng::Label> txtNextLevel;
    eng::Ref<eng::Label> txtLevel;
    LevelDifficulty levelDifficulty = LevelDifficulty::Normal;
    eng::Ref<eng::GameObject> cutPanelGo;
    bool isAniing = false;
    bool m_closing = false;
    // The main level this victory is for; 0 after a challenge day.
    int m_wonMainLevel = 0;
};
