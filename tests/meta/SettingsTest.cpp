/*
 * Checks that the sound, music and vibration switches are stored, read back and acted on. A change
 * goes through a SettingsMgr setter, and its effect is then read in three places: the saved value
 * in LocalSave, the requests recorded by eng::Haptics, and the volumes of the two sources in
 * SoundMgr. SettingsMgr is a singleton that outlives a test, so the tests call Init to load the
 * stored values before they rely on them.
 */
#include <string>
#include <vector>

#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include "MetaTestSupport.h"
#include "Meta/SettingsMgr.h"
#include "Meta/SoundMgr.h"
#include "engine/audio/AudioSource.h"

namespace {

using Kind = eng::HapticEvent::Kind;

// Pairs a save key with its setter and getter as member pointers, so one loop can put the three
// switches through the same checks.
struct Switch {
    const char* key;
    void (SettingsMgr::*set)(bool);
    bool (SettingsMgr::*get)() const;
};
const Switch SWITCHES[] = {
    {"OpenSound", &SettingsMgr::SetOpenSound, &SettingsMgr::OpenSound},
    {"OpenMusic", &SettingsMgr::SetOpenMusic, &SettingsMgr::OpenMusic},
    {"OpenVibrate", &SettingsMgr::SetOpenVibrate, &SettingsMgr::OpenVibrate},
};

std::vector<Kind> RecordedKinds()
{
    std::vector<Kind> kinds;
    for (const eng::HapticEvent& e : eng::Haptics::Recorded()) {
        kinds.push_back(e.kind);
    }
    return kinds;
}

// Runs the pending starts before handing the manager out, so its audio sources are read after the
// start step. Settings are initialised before this call in the tests that use it.
SoundMgr& StartedSoundMgr()
{
    SoundMgr& sound = SoundMgr::Instance();
    eng::World::Get().RunStarts();
    return sound;
}

}  // namespace

TEST_F(MetaTest, SwitchesAreOnUntilTurnedOff)
{
    SettingsMgr& settings = SettingsMgr::Instance();
    settings.Init();
    for (const Switch& s : SWITCHES) {
        // The inner parentheses are required: a call binds tighter than the .* operator.
        EXPECT_TRUE((settings.*s.get)()) << s.key;
        EXPECT_FALSE(LocalSave::HasKey(s.key)) << s.key << " is written only when the player changes it";
    }
}

TEST_F(MetaTest, EachSwitchIsStoredAtOnceAndReadBackByTheNextRun)
{
    SettingsMgr& settings = SettingsMgr::Instance();
    for (const Switch& s : SWITCHES) {
        // Off differs from the default and on equals it, so the second pass shows that a value is
        // written even when it changes nothing.
        for (const bool value : {false, true}) {
            SCOPED_TRACE(std::string(s.key) + (value ? " on" : " off"));
            LocalSave::DeleteAll();
            settings.Init();
            (settings.*s.set)(value);
            // The fallback of -1 tells a missing key apart from a stored 0.
            EXPECT_EQ(LocalSave::GetInt(s.key, -1), value ? 1 : 0);
            // Loads from storage again, so the check below does not just see the value the setter
            // left in memory.
            settings.Init();
            EXPECT_EQ((settings.*s.get)(), value);
            // The save was emptied before Init, so the other two switches must still be at their
            // default of on.
            for (const Switch& other : SWITCHES) {
                if (&other != &s) {
                    EXPECT_TRUE((settings.*other.get)()) << other.key << " changed too";
                }
            }
        }
    }
}

TEST_F(MetaTest, VibrationsFollowTheSwitch)
{
    struct Case {
        const char* name;
        bool vibrationOn;
        void (*act)(SettingsMgr&);
        std::vector<Kind> played;
    };
    const Case cases[] = {
        {"turning it on gives feedback", false, [](SettingsMgr& s) { s.SetOpenVibrate(true); }, {Kind::Constant}},
        {"turning it off gives none", true, [](SettingsMgr& s) { s.SetOpenVibrate(false); }, {}},
        {"a move while on", true, [](SettingsMgr& s) { s.PlayVibrate(); }, {Kind::Constant}},
        {"a move while off", false, [](SettingsMgr& s) { s.PlayVibrate(); }, {}},
        {"a strike while on", true, [](SettingsMgr& s) { s.PlayVibrateWaring(); }, {Kind::Warning}},
        {"a strike while off", false, [](SettingsMgr& s) { s.PlayVibrateWaring(); }, {}},
        {"Vibrate ignores the switch", false, [](SettingsMgr& s) { s.Vibrate(); }, {Kind::Constant}},
    };
    SettingsMgr& settings = SettingsMgr::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The state is written to the save and loaded by Init, not set through SetOpenVibrate,
        // which gives feedback of its own. The record is then cleared, so it holds just what the
        // action causes.
        LocalSave::SetBool("OpenVibrate", c.vibrationOn);
        settings.Init();
        eng::Haptics::ClearRecorded();
        c.act(settings);
        EXPECT_EQ(RecordedKinds(), c.played);
    }
}

TEST_F(MetaTest, TheLightVibrationIsRecordedAndLoggedWithoutADevice)
{
    SettingsMgr& settings = SettingsMgr::Instance();
    settings.Init();
    const LogCapture log;
    settings.PlayVibrate();
    ASSERT_EQ(eng::Haptics::Recorded().size(), 1u);
    const eng::HapticEvent& e = eng::Haptics::Recorded().front();
    EXPECT_FLOAT_EQ(e.amplitude, 0.15f);
    EXPECT_FLOAT_EQ(e.frequency, 0.5f);
    EXPECT_FLOAT_EQ(e.seconds, 0.01f);
    // The request is recorded although nothing could play it, which lets these tests run on a
    // machine without a haptic device.
    EXPECT_FALSE(e.delivered);
    EXPECT_EQ(CountLines(log, "debug haptic: constant amplitude 0.15 frequency 0.50 for 0.01 s (no device)"), 1)
        << log.Text();
}

TEST_F(MetaTest, HapticRecordKeepsOnlyTheLatestRequests)
{
    // The index is passed as the duration to mark a request. Of MAX_RECORDED + 10 requests,
    // numbers 0 to 9 are pushed out, so the oldest left is 10 and the newest is MAX_RECORDED + 9.
    for (std::size_t i = 0; i < eng::Haptics::MAX_RECORDED + 10; ++i) {
        eng::Haptics::PlayConstant(0.1f, 0.5f, static_cast<float>(i));
    }
    ASSERT_EQ(eng::Haptics::Recorded().size(), eng::Haptics::MAX_RECORDED);
    EXPECT_FLOAT_EQ(eng::Haptics::Recorded().front().seconds, 10.0f);
    EXPECT_FLOAT_EQ(eng::Haptics::Recorded().back().seconds, static_cast<float>(eng::Haptics::MAX_RECORDED + 9));
}

TEST_F(MetaTest, SoundSwitchSetsTheEffectVolumeAtOnce)
{
    SettingsMgr& settings = SettingsMgr::Instance();
    settings.Init();
    const SoundMgr& sound = StartedSoundMgr();
    ASSERT_NE(sound.soundSource(), nullptr);
    settings.SetOpenSound(false);
    EXPECT_FLOAT_EQ(sound.soundSource()->Volume(), 0.0f);
    settings.SetOpenSound(true);
    EXPECT_FLOAT_EQ(sound.soundSource()->Volume(), 0.8f);
    EXPECT_FLOAT_EQ(sound.bgSource()->Volume(), 0.5f) << "the music is not the sound switch's";
}

TEST_F(MetaTest, MusicSwitchTurnsThePlayingMusicDownAndUp)
{
    SettingsMgr& settings = SettingsMgr::Instance();
    settings.Init();
    SoundMgr& sound = StartedSoundMgr();
    sound.PlayMusic("BGM");
    ASSERT_TRUE(sound.bgSource()->IsPlaying());
    // Created after Init and PlayMusic, so it counts just the two switch changes below.
    const BusListener musicChange(SendType::OpenMusicChange);

    settings.SetOpenMusic(false);
    EXPECT_FLOAT_EQ(sound.bgSource()->Volume(), 0.0f);
    // An argument of -1 asks SDL_mixer for its volume without changing it. This shows the change
    // reached the mixer as well as the source.
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    EXPECT_EQ(musicChange.count(), 1);

    settings.SetOpenMusic(true);
    EXPECT_FLOAT_EQ(sound.bgSource()->Volume(), 0.5f);
    // The source's 0.5 becomes half of MIX_MAX_VOLUME, which is 64 of 128.
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    EXPECT_EQ(musicChange.count(), 2);
    EXPECT_FLOAT_EQ(sound.soundSource()->Volume(), 0.8f) << "the effects are not the music switch's";
}
