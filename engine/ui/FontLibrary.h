#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <SDL2/SDL_ttf.h>

namespace eng {

// The font faces of the game, one per script, from assets/Fonts/fonts.json:
//   {"faces": {"latin": {"regular": "NotoSans-Regular.ttf", "bold": "..."}, "thai": {...}, "ja": {...}},
//    "languages": {"JA": "ja", "TH": "thai", ...}, "fallback": "latin"}
// The language being shown picks the primary face; a character the primary face lacks is drawn with the
// first other face that has it (the fallback face first). Faces are opened per pixel size on first use.
// Text is shaped by SDL_ttf's HarfBuzz build; TextLayout tells it the script of each run.
class FontLibrary {
public:
    static constexpr int NO_FACE = -1;

    // Loads the catalogue on first use; false (logged once) when it or every face is missing.
    static bool Ready();
    // A language of the catalogue ("JA", "ZH_TW", "Key"), a face id ("thai", "zh-Hant") or a language tag
    // ("ja", "zh-Hant", "zh-TW", "th", "ru", "en"). Unknown codes fall back to the fallback face; returns
    // whether the code was known. Labels lay themselves out again when the face changes.
    static bool SetLanguage(std::string_view code);
    // The face a language would be shown with, without choosing it (labels showing another language).
    static int FaceForLanguage(std::string_view code);
    static const std::string& Language();
    static int PrimaryFace();
    // Bumped whenever the primary face changes.
    static unsigned Version();

    static int FaceCount();
    static const std::string& FaceId(int face);
    static int FindFace(std::string_view id);
    static bool HasGlyph(int face, char32_t codePoint);
    // The face that draws this character, preferring `preferred`.
    static int FaceFor(char32_t codePoint, int preferred);

    // A face at a pixel size (bold uses the bold file, or the regular one emboldened). Null on failure.
    static TTF_Font* Font(int face, bool bold, int pixelSize);
    // Whether SDL_ttf shapes with HarfBuzz (it takes script names).
    static bool Shaping();
    static std::size_t OpenFontCount();
    // Bytes of face files held: only the faces fonts were opened from are read.
    static std::size_t FaceBytesRead();

    // Closes every font and forgets the catalogue (tests, shutdown).
    static void Reset();
};

}  // namespace eng
