#pragma once

#include <filesystem>
#include <memory>
#include <string>

struct Mix_Chunk;

namespace eng {

// A sound decoded into memory (a Mix_Chunk), played on a mixer channel by an AudioSource.
class AudioClip {
public:
    // Decoded once per file and shared. Nothing when the file cannot be decoded (reported once) or there
    // is no audio output at all.
    static std::shared_ptr<const AudioClip> Load(const std::filesystem::path& file);
    static void ClearCache();

    struct Key {
    private:
        Key() = default;
        friend class AudioClip;
    };
    AudioClip(Key, Mix_Chunk* chunk, std::string name);
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;
    ~AudioClip();

    // The file's stem: "Tap".
    const std::string& Name() const { return m_name; }
    double Length() const;
    Mix_Chunk* Chunk() const { return m_chunk.get(); }

private:
    struct Deleter {
        void operator()(Mix_Chunk* chunk) const;
    };

    std::unique_ptr<Mix_Chunk, Deleter> m_chunk;
    std::string m_name;
};

}  // namespace eng
