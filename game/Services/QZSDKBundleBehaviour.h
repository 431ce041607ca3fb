#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Ref.h"
#include "Services/Internal/QZLogLevel.h"
#include "Services/Internal/SingletonFamily.h"
#include "Services/SDKBundleSettings.h"

namespace eng {
class Label;
}

namespace Quorzy::Bundles::Internal {

// The services bundle's root component, beside Launch in the first scene. It loads its settings, asks for
// consent, then for tracking authorisation, and starts analytics and then advertising exactly once, when
// both are settled or a 60-second watchdog has fired. The install-source check at start decides whether the
// progression-analytics service exists.
class QZSDKBundleBehaviour : public eng::Component {
    ENG_COMPONENT("QZSDKBundleBehaviour")

public:
    static constexpr const char* TAG = "QZSDKBundle";
    static constexpr const char* RoutinesClassPath = "com.qz.installsource.QZInstallSource";

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationQuit() override;

    static QZSDKBundleBehaviour* Instance() { return _instance.Get(); }
    // The install-source check passed; progression analytics is on.
    static inline bool IsCheckKey = false;

    // What starts advertising once analytics is up (AdManager::Init unless another is set, as tests do).
    static void SetAdsStarter(std::function<void()> starter);

    QZLogLevel QZLogLevel_ = QZLogLevel::DEBUG;
    float waitCallBackTime = 60.0f;
    float updateInterval = 0.5f;

    const SDKBundleSettings& Settings() const { return _Settings; }
    std::optional<bool> IsInitialized() const { return _isInitialized; }
    bool SdkInitStarted() const { return _sdkInitStarted; }
    bool ConsentCompleted() const { return _consentCompleted; }
    bool AttCompleted() const { return _attCompleted; }
    bool IsWaitCallBack() const { return isWaitCallBack; }
    float CurWaitCallBackTime() const { return curWaitCallBackTime; }
    const std::string& FpsText() const { return fpsText; }

    // The watchdog and the frame counter, advanced by one frame's scaled and unscaled time.
    void Tick(float deltaTime, float unscaledDeltaTime);

    // Forgets the live instance and the check (tests).
    static void ResetForTest();

private:
    void SetupBaseComponents();
    void StartGDPRFlow();
    void OnConsentCallBack();
    void StartATTFlow();
    void OnATTCallBack();
    void TryInitSDK();
    void InitSDK();
    void CheckInstallSource();
    void UpdateWatchdog(float deltaTime);
    void UpdateFps(float unscaledDeltaTime);
    void ShowFpsOverlay();

    static inline eng::Ref<QZSDKBundleBehaviour> _instance;

    SDKBundleSettings _Settings;
    std::optional<bool> _isInitialized;
    bool _sdkInitStarted = false;
    bool _consentCompleted = false;
    bool _attCompleted = false;
    bool isWaitCallBack = false;
    float curWaitCallBackTime = 0.0f;
    int m_consentToken = 0;
    int m_attToken = 0;
    bool m_duplicate = false;
    bool m_lostFocus = false;

    float elapsedIntervalTime = 0.0f;
    int intervalFrameCount = 0;
    float fps = 0.0f;
    float frameMS = 0.0f;
    std::string fpsText;
    eng::Ref<eng::Label> m_fpsLabel;
};

}  // namespace Quorzy::Bundles::Internal
