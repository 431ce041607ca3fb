/*
 * Opens and closes the banner strip through the window manager and counts the clicks on it. View
 * is the entry point; the button listener is added in InitMsg and removed in ClearMsg by the id
 * kept in m_listener.
 */
#include "Services/Ads/DesktopBannerWindow.h"

#include <spdlog/spdlog.h>

#include "Data/Util.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

ENG_REGISTER_COMPONENT(DesktopBannerWindow)

void DesktopBannerWindow::View(bool visible, Quorzy::SDKBundleSettings::Colour colour)
{
    WindowMgr& windows = WindowMgr::Instance();
    if (visible) {
        // Coloured before it opens, so the strip does not appear in its former colour. Without a
        // window or image yet the colour is skipped and the opening still goes ahead.
        if (DesktopBannerWindow* window = Instance(); window && window->imgBanner) {
            window->imgBanner->SetColor({colour.r, colour.g, colour.b, colour.a});
        }
        spdlog::info("Desktop advert: banner shown");
        windows.OpenWindow<DesktopBannerWindow>();
    } else if (windows.IsOpen(TYPE_NAME)) {
        spdlog::info("Desktop advert: banner hidden");
        windows.CloseWindow<DesktopBannerWindow>();
    }
}

void DesktopBannerWindow::InitCtrl()
{
    btnBanner = Util::GetChildControl<eng::Button>(&gameObject(), "Root/Banner");
    imgBanner = Util::GetChildControl<eng::Image>(&gameObject(), "Root/Banner");
    if (!btnBanner) {
        spdlog::error("DesktopBannerWindow: Root/Banner is missing");
    }
}

void DesktopBannerWindow::InitMsg()
{
    if (eng::Button* button = btnBanner.Get()) {
        m_listener = button->onClick.AddListener([this] {
            // The count carries on when the strip is hidden and shown again, as ClearMsg resets
            // the listener id alone.
            ++m_clicks;
            spdlog::info("Desktop advert: banner clicked");
        });
    }
}

void DesktopBannerWindow::ClearMsg()
{
    if (eng::Button* button = btnBanner.Get()) {
        button->onClick.RemoveListener(m_listener);
    }
    m_listener = 0;
}
