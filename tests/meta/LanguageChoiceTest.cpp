/*
 * Follows the display language from the system's locale tag, through the saved number, to the
 * broadcast that tells labels to change. On Init, LanguageMgr takes a saved number if there is one
 * and otherwise derives the language from the system tag; SettingsMgr and RefLanguage are checked
 * to agree with it. The managers are singletons and the store is shared, so the start-up tests
 * begin each case with an empty store and call Init again. A listener has to exist before the call
 * whose broadcast it counts.
 */
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "Data/RefLanguage.h"
#include "MetaTestSupport.h"
#include "Meta/LanguageMgr.h"
#include "Meta/SettingsMgr.h"
#include "engine/platform/Platform.h"
#include "engine/store/Prefs.h"
#include "support/TempFolder.h"

namespace {

constexpr std::int32_t Number(SystemLanguage language) { return static_cast<std::int32_t>(language); }

// A headless platform whose system language is the given --lang tag.
class LanguageChoice : public MetaTest {
protected:
    // The platform is shut down before its data folder is removed; the base class then resets
    // world, time and store.
    void TearDown() override
    {
        eng::Platform::Shutdown();
        std::error_code ec;
        std::filesystem::remove_all(DataDir(), ec);
        MetaTest::TearDown();
    }

    static std::filesystem::path DataDir()
    {
        return TempFolder::ProcessRoot() / "meta-lang";
    }

    // Shuts down a running platform first, so one test can call this again with another tag.
    void StartWithSystemLanguage(const std::string& tag)
    {
        eng::Platform::Shutdown();
        eng::PlatformOptions options;
        options.headless = true;
        options.width = 90;
        options.height = 160;
        options.dataDir = DataDir();
        options.langOverride = tag;
        ASSERT_TRUE(eng::Platform::Init(options));
    }
};

}  // namespace

TEST(LanguageTags, LocaleTagsReadAsTheEngineLanguages)
{
    struct Case {
        const char* tag;
        SystemLanguage language;
    };
    // Chinese is settled by script or region: zh-Hant-HK and zh-TW are Traditional, while bare zh
    // stays generic. Underscores and upper case are accepted, the older codes iw and in still mean
    // Hebrew and Indonesian, and a tag without a match gives Unknown.
    const Case cases[] = {
        {"ja", SystemLanguage::Japanese},
        {"zh-Hant", SystemLanguage::ChineseTraditional},
        {"zh-Hans", SystemLanguage::ChineseSimplified},
        {"zh-TW", SystemLanguage::ChineseTraditional},
        {"zh-Hant-HK", SystemLanguage::ChineseTraditional},
        {"zh-CN", SystemLanguage::ChineseSimplified},
        {"zh", SystemLanguage::Chinese},
        {"pt-BR", SystemLanguage::Portuguese},
        {"en-US", SystemLanguage::English},
        {"de_AT", SystemLanguage::German},
        {"nl", SystemLanguage::Dutch},
        {"nb", SystemLanguage::Norwegian},
        {"sr-Latn", SystemLanguage::SerboCroatian},
        {"iw", SystemLanguage::Hebrew},
        {"in", SystemLanguage::Indonesian},
        {"TH", SystemLanguage::Thai},
        {"fil", SystemLanguage::Unknown},
        {"", SystemLanguage::Unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LanguageMgr::SystemLanguageOf(c.tag), c.language) << c.tag;
    }
}

TEST_F(LanguageChoice, FirstRunFollowsTheSystemLanguage)
{
    struct Case {
        const char* systemTag;
        SystemLanguage chosen;
    };
    // nl is recognised as Dutch by the tag test above, yet becomes English here because a first
    // run picks an offered language.
    const Case cases[] = {
        {"ja", SystemLanguage::Japanese},
        {"zh-TW", SystemLanguage::ChineseTraditional},
        {"zh-Hans", SystemLanguage::ChineseSimplified},
        {"zh", SystemLanguage::ChineseSimplified},  // generic Chinese is Simplified
        {"pt-BR", SystemLanguage::Portuguese},
        {"ko", SystemLanguage::Korean},
        {"nl", SystemLanguage::English},  // not offered
        {"ar", SystemLanguage::English},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.systemTag);
        LocalSave::DeleteAll();
        StartWithSystemLanguage(c.systemTag);
        // Created anew for each case, so the count of 1 covers this Init alone.
        const BusListener langChange(SendType::LangChange);
        LanguageMgr::Instance().Init();
        EXPECT_EQ(LanguageMgr::Instance().CurLang(), c.chosen);
        // The default -1 equals none of the expected numbers, so the check fails unless Init saved
        // its choice.
        EXPECT_EQ(LocalSave::GetInt(LanguageMgr::CUR_LANGUAGE_KEY, -1), Number(c.chosen));
        EXPECT_EQ(RefLanguage::CurrentLanguage(), c.chosen);
        EXPECT_EQ(langChange.count(), 1);
    }
}

TEST_F(LanguageChoice, SavedChoiceWinsOverTheSystemLanguage)
{
    struct Case {
        const char* name;
        void (*store)();
        SystemLanguage chosen;
    };
    // Korean, the system language, is expected in no case, so a fallback to it would show. 9 stays
    // Dutch although a first run would not pick it; text where a number belongs gives English, and
    // the key then reads back as English's number.
    const Case cases[] = {
        {"a language of the list", [] { LocalSave::SetInt("CurLanguage", 22); }, SystemLanguage::Japanese},
        {"a number outside the list stays", [] { LocalSave::SetInt("CurLanguage", 9); }, SystemLanguage::Dutch},
        {"unreadable reads as English", [] { eng::Prefs::SetString("CurLanguage", "ja"); }, SystemLanguage::English},
    };
    StartWithSystemLanguage("ko");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalSave::DeleteAll();
        c.store();
        LanguageMgr::Instance().Init();
        EXPECT_EQ(LanguageMgr::Instance().CurLang(), c.chosen);
        SettingsMgr::Instance().Init();
        EXPECT_EQ(SettingsMgr::CurLang(), c.chosen);
        EXPECT_EQ(LocalSave::GetInt(LanguageMgr::CUR_LANGUAGE_KEY, -1), Number(c.chosen));
    }
}

TEST_F(LanguageChoice, StartUpAnnouncesTheSameLanguageTwice)
{
    StartWithSystemLanguage("ru");
    const BusListener langChange(SendType::LangChange);
    LanguageMgr::Instance().Init();
    SettingsMgr::Instance().Init();
    // One broadcast comes from each Init, so a listener must cope with hearing the same language
    // twice.
    EXPECT_EQ(langChange.count(), 2);
    EXPECT_EQ(LanguageMgr::Instance().CurLang(), SystemLanguage::Russian);
    EXPECT_EQ(SettingsMgr::CurLang(), SystemLanguage::Russian);
}

namespace {

// Reads the language the way a relabelling label does, while LangChange is being delivered.
class Relabeller {
public:
    // The callback holds this, which is why copying is deleted; unregistering passes an equal
    // callback built from the same object and method.
    Relabeller() { Send::RegisterMsg(SendType::LangChange, BroadcastCallBack(this, &Relabeller::OnLangChange)); }
    ~Relabeller() { Send::UnregisterMsg(SendType::LangChange, BroadcastCallBack(this, &Relabeller::OnLangChange)); }
    Relabeller(const Relabeller&) = delete;
    Relabeller& operator=(const Relabeller&) = delete;

    std::vector<SystemLanguage> seen;

private:
    void OnLangChange(const SendArgs&) { seen.push_back(RefLanguage::CurrentLanguage()); }
};

}  // namespace

TEST_F(MetaTest, ChangingTheLanguageStoresItBeforeAnnouncingIt)
{
    SettingsMgr::Instance().Init();
    // Created after Init, so seen holds just the changes made below. Had the broadcast come before
    // the store, the label would have recorded the old language.
    const Relabeller label;
    SettingsMgr::SetCurLang(SystemLanguage::Thai);
    EXPECT_EQ(label.seen, std::vector<SystemLanguage>{SystemLanguage::Thai});
    EXPECT_EQ(SettingsMgr::CurLang(), SystemLanguage::Thai);
    EXPECT_EQ(LanguageMgr::Instance().CurLang(), SystemLanguage::Thai);
    EXPECT_EQ(LocalSave::GetInt(LanguageMgr::CUR_LANGUAGE_KEY, -1), Number(SystemLanguage::Thai));

    // The switch through the other manager must save and announce in the same order.
    LanguageMgr::Instance().SwitchLanguage(SystemLanguage::German);
    EXPECT_EQ(label.seen.back(), SystemLanguage::German);
    EXPECT_EQ(LocalSave::GetInt(LanguageMgr::CUR_LANGUAGE_KEY, -1), Number(SystemLanguage::German));
}

TEST_F(MetaTest, LanguageNamesFollowTheirNumbers)
{
    SettingsMgr& settings = SettingsMgr::Instance();
    settings.Init();
    struct Case {
        std::int32_t number;
        const char* name;
    };
    // 6 and 40 share one name, and a number outside the list, such as 9 or 99, falls back to
    // English.
    const Case cases[] = {
        {40, "简体中文"}, {6, "简体中文"}, {41, "繁體中文"}, {22, "日本語"}, {10, "English"},
        {9, "English"},  // Dutch is not offered
        {99, "English"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(settings.GetLanguageDesc(static_cast<SystemLanguage>(c.number)), c.name) << c.number;
    }
    // The language window lists them in this order, English first.
    const LanguageDic& dic = settings.GetLanguageDic();
    // The size is asserted first because front and back need a non-empty list.
    ASSERT_EQ(dic.size(), 15u);
    EXPECT_EQ(dic.front().first, SystemLanguage::English);
    EXPECT_EQ(dic.back().first, SystemLanguage::Vietnamese);
}
