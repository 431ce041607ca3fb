// The sounds under Sound/: each listed clip decodes, none clips, and the music loops without a click.
#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/res/Resources.h"

namespace fs = std::filesystem;

namespace {

// Used both to open the mixer and to turn sample counts into seconds; the two must agree or the
// length limits would be wrong.
constexpr int RATE = 44100;

struct ChunkDeleter {
    void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;

// One decoded clip as 16-bit mono samples at the mixer's rate.
struct Clip {
    std::vector<std::int16_t> samples;
    double Seconds() const { return static_cast<double>(samples.size()) / RATE; }
};

class SoundContent : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Has to run before SDL_Init, which picks the driver. The last argument of 0 keeps a
        // driver already chosen in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_OGG);
        // Opening as 16-bit mono makes the mixer convert each clip to that format on loading, so
        // the tests can compare raw samples.
        ASSERT_EQ(Mix_OpenAudio(RATE, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
        std::ifstream in(eng::Resources::Root() / "Sound" / "sounds.json");
        manifest = nlohmann::json::parse(in, nullptr, false);
    }

    static void TearDownTestSuite()
    {
        // No chunk may outlive this point; Load copies the samples out and frees its chunk before
        // returning.
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    static Clip Load(const std::string& file)
    {
        const fs::path path = eng::Resources::Root() / "Sound" / file;
        const ChunkPtr chunk(Mix_LoadWAV(path.string().c_str()));
        EXPECT_TRUE(chunk) << file << ": " << Mix_GetError();
        Clip clip;
        if (chunk) {
            int rate = 0;
            int channels = 0;
            Uint16 format = 0;
            // Asks for the format actually in use, since the sample arithmetic below depends on it
            // and on the channel count.
            Mix_QuerySpec(&rate, &format, &channels);
            EXPECT_EQ(format, AUDIO_S16SYS);
            // alen counts bytes: 88200 bytes of 16-bit mono are 44100 frames, or one second. With
            // two channels it would be half as many, and the loop would take the first channel of
            // each frame.
            const std::size_t frames = chunk->alen / sizeof(std::int16_t) / static_cast<std::size_t>(channels);
            clip.samples.resize(frames);
            const auto* raw = reinterpret_cast<const std::int16_t*>(chunk->abuf);
            for (std::size_t i = 0; i < frames; ++i) {
                clip.samples[i] = raw[i * static_cast<std::size_t>(channels)];
            }
        }
        // After a failed load the clip is empty, so callers assert its size before they touch
        // front or back.
        return clip;
    }

    static int Peak(const Clip& clip)
    {
        int peak = 0;
        for (const std::int16_t s : clip.samples) {
            // Widened to int because the magnitude of -32768 does not fit in 16 bits.
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        }
        return peak;
    }

    static inline nlohmann::json manifest;
};

}  // namespace

TEST_F(SoundContent, TheEffectsTheGamePlaysAreListed)
{
    ASSERT_TRUE(manifest.is_object()) << "sounds.json missing or broken";
    for (const char* name : {"Tap", "Move2", "Mistake", "Complete", "LevelFail"}) {
        EXPECT_TRUE(manifest["effects"].contains(name)) << name;
        // The manifest entry and the file are checked separately, as either one can be missing
        // without the other.
        EXPECT_TRUE(eng::Resources::Exists(std::string("Sound/") + name, eng::ResourceKind::Audio)) << name;
    }
    // An empty list would let the loop test pass without looking at any music.
    ASSERT_FALSE(manifest["music"].empty());
}

TEST_F(SoundContent, EffectsAreShortUnclippedAndStartAndEndInSilence)
{
    ASSERT_TRUE(manifest.is_object());
    for (const auto& [name, file] : manifest["effects"].items()) {
        SCOPED_TRACE(name);
        const Clip clip = Load(file.get<std::string>());
        ASSERT_FALSE(clip.samples.empty());
        EXPECT_LT(clip.Seconds(), 3.0);
        // Full scale is 32767, so this leaves a little headroom.
        EXPECT_LT(Peak(clip), 32000) << "too close to full scale";
        EXPECT_GT(Peak(clip), 3000) << "too quiet to hear";
        // A hard edge at either end is an audible click.
        EXPECT_LT(std::abs(clip.samples.front()), 300);
        EXPECT_LT(std::abs(clip.samples.back()), 300);
    }
}

TEST_F(SoundContent, MusicLoopsSeamlessly)
{
    ASSERT_TRUE(manifest.is_object());
    for (const auto& [name, file] : manifest["music"].items()) {
        SCOPED_TRACE(name);
        const Clip clip = Load(file.get<std::string>());
        ASSERT_GT(clip.samples.size(), 2U);
        EXPECT_GE(clip.Seconds(), 30.0);
        EXPECT_LE(clip.Seconds(), 60.0);
        EXPECT_LT(Peak(clip), 32000);
        // Across the loop point the wave should step no further than it does almost everywhere inside.
        std::vector<int> steps;
        steps.reserve(clip.samples.size());
        // Collects the jump between each pair of neighbouring samples, one fewer than there are
        // samples.
        for (std::size_t i = 1; i < clip.samples.size(); ++i) {
            steps.push_back(std::abs(clip.samples[i] - clip.samples[i - 1]));
        }
        // Index of the 99th percentile: 999 steps give 999 * 99 / 100 = 989. Using the maximum
        // instead would let one sharp attack excuse an audible seam.
        const auto p99 = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 99 / 100);
        // Only the element at p99 has to be in its sorted place, so a full sort of a long clip is
        // not needed.
        std::nth_element(steps.begin(), p99, steps.end());
        // When the clip repeats, the first sample follows the last one, so their difference is the
        // step heard at the loop point.
        const int seam = std::abs(clip.samples.front() - clip.samples.back());
        EXPECT_LE(seam, *p99);
    }
}
