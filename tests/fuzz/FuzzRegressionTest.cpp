// Every input that ever broke one of the readers under fuzzing is replayed here, in every build: the fault
// stays fixed. tools/fuzz files a new crash under regressions/<target>/.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FuzzTargets.h"

namespace {

namespace fs = std::filesystem;

// Built beside the fixtures folder. parent_path only strips the last component, so a trailing
// slash in the macro would leave the path one level too deep.
fs::path RegressionFolder() { return fs::path(GECKO_TEST_FIXTURES).parent_path() / "fuzz" / "regressions"; }

// A file that cannot be opened yields an empty vector, not an error.
std::vector<std::uint8_t> ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzRegression, EveryInputThatBrokeAReaderIsReadWithoutFault)
{
    FuzzTargets::Prepare();
    int replayed = 0;
    for (const FuzzTargets::Target& target : FuzzTargets::All()) {
        const fs::path folder = RegressionFolder() / target.name;
        // Every target needs its folder, even with no inputs yet. Names starting with a dot are
        // passed over below, so a placeholder file can keep an empty folder in place.
        ASSERT_TRUE(fs::is_directory(folder)) << folder;
        std::vector<fs::path> inputs;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.is_regular_file() && entry.path().filename().string().front() != '.') {
                inputs.push_back(entry.path());
            }
        }
        // Directory order is unspecified; sorting makes each run replay the inputs in the same
        // sequence.
        std::sort(inputs.begin(), inputs.end());
        for (const fs::path& input : inputs) {
            SCOPED_TRACE(input.string());
            const std::vector<std::uint8_t> bytes = ReadBytes(input);
            EXPECT_NO_THROW(target.run(bytes));
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0);
}

TEST(FuzzRegression, EveryTargetIsFoundByName)
{
    for (const FuzzTargets::Target& target : FuzzTargets::All()) {
        // Compares addresses, so Find must return a pointer into the same lasting collection that
        // All exposes, not to a copy.
        EXPECT_EQ(FuzzTargets::Find(target.name), &target);
    }
    EXPECT_EQ(FuzzTargets::Find("nothing"), nullptr);
}

}  // namespace
