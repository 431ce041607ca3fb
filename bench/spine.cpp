/*
 * Times two services the game leans on: sending a message to ten listeners over the bus, with and
 * without a payload, and writing then reading back one value in the store. Each benchmark holds
 * its setup in a local object, whose destructor takes the listeners off the bus or closes the
 * store and deletes its folder, so nothing is left for the next run.
 */
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include "Frame/Send.h"
#include "engine/store/Prefs.h"

namespace {

namespace fs = std::filesystem;

struct Listener {
    // Adds 1 for a message without arguments, otherwise the first argument, so a payload of 17
    // adds 17 per send.
    void OnMsg(const SendArgs& objs) { sum += objs.empty() ? 1 : ArgAt(objs, 0).AsInt(); }
    std::int64_t sum = 0;
};

// Ten listeners on one message, registered on the game's bus.
class TenListeners {
public:
    // The callbacks are made from the addresses of the array's elements, so this object must stay
    // in place until its destructor has run.
    explicit TenListeners(SendType type) : m_type(type)
    {
        for (Listener& l : m_listeners) {
            Send::RegisterMsg(m_type, BroadcastCallBack(&l, &Listener::OnMsg));
        }
    }
    ~TenListeners()
    {
        // Builds the same pairs of listener and method as the constructor, to name the
        // registrations to remove.
        for (Listener& l : m_listeners) {
            Send::UnregisterMsg(m_type, BroadcastCallBack(&l, &Listener::OnMsg));
        }
    }
    std::int64_t Sum() const { return m_listeners[0].sum; }

private:
    SendType m_type;
    std::array<Listener, 10> m_listeners;
};

void BM_BusDispatchTenListeners(benchmark::State& state)
{
    const TenListeners listeners(SendType::DoDamage);
    for (auto _ : state) {
        Send::SendMsg(SendType::DoDamage);
    }
    benchmark::DoNotOptimize(listeners.Sum());
}
BENCHMARK(BM_BusDispatchTenListeners);

void BM_BusDispatchTenListenersWithPayload(benchmark::State& state)
{
    const TenListeners listeners(SendType::CurrentLevelChange);
    // Built once, so the loop times the dispatch and not the making of the arguments.
    const SendArgs objs{17};
    for (auto _ : state) {
        Send::SendMsg(SendType::CurrentLevelChange, objs);
    }
    benchmark::DoNotOptimize(listeners.Sum());
}
BENCHMARK(BM_BusDispatchTenListenersWithPayload);

// The store on a real file in a temporary folder, as the game runs it.
class TempStore {
public:
    TempStore()
    {
        // mkdtemp overwrites the six X's in the string itself, so afterwards pattern holds the
        // real folder name.
        std::string pattern = (fs::temp_directory_path() / "gecko-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            m_dir = pattern;
            eng::Prefs::Open(m_dir / "prefs.db");
        }
    }
    ~TempStore()
    {
        // The store is closed before its folder is deleted, and the error code overload keeps a
        // failed delete from throwing out of the destructor.
        eng::Prefs::Close();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

private:
    fs::path m_dir;
};

void BM_PrefsIntWriteAndRead(benchmark::State& state)
{
    const TempStore store;
    std::int32_t level = 0;
    for (auto _ : state) {
        // The value differs from the one before in each iteration, so no write repeats the stored
        // number.
        eng::Prefs::SetInt("CurrentLevel", ++level);
        benchmark::DoNotOptimize(eng::Prefs::GetInt("CurrentLevel"));
    }
}
BENCHMARK(BM_PrefsIntWriteAndRead);

void BM_PrefsStringWriteAndRead(benchmark::State& state)
{
    const TempStore store;
    std::int64_t gold = 0;
    for (auto _ : state) {
        // Writes "37", then "74" and so on; turning the number into text is part of the measured
        // time.
        eng::Prefs::SetString("Gold", std::to_string(gold += 37));
        benchmark::DoNotOptimize(eng::Prefs::GetString("Gold"));
    }
}
BENCHMARK(BM_PrefsStringWriteAndRead);

}  // namespace

BENCHMARK_MAIN();
