/*
 * Builds random passwords from OpenSSL's random bytes. Generate draws one character from each of
 * the four classes, fills up from the joined alphabet and then shuffles. Each choice goes through
 * UniformBelow, so a failing random source surfaces as an exception from any step.
 */
#include "Levels/PasswordGenerator.h"

#include <array>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>
#include <openssl/rand.h>

namespace Quorzy::Tools::EncryptionTool {

namespace {

std::uint32_t RandomWord()
{
    std::array<unsigned char, 4> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("the secure random source failed");
    }
    // The casts come before the shifts because a byte would otherwise promote to signed int, where
    // a shift by 24 can overflow.
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Uniform in 0..bound-1: draws above the largest multiple of bound are thrown away, so no modulo bias.
std::size_t UniformBelow(std::size_t bound)
{
    const std::uint64_t range = std::uint64_t{std::numeric_limits<std::uint32_t>::max()} + 1;
    // For bound 26, 2^32 leaves remainder 22, so limit is 4294967274 and the top 22 words are
    // redrawn. The bound must not be zero.
    const std::uint64_t limit = range - range % bound;
    for (;;) {
        const std::uint64_t word = RandomWord();
        if (word < limit) {
            return static_cast<std::size_t>(word % bound);
        }
    }
}

char Pick(std::string_view set) { return set[UniformBelow(set.size())]; }

}  // namespace

std::string PasswordGenerator::Alphabet()
{
    std::string all;
    all.reserve(UPPERCASE.size() + LOWERCASE.size() + NUMBERS.size() + SPECIAL.size());
    all.append(UPPERCASE).append(LOWERCASE).append(NUMBERS).append(SPECIAL);
    return all;
}

std::string PasswordGenerator::Generate(int length)
{
    // The sign is tested first, as a negative length cast to size_t would look huge and pass.
    if (length < 0 || static_cast<std::size_t>(length) < MIN_LENGTH) {
        throw std::invalid_argument(
            fmt::format("a password needs at least {} characters (one of each class), {} asked", MIN_LENGTH, length));
    }
    const std::string alphabet = Alphabet();
    std::string password;
    password.reserve(static_cast<std::size_t>(length));
    password.push_back(Pick(UPPERCASE));
    password.push_back(Pick(LOWERCASE));
    password.push_back(Pick(NUMBERS));
    password.push_back(Pick(SPECIAL));
    while (password.size() < static_cast<std::size_t>(length)) {
        password.push_back(Pick(alphabet));
    }
    // A Fisher-Yates shuffle: p + 1 lets a character stay where it is. Without it the first four
    // positions would always show their class.
    for (std::size_t p = password.size() - 1; p > 0; --p) {
        std::swap(password[p], password[UniformBelow(p + 1)]);
    }
    return password;
}

}  // namespace Quorzy::Tools::EncryptionTool
