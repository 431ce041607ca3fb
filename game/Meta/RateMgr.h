#pragma once

#include <cstdint>

#include "Frame/BroadcastCallBack.h"
#include "Frame/Singleton.h"

// The rating prompt: the rating window opens on ShowRate (sent when the victory window of RateLevel
// closes, every time); its yes hands over to the store-rating bridge. Nothing is stored.
class RateMgr : public Singleton<RateMgr> {
public:
    static constexpr std::int32_t RateLevel = 10;

    void Init() { InitMsg(); }
    void Clear() { ClearMsg(); }
    void InitMsg();
    void ClearMsg();

    // The victory window of this main level asks for the rating as it closes: the one of RateLevel itself.
    static bool AsksAfterWinning(std::int32_t wonMainLevel) { return wonMainLevel == RateLevel; }

    void OnShowRate(const SendArgs& objs);
    void ShowRateWindow();
    // The store's rating flow.
    void ShowRate();

private:
    friend class Singleton<RateMgr>;
    RateMgr() = default;
};
