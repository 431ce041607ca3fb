#pragma once

#include "engine/core/Ref.h"
#include "Services/SDKBundleSettings.h"
#include "UI/Framework/BaseWindowWrapper.h"

namespace eng {
class Button;
class Image;
}

// The desktop's banner advert: a strip along the bottom of the screen with a house advert for the game, put
// up and taken down by the desktop mediation SDK.
class DesktopBannerWindow : public BaseWindowWrapper<DesktopBannerWindow> {
    ENG_COMPONENT("DesktopBannerWindow")

public:
    // The mediation SDK's banner view: the strip comes on screen in the given colour, or goes.
    static void View(bool visible, Quorzy::SDKBundleSettings::Colour colour);
    int Clicks() const { return m_clicks; }

protected:
    void InitCtrl() override;
    void InitMsg() override;
    void ClearMsg() override;

private:
    eng::Ref<eng::Button> btnBanner;
    eng::Ref<eng::Image> imgBanner;
    int m_listener = 0;
    int m_clicks = 0;
};
