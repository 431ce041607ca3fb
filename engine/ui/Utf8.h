/*
 * Turns UTF-8 bytes into code points one call at a time, and code points back into bytes. A caller
 * walks a text by passing the same index to the decoder until it reaches the end; each call moves
 * it at least one byte, so the walk ends even on broken input. No state is kept between calls.
 */
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

// UTF-8 decoding and encoding for text layout. Broken sequences decode as U+FFFD one byte at a time.
class Utf8 {
public:
    static constexpr char32_t REPLACEMENT = 0xFFFD;

    // The code point at `at`; `at` moves past it.
    static char32_t Next(std::string_view text, std::size_t& at)
    {
        // `at` must be below text.size(), since this read is unchecked.
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80) {
            ++at;
            return lead;
        }
        int extra = 0;
        char32_t cp = 0;
        // The lead byte's high bits give the number of continuation bytes, and the mask keeps its
        // payload bits.
        if ((lead >> 5) == 0x6) {
            extra = 1;
            cp = lead & 0x1F;
        } else if ((lead >> 4) == 0xE) {
            extra = 2;
            cp = lead & 0x0F;
        } else if ((lead >> 3) == 0x1E) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            ++at;
            return REPLACEMENT;
        }
        // The last continuation byte would lie at `at + extra`, so a sequence cut off by the end
        // of the text stops here, before any read past it.
        if (at + static_cast<std::size_t>(extra) >= text.size()) {
            ++at;
            return REPLACEMENT;
        }
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                // Skips only the lead byte, so a valid character right after a broken sequence is
                // still decoded.
                ++at;
                return REPLACEMENT;
            }
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (next & 0x3F);
        }
        at += static_cast<std::size_t>(extra) + 1;
        return cp;
    }

    static void Append(std::string& out, char32_t cp)
    {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
};

}  // namespace eng
