/*
 * Decodes whole sound files through the mixer and shares them by path from one map. The map holds
 * a strong reference, so a clip stays in memory until ClearCache runs and the last outside holder
 * lets go; its chunk is then freed through the mixer library.
 */
#include "engine/audio/AudioClip.h"

#include <map>

#include "engine/audio/MixerLibrary.h"
#include <spdlog/spdlog.h>

#include "engine/audio/Audio.h"

namespace eng {

namespace {

std::map<std::filesystem::path, std::shared_ptr<const AudioClip>>& AudioClipCache()
{
    static std::map<std::filesystem::path, std::shared_ptr<const AudioClip>> cache;
    return cache;
}

}  // namespace

void AudioClip::Deleter::operator()(Mix_Chunk* chunk) const { MixerLibrary::Bound().FreeChunk(chunk); }

AudioClip::AudioClip(Key, Mix_Chunk* chunk, std::string name) : m_chunk(chunk), m_name(std::move(name)) {}

AudioClip::~AudioClip() = default;

std::shared_ptr<const AudioClip> AudioClip::Load(const std::filesystem::path& file)
{
    auto& cache = AudioClipCache();
    if (const auto found = cache.find(file); found != cache.end()) {
        return found->second;
    }
    // Returns before anything is cached, so a missing output does not mark the file itself as
    // undecodable.
    if (!Audio::Init()) {
        return nullptr;
    }
    Mix_Chunk* chunk = MixerLibrary::Bound().LoadWAV(file.string().c_str());
    if (!chunk) {
        spdlog::error("Sound {} cannot be decoded: {}", file.string(), Mix_GetError());
        cache.emplace(file, nullptr);  // reported once, not on every play
        return nullptr;
    }
    auto clip = std::make_shared<const AudioClip>(Key{}, chunk, file.stem().string());
    cache.emplace(file, clip);
    return clip;
}

void AudioClip::ClearCache() { AudioClipCache().clear(); }

double AudioClip::Length() const
{
    const int bytesPerSecond = Audio::BytesPerSecond();
    // Decoded bytes over the output rate: 88200 bytes at 176400 per second give 0.5.
    return m_chunk && bytesPerSecond > 0 ? static_cast<double>(m_chunk->alen) / bytesPerSecond : 0.0;
}

}  // namespace eng
