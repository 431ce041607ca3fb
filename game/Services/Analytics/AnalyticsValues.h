#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace Quorzy {

// Writes the members of one JSON object straight into a line being built, without a document tree: an
// event's values cost a few appends. Text is escaped as JSON wants it, and bytes that are not UTF-8 become
// U+FFFD, so every line stays valid JSON whatever a caller passes.
class AnalyticsValues {
public:
    explicit AnalyticsValues(std::string& out) : m_out(out) {}

    AnalyticsValues& Add(std::string_view key, std::string_view value);
    AnalyticsValues& Add(std::string_view key, const char* value) { return Add(key, std::string_view(value)); }
    AnalyticsValues& Add(std::string_view key, const std::string& value) { return Add(key, std::string_view(value)); }
    AnalyticsValues& Add(std::string_view key, double value);
    AnalyticsValues& Add(std::string_view key, std::int64_t value);
    AnalyticsValues& Add(std::string_view key, int value) { return Add(key, std::int64_t{value}); }
    AnalyticsValues& Add(std::string_view key, bool value);
    // A nested object of texts.
    template <class Less>
    AnalyticsValues& Add(std::string_view key, const std::map<std::string, std::string, Less>& texts)
    {
        Key(key);
        m_out += '{';
        AnalyticsValues(m_out).AddAll(texts);
        m_out += '}';
        return *this;
    }
    template <class... Kinds>
    AnalyticsValues& Add(std::string_view key, const std::variant<Kinds...>& value)
    {
        return std::visit([&](const auto& v) -> AnalyticsValues& { return Add(key, v); }, value);
    }
    // Every member of `texts` as a member of this object.
    template <class Less>
    AnalyticsValues& AddAll(const std::map<std::string, std::string, Less>& texts)
    {
        for (const auto& [key, value] : texts) {
            Add(key, value);
        }
        return *this;
    }

    // A JSON string of `text`.
    static void AppendString(std::string& out, std::string_view text);
    // A JSON number: shortest text that reads back as the same double; integral values keep a ".0", and
    // what JSON cannot hold (NaN, infinities) is null.
    static void AppendNumber(std::string& out, double value);

private:
    void Key(std::string_view key);

    std::string& m_out;
    bool m_first = true;
};

}  // namespace Quorzy
