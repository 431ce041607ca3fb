#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/store/Prefs.h"

namespace eng {

// Replaces the whole preferences store at once. Main thread only, and not inside a Prefs::Transaction.
class PrefsArchive {
public:
    struct Result {
        bool ok = false;
        std::string error;               // why nothing changed, when not ok
        std::filesystem::path backup;    // the copy of the old store file; empty in memory or when it was empty
    };

    // The store afterwards holds exactly these entries (keys must be unique). On a file the new store is
    // written beside the old one, checked, and renamed over it; the old file is kept as
    // "<name>.backup-<YYYYmmdd-HHMMSS>" unless it held nothing. Any failure leaves the old store as it was,
    // open as before.
    // The queues of the old store go into the new one as they are. An in-memory store has its values replaced
    // within one transaction.
    static Result ReplaceAll(const std::vector<Prefs::Entry>& entries);
};

}  // namespace eng
