/*
 * Drives the screen shown over the board during a level. InitCtrl looks up the controls, InitMsg
 * connects them and the message bus to the handlers, and ClearMsg undoes exactly that. OnGameStart
 * stores the level in m_levelInfo, which the label, the hearts, the skip offer and the boss
 * warning then read. The booster buttons appear in two steps: OnOpen hides them through the fade,
 * and PlayBattleBtnAni brings them in, either at once or after the boss warning has played. Button
 * visibility and tutorial guides follow the current main level instead of m_levelInfo.
 */
#include "UI/Screens/BattleWindow.h"

#include <string>

#include <spdlog/spdlog.h>

#include "Board/GeckoMgr.h"
#include "Camera/CameraMgr.h"
#include "Data/Util.h"
#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISpace.h"
#include "engine/world/Camera.h"
#include "Frame/Send.h"
#include "Levels/LevelInfo.h"
#include "Levels/LevelMgr.h"
#include "Meta/SoundMgr.h"
#include "Services/Ads/MyAdManager.h"
#include "UI/Framework/AniEventProxy.h"
#include "UI/Framework/BattleBtnAniProxy.h"
#include "UI/Framework/MaskWindow.h"
#include "UI/Framework/QZMsgTipWindow.h"
#include "UI/Screens/HeartPanel.h"
#include "UI/Screens/ScreenFlow.h"
#include "UI/Screens/SettingWindow.h"

ENG_REGISTER_COMPONENT(BattleWindow)

namespace {

constexpr const char* OWNER = "BattleWindow";

int BattleWindowCurrentLevel() { return LevelMgr::Instance().CurrentLevel(); }

// A control that was not found or has since been destroyed is passed over, so callers need no test
// of their own.
void SetShown(const eng::Ref<eng::GameObject>& go, bool shown)
{
    if (eng::GameObject* object = go.Get()) {
        object->SetActive(shown);
    }
}

void ShowTip(std::string_view key)
{
    if (QZMsgTipWindow* tip = QZMsgTipWindow::Instance()) {
        tip->ShowTip(key);
    }
}

void Tap() { SoundMgr::Instance().PlaySound("Tap"); }

// The parent of a button's image: the group shown or hidden by level.
eng::GameObject* GroupOf(const eng::Ref<eng::Button>& button)
{
    eng::Transform* parent = button ? button->transform().parent() : nullptr;
    return parent ? &parent->gameObject() : nullptr;
}

}  // namespace

BattleWindow::BattleWindow() = default;
// Defined here because deleting the HeartPanel held by unique_ptr needs its complete type, and the
// header only forward-declares it.
BattleWindow::~BattleWindow() = default;

// Runs before InitMsg, which uses the references found here. A missing button is logged and stays
// null, which ButtonListeners::Add accepts, so the rest of the window still gets connected.
void BattleWindow::InitCtrl()
{
    const eng::GameObject* root = &gameObject();
    btnBack = ButtonListeners::Find(root, "Root/TopWindow/BtnBack/ImgBg", OWNER);
    btnSetting = ButtonListeners::Find(root, "Root/TopWindow/BtnSetting/ImgBg", OWNER);
    btnReturn = ButtonListeners::Find(root, "Root/TopWindow/BtnReturn/ImgBg", OWNER);
    btnDir = ButtonListeners::Find(root, "Root/Btn_Dir", OWNER);
    btnHole = ButtonListeners::Find(root, "Root/Btn_Hole", OWNER);
    btnAssist = ButtonListeners::Find(root, "Root/Btn_Assist", OWNER);
    btnSkip = ButtonListeners::Find(root, "Root/Btn_AD", OWNER);
    animator = Util::GetChildControl<eng::Animator>(root, "Root");
    txtHard = Util::GetChildControl<eng::Label>(root, "Root/TopWindow/ImgBlood/levelRoot/TetLevel");
    auto child = [root](std::string_view path) -> eng::GameObject* {
        eng::Transform* t = root->transform().Find(path);
        if (!t) {
            spdlog::error("BattleWindow: {} is missing", path);
        }
        return t ? &t->gameObject() : nullptr;
    };
    clickGuideGo = child("Root/ClickGuide");
    clickHandGo = child("Root/ClickGuide/Guide");
    scaleGuideGo = child("Root/ScaleGuide");
    noinputGo = child("Root/NotInput");
    toggleGuideGo = child("Root/ToggleGuide");
    clickMoveHoleTipGo = child("Root/ClickMoveHoleTip");
    heartHanel = std::make_unique<HeartPanel>(child("Root/TopWindow/ImgBlood/BloodGroup"), child("Root/Warning"));
    bossWarningGo = child("Root/BossWarning");
    // The animator and the event relay both sit on the BossWarning object itself. Without that
    // object both stay null and OnPlayBattleBtnAni goes straight to the buttons.
    if (eng::GameObject* boss = bossWarningGo.Get()) {
        bossWarningAni = boss->GetComponent<eng::Animator>();
        aniEvent = boss->GetComponent<AniEventProxy>();
    }
    txtBoosHard = Util::GetChildControl<eng::Label>(root, "Root/BossWarning/title/boss");
    battleBtnAni = gameObject().GetComponent<BattleBtnAniProxy>();
    if (btnSkip) {
        btnSkipRectTransform = btnSkip->gameObject().GetComponent<eng::RectTransform>();
    }
    if (!animator || !txtHard || !bossWarningAni || !aniEvent || !battleBtnAni) {
        spdlog::error("BattleWindow: the template lacks its animator, level label, boss warning or button fade");
    }
    // CameraMgr receives the same NotInput object that OnGameStart hides.
    CameraMgr::Instance().SetInputBlocker(noinputGo.Get());
}

// Start and restart share one handler, so a restarted level resets the window just as a new one
// does. The callbacks hold this window's pointer: a message registered here needs its counterpart
// in ClearMsg, or the bus would keep calling a window that no longer listens.
void BattleWindow::InitMsg()
{
    m_listeners.Add(btnBack.Get(), [this] { OnBackClick(); });
    m_listeners.Add(btnSetting.Get(), [this] { OnSettingClick(); });
    m_listeners.Add(btnReturn.Get(), [this] { OnRestartClick(); });
    m_listeners.Add(btnDir.Get(), [this] { OnADClick(); });
    m_listeners.Add(btnHole.Get(), [this] { OnHoleClick(); });
    m_listeners.Add(btnAssist.Get(), [this] { OnAssistClick(); });
    m_listeners.Add(btnSkip.Get(), [this] { OnSkipClick(); });
    Send::RegisterMsg(SendType::GameStart, BroadcastCallBack(this, &BattleWindow::OnGameStart));
    Send::RegisterMsg(SendType::GameRestart, BroadcastCallBack(this, &BattleWindow::OnGameStart));
    Send::RegisterMsg(SendType::DoDamage, BroadcastCallBack(this, &BattleWindow::OnDoDamage));
    Send::RegisterMsg(SendType::Revive, BroadcastCallBack(this, &BattleWindow::OnRevive));
    Send::RegisterMsg(SendType::FinishGuide, BroadcastCallBack(this, &BattleWindow::OnFinishGuide));
    Send::RegisterMsg(SendType::PlayBattleBtnAni, BroadcastCallBack(this, &BattleWindow::OnPlayBattleBtnAni));
    Send::RegisterMsg(SendType::FinishScaleGuide, BroadcastCallBack(this, &BattleWindow::OnFinishScaleGuide));
    Send::RegisterMsg(SendType::LangChange, BroadcastCallBack(this, &BattleWindow::OnLangChange));
    Send::RegisterMsg(SendType::RemoveGecko, BroadcastCallBack(this, &BattleWindow::OnRemoveGecko));
    Send::RegisterMsg(SendType::UseHole, BroadcastCallBack(this, &BattleWindow::OnUseHole));
    if (AniEventProxy* relay = aniEvent.Get()) {
        m_aniOverListener = relay->aniOver.AddListener([this] { OnAniOver(); });
    }
}

// The bus is given newly built callbacks, not stored ones, so object and method must be the same
// pair as in InitMsg for the removal to match.
void BattleWindow::ClearMsg()
{
    m_listeners.Clear();
    Send::UnregisterMsg(SendType::GameStart, BroadcastCallBack(this, &BattleWindow::OnGameStart));
    Send::UnregisterMsg(SendType::GameRestart, BroadcastCallBack(this, &BattleWindow::OnGameStart));
    Send::UnregisterMsg(SendType::DoDamage, BroadcastCallBack(this, &BattleWindow::OnDoDamage));
    Send::UnregisterMsg(SendType::Revive, BroadcastCallBack(this, &BattleWindow::OnRevive));
    Send::UnregisterMsg(SendType::FinishGuide, BroadcastCallBack(this, &BattleWindow::OnFinishGuide));
    Send::UnregisterMsg(SendType::PlayBattleBtnAni, BroadcastCallBack(this, &BattleWindow::OnPlayBattleBtnAni));
    Send::UnregisterMsg(SendType::FinishScaleGuide, BroadcastCallBack(this, &BattleWindow::OnFinishScaleGuide));
    Send::UnregisterMsg(SendType::LangChange, BroadcastCallBack(this, &BattleWindow::OnLangChange));
    Send::UnregisterMsg(SendType::RemoveGecko, BroadcastCallBack(this, &BattleWindow::OnRemoveGecko));
    Send::UnregisterMsg(SendType::UseHole, BroadcastCallBack(this, &BattleWindow::OnUseHole));
    // The relay may already be gone together with its object; then there is nothing to remove and
    // only the id is reset.
    if (AniEventProxy* relay = aniEvent.Get()) {
        relay->aniOver.RemoveListener(m_aniOverListener);
    }
    m_aniOverListener = 0;
}

// Puts the window into its state before play: skip button parked, boosters faded out, guides and
// boss warning hidden. On a first opening m_levelInfo may still be null, in which case
// RefreshLevel leaves the labels alone until OnGameStart supplies the level.
void BattleWindow::OnOpen()
{
    RefreshLevel();
    SetSkipX(SKIP_PARKED_X);
    if (BattleBtnAniProxy* fade = battleBtnAni.Get()) {
        fade->Hide();
    }
    SetShown(clickGuideGo, false);
    SetShown(scaleGuideGo, false);
    SetShown(toggleGuideGo, false);
    SetShown(clickMoveHoleTipGo, false);
    SetShown(bossWarningGo, false);
    if (eng::Animator* a = animator.Get()) {
        a->SetBool("Move", false);
    }
    SetButtonShow();
    if (BattleWindowCurrentLevel() >= ShowBannerLevel) {
        MyAdManager::Instance().ShowBannerAD();
    }
}

void BattleWindow::OnClose()
{
    StopAnimations();
    // Hidden whatever the level is, since the level may have changed after OnOpen decided to show
    // the banner.
    MyAdManager::Instance().HideBannerAD();
    BaseWindow::OnClose();
}

void BattleWindow::OnGameStart(const SendArgs& objs)
{
    // The level travels as the first argument. A message without arguments leaves m_levelInfo
    // null; RefreshLevel then keeps the old text, and neither the skip offer nor the boss warning
    // appears.
    m_levelInfo = objs.empty() ? nullptr : objs.front().TryObject<LevelInfo>();
    if (heartHanel) {
        heartHanel->SetData(m_levelInfo);
    }
    isAssist = false;
    // Starts the timer at 2.75 of its 3 seconds, so the first guide check comes a quarter of a
    // second into the level and not after a full interval.
    time = interval - 0.25f;
    SetShown(noinputGo, false);
    SetButtonShow();
    RefreshLevel();
}

void BattleWindow::RefreshLevel()
{
    if (!m_levelInfo) {
        return;
    }
    const std::string difficulty(ToString(m_levelInfo->GetLevelContainer().Difficulty));
    // Main levels show their number and other types show their difficulty. The boss title gets the
    // difficulty in both cases.
    if (m_levelInfo->LevelType == LevelType::Main) {
        Util::SetTextFormat(txtHard.Get(), "Level {0}", {std::to_string(BattleWindowCurrentLevel())});
    } else {
        Util::SetText(txtHard.Get(), difficulty);
    }
    Util::SetText(txtBoosHard.Get(), difficulty);
}

// At level 3 the back, restart, hint and hole buttons are active, at level 10 the guide lines join
// them, and at level 16 the skip button does. An active skip button is still parked off screen
// until OnDoDamage slides it in.
void BattleWindow::SetButtonShow()
{
    const int level = BattleWindowCurrentLevel();
    const bool boosters = level >= ShowBoosterLevel;
    if (eng::GameObject* group = GroupOf(btnReturn)) {
        group->SetActive(boosters);
    }
    if (eng::GameObject* group = GroupOf(btnBack)) {
        group->SetActive(boosters);
    }
    if (btnDir) {
        btnDir->gameObject().SetActive(boosters);
    }
    if (btnHole) {
        btnHole->gameObject().SetActive(boosters);
    }
    if (btnAssist) {
        btnAssist->gameObject().SetActive(level >= ShowAssistLevel);
    }
    if (btnSkip) {
        btnSkip->gameObject().SetActive(level >= ShowSkipLevel);
    }
}

void BattleWindow::Update()
{
    time += eng::Time::deltaTime();
    if (time >= interval) {
        // Reset to zero instead of reduced by the interval, so a long frame leads to one check and
        // not to several in a row.
        time = 0.0f;
        CheckGuide();
    }
}

void BattleWindow::CheckGuide()
{
    const glm::vec3 point = GeckoMgr::Instance().GetGuidePos();
    // A position of exactly zero counts as no target. The guide belongs to level 1 alone, so on
    // later levels this keeps it hidden.
    const bool show = point != glm::vec3(0.0f) && BattleWindowCurrentLevel() == 1;
    SetShown(clickGuideGo, show);
    const eng::Camera* camera = eng::Camera::main();
    eng::GameObject* hand = clickHandGo.Get();
    eng::GameObject* guide = clickGuideGo.Get();
    if (!show || !camera || !hand || !guide) {
        return;
    }
    const eng::RectTransform* area = guide->GetComponent<eng::RectTransform>();
    const glm::vec3 screen = camera->WorldToScreenPoint(point);
    glm::vec2 local(0.0f);
    // The target goes from world to screen and then into the guide's own rectangle, because the
    // hand is placed in local coordinates. If the conversion fails, the hand keeps its last
    // position.
    if (area && eng::UISpace::ScreenPointToLocalPointInRectangle(*area, glm::vec2(screen), local)) {
        hand->transform().SetLocalPosition({local.x, local.y, 0.0f});
    }
}

void BattleWindow::OnDoDamage(const SendArgs&)
{
    // The panel handles the hit first, so the Heart() test below sees the level after the loss:
    // going from two hearts to one brings in the skip button.
    if (heartHanel) {
        heartHanel->DoDamage();
    }
    if (!GeckoMgr::Instance().CanShowSkip() || !m_levelInfo || m_levelInfo->Heart() != 1 || !btnSkipRectTransform) {
        return;
    }
    // Besides moving the button to the start of its slide, this ends a slide still running, so two
    // tweens never move it at once.
    SetSkipX(SKIP_FROM_X);
    // The tween holds its own reference to the rectangle and not this window, and tests it at each
    // step in case the button has been destroyed.
    const eng::Ref<eng::RectTransform> rect = btnSkipRectTransform;
    // Slides x from 100 to -25 in half a second. The handle lets SetSkipX stop this slide alone,
    // while the target set on it lets StopAnimations find it by window.
    m_skipSlide = eng::Tweens::Float(SKIP_FROM_X, SKIP_SHOWN_X, SKIP_SLIDE_TIME,
                                     [rect](float x) {
                                         if (rect) {
                                             rect->SetAnchoredPositionX(x);
                                         }
                                     })
                      .SetEase(eng::Ease::OutQuad)
                      .SetUpdate(true)
                      .SetTarget(static_cast<const void*>(this));
}

void BattleWindow::SetSkipX(float x)
{
    // Killed before the move, otherwise the next tween step would overwrite the new x.
    m_skipSlide.Kill(false);
    if (eng::RectTransform* rect = btnSkipRectTransform.Get()) {
        rect->SetAnchoredPositionX(x);
    }
}

void BattleWindow::OnRevive(const SendArgs&)
{
    if (heartHanel) {
        heartHanel->OnRevive();
    }
}

void BattleWindow::OnFinishGuide(const SendArgs&)
{
    SetShown(clickGuideGo, false);
    SetShown(scaleGuideGo, false);
    SetShown(toggleGuideGo, false);
    // Gives a full three seconds before CheckGuide can show the tapping guide again.
    time = 0.0f;
}

void BattleWindow::OnFinishScaleGuide(const SendArgs&) { SetShown(scaleGuideGo, false); }

void BattleWindow::OnLangChange(const SendArgs&) { RefreshLevel(); }

void BattleWindow::OnRemoveGecko(const SendArgs&) {}

// A first argument of true means that a target for the hole is awaited: the tip shows and the Move
// state is set. False or no argument ends both.
void BattleWindow::OnUseHole(const SendArgs& objs)
{
    const bool waiting = !objs.empty() && ArgAt(objs, 0).AsBool();
    SetShown(clickMoveHoleTipGo, waiting);
    if (eng::Animator* a = animator.Get()) {
        a->SetBool("Move", waiting);
    }
}

void BattleWindow::OnPlayBattleBtnAni(const SendArgs&)
{
    // The level being played decides: on a challenge day that is the day's level, not the main one.
    LevelInfo* info = m_levelInfo;
    // A hard level that is being continued skips the warning, as does a missing level.
    const bool boss =
        info && info->GetLevelContainer().Difficulty != LevelDifficulty::Normal && !info->Contiune();
    if (!boss || !bossWarningGo || !bossWarningAni) {
        ShowBattleButtons();
        return;
    }
    bossWarningGo->SetActive(true);
    // ShowBattleButtons is not called on this path; it follows from OnAniOver once the relay
    // reports the end of the animation.
    bossWarningAni->Play("bossWarning", 0.0f);
}

void BattleWindow::OnAniOver()
{
    ShowBattleButtons();
}

void BattleWindow::ShowBattleButtons()
{
    SetShown(bossWarningGo, false);
    if (BattleBtnAniProxy* fade = battleBtnAni.Get()) {
        fade->AniPlay();
    }
    const int level = BattleWindowCurrentLevel();
    // Tested for equality, unlike the button thresholds, so these guides appear at levels 6 and 10
    // and not on the levels after them.
    SetShown(scaleGuideGo, level == GuideScaleLevel);
    SetShown(toggleGuideGo, level == ShowAssistLevel);
}

// Ignored without a sound while the hole is waiting for its target. CanTip is asked before the
// advert, so the player does not watch one for a hint that cannot be given. The reward callback
// captures nothing and reaches the board through the bus, so it does not depend on this window
// being open.
void BattleWindow::OnADClick()
{
    GeckoMgr& board = GeckoMgr::Instance();
    if (board.isCanUseHole()) {
        return;
    }
    if (board.CanTip()) {
        MyAdManager::Instance().ShowRewardAD(AdType::MoveTip, [] { Send::SendMsg(SendType::CanMoveTip); });
    } else {
        ShowTip("There are currently no objects to prompt.");
    }
    Tap();
}

void BattleWindow::OnHoleClick()
{
    GeckoMgr& board = GeckoMgr::Instance();
    if (board.isCanUseHole()) {
        return;
    }
    if (board.CanUseHole()) {
        // The rewarded message also comes back to this window, where OnUseHole shows the tip for
        // choosing a target.
        MyAdManager::Instance().ShowRewardAD(AdType::MoveHole, [] { Send::SendMsg(SendType::UseHole, {true}); });
    } else {
        ShowTip("No selectable targets available.");
    }
    Tap();
}

void BattleWindow::OnAssistClick()
{
    // ClearAssist may have reset the flag since the last press, so a press after that turns the
    // lines on again.
    isAssist = !isAssist;
    Send::SendMsg(SendType::SetShowAssist, {isAssist});
    Tap();
    SetShown(toggleGuideGo, false);
}

void BattleWindow::OnSkipClick()
{
    MyAdManager::Instance().ShowRewardAD(AdType::Skip, [] {
        // Lives until the callback returns, so the transaction is open while SkipLevel is sent.
        const eng::Prefs::Transaction step;
        Send::SendMsg(SendType::SkipLevel);
    });
    Tap();
}

void BattleWindow::OnRestartClick()
{
    // The level is copied into a local so that the callback captures the pointer and not this
    // window, which closes itself below.
    LevelInfo* info = m_levelInfo;
    if (MaskWindow* mask = MaskWindow::Instance()) {
        mask->OpenWindow([info] { ScreenFlow::Restart(info); });
    }
    Tap();
    CloseWindow();
}

void BattleWindow::OnBackClick()
{
    StopAnimations();
    // Read before LeaveBoard, while the board still describes the level being left. A main level
    // returns to the main panel, other types to the challenge panel.
    const bool main = GeckoMgr::Instance().currentLevelType() == LevelType::Main;
    ScreenFlow::LeaveBoard(main ? MainPanelType::Main : MainPanelType::Challage);
    Tap();
    // Sent last, so the calendar updates its Play or Continue text after the board has been left.
    Send::SendMsg(SendType::RefreshChallengePanel);
}

bool BattleWindow::OnBack()
{
    // The back gesture does what the back button does, where the level offers one.
    eng::GameObject* group = GroupOf(btnBack);
    // Below level 3 SetButtonShow hides this group; returning false then lets WindowMgr::Back
    // offer the gesture to the next window.
    if (!group || !group->activeInHierarchy()) {
        return false;
    }
    OnBackClick();
    return true;
}

void BattleWindow::OnSettingClick()
{
    Tap();
    WindowMgr::Instance().OpenWindow<SettingWindow>();
}

// Used on closing and on leaving by the back button. Kills the tweens that carry this window as
// target, the skip slide among them, then hands the hearts their level again.
void BattleWindow::StopAnimations()
{
    eng::Tweens::Kill(static_cast<const void*>(this));
    if (heartHanel) {
        heartHanel->SetData(m_levelInfo);
    }
}
