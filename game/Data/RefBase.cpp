/*
 * Turns the text cells of a table row into typed values. LoadByLine points the shared lineValue at
 * the row, the column getters look cells up through it, and EndRow clears it again. The row
 * pointer and the failure state are static, shared by all row types, so one row must be finished
 * before the next is begun. The parsers return nothing for bad text, and the getters turn that
 * into a default.
 */
#include "Data/RefBase.h"

#include <charconv>
#include <limits>
#include <locale>
#include <sstream>

namespace {

// A fixed ASCII set, independent of locale; bytes of multi-byte UTF-8 characters do not match it.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

template <class Int>
std::optional<Int> ParseCellInteger(std::string_view text)
{
    text = RefBase::Trim(text);
    // from_chars does not take a leading plus, so it is stripped first. The check after it keeps
    // "+-5" from being read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    Int value{};
    const char* const end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
    // The whole trimmed cell must be the number: "12.5" and "12a" give nothing, as does a value
    // too large for Int.
    if (text.empty() || ec != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

void RefBase::LoadByLine(const D2Row& _value, int _line)
{
    // Only the address is kept, so the row must outlive the reading of its columns.
    lineValue = &_value;
    line = _line;
}

void RefBase::BeginRow()
{
    s_rowFailed = false;
    s_rowFailure.clear();
}

void RefBase::FailRow(std::string reason)
{
    // The first reason is kept; later failures in the same row do not replace it.
    if (!s_rowFailed) {
        s_rowFailed = true;
        s_rowFailure = std::move(reason);
    }
}

bool RefBase::EndRow()
{
    // Cleared for failed rows too, so no pointer to a finished row stays behind. The result says
    // whether the row may be stored.
    lineValue = nullptr;
    if (s_rowFailed) {
        spdlog::error("{0}", s_rowFailure);
    }
    return !s_rowFailed;
}

bool RefBase::ConvertKey(const std::string* text, int& key)
{
    // A missing column and unreadable text both become key 0, and the conversion still succeeds.
    key = text == nullptr ? 0 : ParseInt32(*text).value_or(0);
    return true;
}

bool RefBase::ConvertKey(const std::string* text, std::string& key)
{
    if (text == nullptr) {
        return false;
    }
    // Taken untrimmed, so " a" and "a" are different keys.
    key = *text;
    return true;
}

// The result is a view into the caller's text and lives no longer than it; text of blanks alone
// gives an empty view.
std::string_view RefBase::Trim(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<std::int32_t> RefBase::ParseInt32(std::string_view text) { return ParseCellInteger<std::int32_t>(text); }

std::optional<std::int64_t> RefBase::ParseInt64(std::string_view text) { return ParseCellInteger<std::int64_t>(text); }

std::optional<double> RefBase::ParseDouble(std::string_view text)
{
    text = Trim(text);
    if (text.empty()) {
        return std::nullopt;
    }
    // The classic locale keeps the decimal point a dot whatever the process locale is.
    std::istringstream in{std::string(text)};
    in.imbue(std::locale::classic());
    double value = 0.0;
    in >> value;
    if (in.fail() || in.peek() != std::char_traits<char>::eof()) {
        return std::nullopt;
    }
    return value;
}

// Accepts the two words in any letter case; "1" and "0" give nothing.
std::optional<bool> RefBase::ParseBool(std::string_view text)
{
    text = Trim(text);
    if (EqualsIgnoreCase(text, "true")) {
        return true;
    }
    if (EqualsIgnoreCase(text, "false")) {
        return false;
    }
    return std::nullopt;
}

// The pointer refers into the current row, so use it before that row goes away. With no row set,
// the column is reported as missing.
const std::string* RefBase::FindColumn(std::string_view key) const
{
    if (lineValue != nullptr) {
        if (const auto it = lineValue->find(key); it != lineValue->end()) {
            return &it->second;
        }
    }
    spdlog::error("表\"{0}\"：第{1}行第{2}列数据填写错误: {3}", m_className, line, key, "");
    return nullptr;
}

std::int32_t RefBase::GetInt(std::string_view key) const
{
    const std::string* value = FindColumn(key);
    // Text that does not parse becomes 0 without a message; only a missing column is logged.
    return value == nullptr ? 0 : ParseInt32(*value).value_or(0);
}

float RefBase::GetFloat(std::string_view key) const { return static_cast<float>(GetDouble(key)); }

double RefBase::GetDouble(std::string_view key) const
{
    const std::string* value = FindColumn(key);
    return value == nullptr ? 0.0 : ParseDouble(*value).value_or(0.0);
}

bool RefBase::GetBool(std::string_view key) const
{
    const std::string* value = FindColumn(key);
    // An empty cell is false without a message, while a cell of blanks gets past this test and is
    // logged below.
    if (value == nullptr || value->empty()) {
        return false;
    }
    if (const auto parsed = ParseBool(*value)) {
        return *parsed;
    }
    spdlog::error("表\"{0}\"：第{1}行第{2}列数据填写错误: {3}", m_className, line, key, *value);
    return false;
}

std::string RefBase::GetString(std::string_view key) const
{
    const std::string* value = FindColumn(key);
    return value == nullptr ? std::string() : *value;
}
