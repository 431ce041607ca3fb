/*
 * Parses level JSON in a single forward pass, straight into LevelData and without building a
 * document tree. Read checks the text size, lets Reader walk the object, then checks the board
 * bounds once everything is known. Reader's methods share one cursor, m_p, which each moves past
 * what it accepted; they return false on a fault, and the first message recorded is the one
 * reported. Known members go to typed readers, and unknown ones are still checked for valid JSON
 * while being skipped.
 */
#include "Board/LevelJsonReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <fmt/format.h>

namespace {

constexpr std::int64_t INT32_LO = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t INT32_HI = std::numeric_limits<std::int32_t>::max();
// Digits beyond this many cannot be a 32-bit number; the rest are still read, not accumulated.
constexpr int MAX_ACCUMULATED_DIGITS = 18;
// Longer number tokens are cut to this length in messages, so a huge one cannot flood the log.
constexpr std::size_t SHOWN_TOKEN_CHARS = 24;
// Ten digits hold every 32-bit number; one more tells a longer one apart.
constexpr int FAST_INT_DIGITS = 11;

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

int HexValue(char c)
{
    // Setting bit 0x20 turns 'A' to 'F' into 'a' to 'f', so one range test covers both cases; -1
    // marks anything that is not a hex digit.
    const char lower = static_cast<char>(c | 0x20);
    return IsDigit(c) ? c - '0' : lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// Picks the length by the size of the code point and spreads its bits six at a time over the
// trailing bytes. For example, 0xE9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9. Surrogates
// must be joined or refused before this is called, as Escape does.
void AppendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// ReaderWhere a value sits in the level, for messages: "XSize", "Arrows[3].Dx", "Arrows[3].Indices[7]".
struct ReaderWhere {
    std::string_view member;
    // -1 means that this part of the path does not apply; Text leaves it out.
    std::int64_t arrow = -1;
    std::string_view arrowMember = {};
    std::int64_t item = -1;

    std::string Text() const
    {
        std::string text(member);
        if (arrow >= 0) {
            text += fmt::format("[{}]", arrow);
        }
        if (!arrowMember.empty()) {
            text += fmt::format(".{}", arrowMember);
        }
        if (item >= 0) {
            text += fmt::format("[{}]", item);
        }
        return text;
    }
};

// One scanned JSON number: the token's place in the text for messages, and its digits as a value.
// The magnitude means something only when integral is true and tooLong is false.
struct Number {
    const char* begin = nullptr;
    const char* end = nullptr;
    bool negative = false;
    bool integral = true;
    bool tooLong = false;
    std::uint64_t magnitude = 0;
};

class Reader {
public:
    // Keeps pointers into the caller's text and no copy, so that text must outlive the reader.
    explicit Reader(std::string_view text) : m_p(text.data()), m_begin(text.data()), m_end(text.data() + text.size())
    {
    }

    bool ReadLevel(LevelData& level)
    {
        SkipBom();
        SkipWs();
        // After the byte order mark and white space, a negative Peek means that nothing else is
        // left, so a blank text is reported as empty.
        if (Peek() != '{') {
            return Peek() < 0 ? Fail("the text is empty") : Fail("the level is not a JSON object");
        }
        ++m_p;
        const bool ok = ReadMembers([&](std::string_view key) {
            if (key == "XSize") {
                // Noted separately because a missing member and an explicit 0 leave the same value
                // in the level, yet get different messages.
                m_sawXSize = true;
                return ReadInt(level.XSize, ReaderWhere{"XSize"});
            }
            if (key == "YSize") {
                m_sawYSize = true;
                return ReadInt(level.YSize, ReaderWhere{"YSize"});
            }
            if (key == "Arrows") {
                return ReadArrows(level.Arrows);
            }
            return SkipValue();
        });
        if (!ok) {
            return false;
        }
        SkipWs();
        // Anything but white space after the closing brace is refused, such as a second object.
        if (m_p != m_end) {
            return SyntaxError("the end of the text after the level object");
        }
        return true;
    }

    bool SawXSize() const { return m_sawXSize; }
    bool SawYSize() const { return m_sawYSize; }
    // Moves the message out, so it can be taken once.
    std::string TakeError() { return std::move(m_error); }

private:
    // The unsigned cast keeps bytes from 0x80 up apart from -1, which stands for the end of the
    // text.
    int Peek() const { return m_p < m_end ? static_cast<unsigned char>(*m_p) : -1; }

    void SkipWs()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t')) {
            ++m_p;
        }
    }

    void SkipBom()
    {
        if (m_end - m_p >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0) {
            m_p += 3;
        }
    }

    bool Fail(std::string message)
    {
        // The first fault wins: a message from deeper in the parse is not replaced by a caller's
        // broader one. Returning false lets callers write "return Fail(...)".
        if (m_error.empty()) {
            m_error = std::move(message);
        }
        return false;
    }

    bool SyntaxError(std::string_view expected)
    {
        // The offset counts from the start of the text, starting at 0 and including a byte order
        // mark.
        return Fail(fmt::format("not valid JSON at byte {}: expected {}", m_p - m_begin, expected));
    }

    // What a value that should have been something else is, for messages.
    static std::string_view Kind(int c)
    {
        switch (c) {
        case '"': return "a text";
        case '{': return "an object";
        case '[': return "a list";
        case 't':
        case 'f': return "a boolean";
        case 'n': return "null";
        default: return "a number";
        }
    }

    bool Literal(std::string_view word)
    {
        // The length is compared first so that memcmp cannot read past the end. What follows the
        // word is left to the caller: in "trueX" the X fails as a missing comma or bracket.
        if (static_cast<std::size_t>(m_end - m_p) < word.size() || std::memcmp(m_p, word.data(), word.size()) != 0) {
            return SyntaxError(fmt::format("'{}'", word));
        }
        m_p += word.size();
        return true;
    }

    // m_p on the first byte of a multi-byte UTF-8 sequence; the same rules as RFC 3629.
    bool SkipUtf8()
    {
        // Past the end this gives 0, which is no valid continuation byte, so a sequence cut off by
        // the end of the text fails the same range tests.
        const auto byte = [&](std::ptrdiff_t i) {
            return m_p + i < m_end ? static_cast<unsigned char>(m_p[i]) : 0;
        };
        const unsigned char c = byte(0);
        unsigned char lo = 0x80;
        unsigned char hi = 0xBF;
        int continuation = 0;
        // 0xC0 and 0xC1 are left out because they could only begin an overlong form of an ASCII
        // character.
        if (c >= 0xC2 && c <= 0xDF) {
            continuation = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            continuation = 2;
            // The second byte has a narrower range after some lead bytes: 0xE0 needs at least 0xA0
            // to rule out overlong forms, and 0xED at most 0x9F to rule out surrogates.
            lo = c == 0xE0 ? 0xA0 : 0x80;
            hi = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            continuation = 3;
            // Likewise, 0xF0 needs at least 0x90 to rule out overlong forms, and 0xF4 at most 0x8F
            // to stay within U+10FFFF.
            lo = c == 0xF0 ? 0x90 : 0x80;
            hi = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return SyntaxError("UTF-8 text");
        }
        const unsigned char first = byte(1);
        if (first < lo || first > hi) {
            return SyntaxError("UTF-8 text");
        }
        for (int i = 2; i <= continuation; ++i) {
            const unsigned char next = byte(i);
            if (next < 0x80 || next > 0xBF) {
                return SyntaxError("UTF-8 text");
            }
        }
        m_p += continuation + 1;
        return true;
    }

    bool ReadHex4(std::uint32_t& value)
    {
        if (m_end - m_p < 4) {
            return SyntaxError("four hex digits");
        }
        // Each digit shifts the earlier ones up by four bits: "00E9" runs 0, 0, 14, 233. The
        // cursor moves only after all four digits are accepted.
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = HexValue(m_p[i]);
            if (h < 0) {
                return SyntaxError("four hex digits");
            }
            value = value * 16 + static_cast<std::uint32_t>(h);
        }
        m_p += 4;
        return true;
    }

    // m_p just past the backslash; `out` (when given) receives the decoded character.
    bool Escape(std::string* out)
    {
        if (m_p >= m_end) {
            return SyntaxError("an escape");
        }
        const char c = *m_p++;
        char plain = 0;
        switch (c) {
        case '"': plain = '"'; break;
        case '\\': plain = '\\'; break;
        case '/': plain = '/'; break;
        case 'b': plain = '\b'; break;
        case 'f': plain = '\f'; break;
        case 'n': plain = '\n'; break;
        case 'r': plain = '\r'; break;
        case 't': plain = '\t'; break;
        case 'u': {
            std::uint32_t cp = 0;
            if (!ReadHex4(cp)) {
                return false;
            }
            // A low surrogate has no meaning by itself; a valid one is consumed below, together
            // with its high half.
            if (cp >= 0xDC00 && cp <= 0xDFFF) {
                return SyntaxError("a high surrogate before a low one");
            }
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                std::uint32_t low = 0;
                if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u') {
                    return SyntaxError("a low surrogate after a high one");
                }
                m_p += 2;
                if (!ReadHex4(low)) {
                    return false;
                }
                if (low < 0xDC00 || low > 0xDFFF) {
                    return SyntaxError("a low surrogate after a high one");
                }
                // Each half carries ten bits. For D83D and DE00 this is 0x10000 + (0x3D << 10) +
                // 0x200 = 0x1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            }
            if (out) {
                AppendUtf8(*out, cp);
            }
            return true;
        }
        default: return SyntaxError("a valid escape");
        }
        if (out) {
            out->push_back(plain);
        }
        return true;
    }

    // m_p on the opening quote. With `out`, the text (escapes decoded) is given; it lives until the
    // next string is read.
    bool String(std::string_view* out)
    {
        ++m_p;
        const char* start = m_p;
        bool escaped = false;
        // Quick run over plain ASCII. It stops at whatever needs a decision, and the loop below
        // starts from that byte, so nothing is skipped unchecked.
        while (m_p < m_end && *m_p != '"' && *m_p != '\\' && static_cast<unsigned char>(*m_p) >= 0x20 &&
               static_cast<unsigned char>(*m_p) < 0x80) {
            ++m_p;
        }
        for (;;) {
            if (m_p >= m_end) {
                return SyntaxError("the end of a text");
            }
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                break;
            }
            if (c == '\\') {
                // Remembered because raw text with escapes in it cannot be handed out as it
                // stands.
                escaped = true;
                ++m_p;
                if (!Escape(nullptr)) {
                    return false;
                }
            } else if (c < 0x20) {
                // JSON wants control characters escaped, so a raw line break or tab inside a text
                // is a fault.
                return SyntaxError("no control characters in a text");
            } else if (c < 0x80) {
                ++m_p;
            } else if (!SkipUtf8()) {
                return false;
            }
        }
        const std::string_view raw(start, static_cast<std::size_t>(m_p - start));
        ++m_p;
        // Callers that skip a text pass null: it has been checked in full, and the decoding pass
        // is spared.
        if (!out) {
            return true;
        }
        // Without escapes the result is a view into the source text, with no copy made.
        if (!escaped) {
            *out = raw;
            return true;
        }
        // Valid by now: decode it again into the scratch text.
        m_scratch.clear();
        // The position of the closing quote, since m_p already stands one past it.
        const char* end = m_p - 1;
        m_p = start;
        while (m_p < end) {
            if (*m_p == '\\') {
                ++m_p;
                Escape(&m_scratch);
            } else {
                // Bytes of multi-byte characters are copied one by one; the first pass has already
                // proved them to be valid UTF-8.
                m_scratch.push_back(*m_p++);
            }
        }
        // Puts the cursor back behind the closing quote, where the first pass had left it.
        m_p = end + 1;
        *out = m_scratch;
        return true;
    }

    // A member name of plain printable ASCII, the usual case; anything else is left to String.
    bool PlainName(std::string_view& name)
    {
        const char* q = m_p + 1;
        while (q < m_end && *q != '"' && *q != '\\' && static_cast<unsigned char>(*q) >= 0x20 &&
               static_cast<unsigned char>(*q) < 0x80) {
            ++q;
        }
        // An escape, a control character, a byte from 0x80 up or a missing quote ends up here. The
        // cursor has not moved, so String can read the same name from its opening quote and report
        // any fault.
        if (q == m_end || *q != '"') {
            return false;
        }
        name = std::string_view(m_p + 1, static_cast<std::size_t>(q - m_p - 1));
        m_p = q + 1;
        return true;
    }

    // Accepts exactly one JSON number and leaves the cursor on the byte after it. Fractions and
    // exponents are checked for form but not evaluated; they merely clear integral.
    bool ScanNumber(Number& n)
    {
        n.begin = m_p;
        if (Peek() == '-') {
            n.negative = true;
            ++m_p;
        }
        if (!IsDigit(Peek())) {
            return SyntaxError("a digit");
        }
        // A leading zero ends the whole part, so "012" is read as 0 and the caller then fails on
        // the '1'.
        if (*m_p == '0') {
            ++m_p;
        } else {
            int digits = 0;
            while (m_p < m_end && IsDigit(*m_p)) {
                // Eighteen digits stay below 10^18, which fits a signed 64-bit value, so the sum
                // cannot overflow and the later conversion in ReadIntSlowly holds.
                if (++digits > MAX_ACCUMULATED_DIGITS) {
                    n.tooLong = true;
                } else {
                    n.magnitude = n.magnitude * 10 + static_cast<std::uint64_t>(*m_p - '0');
                }
                ++m_p;
            }
        }
        if (Peek() == '.') {
            n.integral = false;
            ++m_p;
            if (!IsDigit(Peek())) {
                return SyntaxError("a digit after '.'");
            }
            while (m_p < m_end && IsDigit(*m_p)) {
                ++m_p;
            }
        }
        if (Peek() == 'e' || Peek() == 'E') {
            n.integral = false;
            ++m_p;
            if (Peek() == '+' || Peek() == '-') {
                ++m_p;
            }
            if (!IsDigit(Peek())) {
                return SyntaxError("a digit in the exponent");
            }
            while (m_p < m_end && IsDigit(*m_p)) {
                ++m_p;
            }
        }
        n.end = m_p;
        return true;
    }

    static std::string Shown(const Number& n)
    {
        const std::string_view text(n.begin, static_cast<std::size_t>(n.end - n.begin));
        return text.size() <= SHOWN_TOKEN_CHARS ? std::string(text)
                                                : std::string(text.substr(0, SHOWN_TOKEN_CHARS)) + "...";
    }

    // Level files are almost all short plain integers: those are read here, the rest (and every fault)
    // by ReadInt.
    bool ReadPlainInt(std::int32_t& out)
    {
        // Works on a copy of the cursor and commits it only on success; after a false return,
        // ReadIntSlowly starts again from the same byte.
        const char* p = m_p;
        const bool negative = p < m_end && *p == '-';
        p += negative ? 1 : 0;
        if (p == m_end || !IsDigit(*p)) {
            return false;
        }
        std::int64_t value = *p++ - '0';
        // No more digits are taken after a leading zero, so "012" meets the digit test below and
        // is passed on.
        if (value != 0) {
            // The first digit is already in, so at most eleven are read: 99999999999 still fits in
            // 64 bits.
            for (int digits = 1; p < m_end && IsDigit(*p) && digits < FAST_INT_DIGITS; ++digits) {
                value = value * 10 + (*p++ - '0');
            }
        }
        // A twelfth digit, a fraction or an exponent: the token goes on, so what was read so far
        // is not the number.
        if (p < m_end && (IsDigit(*p) || *p == '.' || *p == 'e' || *p == 'E')) {
            return false;
        }
        value = negative ? -value : value;
        // Catches values such as 2147483648; the slow path reads it again and words the range
        // message.
        if (value < INT32_LO || value > INT32_HI) {
            return false;
        }
        out = static_cast<std::int32_t>(value);
        m_p = p;
        return true;
    }

    // The slow path runs only when the fast one refuses, so messages and token copies cost nothing
    // for ordinary numbers.
    bool ReadInt(std::int32_t& out, const ReaderWhere& where) { return ReadPlainInt(out) || ReadIntSlowly(out, where); }

    bool ReadIntSlowly(std::int32_t& out, const ReaderWhere& where)
    {
        const int c = Peek();
        if (c != '-' && !IsDigit(c)) {
            return WrongKind(where, "a whole number");
        }
        Number n;
        if (!ScanNumber(n)) {
            return false;
        }
        // Judged by spelling and not by value: 3.0 and 1e2 are refused although both are whole.
        if (!n.integral) {
            return Fail(fmt::format("{} must be a whole number, not {}", where.Text(), Shown(n)));
        }
        const std::int64_t value =
            n.negative ? -static_cast<std::int64_t>(n.magnitude) : static_cast<std::int64_t>(n.magnitude);
        // tooLong has to be tested as well, because the magnitude then holds just the first
        // eighteen digits.
        if (n.tooLong || value < INT32_LO || value > INT32_HI) {
            return Fail(fmt::format("{} is {}, outside the 32-bit range", where.Text(), Shown(n)));
        }
        out = static_cast<std::int32_t>(value);
        return true;
    }

    // m_p just past '{'; `member` reads the value of each member, m_p on its first byte.
    template <typename MemberFn>
    bool ReadMembers(MemberFn&& member)
    {
        return ReadSequence('}', [&] {
            if (Peek() != '"') {
                return SyntaxError("a member name");
            }
            std::string_view key;
            // PlainName records no error when it declines, so String gets a fresh try and supplies
            // the message if the name is faulty.
            if (!PlainName(key) && !String(&key)) {
                return false;
            }
            SkipWs();
            if (Peek() != ':') {
                return SyntaxError("':'");
            }
            ++m_p;
            SkipWs();
            // The key may point into m_scratch, so the callback must be done with it before
            // another text is decoded.
            return member(key);
        });
    }

    // m_p just past '['; `item` reads each element, m_p on its first byte.
    template <typename ItemFn>
    bool ReadItems(ItemFn&& item)
    {
        return ReadSequence(']', item);
    }

    // The elements of an object or a list up to its closing bracket, separated by commas.
    template <typename ElementFn>
    bool ReadSequence(char close, ElementFn&& element)
    {
        SkipWs();
        // An empty sequence is accepted here and nowhere else. In "[1,]" the loop has already seen
        // a comma, so the element reader meets ']' and fails.
        if (Peek() == close) {
            ++m_p;
            return true;
        }
        for (bool more = true; more;) {
            SkipWs();
            // AfterElement sets more, which decides whether the loop goes round again; the element
            // itself must leave the cursor right behind its value.
            if (!element() || !AfterElement(close, more)) {
                return false;
            }
        }
        return true;
    }

    // After an element: a comma (more follow) or the closing bracket; anything else is a syntax fault.
    bool AfterElement(char close, bool& more)
    {
        SkipWs();
        const int c = Peek();
        if (c == ',' || c == close) {
            ++m_p;
            // The closing bracket is consumed just as the comma is, so the caller continues after
            // the whole sequence.
            more = c == ',';
            return true;
        }
        return SyntaxError(close == '}' ? "',' or '}'" : "',' or ']'");
    }

    // Any JSON value, checked and passed over; nesting is kept on a stack of its own, not the call stack.
    bool SkipValue()
    {
        // Holds the closing bracket of each open object or list, innermost last. Deep nesting
        // therefore grows this vector, where recursion could exhaust the call stack.
        m_nesting.clear();
        for (;;) {
            SkipWs();
            switch (Peek()) {
            case '{':
                ++m_p;
                SkipWs();
                if (Peek() == '}') {
                    ++m_p;
                    // An empty object is already a complete value, so it leaves the switch as a
                    // text or number does and never goes on the stack.
                    break;
                }
                m_nesting.push_back('}');
                if (!MemberName()) {
                    return false;
                }
                // The member name and colon are behind the cursor now, so the next round reads the
                // value, which may itself open another level.
                continue;
            case '[':
                ++m_p;
                SkipWs();
                if (Peek() == ']') {
                    ++m_p;
                    break;
                }
                m_nesting.push_back(']');
                // A list has no names to read; its first element follows directly.
                continue;
            case '"':
                if (!String(nullptr)) {
                    return false;
                }
                break;
            case 't':
                if (!Literal("true")) {
                    return false;
                }
                break;
            case 'f':
                if (!Literal("false")) {
                    return false;
                }
                break;
            case 'n':
                if (!Literal("null")) {
                    return false;
                }
                break;
            default: {
                if (Peek() != '-' && !IsDigit(Peek())) {
                    return SyntaxError("a value");
                }
                Number n;
                if (!ScanNumber(n)) {
                    return false;
                }
                break;
            }
            }
            // A value is complete: close what it completes, then expect the next value.
            for (bool more = false; !more;) {
                // The value just completed was the outermost one, so the skip is over.
                if (m_nesting.empty()) {
                    return true;
                }
                if (!AfterElement(m_nesting.back(), more)) {
                    return false;
                }
                if (!more) {
                    // A closed container is itself a finished value, so the loop goes on with the
                    // level around it. In {"a":[1,2]} the ']' pops the list, then the '}' pops the
                    // object and the stack is empty.
                    m_nesting.pop_back();
                } else if (m_nesting.back() == '}' && !MemberName()) {
                    return false;
                }
            }
        }
    }

    bool MemberName()
    {
        SkipWs();
        if (Peek() != '"') {
            return SyntaxError("a member name");
        }
        if (!String(nullptr)) {
            return false;
        }
        SkipWs();
        if (Peek() != ':') {
            return SyntaxError("':'");
        }
        ++m_p;
        return true;
    }

    // A value of the wrong kind: a shape fault when it is JSON at all, else a syntax fault.
    bool WrongKind(const ReaderWhere& where, std::string_view expected)
    {
        const int c = Peek();
        // Decided by the first byte alone: "tru" counts as a boolean here, and its spelling is not
        // checked.
        const bool startsValue = c == '"' || c == '{' || c == '[' || c == 't' || c == 'f' || c == 'n' || c == '-' ||
                                 IsDigit(c);
        if (!startsValue) {
            return SyntaxError("a value");
        }
        return Fail(fmt::format("{} must be {}, not {}", where.Text(), expected, Kind(c)));
    }

    // null stands for an absent list; otherwise m_p ends just past '['.
    bool ListOrNull(const ReaderWhere& where, std::string_view expected, bool& isNull)
    {
        // Only null begins with 'n', so one byte is enough to choose; Literal then checks the
        // whole word.
        isNull = Peek() == 'n';
        if (isNull) {
            return Literal("null");
        }
        if (Peek() != '[') {
            return WrongKind(where, expected);
        }
        ++m_p;
        return true;
    }

    bool ReadArrows(std::vector<ArrowData>& arrows)
    {
        // A repeated Arrows member replaces the earlier list instead of adding to it.
        arrows.clear();
        bool isNull = false;
        if (!ListOrNull(ReaderWhere{"Arrows"}, "a list of geckos", isNull)) {
            return false;
        }
        if (isNull) {
            return true;
        }
        return ReadItems([&] {
            // Taken before the new gecko is added, so it is that gecko's zero-based place for
            // messages.
            const auto index = static_cast<std::int64_t>(arrows.size());
            // Checked before the element is read, so a list of exactly the limit passes and the
            // next gecko is refused without being stored.
            if (arrows.size() >= LevelData::MAX_GECKOS) {
                return Fail(fmt::format("Arrows holds more than {} geckos, the most a level may have",
                                        LevelData::MAX_GECKOS));
            }
            if (Peek() != '{') {
                return WrongKind(ReaderWhere{"Arrows", index}, "an object");
            }
            ++m_p;
            // The reference stays valid while the members are read, because the vector does not
            // grow again until this gecko is finished.
            ArrowData& arrow = arrows.emplace_back();
            return ReadMembers([&](std::string_view key) {
                if (key == "Indices") {
                    return ReadIndices(arrow.Indices, index);
                }
                // Names are matched exactly, so "dx" gives a null field and its value is skipped.
                // A repeated number member keeps the last value.
                std::int32_t* field = key == "Dx"          ? &arrow.Dx
                                      : key == "Dy"        ? &arrow.Dy
                                      : key == "X"         ? &arrow.X
                                      : key == "Y"         ? &arrow.Y
                                      : key == "BendCount" ? &arrow.BendCount
                                                           : nullptr;
                if (field) {
                    return ReadPlainInt(*field) || ReadIntSlowly(*field, ReaderWhere{"Arrows", index, key});
                }
                return SkipValue();
            });
        });
    }

    bool ReadIndices(std::vector<std::int32_t>& cells, std::int64_t arrow)
    {
        // As with Arrows, a repeated or null Indices drops the cells read before it.
        cells.clear();
        bool isNull = false;
        if (!ListOrNull(ReaderWhere{"Arrows", arrow, "Indices"}, "a list of cells", isNull)) {
            return false;
        }
        if (isNull) {
            return true;
        }
        // A list of numbers ends at the first ']': its commas tell how much room it needs.
        const char* close = static_cast<const char*>(std::memchr(m_p, ']', static_cast<std::size_t>(m_end - m_p)));
        if (close) {
            const auto commas = static_cast<std::size_t>(std::count(m_p, close, ','));
            // "3,4,5]" has two commas and reserves three places. The cap matters for a damaged
            // text, where the first ']' may lie far away with many commas before it; the count is
            // just a hint and the real check follows for each cell.
            cells.reserve(std::min(commas + 1, LevelData::MAX_CELLS_PER_GECKO));
        }
        return ReadItems([&] {
            if (cells.size() >= LevelData::MAX_CELLS_PER_GECKO) {
                return Fail(fmt::format("Arrows[{}].Indices holds more than {} cells, the most a gecko may have",
                                        arrow, LevelData::MAX_CELLS_PER_GECKO));
            }
            std::int32_t cell = 0;
            if (!ReadPlainInt(cell) &&
                !ReadIntSlowly(cell, ReaderWhere{"Arrows", arrow, "Indices", static_cast<std::int64_t>(cells.size())})) {
                return false;
            }
            cells.push_back(cell);
            return true;
        });
    }

    // Next byte to read; m_begin stays put for offsets in messages, and m_end is one past the last
    // byte.
    const char* m_p;
    const char* m_begin;
    const char* m_end;
    std::string m_error;
    // Backs the view that String gives for a text with escapes; the next such text overwrites it.
    std::string m_scratch;
    // Kept as a member so that its memory is reused from one skipped value to the next.
    std::vector<char> m_nesting;
    bool m_sawXSize = false;
    bool m_sawYSize = false;
};

// The board's bounds, which need the whole document: the size may come after the geckos.
std::optional<std::string> BoundsFault(const LevelData& level, bool sawXSize, bool sawYSize)
{
    const struct {
        const char* name;
        std::int32_t value;
        bool seen;
        const char* unit;
    } sides[] = {{"XSize", level.XSize, sawXSize, "column"}, {"YSize", level.YSize, sawYSize, "row"}};
    // Both sides are settled before the cells, so the cell count below comes from values between 1
    // and MAX_BOARD_SIDE.
    for (const auto& side : sides) {
        if (!side.seen) {
            return fmt::format("{} is missing", side.name);
        }
        if (side.value < 1) {
            return fmt::format("{} is {}; a board needs at least one {}", side.name, side.value, side.unit);
        }
        if (side.value > LevelData::MAX_BOARD_SIDE) {
            return fmt::format("{} is {}, above the limit of {}", side.name, side.value, LevelData::MAX_BOARD_SIDE);
        }
    }
    const std::int64_t cellCount = static_cast<std::int64_t>(level.XSize) * level.YSize;
    for (std::size_t a = 0; a < level.Arrows.size(); ++a) {
        const std::vector<std::int32_t>& cells = level.Arrows[a].Indices;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            // Indices run from 0 to cellCount - 1: on a 5 x 4 board 19 is the last cell and 20 is
            // refused.
            if (cells[i] < 0 || cells[i] >= cellCount) {
                return fmt::format("Arrows[{}].Indices[{}] is {}, a cell outside the {}x{} board", a, i, cells[i],
                                   level.XSize, level.YSize);
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<LevelData> LevelJsonReader::Read(std::string_view text, std::string& error)
{
    // Tested before parsing, so an oversized text costs no more than this comparison.
    if (text.size() > LevelData::MAX_TEXT_BYTES) {
        error = fmt::format("the level text has {} bytes, above the limit of {}", text.size(),
                            LevelData::MAX_TEXT_BYTES);
        return std::nullopt;
    }
    Reader reader(text);
    // Filled in place during the parse; on a fault it is dropped, so callers never see a half-read
    // level.
    LevelData level;
    if (!reader.ReadLevel(level)) {
        error = reader.TakeError();
        return std::nullopt;
    }
    if (auto fault = BoundsFault(level, reader.SawXSize(), reader.SawYSize())) {
        error = std::move(*fault);
        return std::nullopt;
    }
    return level;
}
