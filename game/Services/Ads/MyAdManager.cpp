/*
 * Passes the screens' advert requests on to AdManager and keeps one pending interstitial callback
 * from the request until the advert closes. Init has to run before that callback can work, because
 * it ties the handler's close event to OnInterClose.
 */
#include "Services/Ads/MyAdManager.h"

#include <utility>

#include "Levels/LevelMgr.h"
#include "Services/Ads/AdManager.h"
#include "Services/Ads/AdsHandler.h"
#include "Services/Ads/DesktopAdWindow.h"
#include "Services/Ads/DesktopBannerWindow.h"
#include "Services/Ads/DesktopMediationSdk.h"
#include "UI/Framework/QZMsgTipWindow.h"

using Quorzy::AdManager;
using Quorzy::Bundles::Internal::AdsHandler;

void MyAdManager::Init()
{
    AdsHandler& handler = AdsHandler::Instance();
    // Joining the same handler twice would add a second close listener.
    if (m_handler.Get() == &handler) {
        return;
    }
    m_handler = &handler;
    handler.OnInterCloseEvent.Add([] { MyAdManager::Instance().OnInterClose(); });
    // On the desktop our own windows put the adverts on screen.
    if (auto* desktop = dynamic_cast<Quorzy::DesktopMediationSdk*>(&handler.Sdk())) {
        desktop->SetPresenter(&DesktopAdWindow::Presenter());
        desktop->SetBannerView(DesktopBannerWindow::View);
    }
    // A restart of a level may be followed by an interstitial.
    LevelMgr::Instance().SetInterstitialRequest([] { MyAdManager::Instance().ShowInterstitialAD(nullptr); });
}

void MyAdManager::ShowInterstitialAD(std::function<void()> doneCallBack)
{
    // Level 16 still returns here and 17 is the first to pass; an earlier pending callback is left
    // in place.
    if (LevelMgr::Instance().CurrentLevel() <= ShowInterstitialLevel) {
        return;
    }
    // A newer request replaces a callback still waiting, also with the null one from a level
    // restart.
    interADDoneCallback = std::move(doneCallBack);
    AdManager::Instance().ShowInterstitialAD();
}

void MyAdManager::OnInterClose()
{
    // The slot is emptied before the call, so done() may ask for another interstitial without its
    // new callback being wiped.
    if (std::function<void()> done = std::exchange(interADDoneCallback, nullptr)) {
        done();
    }
}

bool MyAdManager::IsInterADReady() const { return AdManager::Instance().IsInterstitialADReady(); }

bool MyAdManager::IsRewardADReady() const { return AdManager::Instance().IsRewardADReady(); }

void MyAdManager::ShowRewardAD(AdType adType, std::function<void()> doneCallBack, std::function<void()> failedCallBack)
{
    auto done = [doneCallBack = std::move(doneCallBack)] {
        if (doneCallBack) {
            doneCallBack();
        }
    };
    // The tip does not end the call; AdManager still receives the request.
    if (!IsRewardADReady()) {
        if (QZMsgTipWindow* tip = QZMsgTipWindow::Instance()) {
            tip->ShowTip("Not AD Ready!");
        }
    }
    AdManager::Instance().ShowRewardAD(std::string(ToString(adType)), std::move(done), std::move(failedCallBack));
}

void MyAdManager::ShowBannerAD() { AdManager::Instance().ShowBannerAD(); }

void MyAdManager::HideBannerAD() { AdManager::Instance().HideBannerAD(); }
