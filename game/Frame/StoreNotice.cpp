/*
 * Warns the player through a tip window when progress will not be kept. Key picks the message from
 * the state of the preferences store, and Show runs at start-up and again on each GameWin message.
 */
#include "Frame/StoreNotice.h"

#include <spdlog/spdlog.h>

#include "engine/store/Prefs.h"
#include "Frame/Send.h"
#include "UI/Framework/QZMsgTipWindow.h"

namespace {

class WinListener {
public:
    void OnGameWin(const SendArgs&) { StoreNotice::Show(); }
};

}  // namespace

std::string_view StoreNotice::Key()
{
    switch (eng::Prefs::CurrentStorage()) {
    case eng::Prefs::Storage::File: return {};
    case eng::Prefs::Storage::ReadOnly: return READ_ONLY_KEY;
    case eng::Prefs::Storage::Memory: return eng::Prefs::Problem().empty() ? std::string_view{} : NOT_SAVED_KEY;
    }
    return {};
}

void StoreNotice::Install()
{
    // Static because the registered callback holds its address after Install returns; the flag
    // below prevents a second registration, while Show still runs on each call.
    static WinListener listener;
    static bool installed = false;
    if (!installed) {
        installed = true;
        Send::RegisterMsg(SendType::GameWin, BroadcastCallBack(&listener, &WinListener::OnGameWin));
    }
    Show();
}

void StoreNotice::Show()
{
    const std::string_view key = Key();
    if (key.empty()) {
        return;
    }
    spdlog::warn("Progress is not being saved ({}); the player is told: \"{}\"", eng::Prefs::Problem(), key);
    if (QZMsgTipWindow* tip = QZMsgTipWindow::Instance()) {
        tip->ShowTip(key);
    }
}
