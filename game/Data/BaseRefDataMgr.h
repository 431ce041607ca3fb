#pragma once

#include <string>

#include <spdlog/spdlog.h>

#include "engine/anim/Routine.h"
#include "Data/D2TableMgr.h"
#include "Data/LocalAssetMgr.h"
#include "Frame/Singleton.h"

// Loads reference tables by their row type: "refdata/" + the row class name without "Ref", lower case.
template <class T>
class BaseRefDataMgr : public Singleton<T> {
public:
    // Loads one table at once. A missing table leaves R's dictionary as it is and loading goes on.
    template <class R>
    void LoadGeneric()
    {
        ++s_pendingCount;
        const std::string name = D2TableMgr::TableNameOf(R::CLASS_NAME);
        spdlog::info("LoadTable:<{0}> start ...", name);
        D2Table table;
        LocalAssetMgr::Instance().Load_RefData(name, [&](const std::string& text) {
            table = D2TableMgr::LoadTableByText(name, text, D2TableMgr::FIELD_LINE, D2TableMgr::CONTENT_LINE);
        });
        D2TableMgr::LoadByTable<R>(table, name);
        spdlog::info("LoadTable:<{0}> end !!! cnt:{1}", name, R::cacheMap().size());
        --s_pendingCount;
    }

    // The same as a routine: it ends, a frame at a time, once no load is pending.
    template <class R>
    eng::Routine Co_LoadGeneric()
    {
        LoadGeneric<R>();
        while (s_pendingCount > 0) {
            co_await eng::NextFrame{};
        }
    }

    // Loads still running (class-wide).
    static int PendingCount() { return s_pendingCount; }

private:
    static inline int s_pendingCount = 0;
};
