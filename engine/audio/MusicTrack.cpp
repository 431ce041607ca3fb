/*
 * Opens music files through the mixer and shares each track by path from one map. The map keeps a
 * track open until ClearCache runs and the last outside holder, such as a source, releases it; the
 * deleter then frees it through the mixer library.
 */
#include "engine/audio/MusicTrack.h"

#include <map>

#include "engine/audio/MixerLibrary.h"
#include <spdlog/spdlog.h>

#include "engine/audio/Audio.h"

namespace eng {

namespace {

std::map<std::filesystem::path, std::shared_ptr<const MusicTrack>>& MusicTrackCache()
{
    static std::map<std::filesystem::path, std::shared_ptr<const MusicTrack>> cache;
    return cache;
}

}  // namespace

void MusicTrack::Deleter::operator()(Mix_Music* music) const { MixerLibrary::Bound().FreeMusic(music); }

MusicTrack::MusicTrack(Key, Mix_Music* music, std::string name) : m_music(music), m_name(std::move(name)) {}

MusicTrack::~MusicTrack() = default;

std::shared_ptr<const MusicTrack> MusicTrack::Load(const std::filesystem::path& file)
{
    auto& cache = MusicTrackCache();
    if (const auto found = cache.find(file); found != cache.end()) {
        return found->second;
    }
    // Leaves the cache alone, so only a file that the mixer itself refused is remembered as null.
    if (!Audio::Init()) {
        return nullptr;
    }
    Mix_Music* music = MixerLibrary::Bound().LoadMUS(file.string().c_str());
    if (!music) {
        spdlog::error("Music {} cannot be opened: {}", file.string(), Mix_GetError());
        cache.emplace(file, nullptr);  // reported once, not on every play
        return nullptr;
    }
    auto track = std::make_shared<const MusicTrack>(Key{}, music, file.stem().string());
    cache.emplace(file, track);
    return track;
}

void MusicTrack::ClearCache() { MusicTrackCache().clear(); }

double MusicTrack::Length() const
{
    const double seconds = m_music ? MixerLibrary::Bound().MusicDuration(m_music.get()) : 0.0;
    // The mixer answers -1 for a duration it cannot tell; this turns it into 0, so callers get no
    // negative length.
    return seconds > 0.0 ? seconds : 0.0;
}

}  // namespace eng
