/*
 * Appends JSON members, strings and numbers directly to the caller's buffer. Each Add writes the
 * key, with a comma where needed, and then its value; the braces around the members are left to
 * the caller.
 */
#include "Services/Analytics/AnalyticsValues.h"

#include <cmath>
#include <iterator>

#include <fmt/format.h>

namespace Quorzy {

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 sequence starting at `at`, or 0.
std::size_t Utf8Length(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Lead bytes 0xC0 and 0xC1 are left out because they could only start overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // The length is tested first, so a sequence cut off by the end of the text is rejected before
    // its missing bytes are read. Only the second byte has a range that depends on the lead.
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

}  // namespace

// Copies stretches of harmless bytes in one append and breaks them only at a byte that must
// change. For a"b it appends a, then the escaped quote, then b as the final run.
void AnalyticsValues::AppendString(std::string& out, std::string_view text)
{
    static constexpr char HEX[] = "0123456789abcdef";
    out += '"';
    std::size_t run = 0;  // start of the bytes that go out as they are
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            if (const std::size_t length = Utf8Length(text, i); length > 0) {
                i += length;
                continue;
            }
        }
        out.append(text.data() + run, i - run);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += HEX[c >> 4];
                out += HEX[c & 0xF];
            } else {
                // Replaces a single bad byte; scanning resumes at the next one, so valid text
                // after it survives.
                out += REPLACEMENT;
            }
        }
        run = ++i;
    }
    out.append(text.data() + run, text.size() - run);
    out += '"';
}

void AnalyticsValues::AppendNumber(std::string& out, double value)
{
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // The search must begin at this number, as a dot or an "e" earlier in the line would hide that
    // it has none. So 3.0, formatted as "3", becomes "3.0", while "1e+20" stays.
    const std::size_t start = out.size();
    fmt::format_to(std::back_inserter(out), "{}", value);
    if (out.find_first_of(".e", start) == std::string::npos) {
        out += ".0";
    }
}

void AnalyticsValues::Key(std::string_view key)
{
    // The comma goes before every member but the first, so no trailing one has to be removed when
    // the object closes.
    if (!m_first) {
        m_out += ',';
    }
    m_first = false;
    AppendString(m_out, key);
    m_out += ':';
}

AnalyticsValues& AnalyticsValues::Add(std::string_view key, std::string_view value)
{
    Key(key);
    AppendString(m_out, value);
    return *this;
}

AnalyticsValues& AnalyticsValues::Add(std::string_view key, double value)
{
    Key(key);
    AppendNumber(m_out, value);
    return *this;
}

AnalyticsValues& AnalyticsValues::Add(std::string_view key, std::int64_t value)
{
    Key(key);
    // Formats in a local buffer, without a temporary string. Integers get no ".0", which keeps
    // them distinct from doubles in the line.
    const fmt::format_int text(value);
    m_out.append(text.data(), text.size());
    return *this;
}

AnalyticsValues& AnalyticsValues::Add(std::string_view key, bool value)
{
    Key(key);
    m_out += value ? "true" : "false";
    return *this;
}

}  // namespace Quorzy
