#pragma once

#include <string>
#include <string_view>

#include "Data/RefBase.h"
#include "Data/RefCacheMap.h"

// Suffix of one number-unit step (thousands, millions, ...).
class RefUnits : public RefBase {
public:
    using KeyType = int;
    static constexpr std::string_view CLASS_NAME = "RefUnits";

    RefUnits() : RefBase(CLASS_NAME) {}

    std::string_view GetFirstKeyName() const override { return "UnitsID"; }
    void LoadByLine(const D2Row& _value, int _line) override;

    static RefCacheMap<int, RefUnits>& cacheMap();
    // The row of a step, or nothing after logging the key.
    static const RefUnits* GetRef(int taskId);

    int UnitsID = 0;
    std::string Part;
};
