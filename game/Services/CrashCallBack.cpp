/*
 * Connects the crash handler to the game: Awake installs it, and it calls back into the static
 * functions here. CarshCallBack serves fatal signals and CarshHandle std::terminate, with the same
 * steps: give analytics a bounded wait, save the preferences, log, and flush.
 */
#include "Services/CrashCallBack.h"

#include <chrono>

#include <spdlog/spdlog.h>

#include "engine/store/Prefs.h"
#include "Services/Analytics/AnalyticsSink.h"
#include "Services/DesktopCrashHandler.h"

namespace Quorzy {

ENG_REGISTER_COMPONENT(CrashCallBack)

void CrashCallBack::Awake()
{
    spdlog::info("【CrashCallBack :Try InitCarshCallBack");
    Init();
}

void CrashCallBack::Init() { DesktopCrashHandler::Init(); }

void CrashCallBack::CarshInitCallBack() { spdlog::info("【CrashCallBack :InitCarshCallBack"); }

namespace {

// A crash may come while the analytics writer itself is stuck; it gets a moment, not forever.
constexpr std::chrono::milliseconds WRITER_GRACE{500};

}  // namespace

void CrashCallBack::CarshCallBack()
{
    AnalyticsSink::Instance().Drain(WRITER_GRACE);
    eng::Prefs::Save();
    spdlog::error("【CrashCallBack :CarshCallBack");
    // The process is about to end, so lines still in the log's buffer have to be written now.
    spdlog::default_logger_raw()->flush();
}

void CrashCallBack::CarshHandle()
{
    AnalyticsSink::Instance().Drain(WRITER_GRACE);
    eng::Prefs::Save();
    spdlog::error("【CrashCallBack :CarshHandle");
    spdlog::default_logger_raw()->flush();
}

}  // namespace Quorzy
