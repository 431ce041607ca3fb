/*
 * Brings up the outside services in a fixed order: settings in Awake, then consent, then tracking
 * authorisation, then analytics and advertising. Each answer marks its step as settled and calls
 * TryInitSDK, which goes on to InitSDK only when both steps are. The watchdog, driven from Update,
 * marks both itself and calls InitSDK directly when the wait runs out. Update also runs queued
 * main-thread work and pumps event delivery, while LateUpdate, focus loss and quit push out
 * buffered events. A duplicate marks itself in Awake, and its later callbacks then do nothing.
 */
#include "Services/QZSDKBundleBehaviour.h"

#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Label.h"
#include "Services/Ads/AdManager.h"
#include "Services/Ads/DesktopAdNetwork.h"
#include "Services/Analytics/AnalyticsDelivery.h"
#include "Services/Analytics/AnalyticsManager.h"
#include "Services/Analytics/AnalyticsSink.h"
#include "Services/Analytics/QZSDKTime.h"
#include "Services/Analytics/SDKBundle.h"
#include "Services/Consent/ConsentMgr.h"
#include "Services/InstallSource.h"
#include "Services/Internal/QZLog.h"
#include "Services/Internal/QZMainThread.h"
#include "Services/QZCoDelegator.h"
#include "Services/ServiceOptions.h"
#include "Services/Tracking.h"

namespace Quorzy::Bundles::Internal {

ENG_REGISTER_COMPONENT(QZSDKBundleBehaviour)

namespace {

// A function-local static is built on first use, so a starter can be set whatever order other
// static objects are built in. While it is empty, InitSDK uses AdManager.
std::function<void()>& AdsStarter()
{
    static std::function<void()> starter;
    return starter;
}

const char* BoolText(bool value) { return value ? "True" : "False"; }

const char* StateName(Tracking::ATTState state)
{
    switch (state) {
    case Tracking::ATTState::NotInitialized: return "NotInitialized";
    case Tracking::ATTState::Requesting: return "Requesting";
    case Tracking::ATTState::Completed: return "Completed";
    case Tracking::ATTState::Failed: return "Failed";
    case Tracking::ATTState::Timeout: return "Timeout";
    }
    return "?";
}

// Rounded to two decimals, halves to even.
float Round2(float value) { return static_cast<float>(std::nearbyint(static_cast<double>(value) * 100.0) / 100.0); }

}  // namespace

void QZSDKBundleBehaviour::SetAdsStarter(std::function<void()> starter) { AdsStarter() = std::move(starter); }

// A starter given to SetAdsStarter stays in place, so a test that set one has to clear it
// separately.
void QZSDKBundleBehaviour::ResetForTest()
{
    _instance = nullptr;
    IsCheckKey = false;
}

void QZSDKBundleBehaviour::Awake()
{
    if (transform().parent() != nullptr) {
        throw std::runtime_error("The QZSDKBundle object has to be at the root level of the scene.");
    }
    auto settings = SDKBundleSettings::Load();
    if (!settings) {
        throw std::runtime_error("Can't find QZSDKBundle Settings file.");
    }
    // Comes after the parent and settings checks, so a duplicate that fails either of them throws
    // and is not destroyed here.
    if (_instance && _instance.Get() != this) {
        QZLog::LogW(TAG, "检测到重复的QZSDKBundle实例，销毁当前对象");
        // Keeps Start, Update and the other callbacks idle should the engine still call them
        // before the object is gone.
        m_duplicate = true;
        eng::GameObject::Destroy(&gameObject());
        return;
    }
    // The command line can only switch developer mode on; without it, a true from the settings
    // stays.
    if (ServiceOptions::Current().devMode) {
        settings->enableDevMode = true;
    }
    _Settings = *settings;
    // Published after the developer-mode merge and before SetupBaseComponents, because an
    // immediate consent answer can carry that call all the way to InitSDK.
    SDKBundle::SetSDKSettings(_Settings);
    _instance = this;
    // value_or tests presence and not content, so an endpoint given as empty text on the command
    // line still replaces the one in the settings.
    AnalyticsDelivery::Instance().Configure(
        ServiceOptions::Current().analyticsEndpoint.value_or(_Settings.analyticsEndpoint), _Settings.analyticsApiKey);
    SetupBaseComponents();
    QZLog::Log(TAG, "QZSDKBundle初始化开始");
}

void QZSDKBundleBehaviour::SetupBaseComponents()
{
    try {
        eng::World& world = eng::World::Get();
        if (!world.FindObjectOfType<QZCoDelegator>()) {
            eng::GameObject* host = eng::GameObject::Create("CoDelegator");
            host->AddComponent<QZCoDelegator>();
            world.DontDestroyOnLoad(host);
        }
        world.DontDestroyOnLoad(&gameObject());

        if (_Settings.enableFPS || _Settings.enableDevMode) {
            ShowFpsOverlay();
        }
        QZLog::Initialize(QZLogLevel_);
        QZLog::Log(TAG, "基础组件初始化完成");
        StartGDPRFlow();
    } catch (const std::exception& e) {
        QZLog::LogE(TAG, std::string("基础组件初始化失败: ") + e.what());
        throw;
    }
}

void QZSDKBundleBehaviour::StartGDPRFlow()
{
    // Armed before the flow starts. An answer given inside Init can run through to InitSDK, which
    // clears this flag; setting it afterwards would start the watchdog again.
    isWaitCallBack = true;
    curWaitCallBackTime = 0.0f;
    try {
        QZLog::Log(TAG, "开始GDPR隐私同意流程");
        // Subscribed before Init, so an answer given during Init is not missed and the token is
        // already stored for OnConsentCallBack to remove.
        m_consentToken = ConsentMgr::Instance().ConsentCallBackEvent().Add([this] { OnConsentCallBack(); });
        ConsentMgr::Instance().Init();
    } catch (const std::exception& e) {
        QZLog::LogE(TAG, std::string("GDPR流程启动失败: ") + e.what());
        _consentCompleted = true;
        TryInitSDK();
    }
}

void QZSDKBundleBehaviour::OnConsentCallBack()
{
    try {
        QZLog::Log(TAG, "收到GDPR回调");
        // The wait starts again from zero, giving the authorisation step its own full period: with
        // the default 60 seconds, consent given at 40 seconds moves the forced start to about 100.
        curWaitCallBackTime = 0.0f;
        _consentCompleted = true;
        // Makes the handler one-shot, so a later consent event cannot start the authorisation flow
        // a second time.
        ConsentMgr::Instance().ConsentCallBackEvent().Remove(m_consentToken);
        m_consentToken = 0;
        if (Tracking::TryIsAdvertisingTracking()) {
            QZLog::Log(TAG, "需要ATT权限，开始ATT请求流程");
            StartATTFlow();
        } else {
            QZLog::Log(TAG, "无需ATT请求，直接初始化SDK");
            _attCompleted = true;
            TryInitSDK();
        }
    } catch (const std::exception& e) {
        QZLog::LogE(TAG, std::string("GDPR回调处理异常: ") + e.what());
        _consentCompleted = true;
        _attCompleted = true;
        TryInitSDK();
    }
}

void QZSDKBundleBehaviour::StartATTFlow()
{
    try {
        // As with consent, the handler and its token are in place before the request, so an
        // immediate answer finds both.
        m_attToken = Tracking::callBackEvent().Add([this] { OnATTCallBack(); });
        Tracking::TryRequestTrackingSafe();
        QZLog::Log(TAG, "ATT请求已发起");
    } catch (const std::exception& e) {
        QZLog::LogE(TAG, std::string("ATT流程启动失败: ") + e.what());
        // A request that cannot be made counts as settled, so the start does not have to wait for
        // the watchdog.
        _attCompleted = true;
        TryInitSDK();
    }
}

void QZSDKBundleBehaviour::OnATTCallBack()
{
    try {
        QZLog::Log(TAG, fmt::format("收到ATT回调，当前ATT状态: {0}", StateName(Tracking::CurrentATTState())));
        _attCompleted = true;
        Tracking::callBackEvent().Remove(m_attToken);
        m_attToken = 0;
        TryInitSDK();
    } catch (const std::exception& e) {
        QZLog::LogE(TAG, std::string("ATT回调处理异常: ") + e.what());
        _attCompleted = true;
        TryInitSDK();
    }
}

void QZSDKBundleBehaviour::TryInitSDK()
{
    if (_isInitialized) {
        QZLog::Log(TAG, "SDK已经初始化过，跳过重复初始化");
        return;
    }
    if (_sdkInitStarted) {
        QZLog::Log(TAG, "SDK初始化已经开始，跳过重复调用");
        return;
    }
    if (!_consentCompleted) {
        QZLog::Log(TAG, "GDPR流程未完成，延迟SDK初始化");
        return;
    }
    if (!_attCompleted) {
        QZLog::Log(TAG, "ATT流程未完成，延迟SDK初始化");
        return;
    }
    QZLog::Log(TAG, "所有前置条件满足，开始初始化SDK");
    InitSDK();
}

void QZSDKBundleBehaviour::InitSDK()
{
    if (_isInitialized) {
        QZLog::LogW(TAG, "SDK已初始化，避免重复初始化");
        return;
    }
    // Set before any work, so an answer that arrives while the services are starting is turned
    // away by TryInitSDK.
    _sdkInitStarted = true;
    _isInitialized = false;
    // Stops the watchdog, so a start made through the callbacks is not followed by a forced one.
    isWaitCallBack = false;
    try {
        QZLog::Log(TAG, "=== 开始SDK核心初始化 ===");
        QZLog::Log(TAG, "正在初始化Analytics...");
        // Advertising follows only when this returns; if it throws, neither the starter nor
        // AdManager is reached.
        AnalyticsManager::Initialize(_Settings, false);
        QZLog::Log(TAG, "Analytics初始化完成");
        QZLog::Log(TAG, "正在初始化Ads...");
        if (const auto& starter = AdsStarter()) {
            starter();
        } else {
            AdManager::Instance().Init();
        }
        QZLog::Log(TAG, "Ads初始化完成");
        _isInitialized = true;
        QZLog::Log(TAG, "=== SDK初始化完成 ===");
    } catch (const std::exception& e) {
        QZLog::LogE(TAG, std::string("SDK初始化失败: ") + e.what());
        _isInitialized = false;
        _sdkInitStarted = false;
        throw;
    }
}

void QZSDKBundleBehaviour::Start()
{
    if (m_duplicate) {
        return;
    }
    CheckInstallSource();
    // The play-time counter reports its first minute as it starts: only now can it reach the progression
    // service, which the check above has just created.
    QZSDKTime::Instance();
}

void QZSDKBundleBehaviour::CheckInstallSource()
{
    try {
        QZLog::Log(TAG, "开始验证安装来源");
        try {
            const std::string installer = InstallSource::GetPackageInstallerName();
            QZLog::Log(TAG, "安装来源: " + installer);
            // Looks for STORE_INSTALLER anywhere in the name, not for an exact match. An empty
            // name fails.
            IsCheckKey = !installer.empty() && installer.find(InstallSource::STORE_INSTALLER) != std::string::npos;
            QZLog::Log(TAG, fmt::format("安装来源验证结果: {0}", BoolText(IsCheckKey)));
        } catch (const std::exception& e) {
            QZLog::LogE(TAG, std::string("Android安装来源检查异常: ") + e.what());
            IsCheckKey = false;
        }
        // Placed after the inner catch, so developer mode overrides both a name that did not match
        // and a query that threw.
        if (_Settings.enableDevMode) {
            IsCheckKey = true;
            QZLog::Log(TAG, "开发模式：强制通过安装来源验证");
        }
        if (IsCheckKey) {
            QZLog::Log(TAG, "安装来源验证通过，初始化GameAnalytics");
            AnalyticsManager::InstantiateProgressionAnalytics();
        } else {
            QZLog::LogW(TAG, "安装来源验证失败，跳过GameAnalytics初始化");
        }
    } catch (const std::exception& e) {
        QZLog::LogE(TAG, std::string("安装来源验证过程异常: ") + e.what());
        // Reached when creating the progression service throws, for instance. The result then
        // rests on developer mode alone, even if the installer's name had matched.
        IsCheckKey = _Settings.enableDevMode;
    }
}

void QZSDKBundleBehaviour::Update()
{
    if (m_duplicate) {
        return;
    }
    // Runs first, so an answer queued for the main thread can settle its step before Tick advances
    // the watchdog in the same frame.
    QZMainThread::RunPending();
    Tick(eng::Time::deltaTime(), eng::Time::unscaledDeltaTime());
    DesktopAdNetwork::Instance().Update();
    AnalyticsDelivery::Instance().Pump();
}

void QZSDKBundleBehaviour::LateUpdate()
{
    if (!m_duplicate) {
        // The frame's events go to the writer: those outside a game step reach the outbox in one commit.
        AnalyticsSink::Instance().Flush();
    }
}

// The watchdog counts scaled time, so it stands still while the time scale is zero. The frame
// counter takes unscaled time, so slow motion does not distort its figures.
void QZSDKBundleBehaviour::Tick(float deltaTime, float unscaledDeltaTime)
{
    if (isWaitCallBack) {
        UpdateWatchdog(deltaTime);
    }
    if (_Settings.enableFPS) {
        UpdateFps(unscaledDeltaTime);
    }
}

void QZSDKBundleBehaviour::UpdateWatchdog(float deltaTime)
{
    curWaitCallBackTime += deltaTime;
    // The cast drops the fraction: 40.7 gives 40, which logs, and 41.2 gives 41, which does not.
    const int waited = static_cast<int>(curWaitCallBackTime);
    if (curWaitCallBackTime > 30.0f && waited % 10 == 0) {
        QZLog::Log(TAG, fmt::format("等待回调中... GDPR: {0}, ATT: {1}, ", BoolText(_consentCompleted),
                                    BoolText(_attCompleted)) +
                            fmt::format("ATT状态: {0}, 已等待: {1:.1f}秒", StateName(Tracking::CurrentATTState()),
                                        curWaitCallBackTime));
    }
    if (curWaitCallBackTime < waitCallBackTime) {
        return;
    }
    try {
        QZLog::LogW(TAG, fmt::format("等待回调超时({0}秒)，执行强制初始化", waitCallBackTime));
        // Only a request still waiting for its answer is forced to end; a state that has already
        // finished is left alone.
        if (!_attCompleted && Tracking::CurrentATTState() == Tracking::ATTState::Requesting) {
            QZLog::Log(TAG, "强制完成ATT流程");
            Tracking::ForceCompleteATT();
        }
        isWaitCallBack = false;
        _consentCompleted = true;
        _attCompleted = true;
        QZLog::LogW(TAG, "超时强制初始化SDK");
        // If ForceCompleteATT raised the callback and that already started the services, InitSDK's
        // own first check turns this call away. An exception from a failed start is logged below
        // and does not leave Update.
        InitSDK();
    } catch (const std::exception& e) {
        QZLog::LogE(TAG, std::string("超时处理异常: ") + e.what());
    }
}

void QZSDKBundleBehaviour::UpdateFps(float unscaledDeltaTime)
{
    ++intervalFrameCount;
    elapsedIntervalTime += unscaledDeltaTime;
    if (elapsedIntervalTime < updateInterval) {
        return;
    }
    // The count was raised before the interval test, so it is at least one when used as a divisor.
    // For example, 32 frames of 1/64 second reach 0.5 seconds and give 64 frames per second. The
    // frame time of 15.625 ms rounds to 15.62, as the half goes to the even digit.
    fps = Round2(static_cast<float>(intervalFrameCount) / elapsedIntervalTime);
    frameMS = Round2(elapsedIntervalTime * 1000.0f / static_cast<float>(intervalFrameCount));
    intervalFrameCount = 0;
    elapsedIntervalTime = 0.0f;
    fpsText = fmt::format("FPS: {0:.2f} ({1:.2f} ms)", fps, frameMS);
    // The label is absent when the overlay prefab or its txtFps child was not found; the text is
    // still kept for FpsText().
    if (eng::Label* label = m_fpsLabel.Get()) {
        label->SetText(fpsText);
    }
}

void QZSDKBundleBehaviour::ShowFpsOverlay()
{
    eng::GameObject* overlay = eng::Prefab::Instantiate("SDKBundle/FpsOverlay");
    if (!overlay) {
        return;
    }
    eng::World::Get().DontDestroyOnLoad(overlay);
    if (eng::Transform* fps = overlay->transform().Find("txtFps")) {
        m_fpsLabel = fps->gameObject().GetComponent<eng::Label>();
    }
}

void QZSDKBundleBehaviour::OnApplicationQuit()
{
    if (!m_duplicate) {
        // What has not reached the server waits in the outbox for the next launch.
        AnalyticsSink::Instance().Drain();
        AnalyticsDelivery::Instance().Stop();
    }
}

void QZSDKBundleBehaviour::OnApplicationFocus(bool hasFocus)
{
    if (m_duplicate) {
        return;
    }
    if (!hasFocus) {
        m_lostFocus = true;
        AnalyticsSink::Instance().Drain();  // a phone may end a game in the background without a word
        return;
    }
    // A focus event with no loss before it, such as one at launch, reports no resume.
    if (m_lostFocus) {
        m_lostFocus = false;
        QZLog::Log(TAG, "应用恢复前台，触发Analytics恢复事件");
        AnalyticsManager::OnApplicationResume();
    }
}

}  // namespace Quorzy::Bundles::Internal
