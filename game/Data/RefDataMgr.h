#pragma once

#include "Data/BaseRefDataMgr.h"

// The game's reference tables, parsed once during loading and only read afterwards.
class RefDataMgr : public BaseRefDataMgr<RefDataMgr> {
public:
    // What start-up calls: language, units, shop, sign, task, in this order.
    void InitBasic();
    // Shop, sign and task as a routine, each waited for. Start-up does not use it.
    eng::Routine Init();
    // Empties every table's dictionary.
    void Clear();
};
