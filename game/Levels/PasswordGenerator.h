#pragma once

#include <string>
#include <string_view>

namespace Quorzy::Tools::EncryptionTool {

// Makes passwords for new level sets: one of each class, the rest from the whole alphabet, shuffled.
class PasswordGenerator {
public:
    static constexpr std::string_view UPPERCASE = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static constexpr std::string_view LOWERCASE = "abcdefghijklmnopqrstuvwxyz";
    static constexpr std::string_view NUMBERS = "0123456789";
    static constexpr std::string_view SPECIAL = "!@#$%^&*()_+-=[]{}|;:,.<>?";
    static constexpr std::size_t MIN_LENGTH = 4;

    static std::string Alphabet();

    // Throws std::invalid_argument below MIN_LENGTH (the four classes would not fit) and
    // std::runtime_error when the system's secure random source fails.
    static std::string Generate(int length);
};

}  // namespace Quorzy::Tools::EncryptionTool
