/*
 * Prepares the process in Awake, then Start runs the start-up sequence in a fixed order: loading
 * screen, basic data, managers and finally the main screen. The named steps go through Step, which
 * records them in a trace shared with StartupTrace. From then on Update and LateUpdate hand the
 * frame to GeckoMgr, and losing focus or quitting saves. A duplicate instance skips both the
 * preparation and the start-up sequence.
 */
#include "Frame/Launch.h"

#include <clocale>
#include <functional>
#include <locale>

#include <spdlog/spdlog.h>

#include "Board/BattleMgr.h"
#include "Board/GeckoMgr.h"
#include "Camera/CameraMgr.h"
#include "Data/LocalAssetMgr.h"
#include "Data/LocalSave.h"
#include "Data/ObjectPool.h"
#include "Data/RefDataMgr.h"
#include "engine/platform/Platform.h"
#include "Frame/CoDelegator.h"
#include "Frame/GameStateMgr.h"
#include "Frame/Send.h"
#include "Frame/StoreNotice.h"
#include "Levels/ChallengeMgr.h"
#include "Levels/LevelMgr.h"
#include "Meta/CurrencyMgr.h"
#include "Meta/FxMgr.h"
#include "Meta/LanguageMgr.h"
#include "Meta/NoticeMgr.h"
#include "Meta/RateMgr.h"
#include "Meta/SettingsMgr.h"
#include "Meta/ShopMgr.h"
#include "Meta/SoundMgr.h"
#include "Meta/TimeMgr.h"
#include "Meta/WorldViewMgr.h"
#include "Services/Ads/MyAdManager.h"

ENG_REGISTER_COMPONENT(Launch)

namespace {

// The function-local static is built on the first call, so the list exists whether a step or a
// reader of the trace comes first.
std::vector<std::string>& Trace()
{
    static std::vector<std::string> trace;
    return trace;
}

void Step(const char* name, const std::function<void()>& run)
{
    // The name is added before the step runs, so if a step throws or hangs, the last entry in the
    // trace is the one that was under way.
    Trace().emplace_back(name);
    spdlog::debug("Start-up: {}", name);
    run();
}

}  // namespace

const std::vector<std::string>& Launch::StartupTrace() { return Trace(); }

void Launch::Awake()
{
    SingletonMonoBehavior::Awake();
    if (IsDuplicate()) {
        return;
    }
    spdlog::info(" Launch Awake Begin......");
    spdlog::info(" QZFrameWork Version:0.3.7");
    // Numbers and dates read and write the same way on every device.
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
    eng::Platform::SetScreenSleepEnabled(false);
    // A component is added only when the object lacks it, so a scene that already carries one does
    // not end up with two.
    if (!gameObject().GetComponent<CoDelegator>()) {
        gameObject().AddComponent<CoDelegator>();
    }
    if (!gameObject().GetComponent<SoundMgr>()) {
        gameObject().AddComponent<SoundMgr>();
    }
    // Without this a scene load would destroy the object together with the coroutine and sound
    // components on it.
    eng::World::Get().DontDestroyOnLoad(&gameObject());
}

void Launch::Start()
{
    if (IsDuplicate()) {
        return;
    }
    InitClient();
}

void Launch::InitClient()
{
    // Clearing first keeps the trace to a single run if the sequence is started again.
    Trace().clear();
    Step("GameStateMgr.SwitchState(Loading)", [] { GameStateMgr::Instance().SwitchState(GameState::Loading); });
    Step("RefDataMgr.InitBasic", [] { RefDataMgr::Instance().InitBasic(); });
    Step("LocalAssetMgr.CheckTemplates", [] {
        LocalAssetMgr::Instance().CheckGameTemplateFiles();
        LocalAssetMgr::Instance().CheckGameTemplatesLater();
    });
    InitLogic();
}

void Launch::InitLogic()
{
    Step("LanguageMgr.Init", [] { LanguageMgr::Instance().Init(); });
    Step("ObjectPool.Init", [] { ObjectPool::Instance().Init(); });
    Step("BattleMgr", [] { BattleMgr::Instance(); });
    Step("CameraMgr.Init", [] { CameraMgr::Instance().Init(); });
    Step("MyAdManager.Init", [] { MyAdManager::Instance().Init(); });
    Step("CurrencyMgr.Init", [] { CurrencyMgr::Instance().Init(); });
    Step("ChallengeMgr.Init", [] { ChallengeMgr::Instance().Init(); });
    Step("LevelMgr.Init", [] { LevelMgr::Instance().Init(); });
    Step("ShopMgr.Init", [] { ShopMgr::Instance().Init(); });
    Step("TimeMgr.Init", [] { TimeMgr::Instance().Init(); });
    Step("RateMgr.Init", [] { RateMgr::Instance().Init(); });
    Step("FxMgr.InitMsg", [] { FxMgr::Instance().InitMsg(); });
    Step("GeckoMgr.Init", [] { GeckoMgr::Instance().Init(); });
    Step("NoticeMgr.Init", [] { NoticeMgr::Instance().Init(); });
    Step("WorldViewMgr.Init", [] { WorldViewMgr::Instance().Init(); });
    Step("SettingsMgr.Init", [] { SettingsMgr::Instance().Init(); });
    // This comes after the managers above are set up, because the main state's screen can open
    // inside this very call.
    Step("GameStateMgr.SwitchState(Main)", [] { GameStateMgr::Instance().SwitchState(GameState::Main); });
    Step("StoreNotice.Install", [] { StoreNotice::Install(); });
    LocalAssetMgr::EndPrefetch();
    // The calm loop plays under every screen; the music setting decides its volume.
    SoundMgr::Instance().PlayMusic("BGM");
}

void Launch::Update() { GeckoMgr::Instance().Update(); }

void Launch::LateUpdate() { GeckoMgr::Instance().LateUpdate(); }

void Launch::OnApplicationFocus(bool hasFocus)
{
    // A phone may end an app in the background without a quit callback, so losing focus has to
    // save as well.
    if (!hasFocus) {
        SaveAll();
    }
}

void Launch::OnApplicationQuit() { SaveAll(); }

void Launch::SaveAll()
{
    // The message goes out before LocalSave::SaveAll is called, which gives receivers their turn
    // first; keep this order.
    Send::SendMsg(SendType::SaveData);
    LocalSave::SaveAll();
}
