/*
 * Puts a static front on BaseSend so that senders and receivers share one bus keyed by SendType.
 */
#pragma once

#include "Frame/BaseSend.h"
#include "Frame/BroadcastCallBack.h"
#include "Frame/SendType.h"

// The game's message bus.
class Send : public BaseSend<SendType, Send> {
public:
    static void SendMsg(SendType type, const SendArgs& objs = NoArgs());
    static void RegisterMsg(SendType type, const BroadcastCallBack& callback);
    static void UnregisterMsg(SendType type, const BroadcastCallBack& callback);
};
