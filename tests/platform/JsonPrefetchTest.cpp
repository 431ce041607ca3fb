// JSON read ahead on other threads: the same documents LoadJson would read, each handed out once.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/res/JsonPrefetch.h"
#include "engine/res/Resources.h"
#include "support/LogCapture.h"
#include "support/TempAssets.h"

namespace {

using eng::JsonPrefetch;
using eng::Resources;

// Documents read ahead are static state shared by the whole process. Dropping them after each test
// keeps one test's documents from answering another's LoadJson.
class JsonPrefetchTest : public ::testing::Test {
protected:
    void TearDown() override { JsonPrefetch::Drop(); }
};

TEST_F(JsonPrefetchTest, PrefetchedDocumentsAreThoseOfTheFilesEachTakenOnce)
{
    const TempAssets assets;
    assets.Write("a.json", std::string_view(R"({"name": "a", "n": [1, 2.5, "x"]})"));
    assets.Write("b/c.json", std::string_view(R"([true, null])"));
    assets.Write("broken.json", std::string_view(R"({"name": )"));
    const LogCapture log;
    // The list mixes good, malformed and absent files: Start must cope with each, and LoadJson
    // must then answer as if it had read the file itself.
    JsonPrefetch::Start({"a", "b/c", "broken", "missing"}, 2);

    EXPECT_EQ(Resources::LoadJson("a"), nlohmann::json::parse(R"({"name": "a", "n": [1, 2.5, "x"]})"));
    EXPECT_EQ(Resources::LoadJson("b/c"), nlohmann::json::parse("[true, null]"));
    EXPECT_EQ(Resources::LoadJson("broken"), std::nullopt);
    // Reading ahead must neither swallow the parse error nor report it a second time.
    EXPECT_EQ(log.Count("broken.json is not valid JSON"), 1) << log.Text();
    EXPECT_EQ(Resources::LoadJson("missing"), std::nullopt);

    // Taken: the next read is of the file as it is now.
    assets.Write("a.json", std::string_view(R"({"name": "changed"})"));
    // The first LoadJson used up the document read ahead, so this one goes to the file and finds
    // the new text.
    EXPECT_EQ(Resources::LoadJson("a"), nlohmann::json::parse(R"({"name": "changed"})"));
}

TEST_F(JsonPrefetchTest, NothingReadAheadIsGivenUnderAnotherFolderOrOnceDropped)
{
    const TempAssets first("first");
    first.Write("a.json", std::string_view(R"({"from": "first"})"));
    first.Write("d.json", std::string_view(R"({"kept": false})"));
    JsonPrefetch::Start({"a", "d"}, 1);
    {
        // While this lives, names resolve in the second folder. The "a" read ahead came from the
        // first one, so it must not be handed out here.
        const TempAssets second("second");
        second.Write("a.json", std::string_view(R"({"from": "second"})"));
        EXPECT_EQ(Resources::LoadJson("a"), nlohmann::json::parse(R"({"from": "second"})"));
    }
    JsonPrefetch::Drop();
    first.Write("d.json", std::string_view(R"({"kept": true})"));
    // The file changed after Start, so getting true shows that the old copy of "d" is gone.
    EXPECT_EQ(Resources::LoadJson("d"), nlohmann::json::parse(R"({"kept": true})"));
}

}  // namespace
