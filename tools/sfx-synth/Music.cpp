/*
 * Renders the background music from a fixed score into a wave exactly as long as its bars. For
 * each bar it lays down a pad chord, two bass notes, an eighth-note arpeggio, a melody and a
 * shaker, each placed by its time from the start of the loop. One noise source supplies the small
 * shifts in timing and loudness as well as the shaker's hiss. Reverb and the final level are
 * applied once to the finished mix, so the gains of the parts only set their balance.
 */
#include "Music.h"

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "Biquad.h"
#include "Instruments.h"
#include "Noise.h"
#include "Reverb.h"

namespace sfx {

namespace {

// Gives a beat of 0.625 s, an eighth of 0.3125 s and a bar of 2.5 s. Note times follow from these,
// so a new tempo moves everything together.
constexpr double BPM = 96.0;
constexpr double BEAT = 60.0 / BPM;
constexpr double BAR = 4.0 * BEAT;
constexpr double EIGHTH = BEAT / 2.0;
constexpr float MUSIC_PEAK = 0.5F;  // about -6 dBFS: background, never louder than the effects

// Notes are kept as names and turned into Hz while rendering. A misspelt melody note counts as a
// rest, because NoteHz gives 0 for it.
struct Bar {
    std::array<const char*, 4> chord;  // low to high, the arpeggio's and the pad's notes
    const char* root;
    const char* fifth;
    const char* melody;  // eight eighth-note slots, "." for none
};

// F major, four phrases of four bars; the last bar leads back into the first.
constexpr std::array<Bar, 16> SCORE{{
    {{"F3", "A3", "C4", "E4"}, "F2", "C3", "C5 . F5 . A5 . . G5"},
    {{"D3", "F3", "A3", "C4"}, "D2", "A2", "F5 . . . D5 . F5 ."},
    {{"Bb2", "D3", "F3", "A3"}, "Bb1", "F2", "D5 . F5 . A5 . C6 ."},
    {{"C3", "E3", "G3", "A3"}, "C2", "G2", "A5 . G5 . . . . ."},
    {{"F3", "A3", "C4", "E4"}, "F2", "C3", "C5 . F5 . A5 . . G5"},
    {{"A2", "C3", "E3", "G3"}, "A1", "E2", "A5 . C6 . . E5 G5 ."},
    {{"Bb2", "D3", "F3", "A3"}, "Bb1", "F2", "F5 . D5 . F5 . G5 ."},
    {{"C3", "F3", "G3", "C4"}, "C2", "G2", "G5 . . . . . . ."},
    {{"D3", "F3", "A3", "C4"}, "D2", "A2", "A5 . . C6 D6 . C6 ."},
    {{"A2", "C3", "E3", "G3"}, "A1", "E2", "A5 . . . G5 . E5 ."},
    {{"Bb2", "D3", "F3", "A3"}, "Bb1", "F2", "F5 . D5 . F5 . A5 ."},
    {{"F3", "A3", "C4", "E4"}, "F2", "C3", "G5 . . . F5 . . ."},
    {{"G2", "Bb2", "D3", "F3"}, "G1", "D2", "D5 . F5 . G5 . Bb5 ."},
    {{"A2", "C3", "E3", "G3"}, "A1", "E2", "A5 . . G5 E5 . C5 ."},
    {{"Bb2", "D3", "F3", "A3"}, "Bb1", "F2", "D5 . F5 . A5 . G5 F5"},
    {{"C3", "E3", "G3", "A3"}, "C2", "G2", "G5 . . . . . . ."},
}};

// Which chord note each eighth of the accompaniment plays; two shapes so the bars breathe.
constexpr std::array<int, 8> ARP_UP{0, 2, 3, 2, 1, 2, 3, 2};
// Values are indexes into Bar::chord and must stay within 0 to 3.
constexpr std::array<int, 8> ARP_WAVE{0, 1, 2, 3, 2, 3, 1, 2};

std::vector<std::string> Tokens(const char* text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        out.push_back(token);
    }
    return out;
}

}  // namespace

// 16 bars of 2.5 s make 40 s; adding a bar to the score lengthens the loop by itself.
double MusicLoopSeconds() { return BAR * static_cast<double>(SCORE.size()); }

Wave MusicLoop(int rate)
{
    Wave loop(rate, MusicLoopSeconds());
    // Shared by all parts, so adding or removing one draw changes every later one and with it the
    // fine detail of the rest of the loop.
    Noise human(2025);

    for (std::size_t b = 0; b < SCORE.size(); ++b) {
        const Bar& bar = SCORE[b];
        const double barStart = BAR * static_cast<double>(b);

        std::array<double, 4> chordHz{};
        for (std::size_t i = 0; i < chordHz.size(); ++i) {
            chordHz[i] = NoteHz(bar.chord[i]);
        }
        // The pad holds for the bar and then releases for 1.4 s, so it overlaps the next chord.
        loop.Mix(Instruments::Pad(rate, chordHz, BAR), barStart, 0.16F, true);

        loop.Mix(Instruments::Bass(rate, NoteHz(bar.root), BEAT * 1.8, 0.55F), barStart, 1.0F, true);
        // The fifth enters on the third beat, 1.25 s into the bar, after the root's hold of 1.125
        // s has ended.
        loop.Mix(Instruments::Bass(rate, NoteHz(bar.fifth), BEAT * 0.9, 0.35F), barStart + 2.0 * BEAT, 1.0F, true);

        // The fourth bar of each phrase, b = 3, 7, 11 and 15, takes the other shape.
        const auto& shape = (b % 4 == 3) ? ARP_WAVE : ARP_UP;
        for (std::size_t e = 0; e < shape.size(); ++e) {
            // On the beat a little firmer, off the beat lighter, never machine-even.
            const float accent = (e % 2 == 0) ? 0.34F : 0.24F;
            const float velocity = accent * human.Range(0.85F, 1.1F);
            const double at = barStart + EIGHTH * static_cast<double>(e) + human.Range(-0.004F, 0.006F);
            // Doubling lifts the arpeggio an octave above the pad: F3 at about 175 Hz is played at
            // about 349 Hz.
            const double hz = NoteHz(bar.chord[static_cast<std::size_t>(shape[e])]) * 2.0;
            loop.Mix(Instruments::Marimba(rate, hz, velocity), at, 1.0F, true);
        }

        const auto melody = Tokens(bar.melody);
        for (std::size_t e = 0; e < melody.size(); ++e) {
            const double hz = NoteHz(melody[e]);
            // A "." is too short for a note name and gives 0. It still uses up its slot, so in "C5
            // . F5" the F5 falls on e = 2, 0.625 s into the bar.
            if (hz <= 0.0) {
                continue;
            }
            const double at = barStart + EIGHTH * static_cast<double>(e) + human.Range(-0.003F, 0.004F);
            loop.Mix(Instruments::Kalimba(rate, hz, 0.42F * human.Range(0.9F, 1.05F)), at, 1.0F, true);
        }

        // A whisper of shaker on the off-beats keeps it moving.
        for (int beat = 0; beat < 4; ++beat) {
            Wave shake(rate, 0.06);
            // A fresh filter for each hit, so no ringing carries over from the last one.
            Biquad hp(Biquad::Shape::HighPass, rate, 6000.0, 0.7);
            for (std::size_t i = 0; i < shake.Size(); ++i) {
                const double t = static_cast<double>(i) / rate;
                const double env = (1.0 - std::exp(-t / 0.004)) * std::exp(-t / 0.018);
                shake[i] = static_cast<float>(hp.Process(human.Next()) * env);
            }
            // Hits fall half a beat after each beat, the first at 0.3125 s into the bar, and carry
            // no random shift.
            loop.Mix(shake, barStart + BEAT * beat + EIGHTH, 0.05F, true);
        }
    }

    Reverb(rate, 0.7F, 0.45F).Apply(loop, 1.1F, true);
    // Comes after the reverb, which changes the peak.
    loop.Normalize(MUSIC_PEAK);
    return loop;
}

}  // namespace sfx
