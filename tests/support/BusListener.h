#pragma once

#include <cstddef>
#include <vector>

#include "Frame/Send.h"

// Every message of one type on the game's bus while it lives, with its payload.
class BusListener {
public:
    explicit BusListener(SendType type) : m_type(type)
    {
        Send::RegisterMsg(type, BroadcastCallBack(this, &BusListener::On));
    }
    ~BusListener() { Send::UnregisterMsg(m_type, BroadcastCallBack(this, &BusListener::On)); }
    BusListener(const BusListener&) = delete;
    BusListener& operator=(const BusListener&) = delete;

    std::size_t count() const { return payloads.size(); }

    std::vector<SendArgs> payloads;

private:
    void On(const SendArgs& objs) { payloads.push_back(objs); }

    SendType m_type;
};
