/*
 * Static shortcuts that forward to the single bus instance, so callers need not fetch it
 * themselves.
 */
#include "Frame/Send.h"

void Send::SendMsg(SendType type, const SendArgs& objs) { Instance().BaseSendMsg(type, objs); }

void Send::RegisterMsg(SendType type, const BroadcastCallBack& callback) { Instance().BaseRegisterMsg(type, callback); }

void Send::UnregisterMsg(SendType type, const BroadcastCallBack& callback)
{
    Instance().BaseUnregisterMsg(type, callback);
}
