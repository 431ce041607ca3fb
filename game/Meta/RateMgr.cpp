/*
 * Opens the rating window when the ShowRate message arrives, from InitMsg until ClearMsg. The
 * store's own rating flow is a separate call, ShowRate, which the message does not trigger.
 */
#include "Meta/RateMgr.h"

#include "Frame/Send.h"
#include "Services/RateGame/QZRateMgr.h"
#include "UI/Framework/WindowMgr.h"
#include "UI/Screens/RateWindow.h"

void RateMgr::InitMsg() { Send::RegisterMsg(SendType::ShowRate, BroadcastCallBack(this, &RateMgr::OnShowRate)); }

void RateMgr::ClearMsg() { Send::UnregisterMsg(SendType::ShowRate, BroadcastCallBack(this, &RateMgr::OnShowRate)); }

void RateMgr::OnShowRate(const SendArgs& /*objs*/) { ShowRateWindow(); }

void RateMgr::ShowRateWindow() { WindowMgr::Instance().OpenWindow<RateWindow>(); }

void RateMgr::ShowRate() { Quorzy::Bundles::RateGame::QZRateMgr::ShowRate(); }
