/*
 * Loads the reference tables and empties them again, with the rows kept in a cacheMap that belongs
 * to each row type.
 */
#include "Data/RefDataMgr.h"

#include "Data/RefLanguage.h"
#include "Data/RefShop.h"
#include "Data/RefSign.h"
#include "Data/RefTask.h"
#include "Data/RefUnits.h"

void RefDataMgr::InitBasic()
{
    LoadGeneric<RefLanguage>();
    LoadGeneric<RefUnits>();
    LoadGeneric<RefShop>();
    LoadGeneric<RefSign>();
    LoadGeneric<RefTask>();
}

eng::Routine RefDataMgr::Init()
{
    spdlog::info("RefDataMgr Init Start!!!");
    // Each table is awaited before the next starts, so they load one after another.
    co_await Co_LoadGeneric<RefShop>();
    co_await Co_LoadGeneric<RefSign>();
    co_await Co_LoadGeneric<RefTask>();
    spdlog::info("RefDataMgr Init End!!!");
}

void RefDataMgr::Clear()
{
    // A table added to InitBasic needs a line here too, or its rows survive Clear.
    RefLanguage::cacheMap().Clear();
    RefUnits::cacheMap().Clear();
    RefShop::cacheMap().Clear();
    RefSign::cacheMap().Clear();
    RefTask::cacheMap().Clear();
}
