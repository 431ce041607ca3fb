/*
 * Checks that passwords have the requested length, contain each of four character classes, and are
 * refused when too short to hold one of each. The output is random, so the tests assert properties
 * of it rather than fixed strings, and the length-four test repeats the draw 200 times to expose
 * the shuffle.
 */
#include <set>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "Levels/PasswordGenerator.h"

using Quorzy::Tools::EncryptionTool::PasswordGenerator;

namespace {

int CountFrom(const std::string& password, std::string_view set)
{
    int n = 0;
    for (const char ch : password) {
        n += set.find(ch) != std::string_view::npos ? 1 : 0;
    }
    return n;
}

TEST(PasswordGenerator, AlphabetIsTheFourClassesInOrder)
{
    // SPECIAL starts at offset 62 and 62 + 26 = 88, so it closes the alphabet; adding a character
    // to a class breaks one of these numbers.
    EXPECT_EQ(PasswordGenerator::Alphabet().size(), 88u);
    EXPECT_EQ(PasswordGenerator::SPECIAL.size(), 26u);
    EXPECT_EQ(PasswordGenerator::Alphabet().substr(62), PasswordGenerator::SPECIAL);
}

TEST(PasswordGenerator, EveryPasswordHasEachClassAndOnlyAlphabetCharacters)
{
    const std::string alphabet = PasswordGenerator::Alphabet();
    // Four is the shortest length accepted and leaves no room for filler; 5 is the first with one
    // free character.
    for (const int length : {4, 5, 32, 200}) {
        SCOPED_TRACE(length);
        const std::string password = PasswordGenerator::Generate(length);
        ASSERT_EQ(password.size(), static_cast<std::size_t>(length));
        EXPECT_EQ(password.find_first_not_of(alphabet), std::string::npos);
        EXPECT_GE(CountFrom(password, PasswordGenerator::UPPERCASE), 1);
        EXPECT_GE(CountFrom(password, PasswordGenerator::LOWERCASE), 1);
        EXPECT_GE(CountFrom(password, PasswordGenerator::NUMBERS), 1);
        EXPECT_GE(CountFrom(password, PasswordGenerator::SPECIAL), 1);
    }
}

TEST(PasswordGenerator, LengthFourHoldsExactlyOneOfEachClassInShuffledPlaces)
{
    std::set<std::size_t> upperPlaces;
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string password = PasswordGenerator::Generate(4);
        ASSERT_EQ(CountFrom(password, PasswordGenerator::UPPERCASE), 1) << password;
        ASSERT_EQ(CountFrom(password, PasswordGenerator::LOWERCASE), 1) << password;
        ASSERT_EQ(CountFrom(password, PasswordGenerator::NUMBERS), 1) << password;
        ASSERT_EQ(CountFrom(password, PasswordGenerator::SPECIAL), 1) << password;
        upperPlaces.insert(password.find_first_of(PasswordGenerator::UPPERCASE));
        seen.insert(password);
    }
    // Without the shuffle the capital would always lead.
    EXPECT_EQ(upperPlaces.size(), 4u);
    // A few chance repeats among the 200 draws are tolerated, but a generator stuck on a small set
    // of results fails.
    EXPECT_GT(seen.size(), 150u);
}

TEST(PasswordGenerator, LengthBelowFourIsRefused)
{
    for (const int length : {3, 1, 0, -5}) {
        EXPECT_THROW(PasswordGenerator::Generate(length), std::invalid_argument) << length;
    }
}

}  // namespace
