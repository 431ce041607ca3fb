// The board as players meet it, swept over the shipped set: small, mid-size (300-800 geckos) and the largest
// boards, picked by measure, each from its opening zoom through rest and 50 geckos crawling at the game's own
// framing, at the closest and the farthest zoom, and while the camera zooms and glides. Every frame is a whole
// game frame (updates, world, interface) in the software renderer. The worst level and frame come last.
//
//   bench_board_sweep [--size WxH] [--threads N] [--all] [--full-looks] [Google Benchmark flags]
//
// --all sweeps every shipped level with fewer frames per case (several minutes) instead of the representatives;
// --full-looks has every frame look at every renderer, as drawing did before frames kept their last look.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "Board/GeckoItemView.h"
#include "Board/GeckoMgr.h"
#include "Board/GeckoView.h"
#include "Board/LevelDirectStart.h"
#include "Camera/CameraController.h"
#include "Camera/CameraMgr.h"
#include "engine/app/App.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/UIRenderer.h"
#include "engine/world/Camera.h"
#include "engine/world/WorldRenderer.h"
#include "Frame/GameStateMgr.h"
#include "Frame/ScreenHooks.h"
#include "Frame/Send.h"
#include "Levels/LevelInfo.h"
#include "Services/Consent/ConsentWindow.h"
#include "UI/Framework/WindowMgr.h"
#include "ShippedLevels.h"

namespace fs = std::filesystem;
namespace qc = Quorzy::QZCamera;

namespace {

// An upper limit: a board with fewer blocked geckos sends only those it has.
constexpr int CRAWLING = 50;
// Frames a camera gets to settle on a new zoom, and a level to leave the board.
constexpr int SETTLE_FRAMES = 300;
constexpr int LEAVE_FRAMES = 10;
// At the fixed step of 1/60 s this allows the start ten seconds of game time before Boot gives up.
constexpr int BOOT_FRAMES = 600;
constexpr int SETTLE_BOOT_FRAMES = 30;
// Slightly more than the tenth at which the controller stops. A tolerance below that tenth would
// make each zoom run on to the SETTLE_FRAMES limit.
constexpr float ZOOM_SETTLED = 0.11f;
// Both limits belong to the middle class: 299 geckos is small, 300 and 800 are mid, 801 is above
// it.
constexpr int MID_MIN = 300;
constexpr int MID_MAX = 800;

struct Options {
    int width = 750;
    int height = 1334;
    int threads = 2;
    bool all = false;
    bool fullLooks = false;  // every frame looks at every renderer (the drawing before kept looks)
};

// Filled by position in Sweep::Frame, so the order of these fields must match the order of the
// values returned there. Several neighbours share a type, and a swap would compile without
// complaint.
struct Sample {
    double frameMs = 0.0;
    double worldMs = 0.0;
    double interfaceMs = 0.0;  // the passes over the world (the interface)
    double gatherMs = 0.0;
    double updateMs = 0.0;  // from the frame's start to its first render pass: input, updates, tweens
    double cpuMs = 0.0;  // both threads together: steadier than the wall clock on a busy machine
    bool redrawn = false;  // the world drawn from nothing (the camera moved, or most of it changed)
    int patchedTiles = 0;
    int overDraws = 0;   // draws drawn over a copy of the kept picture
    int mixedTiles = 0;  // tiles of the copy drawn whole
    int looked = 0;      // renderers the world pass looked at (all, or those that changed)
};

// Sums the processor time of all threads of the process, so only the difference of two readings is
// of use. Two threads busy side by side for 5 ms add 10 ms, more than the wall clock shows.
double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1.0e6;
}

// How much is filled depends on the kind of case: Record sets all three counts, Glide leaves out
// the interface, Zoom sets only the triangles, and the opening has frames alone. What is not set
// is reported as 0.
struct Case {
    std::string name;
    std::vector<Sample> frames;
    int moving = 0;
    int triangles = 0;
    int interface = 0;  // interface elements drawn over the board
};

struct Pick {
    // Points into the list ShippedLevels keeps until the program ends. Null marks a slot in Runs()
    // whose level has not been swept.
    const bench::ShippedLevel* level = nullptr;
    std::string group;  // small, mid, largest
};

struct LevelRun {
    Pick pick;
    std::vector<Case> cases;
};

// Takes a copy because it sorts. An even count averages the middle two: 1, 2, 4, 9 gives 3. No
// values give 0, which is what a missing case reports.
double Median(std::vector<double> v)
{
    if (v.empty()) {
        return 0.0;
    }
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Keeps the frame order, so a position in the result is also the frame's number within its case;
// PrintSummary relies on that to name the worst frame.
template <typename F>
std::vector<double> Column(const std::vector<Sample>& frames, F&& f)
{
    std::vector<double> out;
    out.reserve(frames.size());
    for (const Sample& s : frames) {
        out.push_back(f(s));
    }
    return out;
}

// The boards a player meets: of each size class the fewest, the median and the most geckos (and the largest
// board, when that is another level).
std::vector<Pick> Representatives()
{
    std::vector<const bench::ShippedLevel*> small;
    std::vector<const bench::ShippedLevel*> mid;
    // Levels above MID_MAX join neither list; they can only come in through the two picks for the
    // largest group at the end.
    for (const bench::ShippedLevel& level : bench::ShippedLevels()) {
        if (level.geckos() < MID_MIN) {
            small.push_back(&level);
        } else if (level.geckos() <= MID_MAX) {
            mid.push_back(&level);
        }
    }
    std::vector<Pick> picks;
    auto add = [&picks](const bench::ShippedLevel* level, const char* group) {
        // One level can be the fewest, the median and the most at once, as in a group of one. It
        // is swept once, under the group that named it first.
        const bool known = std::any_of(picks.begin(), picks.end(), [level](const Pick& p) { return p.level == level; });
        if (level && !known) {
            picks.push_back({level, group});
        }
    };
    auto byGeckos = [](const bench::ShippedLevel* a, const bench::ShippedLevel* b) {
        return a->geckos() != b->geckos() ? a->geckos() < b->geckos() : a->cells() < b->cells();
    };
    auto byCells = [](const bench::ShippedLevel* a, const bench::ShippedLevel* b) { return a->cells() < b->cells(); };
    for (auto* group : {&small, &mid}) {
        if (group->empty()) {
            continue;
        }
        // Sorted so that the front, the middle and the back are the fewest, the median and the
        // most. With an even count the upper middle is taken: index 2 of 4.
        std::sort(group->begin(), group->end(), byGeckos);
        const char* name = group == &small ? "small" : "mid";
        add(group->front(), name);
        add((*group)[group->size() / 2], name);
        add(group->back(), name);
        // The board with the most cells need not have the most geckos, and drawing depends on
        // both, so it gets a pick of its own.
        add(*std::max_element(group->begin(), group->end(), byCells), name);
    }
    // LargestLevel gives null when no level is shipped, which add ignores.
    add(bench::LargestLevel(), "largest");
    const auto& all = bench::ShippedLevels();
    // On an empty list max_element returns the end, which must not be dereferenced.
    if (!all.empty()) {
        const auto widest = std::max_element(all.begin(), all.end(), [](const auto& a, const auto& b) {
            return a.cells() < b.cells();
        });
        add(&*widest, "largest");
    }
    return picks;
}

// Keeps path order and needs no check for repeats, as each level is visited once. Here "largest"
// means any level with more than MID_MAX geckos.
std::vector<Pick> Everything()
{
    std::vector<Pick> picks;
    for (const bench::ShippedLevel& level : bench::ShippedLevels()) {
        const char* group = level.geckos() < MID_MIN ? "small" : (level.geckos() <= MID_MAX ? "mid" : "largest");
        picks.push_back({&level, group});
    }
    return picks;
}

// Drives the real game through the cases of one level at a time: Boot once, Run for each level,
// then Shutdown. The render passes, the level source and the message handler all hold this
// object's address, so it must not move or go away while the app runs.
class Sweep {
public:
    bool Boot(const Options& options)
    {
        m_options = options;
        // Set before anything can fail, so that Shutdown has the right folder to remove even after
        // an unsuccessful start. The process id keeps two sweeps side by side apart.
        m_dataDir = fs::temp_directory_path() / fmt::format("gecko-bench-sweep-{}", ::getpid());
        eng::AppConfig config;
        config.platform.headless = true;
        config.platform.width = options.width;
        config.platform.height = options.height;
        config.platform.dataDir = m_dataDir;
        config.fixedStep = 1.0 / 60.0;
        config.logLevel = "warn";
        if (!eng::App::Init(config)) {
            return false;
        }
        spdlog::set_level(spdlog::level::warn);
        eng::Time::SetTargetFrameRate(60);
        eng::WorldRenderer::Install();
        eng::WorldRenderer::SetSoftwareThreads(options.threads);
        eng::WorldRenderer::SetKeptLooks(!options.fullLooks);
        InstallScreenHooks({false, true});
        // Timestamps around the passes over the world, so a frame's interface part is known, and before the world,
        // so its update part is.
        eng::App::AddRenderPass(UPDATE_TO, [this] { m_updateEnd = std::chrono::steady_clock::now(); });
        eng::App::AddRenderPass(INTERFACE_FROM, [this] { m_interfaceStart = std::chrono::steady_clock::now(); });
        eng::App::AddRenderPass(INTERFACE_TO, [this] { m_interfaceEnd = std::chrono::steady_clock::now(); });
        if (!eng::World::Get().LoadScene("Main")) {
            return false;
        }
        // A first start asks for consent: answered as a player would, so no window stands over the board.
        int settled = 0;
        // Waits for 30 frames in a row in the Main state, as one frame there could still be
        // followed by the consent window. Answering that window or leaving the state starts the
        // count again.
        for (int i = 0; i < BOOT_FRAMES && settled < SETTLE_BOOT_FRAMES; ++i) {
            eng::App::Frame();
            if (WindowMgr::Instance().IsOpen(Quorzy::ConsentWindow::TYPE_NAME)) {
                Quorzy::ConsentWindow::Instance()->OnAllow();
                settled = 0;
            }
            settled = GameStateMgr::Instance().CurState() == GameState::Main ? settled + 1 : 0;
        }
        // The board asks for the level being swept, whatever its number.
        LevelInfo::SetContainerSource([this](LevelType, std::int32_t) {
            LevelContainer container;
            // Between levels m_level is null and the container goes out empty.
            if (m_level) {
                container.LevelData = m_level->data;
            }
            return container;
        });
        // Shutdown has to name the same object and method pair to take this registration back.
        Send::RegisterMsg(SendType::InitCamera, {this, &Sweep::OnInitCamera});
        return GameStateMgr::Instance().CurState() == GameState::Main;
    }

    // Also called by main when Boot fails. The folder is removed last, after the app that keeps
    // its data there is down.
    void Shutdown()
    {
        Send::UnregisterMsg(SendType::InitCamera, {this, &Sweep::OnInitCamera});
        eng::App::Shutdown();
        std::error_code ec;
        fs::remove_all(m_dataDir, ec);
    }

    // Plays one level from its start to its end and returns the samples of every case. Needs a
    // successful Boot. If the board is not reached, the result holds only the opening, and the
    // other cases report zeros.
    LevelRun Run(const Pick& pick)
    {
        LevelRun run{pick, {}};
        const int rest = m_options.all ? 8 : 30;
        const int crawl = m_options.all ? 16 : 60;
        m_level = pick.level;
        // Cleared before the request, so that only the camera message of this level can end the
        // opening.
        m_framed = false;
        // A number of its own per run, so nothing saved from an earlier run is restored.
        LevelDirectStart::Request(LevelType::Main, 1000 + m_runs++);
        GeckoMgr& board = GeckoMgr::Instance();
        Case& opening = Add(run, "opening");
        // Ends once the camera has been set up, the board is built and the opening move is over.
        // The flag is needed because the other two tests could already hold before the level has
        // begun. The limit is 1,200 frames, 20 seconds of game time.
        for (int i = 0; i < SETTLE_FRAMES * 4 && !(m_framed && !board.isLoading() && !CameraMgr::Instance().IsOpening());
             ++i) {
            opening.frames.push_back(Frame());
            if (LevelInfo* info = board.currentLevelInfo(); info && info->Heart() < HEARTS) {
                // Strikes cost nothing here: the sweep must not end in a lost level.
                info->SetHeart(HEARTS);
            }
        }
        qc::CameraController* controller = CameraMgr::Instance().CameraController();
        eng::Camera* camera = CameraMgr::Instance().camera();
        if (!controller || !camera || board.geckoViews().empty()) {
            spdlog::error("Sweep: {} did not reach the board", pick.level->name);
            Leave();
            return run;
        }
        // The zoom the game chose by itself, read before the sweep changes it, so the last cases
        // can return to it.
        const float framed = camera->orthographicSize;
        const float closest = controller->minGraphicSize;
        const float farthest = controller->maxGraphicSize;
        const glm::ivec2 size = board.BoardSize();
        const glm::vec3 centre = camera->transform().position();
        // The far left corner of the board at the camera's own height: with 30 rows, x is 0 and z
        // is 29. The glide goes there and back to the centre.
        const glm::vec3 corner(0.0f, centre.y, static_cast<float>(size.y - 1));

        // At rest first at every zoom, before any strike leaves whirling eyes behind; then crawling.
        Rest(run, "framed/rest", rest);
        Zoom(run, "zoom-in", closest);
        Rest(run, "closest/rest", rest);
        Zoom(run, "zoom-out", farthest);
        Rest(run, "farthest/rest", rest);
        Crawl(run, "farthest/crawl", crawl);
        // Covers the whole range from the farthest zoom, while "zoom-in" began at the game's
        // framing; hence the two names.
        Zoom(run, "zoom-in-far", closest);
        Crawl(run, "closest/crawl", crawl);
        Glide(run, "closest/glide+crawl", corner, centre);
        Zoom(run, "zoom-back", framed);
        Crawl(run, "framed/crawl", crawl);
        Leave();
        return run;
    }

private:
    // Over a million hearts, topped up after every frame, so blocked geckos can strike for the
    // whole sweep.
    static constexpr int HEARTS = 1 << 20;
    // Render pass orders around the interface's (the world is 0).
    static constexpr int INTERFACE_FROM = 1;
    // Set far from 0 on either side, so that the interface's passes fall between the two
    // timestamps and the update stamp comes before the world's pass.
    static constexpr int INTERFACE_TO = 1 << 20;
    static constexpr int UPDATE_TO = -(1 << 20);

    void OnInitCamera(const SendArgs&) { m_framed = true; }

    // Runs one game frame and measures it. The crawlers are sent off again before the clocks
    // start, and the counting and the hearts come after they stop, so none of that is in the
    // sample.
    Sample Frame()
    {
        for (GeckoView* gecko : m_crawlers) {
            // A gecko still on its way or in its hit state is left alone and tapped on a later
            // frame.
            if (!gecko->isMoving() && !gecko->isHit) {
                gecko->OnClick();
            }
        }
        const double cpuStart = ProcessCpuMs();
        const auto start = std::chrono::steady_clock::now();
        eng::App::Frame();
        const auto end = std::chrono::steady_clock::now();
        const double cpu = ProcessCpuMs() - cpuStart;
        // Keeps the highest count, since on a given frame some crawlers may just have come back.
        // Record and Glide set it to 0 before their frames.
        m_moving = std::max(m_moving, static_cast<int>(std::count_if(m_crawlers.begin(), m_crawlers.end(),
                                                                     [](const GeckoView* g) { return g->isMoving(); })));
        if (LevelInfo* info = GeckoMgr::Instance().currentLevelInfo(); info && info->Heart() < HEARTS) {
            info->SetHeart(HEARTS);
        }
        const eng::WorldRenderer::Stats& stats = eng::WorldRenderer::lastStats();
        // The values follow the field order of Sample. The update time runs from the frame's start
        // to the first timestamp pass, and overDraws is taken from the renderer's moving count.
        return {std::chrono::duration<double, std::milli>(end - start).count(), stats.seconds * 1000.0,
                std::chrono::duration<double, std::milli>(m_interfaceEnd - m_interfaceStart).count(),
                stats.gatherSeconds * 1000.0, std::chrono::duration<double, std::milli>(m_updateEnd - start).count(), cpu, stats.layer == eng::WorldRenderer::LayerUse::Redrawn,
                stats.patchedTiles, stats.moving, stats.mixedTiles, stats.looked};
    }

    // The reference holds only until the next Add on the same run, since a growing vector may move
    // its cases. Each step finishes with its case before the next is added.
    static Case& Add(LevelRun& run, std::string name)
    {
        run.cases.push_back({std::move(name), {}, 0, 0});
        return run.cases.back();
    }

    void Record(Case& c, int frames)
    {
        m_moving = 0;
        for (int i = 0; i < frames; ++i) {
            c.frames.push_back(Frame());
        }
        c.moving = m_moving;
        // Triangles and interface elements are those of the last frame, not a median; moving is
        // the peak over the case.
        c.triangles = eng::WorldRenderer::lastStats().triangles;
        c.interface = eng::UIRenderer::LastFrame().graphics;
    }

    // Blocked geckos nearest the middle of the view: they crawl to their blocker and back, again and again.
    void StartCrawling()
    {
        GeckoMgr& board = GeckoMgr::Instance();
        const glm::vec3 at = CameraMgr::Instance().camera()->transform().position();
        std::vector<std::pair<float, GeckoView*>> blocked;
        for (GeckoView* gecko : board.reresidueGeckoViews()) {
            if (!board.IsPathClear(*gecko) && gecko->headView) {
                const glm::vec3 head = gecko->headView->StartPos();
                // Distance on the ground, with height left out. The square is enough for ordering:
                // a head 3 across and 4 along from the camera gives 25.
                const float dx = head.x - at.x;
                const float dz = head.z - at.z;
                blocked.emplace_back(dx * dx + dz * dz, gecko);
            }
        }
        // Nearest first, so that at the closest zoom the crawlers are as far as possible the ones
        // in view.
        std::sort(blocked.begin(), blocked.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        m_crawlers.clear();
        for (std::size_t i = 0; i < blocked.size() && m_crawlers.size() < CRAWLING; ++i) {
            m_crawlers.push_back(blocked[i].second);
        }
    }

    void StopCrawling()
    {
        // Emptied before the frames below, because Frame would otherwise tap each gecko again as
        // soon as it came back, and the board would never rest. These frames are not recorded.
        m_crawlers.clear();
        // Back to rest before the next case.
        for (int i = 0; i < SETTLE_FRAMES && AnyMoving(); ++i) {
            Frame();
        }
    }

    static bool AnyMoving()
    {
        // Looks at every gecko, since the list of crawlers is already empty when StopCrawling
        // asks.
        const auto& geckos = GeckoMgr::Instance().geckoViews();
        return std::any_of(geckos.begin(), geckos.end(), [](const GeckoView* g) { return g->isMoving(); });
    }

    void Rest(LevelRun& run, const std::string& name, int frames) { Record(Add(run, name), frames); }

    void Crawl(LevelRun& run, const std::string& name, int frames)
    {
        StartCrawling();
        Record(Add(run, name), frames);
        StopCrawling();
    }

    // Records the frames of the camera's way to the new size, so their number varies with the
    // distance. If the camera is already there, the case has no frames and the summary passes over
    // it. Relies on Run having checked the controller and the camera.
    void Zoom(LevelRun& run, const std::string& name, float size)
    {
        qc::CameraController* controller = CameraMgr::Instance().CameraController();
        const eng::Camera* camera = CameraMgr::Instance().camera();
        controller->SetCameraView(size);
        Case& c = Add(run, name);
        // The controller stops a tenth short of its goal.
        for (int i = 0; i < SETTLE_FRAMES && std::abs(camera->orthographicSize - size) > ZOOM_SETTLED; ++i) {
            c.frames.push_back(Frame());
        }
        c.triangles = eng::WorldRenderer::lastStats().triangles;
    }

    void Glide(LevelRun& run, const std::string& name, const glm::vec3& to, const glm::vec3& back)
    {
        qc::CameraController* controller = CameraMgr::Instance().CameraController();
        StartCrawling();
        Case& c = Add(run, name);
        m_moving = 0;
        for (const glm::vec3& goal : {to, back}) {
            controller->SetCameraTargetPos(goal);
            // Each leg ends when the controller sets OpenCameraUpdate again, or after 300 frames.
            // Both legs go into the same case.
            for (int i = 0; i < SETTLE_FRAMES && !controller->OpenCameraUpdate; ++i) {
                c.frames.push_back(Frame());
            }
        }
        c.moving = m_moving;
        c.triangles = eng::WorldRenderer::lastStats().triangles;
        StopCrawling();
    }

    void Leave()
    {
        // The list points at geckos of the board that is about to go, so it is emptied before the
        // level ends.
        m_crawlers.clear();
        Send::SendMsg(SendType::GameOver);
        for (int i = 0; i < LEAVE_FRAMES; ++i) {
            eng::App::Frame();
        }
        // Cleared only after the leaving frames, so the level source still has its board while
        // they run.
        m_level = nullptr;
    }

    Options m_options;
    fs::path m_dataDir;
    const bench::ShippedLevel* m_level = nullptr;
    bool m_framed = false;
    // Gives each run its own level number: 1000, 1001 and so on.
    int m_runs = 0;
    // Not owned, and valid only while the current board stands.
    std::vector<GeckoView*> m_crawlers;
    // The three time points are written by the render passes during App::Frame and read by Frame
    // straight after it.
    std::chrono::steady_clock::time_point m_interfaceStart;
    std::chrono::steady_clock::time_point m_interfaceEnd;
    std::chrono::steady_clock::time_point m_updateEnd;
    int m_moving = 0;  // the most crawlers on the move at once in the case so far
};

Sweep& TheSweep()
{
    static Sweep sweep;
    return sweep;
}

std::vector<LevelRun>& Runs()
{
    static std::vector<LevelRun> runs;
    return runs;
}

// Sweeps a level the first time one of its benchmarks runs; the others of that level read the
// stored result. A level the benchmark filter leaves out is never played. The reference holds
// until a higher index makes the list grow.
const LevelRun& RunOf(const Pick& pick, std::size_t index)
{
    auto& runs = Runs();
    if (runs.size() <= index) {
        runs.resize(index + 1);
    }
    // Run stores the pick even when the board was not reached, so a failed level is not tried
    // again for each of its cases.
    if (!runs[index].pick.level) {
        runs[index] = TheSweep().Run(pick);
    }
    return runs[index];
}

// These must match the names used in Sweep::Run letter for letter, as results are looked up by
// name and a mismatch would report zeros. Their order is that of the benchmarks and of the
// summary.
const char* CASES[] = {"opening",        "framed/rest",   "zoom-in",       "closest/rest",        "zoom-out",
                       "farthest/rest",  "farthest/crawl", "zoom-in-far",   "closest/crawl",       "closest/glide+crawl",
                       "zoom-back",      "framed/crawl"};

void RegisterAll(const std::vector<Pick>& picks)
{
    for (std::size_t i = 0; i < picks.size(); ++i) {
        // Copied into the benchmark's function, which runs long after this loop and its variables
        // are gone. The index is the level's slot in Runs().
        const Pick pick = picks[i];
        for (const char* caseName : CASES) {
            const std::string name = fmt::format("Sweep/{}/{}/{}g/{}", pick.group, pick.level->name,
                                                 pick.level->geckos(), caseName);
            benchmark::RegisterBenchmark(name.c_str(), [pick, i, caseName](benchmark::State& state) {
                const LevelRun& run = RunOf(pick, i);
                const auto it = std::find_if(run.cases.begin(), run.cases.end(),
                                             [caseName](const Case& c) { return c.name == caseName; });
                // Null when the run stopped before this case; the figures below then fall back to
                // 0.
                const Case* c = it == run.cases.end() ? nullptr : &*it;
                const std::vector<double> frame =
                    c ? Column(c->frames, [](const Sample& s) { return s.frameMs; }) : std::vector<double>{};
                const std::vector<double> world =
                    c ? Column(c->frames, [](const Sample& s) { return s.worldMs; }) : std::vector<double>{};
                const std::vector<double> gather =
                    c ? Column(c->frames, [](const Sample& s) { return s.gatherMs; }) : std::vector<double>{};
                const std::vector<double> cpu =
                    c ? Column(c->frames, [](const Sample& s) { return s.cpuMs; }) : std::vector<double>{};
                const double median = Median(frame);
                // Nothing is measured here: the frames were timed during the sweep, and their
                // median is handed over as the manual time of the single iteration, in seconds. A
                // median of 16 ms becomes 0.016.
                for (auto _ : state) {
                    state.SetIterationTime(median / 1000.0);
                }
                state.counters["frames"] = static_cast<double>(frame.size());
                state.counters["median_ms"] = median;
                state.counters["worst_ms"] = frame.empty() ? 0.0 : *std::max_element(frame.begin(), frame.end());
                state.counters["world_ms"] = Median(world);
                state.counters["interface_ms"] =
                    c ? Median(Column(c->frames, [](const Sample& s) { return s.interfaceMs; })) : 0.0;
                state.counters["gather_ms"] = Median(gather);
                state.counters["update_ms"] =
                    c ? Median(Column(c->frames, [](const Sample& s) { return s.updateMs; })) : 0.0;
                state.counters["cpu_ms"] = Median(cpu);
                state.counters["patched_tiles"] =
                    c ? Median(Column(c->frames, [](const Sample& s) { return static_cast<double>(s.patchedTiles); }))
                      : 0.0;
                state.counters["over_draws"] =
                    c ? Median(Column(c->frames, [](const Sample& s) { return static_cast<double>(s.overDraws); }))
                      : 0.0;
                state.counters["looked"] =
                    c ? Median(Column(c->frames, [](const Sample& s) { return static_cast<double>(s.looked); }))
                      : 0.0;
                state.counters["mixed_tiles"] =
                    c ? Median(Column(c->frames, [](const Sample& s) { return static_cast<double>(s.mixedTiles); }))
                      : 0.0;
                // A count of frames, unlike the medians around it: 30 means that 30 frames of the
                // case drew the world from nothing.
                state.counters["redrawn"] =
                    c ? static_cast<double>(std::count_if(c->frames.begin(), c->frames.end(),
                                                          [](const Sample& s) { return s.redrawn; }))
                      : 0.0;
                state.counters["moving"] = c ? c->moving : 0;
                state.counters["triangles"] = c ? c->triangles : 0;
                state.counters["interface"] = c ? c->interface : 0;
            })
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
}

// The worst frame of all, the worst per case and the medians across levels.
void PrintSummary(const Options& options)
{
    struct Worst {
        // Below any real time, so the first frame seen replaces it. If it is still negative at the
        // end, nothing was measured and the last line is left out.
        double ms = -1.0;
        std::string where;
    };
    std::map<std::string, Worst> worstByCase;
    std::map<std::string, std::vector<double>> mediansByCase;
    Worst worst;
    for (const LevelRun& run : Runs()) {
        // Slots of levels that were skipped over when the list grew to a higher index.
        if (!run.pick.level) {
            continue;
        }
        for (const Case& c : run.cases) {
            const auto frames = Column(c.frames, [](const Sample& s) { return s.frameMs; });
            if (frames.empty()) {
                continue;
            }
            // One median for each level, so the table's figure is a median of medians and a level
            // with many frames weighs no more than one with few.
            mediansByCase[c.name].push_back(Median(frames));
            const auto at = std::max_element(frames.begin(), frames.end());
            const std::string where = fmt::format("{} ({} geckos, {}x{}) {} frame {}", run.pick.level->name,
                                                  run.pick.level->geckos(), run.pick.level->data.XSize,
                                                  run.pick.level->data.YSize, c.name, at - frames.begin());
            Worst& w = worstByCase[c.name];
            if (*at > w.ms) {
                w = {*at, where};
            }
            if (*at > worst.ms) {
                worst = {*at, where};
            }
        }
    }
    std::printf("\nSweep at %dx%d, %d filling thread(s), %zu level(s)\n", options.width, options.height,
                options.threads, Runs().size());
    std::printf("%-22s %14s %10s  %s\n", "case", "median of lvls", "worst", "worst at");
    // Goes through CASES rather than the map, which would print the cases in alphabetical order.
    for (const char* name : CASES) {
        const auto it = worstByCase.find(name);
        if (it == worstByCase.end()) {
            continue;
        }
        std::printf("%-22s %11.2f ms %7.2f ms  %s\n", name, Median(mediansByCase[name]), it->second.ms,
                    it->second.where.c_str());
    }
    if (worst.ms >= 0.0) {
        std::printf("Worst frame: %.2f ms, %s\n", worst.ms, worst.where.c_str());
    }
}

// Takes our own options out of argv, leaving Google Benchmark's.
std::optional<Options> ParseOptions(int& argc, char** argv)
{
    Options options;
    // Starts at 1 to keep the program's name in place.
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--size" && i + 1 < argc) {
            // Needs both numbers, each above 0: "1080x1920" is accepted, while "1080" or "0x1920"
            // makes main print the usage and stop.
            if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2 || options.width <= 0 ||
                options.height <= 0) {
                return std::nullopt;
            }
        } else if (arg == "--threads" && i + 1 < argc) {
            options.threads = std::atoi(argv[++i]);
        } else if (arg == "--all") {
            options.all = true;
        } else if (arg == "--full-looks") {
            options.fullLooks = true;
        } else {
            // Closes the gaps in place. The write position never passes the read position, so no
            // unread argument is lost: "--all --benchmark_filter=mid" leaves just the filter, and
            // argc falls from 3 to 2. An option given last without its value also ends up here.
            argv[out++] = argv[i];
        }
    }
    argc = out;
    return options;
}

}  // namespace

int main(int argc, char** argv)
{
    // Comes before the library's own parsing, since the check for unrecognized arguments below
    // would refuse the sweep's options.
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: bench_board_sweep [--size WxH] [--threads N] [--all] [--full-looks] [benchmark flags]\n");
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    if (!TheSweep().Boot(*options)) {
        std::fprintf(stderr, "bench_board_sweep: the game did not start\n");
        // Needed on failure as well, because the data folder may already have been made.
        TheSweep().Shutdown();
        return 1;
    }
    RegisterAll(options->all ? Everything() : Representatives());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Printed after the library has finished its report, while Runs() still holds every sample.
    PrintSummary(*options);
    TheSweep().Shutdown();
    return 0;
}
