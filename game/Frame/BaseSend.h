#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <unordered_map>
#include <vector>

#include "Frame/BroadcastCallBack.h"
#include "Frame/Singleton.h"

// A synchronous message bus keyed by T; K is the concrete bus. Listeners run in registration
// order on the sender's stack. Nothing is caught: a throwing listener's failure reaches the
// sender and the rest of that dispatch is skipped. Main thread only.
template <class T, class K>
class BaseSend : public Singleton<K> {
public:
    // A listener registered twice is called once.
    void BaseRegisterMsg(T type, const BroadcastCallBack& callback)
    {
        std::vector<BroadcastCallBack>& list = broadcastTable[type];
        if (std::find(list.begin(), list.end(), callback) == list.end()) {
            list.push_back(callback);
        }
    }

    void BaseUnregisterMsg(T type, const BroadcastCallBack& callback)
    {
        const auto found = broadcastTable.find(type);
        if (found == broadcastTable.end()) {
            return;
        }
        std::vector<BroadcastCallBack>& list = found->second;
        if (const auto at = std::find(list.begin(), list.end(), callback); at != list.end()) {
            list.erase(at);
        }
    }

    // Calls the listeners registered when the send began: one registered meanwhile waits for the
    // next send, one unregistered meanwhile is still called. Handlers may send again (nested).
    void BaseSendMsg(T type, const SendArgs& objs)
    {
        const auto found = broadcastTable.find(type);
        if (found == broadcastTable.end() || found->second.empty()) {
            return;
        }
        // One snapshot buffer per nesting depth, kept between sends so dispatch does not allocate;
        // a deque keeps the outer buffers in place while a nested send adds a deeper one.
        if (depth == snapshots.size()) {
            snapshots.emplace_back();
        }
        std::vector<BroadcastCallBack>& snapshot = snapshots[depth];
        snapshot.assign(found->second.begin(), found->second.end());
        const DepthScope scope(depth);
        for (const BroadcastCallBack& callback : snapshot) {
            callback(objs);
        }
    }

private:
    class DepthScope {
    public:
        explicit DepthScope(std::size_t& depth) : m_depth(depth) { ++m_depth; }
        ~DepthScope() { --m_depth; }
        DepthScope(const DepthScope&) = delete;
        DepthScope& operator=(const DepthScope&) = delete;

    private:
        std::size_t& m_depth;
    };

    // Lists stay in the table, possibly empty, once a key has been registered.
    std::unordered_map<T, std::vector<BroadcastCallBack>> broadcastTable;
    std::deque<std::vector<BroadcastCallBack>> snapshots;
    std::size_t depth = 0;
};
