/*
 * Checks that labels show the text of the current language and follow it when it changes. Text
 * reaches a label through the Util setters or through a LangProxy written in prefab data, and
 * LanguageMgr then drives the updates. Expected strings are read from the RefLanguage table
 * instead of being written out, so a changed translation does not break the tests. The language
 * and the local save are shared state, which the fixture resets around each test.
 */
#include <gtest/gtest.h>

#include "Data/LocalSave.h"
#include "Data/RefDataMgr.h"
#include "Data/RefLanguage.h"
#include "Data/Util.h"
#include "engine/ui/Label.h"
#include "engine/core/Prefab.h"
#include "Meta/LanguageMgr.h"
#include "UI/Framework/LangProxy.h"
#include "WidgetFixture.h"

namespace {

class LangProxyTest : public widgettest::WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // The save is wiped before the tables and the language are set up, so nothing stored by an
        // earlier test can affect them.
        LocalSave::DeleteAll();
        RefDataMgr::Instance().InitBasic();
        LanguageMgr::Instance().SetCurLang(SystemLanguage::English);
    }
    void TearDown() override
    {
        LanguageMgr::Instance().SetCurLang(SystemLanguage::English);
        LocalSave::DeleteAll();
        WidgetTest::TearDown();
    }

    // Every call makes a canvas of its own, so a test can ask for a label without building a
    // parent first.
    eng::Label& MakeLabel(const std::string& name, std::string_view text = {})
    {
        eng::Canvas& canvas = MakeCanvas();
        eng::RectTransform& rt = MakeElement(canvas.transform(), name, {300, 60});
        auto* label = rt.gameObject().AddComponent<eng::Label>();
        label->SetText(text);
        return *label;
    }
};

TEST_F(LangProxyTest, LabelsSetByCodeFollowLanguageChanges)
{
    struct Case {
        const char* name;
        const char* key;
        std::vector<std::string> args;  // empty: a plain key
    };
    const Case cases[] = {
        {"plain", "Play", {}},
        {"formatted", "Level {0}", {"7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Label& label = MakeLabel(c.name);
        const bool formatted = !c.args.empty();
        if (formatted) {
            Util::SetTextFormat(&label, c.key, c.args);
        } else {
            Util::SetText(&label, c.key);
        }
        // Computes the wanted text independently of the label: a table lookup, then the arguments
        // filled in for a formatted case.
        const auto expected = [&](SystemLanguage lang) {
            const std::string text = RefLanguage::GetValueIn(c.key, lang);
            return formatted ? RefLanguage::Format(text, c.args) : text;
        };
        EXPECT_EQ(label.text(), expected(SystemLanguage::English));
        for (SystemLanguage lang : {SystemLanguage::Japanese, SystemLanguage::Thai, SystemLanguage::Russian}) {
            LanguageMgr::Instance().SetCurLang(lang);
            EXPECT_EQ(label.text(), expected(lang));
            // Guards the check above: if the table held the English text for this language, a
            // label that never changed would pass too.
            EXPECT_NE(label.text(), expected(SystemLanguage::English)) << "the table translates " << c.key;
        }
        // The next case expects English right after setting its text, so the language goes back
        // before the world is reset.
        LanguageMgr::Instance().SetCurLang(SystemLanguage::English);
        eng::World::Get().Reset();
    }
}

TEST_F(LangProxyTest, FormattedLabelKeepsItsValueAcrossChanges)
{
    eng::Label& label = MakeLabel("Title");
    Util::SetTextFormat(&label, "Level {0}", {"7"});
    EXPECT_EQ(label.text(), "Level 7");
    LanguageMgr::Instance().SetCurLang(SystemLanguage::ChineseSimplified);
    EXPECT_EQ(label.text(), RefLanguage::Format(RefLanguage::GetValueIn("Level {0}", SystemLanguage::ChineseSimplified),
                                                std::vector<std::string>{"7"}));
    // The expected text comes from the same Format call, so this separately proves that the 7
    // survived the change.
    EXPECT_NE(label.text().find('7'), std::string::npos);

    // Setting a plain key afterwards drops the old arguments.
    Util::SetText(&label, "Play");
    LanguageMgr::Instance().SetCurLang(SystemLanguage::English);
    EXPECT_EQ(label.text(), "Play");
    EXPECT_FALSE(label.gameObject().GetComponent<LangProxy>()->LangValue().has_value());
}

TEST_F(LangProxyTest, AuthoredLabelTranslatesItsOwnTextOrKey)
{
    // German is set before the prefab exists, so the first texts must come from instantiation and
    // not from a language change.
    LanguageMgr::Instance().SetCurLang(SystemLanguage::German);
    // ByText has no key, so its own label text serves as the key. ByKey names one, which wins over
    // the placeholder text.
    const nlohmann::json node = {
        {"name", "Root"},
        {"components", {{{"type", "RectTransform"}}, {{"type", "Canvas"}}}},
        {"children",
         {{{"name", "ByText"},
           {"components", {{{"type", "RectTransform"}}, {{"type", "Label"}, {"text", "Play"}}, {{"type", "LangProxy"}}}}},
          {{"name", "ByKey"},
           {"components",
            {{{"type", "RectTransform"}},
             {{"type", "Label"}, {"text", "placeholder"}},
             {{"type", "LangProxy"}, {"key", "Continue"}}}}}}}};
    eng::GameObject* root = eng::Prefab::Instantiate(std::make_shared<const nlohmann::json>(node), nullptr);
    ASSERT_NE(root, nullptr);
    const auto text = [&](const char* path) {
        return root->transform().Find(path)->gameObject().GetComponent<eng::Label>()->text();
    };
    EXPECT_EQ(text("ByText"), RefLanguage::GetValueIn("Play", SystemLanguage::German));
    EXPECT_EQ(text("ByKey"), RefLanguage::GetValueIn("Continue", SystemLanguage::German));
    // ByText shows German by now, so this passes only if the proxy still looks up the original
    // "Play" and not the displayed text.
    LanguageMgr::Instance().SetCurLang(SystemLanguage::Korean);
    EXPECT_EQ(text("ByText"), RefLanguage::GetValueIn("Play", SystemLanguage::Korean));
}

TEST_F(LangProxyTest, HiddenLabelCatchesUpWhenShownAgain)
{
    eng::Label& label = MakeLabel("Later");
    Util::SetText(&label, "Play");
    label.gameObject().SetActive(false);
    // The change happens while the label is inactive, and no frame is run after it is shown, so
    // activation itself must refresh the text.
    LanguageMgr::Instance().SetCurLang(SystemLanguage::Spanish);
    label.gameObject().SetActive(true);
    EXPECT_EQ(label.text(), RefLanguage::GetValueIn("Play", SystemLanguage::Spanish));
}

}  // namespace
