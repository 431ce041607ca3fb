/*
 * Runs a one-off export or import of the saved game: it opens the preferences store, lets
 * SaveTransfer do the work, closes the store, and turns the result into a printed message and an
 * exit code.
 */
#include "Frame/SaveTransferCommand.h"

#include <cstdio>

#include "Data/SaveTransfer.h"
#include "engine/platform/Log.h"
#include "engine/platform/Platform.h"
#include "engine/store/Prefs.h"

bool SaveTransferCommand::Wanted(const GameOptions& options)
{
    return !options.exportSave.empty() || !options.importSave.empty();
}

int SaveTransferCommand::Run(const GameOptions& options)
{
    const std::filesystem::path dataDir = options.dataDir.empty() ? eng::Platform::DefaultDataDir() : options.dataDir;
    // A level name that cannot be parsed falls back to info.
    eng::Log::Init(dataDir, eng::Log::ParseLevel(options.logLevel).value_or(spdlog::level::info));
    if (!eng::Prefs::Open(dataDir / "prefs.sqlite")) {
        std::fprintf(stderr, "gecko-getaway: the saved game in %s cannot be opened (is the game running?)\n",
                     dataDir.string().c_str());
        return 1;
    }
    // When both paths are given, the export runs and the import path is ignored.
    const SaveTransfer::Result result = options.exportSave.empty() ? SaveTransfer::Import(options.importSave)
                                                                   : SaveTransfer::Export(options.exportSave);
    eng::Prefs::Close();
    std::fprintf(result.ok ? stdout : stderr, "%s\n", result.message.c_str());
    return result.ok ? 0 : 1;
}
