/*
 * Checks how SoundMgr plays effects and music: the pause between two starts of one effect, the
 * volumes taken from the settings, and what happens when a sound cannot be loaded. The tests move
 * game time with Advance and count log lines to learn whether an effect started, since a start is
 * logged even when it is silent. Started runs the world's pending starts, so settings that should
 * affect the sources must be stored and loaded before it is called.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MetaTestSupport.h"
#include "Meta/SettingsMgr.h"
#include "Meta/SoundMgr.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/MusicTrack.h"
#include "engine/core/GameObject.h"

namespace {

class SoundMgrTest : public MetaTest {
protected:
    // Runs the pending starts first; the tests read the sources only after that.
    SoundMgr& Started()
    {
        SoundMgr& sound = SoundMgr::Instance();
        eng::World::Get().RunStarts();
        return sound;
    }
};

}  // namespace

TEST_F(SoundMgrTest, TheSameEffectDoesNotStartTwiceWithinATenthOfASecond)
{
    struct Request {
        double after;  // seconds since the previous request
        const char* name;
    };
    struct Case {
        const char* name;
        std::vector<Request> requests;
        int taps;
        int moves;
    };
    // The pause is counted per name, so Tap does not hold back Move2. In the four-frame case the
    // requests come at 0, 0.05, 0.10 and 0.15 s: the second is dropped, and just one of the last
    // two can start, as they are 0.05 s apart. That makes two on whichever side of the limit 0.10
    // falls.
    const std::vector<Case> cases = {
        {"0.05 s apart", {{0.0, "Tap"}, {0.05, "Tap"}}, 1, 0},
        {"0.15 s apart", {{0.0, "Tap"}, {0.15, "Tap"}}, 2, 0},
        {"two effects in one frame", {{0.0, "Tap"}, {0.0, "Move2"}}, 1, 1},
        // A dropped request does not push the next allowed start further out.
        {"dropped, then 0.12 s after the first", {{0.0, "Tap"}, {0.06, "Tap"}, {0.06, "Tap"}}, 2, 0},
        {"four frames at 0.05 s", {{0.0, "Tap"}, {0.05, "Tap"}, {0.05, "Tap"}, {0.05, "Tap"}}, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both the world and the clock start over, so the pause left by one case cannot swallow
        // the first request of the next.
        eng::World::Get().Reset();
        eng::Time::Reset();
        Advance(1.0);
        SoundMgr& sound = Started();
        const LogCapture log;
        for (const Request& r : c.requests) {
            // A gap of 0 skips Advance, which keeps both requests in the same frame.
            if (r.after > 0.0) {
                Advance(r.after);
            }
            sound.PlaySound(r.name);
        }
        EXPECT_EQ(CountLines(log, "debug sound: Tap"), c.taps) << log.Text();
        EXPECT_EQ(CountLines(log, "debug sound: Move2"), c.moves) << log.Text();
    }
}

TEST_F(SoundMgrTest, AMissingEffectIsSkippedButKeepsItsCooldown)
{
    SoundMgr& sound = Started();
    const LogCapture log;
    // The failed request still starts the pause: the one 0.05 s later is dropped without a second
    // error, and the one 0.15 s after the first tries to load again. This keeps a missing file
    // from filling the log.
    sound.PlaySound("NoSuchSound");
    Advance(0.05);
    sound.PlaySound("NoSuchSound");
    EXPECT_EQ(CountLines(log, "error Failed Load_Music from Sound/NoSuchSound"), 1) << log.Text();
    Advance(0.1);
    sound.PlaySound("NoSuchSound");
    EXPECT_EQ(CountLines(log, "error Failed Load_Music from Sound/NoSuchSound"), 2) << log.Text();
}

TEST_F(SoundMgrTest, PlayersStartWithTheVolumesOfTheSettings)
{
    struct Case {
        bool soundOn;
        bool musicOn;
        float soundVolume;
        float musicVolume;
    };
    for (const Case& c : {Case{true, true, 0.8f, 0.5f}, Case{false, true, 0.0f, 0.5f}, Case{true, false, 0.8f, 0.0f},
                          Case{false, false, 0.0f, 0.0f}}) {
        SCOPED_TRACE(std::string("sound ") + (c.soundOn ? "on" : "off") + ", music " + (c.musicOn ? "on" : "off"));
        // The order counts: the old manager goes with the world, the switches are saved,
        // SettingsMgr loads them, and only then does a new manager start and set its volumes.
        eng::World::Get().Reset();
        LocalSave::SetBool("OpenSound", c.soundOn);
        LocalSave::SetBool("OpenMusic", c.musicOn);
        SettingsMgr::Instance().Init();
        const SoundMgr& sound = Started();
        ASSERT_NE(sound.soundSource(), nullptr);
        ASSERT_NE(sound.bgSource(), nullptr);
        EXPECT_FLOAT_EQ(sound.soundSource()->Volume(), c.soundVolume);
        EXPECT_FLOAT_EQ(sound.bgSource()->Volume(), c.musicVolume);
        EXPECT_EQ(sound.bgSource()->gameObject().name(), "musicBg");
        EXPECT_EQ(sound.soundSource()->gameObject().name(), "soundGo");
        // The music object hangs below the manager's own transform.
        EXPECT_EQ(sound.bgSource()->transform().parent(), &sound.transform());
        // Music repeats, while an effect plays once.
        EXPECT_TRUE(sound.bgSource()->Loop());
        EXPECT_FALSE(sound.soundSource()->Loop());
    }
}

TEST_F(SoundMgrTest, EffectsStillStartWithSoundOffButSilently)
{
    LocalSave::SetBool("OpenSound", false);
    SettingsMgr::Instance().Init();
    SoundMgr& sound = Started();
    const LogCapture log;
    sound.PlaySound("Tap");
    // The switch works through the volume alone, so the start is still logged.
    EXPECT_EQ(CountLines(log, "debug sound: Tap"), 1) << log.Text();
    EXPECT_FLOAT_EQ(sound.soundSource()->Volume(), 0.0f);
}

TEST_F(SoundMgrTest, MusicLoopsUntilAnotherTrackIsFound)
{
    SoundMgr& sound = Started();
    // Without a track the length is 0, so the call needs no check beforehand.
    EXPECT_EQ(sound.GetMusicLength(), 0.0);
    sound.PlayMusic("BGM");
    ASSERT_NE(sound.bgSource()->Music(), nullptr);
    EXPECT_EQ(sound.bgSource()->Music()->Name(), "BGM");
    EXPECT_TRUE(sound.bgSource()->IsPlaying());
    EXPECT_GT(sound.GetMusicLength(), 1.0);

    const LogCapture log;
    // A track that fails to load must leave the current one in place and playing, not stop it.
    sound.PlayMusic("NoSuchMusic");
    EXPECT_TRUE(log.HasError("Failed Load_Music from Sound/NoSuchMusic"));
    EXPECT_EQ(sound.bgSource()->Music()->Name(), "BGM");
    EXPECT_TRUE(sound.bgSource()->IsPlaying());
}

TEST_F(SoundMgrTest, ASecondSoundMgrRemovesItself)
{
    SoundMgr& first = Started();
    eng::GameObject* other = eng::GameObject::Create("Other");
    const LogCapture log;
    // The second component notices the existing instance as soon as it is added, since the message
    // is checked before starts run.
    other->AddComponent<SoundMgr>();
    EXPECT_TRUE(log.Text().find("has instance destory SoundMgr") != std::string::npos) << log.Text();
    eng::World::Get().RunStarts();
    // Destruction is deferred, so the queue is flushed before checking that Instance still refers
    // to the first manager.
    eng::World::Get().FlushDestroyed();
    EXPECT_EQ(&SoundMgr::Instance(), &first);
}
