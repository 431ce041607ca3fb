/*
 * Sorts the words of a subcommand into option values and flags, and turns option text into numbers
 * and board sizes. The constructor does the whole scan, so a caller checks Error() after it, and
 * again after Number(), which can add an error. Fail keeps the first message, so later trouble
 * does not hide the cause.
 */
#include "gen/CommandArgs.h"

#include <charconv>

namespace levelgen {

namespace {

// The whole text must be used up, and from_chars takes a minus but no plus or leading space: "-3"
// gives -3, while "+3", "12x" and a value too big for long long give nothing.
std::optional<long long> ToNumber(const std::string& text)
{
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

CommandArgs::CommandArgs(const std::vector<std::string>& args, const std::set<std::string>& valued,
                         const std::set<std::string>& flags)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (valued.count(word)) {
            if (i + 1 >= args.size()) {
                Fail(word + " needs a value");
                return;
            }
            // The next word is taken whatever it looks like, so "--out --sketch" stores "--sketch"
            // as the value. A repeated option keeps its last value.
            m_values[word] = args[++i];
        } else if (flags.count(word)) {
            m_flags.insert(word);
        } else {
            Fail("unexpected argument \"" + word + "\"");
            return;
        }
    }
}

std::optional<std::string> CommandArgs::Value(const std::string& name) const
{
    const auto it = m_values.find(name);
    if (it == m_values.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::optional<long long> CommandArgs::Number(const std::string& name)
{
    const auto text = Value(name);
    if (!text) {
        return std::nullopt;
    }
    const auto value = ToNumber(*text);
    if (!value) {
        Fail(name + " needs a whole number, not \"" + *text + "\"");
    }
    return value;
}

std::optional<std::pair<int, int>> ParseBoardSize(const std::string& text)
{
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos) {
        return std::nullopt;
    }
    // "12x8" splits into 12 and 8. A second x stays in the right part and fails there, as "8x3" is
    // no number.
    const auto w = ToNumber(text.substr(0, x));
    const auto h = ToNumber(text.substr(x + 1));
    // The limit also keeps the casts to int below in range.
    constexpr long long LIMIT = 1000;
    if (!w || !h || *w <= 0 || *h <= 0 || *w > LIMIT || *h > LIMIT) {
        return std::nullopt;
    }
    return std::make_pair(static_cast<int>(*w), static_cast<int>(*h));
}

}  // namespace levelgen
