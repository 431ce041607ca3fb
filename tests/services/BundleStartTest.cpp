/*
 * Checks when the SDK bundle starts its services, depending on the consent answer, the bundle's
 * place in the scene and the install source, and also covers the desktop consent window and the
 * tracking step. A bundle test sets options or a consent platform, adds the bundle, moves time on
 * with Frame, then reads the bundle, the log and a counter of ad starts. Options, consent manager
 * and bundle instance are static state, so setup has to come before the component is added. The
 * Tracking tests use no fixture, so the one that changes shared state resets it itself.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "Services/Analytics/AnalyticsPrinter.h"
#include "Services/Consent/DesktopConsent.h"
#include "ServicesFixture.h"

using Quorzy::Bundles::Internal::QZSDKBundleBehaviour;
using Quorzy::ConsentMgr;
using Quorzy::IConsentPlatform;
using Quorzy::ServiceOptions;

namespace {

// A consent service the test answers by hand.
class ScriptedConsent : public IConsentPlatform {
public:
    Status status = Status::Required;
    Done pendingUpdate;
    Done pendingForm;
    int resets = 0;

    void Reset() override { ++resets; }
    void StartAdLibrary() override {}
    Status ConsentStatus() const override { return status; }
    // Both requests only store their callback, so nothing is answered until a test calls
    // pendingUpdate or pendingForm. The form can be requested while pendingUpdate is still
    // running, so a test may find pendingForm filled right after that call.
    void RequestInfoUpdate(bool, bool, Done done) override { pendingUpdate = std::move(done); }
    void LoadAndShowFormIfRequired(Done done) override { pendingForm = std::move(done); }
    bool PersonalisedAds() const override { return status == Status::Obtained; }
};

class BundleStart : public ServicesTest {
protected:
    QZSDKBundleBehaviour* MakeBundle()
    {
        eng::GameObject* object = eng::GameObject::Create("QZSDKBundle");
        // Set before AddComponent, because the component can start the services while it is being
        // added: with a stored answer it is initialized before the first frame.
        Quorzy::Bundles::Internal::QZSDKBundleBehaviour::SetAdsStarter([this] { ++adsStarts; });
        return object->AddComponent<QZSDKBundleBehaviour>();
    }
    ScriptedConsent& UseScriptedConsent()
    {
        auto consent = std::make_unique<ScriptedConsent>();
        // Taken before the move; from then on the manager owns the object, and the reference holds
        // only while it keeps this platform.
        ScriptedConsent& ref = *consent;
        ConsentMgr::Instance().SetPlatform(std::move(consent));
        return ref;
    }
    int adsStarts = 0;
};

}  // namespace

TEST_F(BundleStart, AConsentServiceThatNeverAnswersStartsTheServicesOnceAfterSixtySeconds)
{
    ServiceOptions::Current().consent = ServiceOptions::Consent::NeverAnswer;
    const LogCapture log;
    QZSDKBundleBehaviour* bundle = MakeBundle();
    double waited = 0.0;
    std::optional<double> startedAt;
    for (int i = 0; i < 140; ++i) {  // 70 s in half-second frames
        Frame(0.5);
        waited += 0.5;
        // IsInitialized returns an optional, so comparing with true rejects both no value and
        // false. Only the first frame that passes is recorded.
        if (!startedAt && bundle->IsInitialized() == true) {
            startedAt = waited;
        }
    }
    ASSERT_TRUE(startedAt.has_value());
    EXPECT_GE(*startedAt, 60.0);
    // The limit can only be noticed on a frame, so the upper bound leaves room for a start one or
    // two steps after 60 s.
    EXPECT_LE(*startedAt, 61.0);
    EXPECT_EQ(adsStarts, 1);
    const std::string text = log.Text();
    EXPECT_EQ(Count(text, " QZSDKBundle/QZSDKBundle: 等待回调超时(60秒)，执行强制初始化"), 1u) << text;
    EXPECT_EQ(Count(text, " QZSDKBundle/QZSDKBundle: 超时强制初始化SDK"), 1u);
    EXPECT_EQ(Count(text, " QZSDKBundle/QZSDKBundle: === 开始SDK核心初始化 ==="), 1u);
    EXPECT_EQ(Count(text, " QZSDKBundle/QZSDKBundle: === SDK初始化完成 ==="), 1u);
    EXPECT_EQ(Count(text, "the consent service does not answer"), 1u);
    // Half-second frames: two waiting lines in each of the 30s, 40s and 50s.
    EXPECT_EQ(Count(text, "等待回调中... GDPR: False, ATT: False, ATT状态: NotInitialized, 已等待: "), 6u);
    EXPECT_NE(text.find("已等待: 40.5秒"), std::string::npos);
    EXPECT_FALSE(bundle->IsWaitCallBack());
}

TEST_F(BundleStart, AStoredAnswerRaisesTheEventTwiceAndTheServicesStartOnce)
{
    ScriptedConsent& consent = UseScriptedConsent();
    consent.status = IConsentPlatform::Status::Obtained;
    const LogCapture log;
    QZSDKBundleBehaviour* bundle = MakeBundle();
    // Read before any Frame: a stored answer has to complete the start inside AddComponent.
    EXPECT_EQ(bundle->IsInitialized(), std::optional<bool>(true));
    ASSERT_TRUE(consent.pendingUpdate);
    consent.pendingUpdate(std::nullopt);  // the update ends: the event fires again
    Frame();
    EXPECT_EQ(adsStarts, 1);
    const std::string text = log.Text();
    EXPECT_EQ(Count(text, "=== SDK初始化完成 ==="), 1u);
    EXPECT_EQ(Count(text, "Consent has been gathered: Obtained"), 1u);
    EXPECT_EQ(Count(text, "收到GDPR回调"), 1u) << "the bundle listens to the first event only";
    EXPECT_FALSE(bundle->IsWaitCallBack());
}

TEST_F(BundleStart, ConsentArrivingLateRestartsTheWaitAndTheFormAnswerStartsTheServices)
{
    ScriptedConsent& consent = UseScriptedConsent();
    QZSDKBundleBehaviour* bundle = MakeBundle();
    // 100 frames of 0.5 s make 50 s, still under the 60 s limit, so the start below comes from the
    // consent answer and not from the forced start.
    for (int i = 0; i < 100; ++i) {
        Frame(0.5);
    }
    EXPECT_FALSE(bundle->IsInitialized().has_value());
    EXPECT_NEAR(bundle->CurWaitCallBackTime(), 50.0f, 0.01f);
    ASSERT_TRUE(consent.pendingUpdate);
    consent.pendingUpdate(std::nullopt);
    ASSERT_TRUE(consent.pendingForm) << "a required answer shows the form";
    // The status changes before the form callback runs, since the callback carries only an error
    // and the answer has to be read from the platform.
    consent.status = IConsentPlatform::Status::Obtained;
    consent.pendingForm(std::nullopt);
    EXPECT_EQ(bundle->IsInitialized(), std::optional<bool>(true));
    EXPECT_TRUE(bundle->ConsentCompleted());
    EXPECT_TRUE(bundle->AttCompleted());
    EXPECT_EQ(adsStarts, 1);
}

TEST_F(BundleStart, ASecondBundleDestroysItselfAndTheFirstKeepsRunning)
{
    ServiceOptions::Current().consent = ServiceOptions::Consent::Accept;
    QZSDKBundleBehaviour* first = MakeBundle();
    Frame();
    const LogCapture log;
    // Held as a Ref because the component is gone after the next frame: the Ref then tests false,
    // where a raw pointer would dangle.
    eng::Ref<QZSDKBundleBehaviour> second = MakeBundle();
    Frame();
    EXPECT_TRUE(log.Text().find("warning  QZSDKBundle/QZSDKBundle: 检测到重复的QZSDKBundle实例，销毁当前对象") !=
                std::string::npos)
        << log.Text();
    EXPECT_FALSE(second);
    EXPECT_EQ(QZSDKBundleBehaviour::Instance(), first);
    EXPECT_EQ(adsStarts, 1);
}

TEST_F(BundleStart, ABundleBelowTheRootStopsWithAnError)
{
    const LogCapture log;
    eng::GameObject* parent = eng::GameObject::Create("Parent");
    eng::GameObject* child = eng::GameObject::Create("QZSDKBundle");
    // The parent is set before the component is added, so the bundle already sits below the root
    // when it checks its place.
    child->transform().SetParent(&parent->transform());
    child->AddComponent<QZSDKBundleBehaviour>();
    EXPECT_TRUE(log.HasError("has to be at the root level")) << log.Text();
    EXPECT_EQ(QZSDKBundleBehaviour::Instance(), nullptr);
}

TEST_F(BundleStart, TheInstallSourceDecidesWhetherProgressionAnalyticsExists)
{
    struct Case {
        const char* installer;
        bool devMode;
        bool passes;
    };
    // Developer mode overrides the source: com.sideload.tool fails without it and passes with it,
    // while com.android.vending passes on its own.
    for (const Case c : {Case{"com.android.vending", false, true}, Case{"com.sideload.tool", false, false},
                         Case{"", false, false}, Case{"com.sideload.tool", true, true}}) {
        SCOPED_TRACE(std::string(c.installer) + (c.devMode ? " dev" : ""));
        ResetAll();
        ServiceOptions::Current().consent = ServiceOptions::Consent::Accept;
        ServiceOptions::Current().installSource = c.installer;
        ServiceOptions::Current().devMode = c.devMode;
        const LogCapture log;
        MakeBundle();
        Frame();
        EXPECT_EQ(QZSDKBundleBehaviour::IsCheckKey, c.passes);
        EXPECT_EQ(Quorzy::AnalyticsManager::ProgressionCreated(), c.passes);
        EXPECT_EQ(log.Text().find("开发模式：强制通过安装来源验证") != std::string::npos, c.devMode);
        // The first played minute reaches the progression service only when it exists.
        Quorzy::AnalyticsSink::Instance().Close();
        // The sink is closed before the events are read back, and the folder is removed after each
        // case; otherwise a minute written by the first case would be found again in the second.
        bool minuteZero = false;
        for (const auto& e : Quorzy::AnalyticsPrinter::ReadAll(Dir())) {
            minuteZero = minuteZero || e.at("name") == "minutes_thousand:0";
        }
        EXPECT_EQ(minuteZero, c.passes);
        ResetAll();
        std::filesystem::remove_all(AnalyticsFolder());
    }
}

TEST_F(BundleStart, TheDesktopConsentWindowAnswerIsStoredAndDeveloperModeAsksAgain)
{
    Quorzy::DesktopConsent consent(ServiceOptions::Consent::Decline);
    EXPECT_EQ(consent.ConsentStatus(), IConsentPlatform::Status::Required);
    bool done = false;
    // done turns true only if the callback runs without an error, and it is checked straight
    // after, so the answer has to arrive within this call.
    consent.LoadAndShowFormIfRequired([&done](std::optional<std::string> error) { done = !error; });
    EXPECT_TRUE(done);
    // Obtained means that an answer exists, not that it was yes: after Decline the status is
    // Obtained while personalised ads stay off.
    EXPECT_EQ(consent.ConsentStatus(), IConsentPlatform::Status::Obtained);
    EXPECT_FALSE(consent.PersonalisedAds());
    EXPECT_EQ(eng::Prefs::GetString(Quorzy::DesktopConsent::ANSWER_KEY), "decline");
    consent.Reset();
    EXPECT_EQ(consent.ConsentStatus(), IConsentPlatform::Status::Required);
}

TEST(Tracking, CompareVersions)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Parts compare as numbers, so 14.10 is above 14.9, and 1.2.1 is below 1.10 because 2 is less
    // than 10. A missing part counts as 0 (1.2 equals 1.2.0), and so does one that is not a number
    // (1.x.3 equals 1.0.3). A beta sorts below its release.
    for (const Case c : {Case{"14.5", "14.5-beta2", 1}, Case{"14.5-beta1", "14.5-beta3", -1},
                         Case{"14.10", "14.9", 1}, Case{"1.2", "1.2.0", 0}, Case{"2.0", "2.0", 0},
                         Case{"14.5-beta2", "14.5", -1}, Case{"1.x.3", "1.0.3", 0}, Case{"14.5-betaX", "14.5-beta0", 0},
                         Case{"1.2.1", "1.10", -1}}) {
        EXPECT_EQ(Quorzy::Tracking::CompareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    }
}

TEST(Tracking, TheStepCompletesAtOnceAndAForcedEndNeedsARequestUnderWay)
{
    Quorzy::Tracking::ResetATTState();
    int calls = 0;
    const int token = Quorzy::Tracking::callBackEvent().Add([&calls] { ++calls; });
    Quorzy::Tracking::ForceCompleteATT();  // nothing under way
    EXPECT_EQ(calls, 0);
    Quorzy::Tracking::TryRequestTrackingSafe();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Quorzy::Tracking::CurrentATTState(), Quorzy::Tracking::ATTState::Completed);
    EXPECT_FALSE(Quorzy::Tracking::TryIsAdvertisingTracking());
    // The listener refers to the local calls, so it has to go before the test returns; a later
    // event would write to a dead variable.
    Quorzy::Tracking::callBackEvent().Remove(token);
    Quorzy::Tracking::ResetATTState();
    EXPECT_EQ(Quorzy::Tracking::CurrentATTState(), Quorzy::Tracking::ATTState::NotInitialized);
}
