#pragma once

#include "Frame/GameOptions.h"

// --export-save and --import-save: the saved game of the data folder goes out to a file or comes in from
// one, without opening a window; the outcome is printed and logged.
class SaveTransferCommand {
public:
    // Whether the options ask for it.
    static bool Wanted(const GameOptions& options);
    // The process's exit code: 0 done, 1 refused or failed.
    static int Run(const GameOptions& options);
};
