/*
 * Exports a played game to a file and imports it, with a real store on disk and the game's
 * managers on top. One test moves the save into an empty data folder and compares both the raw
 * entries and what the managers read. The other feeds in bad files, checks that the store stays as
 * it was, and then imports the good file over newer progress. The preference store is global, so
 * it must be closed before the other folder's store is opened.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../meta/MetaTestSupport.h"
#include "Data/RefDataMgr.h"
#include "Data/SaveTransfer.h"
#include "Levels/ChallengeMgr.h"
#include "Levels/LevelInfo.h"
#include "Levels/LevelMgr.h"
#include "Meta/CurrencyMgr.h"
#include "Meta/LanguageMgr.h"
#include "Meta/SettingsMgr.h"
#include "Meta/SignMgr.h"
#include "engine/store/Prefs.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using eng::Prefs;

namespace {

std::string ReadFile(const fs::path& file)
{
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
    // string.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Two data folders, the first one open; both are removed afterwards.
class SaveTransferTest : public MetaTest {
protected:
    void SetUp() override
    {
        m_dir = m_folder.Path();
        // Opened before the base set-up and closed after the base tear-down, so both run with a
        // store in place.
        ASSERT_TRUE(Prefs::Open(m_dir / "old" / "prefs.sqlite"));
        MetaTest::SetUp();
        // A fixed date keeps the sign-in checks independent of the day the tests run.
        SignMgr::Instance().SetTodaySource([] { return SignMgr::Date{2025, 3, 14}; });
        RefDataMgr::Instance().InitBasic();
    }
    void TearDown() override
    {
        MetaTest::TearDown();
        SignMgr::Instance().SetTodaySource(nullptr);
        // Members are destroyed after TearDown, so the store is closed by the time the folder goes
        // away.
        Prefs::Close();
    }

    TempFolder m_folder{"transfer"};
    fs::path m_dir;
};

}  // namespace

TEST_F(SaveTransferTest, AnExportBroughtIntoAnEmptyDataFolderGivesTheSameGame)
{
    LevelMgr& levels = LevelMgr::Instance();
    levels.Init();
    levels.SetCurrentLevel(12);
    levels.SetMaxUnlockedLevel(14);
    LevelInfo(LevelType::Main, 12).SetHeart(2);
    LevelInfo(LevelType::Main, 12).SetContiune(true);
    LevelInfo(LevelType::Challenge, 250301).SetPass(true);
    ChallengeMgr::Instance().Init();
    ChallengeMgr::Instance().SetFinishChallenge(1);
    SettingsMgr::Instance().SetOpenSound(false);
    SettingsMgr::SetCurLang(SystemLanguage::Japanese);
    CurrencyMgr::Instance().Init();
    CurrencyMgr::Instance().SetCurrency(1234.5, 7);
    SignMgr::Instance().Init();
    // Claims day 1, which adds 50 gold to the 1234.5 set above.
    SignMgr::Instance().TrySign(1);
    // Taken after the last change, since this list is what the imported store has to equal.
    const std::vector<Prefs::Entry> before = Prefs::Entries();

    const fs::path file = m_dir / "export" / "save.json";
    const SaveTransfer::Result exported = SaveTransfer::Export(file);
    ASSERT_TRUE(exported.ok) << exported.message;
    EXPECT_EQ(exported.count, before.size());
    // No partly written file may be left beside the finished one.
    EXPECT_FALSE(fs::exists(m_dir / "export" / "save.json.part"));

    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(m_dir / "new" / "prefs.sqlite"));
    // Shows that the values found later come from the import and not from the old store.
    ASSERT_TRUE(Prefs::Entries().empty());
    const SaveTransfer::Result imported = SaveTransfer::Import(file);
    ASSERT_TRUE(imported.ok) << imported.message;
    EXPECT_EQ(Prefs::Entries(), before);
    EXPECT_TRUE(imported.backup.empty()) << "an empty store leaves no backup";

    // What each manager reads back at the next start.
    levels.Init();
    EXPECT_EQ(levels.CurrentLevel(), 12);
    EXPECT_EQ(levels.MaxUnlockedLevel(), 14);
    EXPECT_EQ(LevelInfo(LevelType::Main, 12).Heart(), 2);
    EXPECT_TRUE(LevelInfo(LevelType::Main, 12).CanContiune());
    EXPECT_TRUE(LevelInfo(LevelType::Challenge, 250301).Pass());
    ChallengeMgr::Instance().Init();
    EXPECT_EQ(ChallengeMgr::Instance().FinishChallenge(), 1);
    SettingsMgr::Instance().Init();
    EXPECT_FALSE(SettingsMgr::Instance().OpenSound());
    EXPECT_EQ(LanguageMgr::Instance().CurLang(), SystemLanguage::Japanese);
    CurrencyMgr::Instance().Init();
    // 1234.5 + 50 is exact in binary, so plain equality works.
    EXPECT_EQ(CurrencyMgr::Instance().Gold(), 1234.5 + 50) << "with the first sign-in reward";
    EXPECT_EQ(CurrencyMgr::Instance().Diamond(), 7);
    SignMgr::Instance().Init();
    EXPECT_EQ(SignMgr::Instance().SignDay(), 1);
    EXPECT_FALSE(SignMgr::Instance().HasCanSign()) << "day 1 was claimed today";
}

TEST_F(SaveTransferTest, ATruncatedOrTamperedFileChangesNothing)
{
    CurrencyMgr::Instance().Init();
    // Gold is stored as text, which is why the tampering below looks for "50" with its quotes.
    CurrencyMgr::Instance().SetCurrency(50, 1);
    LevelMgr::Instance().Init();
    LevelMgr::Instance().SetCurrentLevel(3);
    const fs::path file = m_dir / "save.json";
    ASSERT_TRUE(SaveTransfer::Export(file).ok);
    const std::string good = ReadFile(file);

    // The player has gone on since.
    LevelMgr::Instance().SetCurrentLevel(9);
    // The level is now 9 while the file holds 3, so an import that wrongly went through would show
    // as a difference.
    const std::vector<Prefs::Entry> now = Prefs::Entries();

    std::string tampered = good;
    // Four characters replace four, so the length stays the same and the check sum has to catch
    // the change.
    tampered.replace(tampered.find("\"50\""), 4, "\"95\"");
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"truncated", good.substr(0, good.size() - 40), "cut short"},
        {"tampered", tampered, "check sum"},
        {"missing", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path bad = m_dir / (std::string(c.name) + ".json");
        // The "missing" case has an empty reason and gets no file. Searching for an empty string
        // succeeds, so that case rests on the other checks.
        if (*c.reason) {
            // The temporary stream closes at the end of the statement, so the bytes are on disk
            // before the import reads them.
            std::ofstream(bad, std::ios::binary) << c.bytes;
        }
        LogCapture capture;
        const SaveTransfer::Result result = SaveTransfer::Import(bad);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.message.find(c.reason), std::string::npos) << result.message;
        EXPECT_NE(result.message.find("Nothing was changed"), std::string::npos) << result.message;
        EXPECT_TRUE(capture.HasError("was not imported"));
        EXPECT_EQ(Prefs::Entries(), now);
    }
    // Refused files must not leave a backup either: the folder of the open store is searched for
    // one.
    for (const auto& entry : fs::directory_iterator(m_dir / "old")) {
        EXPECT_EQ(entry.path().filename().string().find("backup"), std::string::npos) << entry.path();
    }

    // The sound file goes in, and the old store is kept beside it.
    const SaveTransfer::Result result = SaveTransfer::Import(file);
    ASSERT_TRUE(result.ok) << result.message;
    // Back from 9 to the exported level, so the import replaces newer progress too.
    EXPECT_EQ(LocalSave::GetInt("CurrentLevel"), 3);
    EXPECT_TRUE(fs::exists(result.backup));
    // The message has to tell the player where the old store was kept.
    EXPECT_NE(result.message.find(result.backup.string()), std::string::npos);
}
