#pragma once

#include <memory>

#include "engine/anim/TweenHandle.h"
#include "engine/core/Ref.h"
#include "Frame/BroadcastCallBack.h"
#include "UI/Framework/BaseWindowWrapper.h"
#include "UI/Screens/ButtonListeners.h"

namespace eng {
class Animator;
class Button;
class GameObject;
class Label;
class RectTransform;
}  // namespace eng

class AniEventProxy;
class BattleBtnAniProxy;
class HeartPanel;
class LevelInfo;

// The screen over the board while a level is played: level label and hearts, the boosters (hint, hole,
// guide lines, skip), the top bar (home, restart, settings), the tutorial guides of levels 1, 6 and 10 and
// the boss warning before hard levels. Presses become advert requests and bus messages for the board; it is
// the only receiver of DoDamage, which its heart panel turns into lost hearts.
class BattleWindow : public BaseWindowWrapper<BattleWindow> {
    ENG_COMPONENT("BattleWindow")

public:
    static constexpr int GuideScaleLevel = 6;
    static constexpr int ShowAssistLevel = 10;
    static constexpr int ShowBannerLevel = 5;
    static constexpr int ShowSkipLevel = 16;
    // The top bar, the hint and the hole from this main level on.
    static constexpr int ShowBoosterLevel = 3;
    // The tapping guide is checked this often.
    static constexpr float interval = 3.0f;
    // The skip button's anchored x: parked off screen, then sliding in from just outside.
    static constexpr float SKIP_PARKED_X = 500.0f;
    static constexpr float SKIP_FROM_X = 100.0f;
    static constexpr float SKIP_SHOWN_X = -25.0f;
    static constexpr float SKIP_SLIDE_TIME = 0.5f;

    BattleWindow();
    ~BattleWindow() override;

    void Update() override;

    // Bus handlers.
    void OnGameStart(const SendArgs& objs);
    void OnDoDamage(const SendArgs& objs);
    void OnRevive(const SendArgs& objs);
    void OnFinishGuide(const SendArgs& objs);
    void OnPlayBattleBtnAni(const SendArgs& objs);
    void OnFinishScaleGuide(const SendArgs& objs);
    void OnLangChange(const SendArgs& objs);
    void OnRemoveGecko(const SendArgs& objs);
    void OnUseHole(const SendArgs& objs);

    // Buttons.
    void OnADClick();
    void OnHoleClick();
    void OnAssistClick();
    void OnSkipClick();
    void OnRestartClick();
    void OnBackClick();
    void OnSettingClick();
    // The back button's flow, where the level shows that button.
    bool OnBack() override;

    // A gecko moved: the guide lines are off.
    void ClearAssist() { isAssist = false; }

    LevelInfo* levelInfo() const { return m_levelInfo; }
    bool IsAssist() const { return isAssist; }
    HeartPanel* heartPanel() const { return heartHanel.get(); }

protected:
    void InitCtrl() override;
    void OnOpen() override;
    void OnClose() override;
    void InitMsg() override;
    void ClearMsg() override;

private:
    void RefreshLevel();
    void SetButtonShow();
    void CheckGuide();
    void OnAniOver();
    // The boss warning is over (or there was none): buttons fade in, the level's guide shows.
    void ShowBattleButtons();
    void SetSkipX(float x);
    void StopAnimations();

    eng::Ref<eng::Button> btnBack;
    eng::Ref<eng::Button> btnSetting;
    eng::Ref<eng::Button> btnReturn;
    eng::Ref<eng::Button> btnDir;
    eng::Ref<eng::Button> btnHole;
    eng::Ref<eng::Button> btnAssist;
    eng::Ref<eng::Button> btnSkip;
    eng::Ref<eng::Animator> animator;
    eng::Ref<eng::Label> txtHard;
    eng::Ref<eng::GameObject> clickGuideGo;
    eng::Ref<eng::GameObject> clickHandGo;
    eng::Ref<eng::GameObject> scaleGuideGo;
    eng::Ref<eng::GameObject> noinputGo;
    eng::Ref<eng::GameObject> toggleGuideGo;
    eng::Ref<eng::GameObject> clickMoveHoleTipGo;
    std::unique_ptr<HeartPanel> heartHanel;
    eng::Ref<eng::GameObject> bossWarningGo;
    eng::Ref<eng::Animator> bossWarningAni;
    eng::Ref<eng::Label> txtBoosHard;
    eng::Ref<AniEventProxy> aniEvent;
    eng::Ref<BattleBtnAniProxy> battleBtnAni;
    eng::Ref<eng::RectTransform> btnSkipRectTransform;

    LevelInfo* m_levelInfo = nullptr;
    bool isAssist = false;
    float time = 0.0f;
    eng::TweenHandle m_skipSlide;
    ButtonListeners m_listeners;
    int m_aniOverListener = 0;
};
