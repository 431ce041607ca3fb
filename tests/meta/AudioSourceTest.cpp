/*
 * Exercises audio clips and sources against the real SDL mixer, reading volume and playing state
 * back through Mix_Volume and Mix_Playing. The fixture writes its own sound files once for the
 * suite; each test then starts with an empty world, an open mixer and no channel playing. A source
 * is a component on a GameObject, and PlayOneShot returns the mixer channel that the checks query.
 * The mixer is shared by the sources, so Mix_Playing(-1) counts sounds from all of them.
 */
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "support/LogCapture.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Silent 8-bit mono wave files, long enough to be still playing whatever the test machine's pace.
class AudioSourceTest : public ::testing::Test {
protected:
    static constexpr int RATE = 8000;
    static constexpr double SECONDS = 10.0;

    static void SetUpTestSuite()
    {
        fs::create_directories(Dir());
        WriteSilence(Dir() / "long.wav", SECONDS);
        // Begins like a wave file but has no valid header. The temporary stream closes at the end
        // of the statement, so the file is complete before a test reads it.
        std::ofstream(Dir() / "broken.wav", std::ios::binary) << "RIFF, but not really";
    }
    static void TearDownTestSuite()
    {
        eng::Audio::Shutdown();
        std::error_code ec;
        fs::remove_all(Dir(), ec);
    }

    void SetUp() override
    {
        eng::World::Get().Reset();
        ASSERT_TRUE(eng::Audio::Init()) << "the dummy driver stands in for a missing device";
        // -1 means every channel; sounds left from an earlier test would upset the counts.
        Mix_HaltChannel(-1);
    }
    void TearDown() override { eng::World::Get().Reset(); }

    static fs::path Dir() { return TempFolder::ProcessRoot() / "audio"; }

    static void WriteSilence(const fs::path& file, double seconds)
    {
        // 10.0 s * 8000 Hz gives 80000 samples of one byte each, so the RIFF size below is 36 +
        // 80000 = 80036.
        const auto samples = static_cast<std::uint32_t>(seconds * RATE);
        std::ofstream out(file, std::ios::binary);
        // Wave files are little-endian; writing the low byte first gives that on a host of either
        // byte order.
        auto u32 = [&out](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) {
                out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
            }
        };
        auto u16 = [&out](std::uint16_t v) {
            out.put(static_cast<char>(v & 0xFF));
            out.put(static_cast<char>(v >> 8));
        };
        out << "RIFF";
        u32(36 + samples);
        out << "WAVEfmt ";
        u32(16);
        u16(1);  // PCM
        u16(1);  // mono
        u32(RATE);
        u32(RATE);  // bytes per second
        u16(1);     // block align
        u16(8);     // bits
        out << "data";
        u32(samples);
        // Unsigned 8-bit samples rest at 128, so silence is 0x80 rather than 0.
        const std::vector<char> silence(samples, static_cast<char>(0x80));
        out.write(silence.data(), static_cast<std::streamsize>(silence.size()));
    }

    static std::shared_ptr<const eng::AudioClip> LongClip() { return eng::AudioClip::Load(Dir() / "long.wav"); }

    static eng::AudioSource* NewSource(const char* name)
    {
        return eng::GameObject::Create(name)->AddComponent<eng::AudioSource>();
    }
};

}  // namespace

TEST_F(AudioSourceTest, ClipsAreDecodedOncePerFileAndABrokenOneIsReportedOnce)
{
    const auto clip = LongClip();
    ASSERT_NE(clip, nullptr);
    // The same pointer shows that the second load reused the first clip.
    EXPECT_EQ(LongClip(), clip);
    EXPECT_EQ(clip->Name(), "long");
    EXPECT_NEAR(clip->Length(), SECONDS, 0.01);

    const LogCapture log;
    EXPECT_EQ(eng::AudioClip::Load(Dir() / "broken.wav"), nullptr);
    EXPECT_EQ(eng::AudioClip::Load(Dir() / "broken.wav"), nullptr);
    const std::string text = log.Text();
    const auto first = text.find("cannot be decoded");
    ASSERT_NE(first, std::string::npos) << text;
    // The search resumes one character past the first hit; the assertion above rules out npos, for
    // which first + 1 would wrap to 0.
    EXPECT_EQ(text.find("cannot be decoded", first + 1), std::string::npos) << text;
}

TEST_F(AudioSourceTest, VolumeAndMuteReachSoundsAlreadyPlaying)
{
    const auto clip = LongClip();
    ASSERT_NE(clip, nullptr);
    eng::AudioSource* source = NewSource("effects");
    source->SetVolume(0.5f);
    const int a = source->PlayOneShot(*clip);
    const int b = source->PlayOneShot(*clip);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_NE(a, b) << "one-shots overlap";
    // A volume of -1 asks for the channel's volume without changing it.
    EXPECT_EQ(Mix_Volume(a, -1), MIX_MAX_VOLUME / 2);

    struct Step {
        const char* name;
        void (*apply)(eng::AudioSource&);
        int mixerVolume;
    };
    // The steps build on each other, so their order matters. MIX_MAX_VOLUME is 128, so 0.8 gives
    // 102.4, cut to 102; a volume set while muted is kept and comes out at the unmute.
    const Step steps[] = {
        {"volume 0", [](eng::AudioSource& s) { s.SetVolume(0.0f); }, 0},
        {"volume 0.8", [](eng::AudioSource& s) { s.SetVolume(0.8f); }, 102},
        {"muted", [](eng::AudioSource& s) { s.SetMute(true); }, 0},
        {"louder while muted", [](eng::AudioSource& s) { s.SetVolume(1.0f); }, 0},
        {"unmuted", [](eng::AudioSource& s) { s.SetMute(false); }, MIX_MAX_VOLUME},
    };
    for (const Step& step : steps) {
        step.apply(*source);
        EXPECT_EQ(Mix_Volume(a, -1), step.mixerVolume) << step.name;
        EXPECT_EQ(Mix_Volume(b, -1), step.mixerVolume) << step.name;
    }
    EXPECT_TRUE(source->IsPlaying());
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(AudioSourceTest, PlayRestartsWhileOneShotsPileUp)
{
    eng::AudioSource* source = NewSource("player");
    source->SetClip(LongClip());
    source->SetLoop(true);
    source->Play();
    source->Play();
    // The second Play took over from the first, leaving one sound; the two one-shots below make it
    // three.
    EXPECT_EQ(Mix_Playing(-1), 1);
    source->PlayOneShot(*LongClip());
    source->PlayOneShot(*LongClip());
    EXPECT_EQ(Mix_Playing(-1), 3);
    EXPECT_DOUBLE_EQ(source->Length(), LongClip()->Length());
}

TEST_F(AudioSourceTest, SourcesLeaveEachOthersSoundsAlone)
{
    const auto clip = LongClip();
    ASSERT_NE(clip, nullptr);
    eng::AudioSource* music = NewSource("music");
    eng::AudioSource* effects = NewSource("effects");
    const int m = music->PlayOneShot(*clip);
    const int e = effects->PlayOneShot(*clip);
    effects->SetVolume(0.0f);
    // A new source plays at full volume, and the 0 set on the other source does not reach it.
    EXPECT_EQ(Mix_Volume(m, -1), MIX_MAX_VOLUME);
    effects->Stop();
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_FALSE(effects->IsPlaying());
    EXPECT_EQ(Mix_Playing(e), 0);
    EXPECT_EQ(Mix_Playing(m), 1);
}

TEST_F(AudioSourceTest, DestroyingASourceSilencesIt)
{
    eng::AudioSource* source = NewSource("gone");
    const int channel = source->PlayOneShot(*LongClip());
    ASSERT_GE(channel, 0);
    eng::GameObject::Destroy(&source->gameObject());
    // Silence is checked after the flush, by the channel number kept above, since the source
    // cannot be asked once its object is gone.
    eng::World::Get().FlushDestroyed();
    EXPECT_EQ(Mix_Playing(channel), 0);
}

TEST_F(AudioSourceTest, PrefabSettingsConfigureTheSource)
{
    eng::AudioSource* source = NewSource("configured");
    const LogCapture log;
    // mute is given as a string to show that it is skipped while the valid settings beside it
    // still apply.
    source->Load(nlohmann::json{{"volume", 0.25}, {"loop", true}, {"mute", "yes"}, {"clip", "Sound/Tap"}});
    EXPECT_FLOAT_EQ(source->Volume(), 0.25f);
    EXPECT_TRUE(source->Loop());
    EXPECT_FALSE(source->Mute()) << "a setting of the wrong type is ignored";
    ASSERT_NE(source->Clip(), nullptr);
    EXPECT_EQ(source->Clip()->Name(), "Tap");
    source->Load(nlohmann::json{{"clip", "Sound/Nothing"}});
    EXPECT_TRUE(log.HasError("no sound \"Sound/Nothing\""));
}

TEST_F(AudioSourceTest, SoundsPlayAgainAfterSdlWasShutDownUnderneath)
{
    const auto clip = LongClip();
    ASSERT_NE(clip, nullptr);
    eng::AudioSource* source = NewSource("survivor");
    ASSERT_GE(source->PlayOneShot(*clip), 0);
    // Takes the audio device away beneath the mixer. The source must then report nothing playing,
    // and the next PlayOneShot has to bring sound back without another Init call here, using the
    // clip already held.
    SDL_Quit();  // what the platform's shutdown does
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_GE(source->PlayOneShot(*clip), 0);
    EXPECT_TRUE(source->IsPlaying());
}
