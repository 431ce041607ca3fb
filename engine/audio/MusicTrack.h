#pragma once

#include <filesystem>
#include <memory>
#include <string>

typedef struct _Mix_Music Mix_Music;

namespace eng {

// Music streamed from its file (a Mix_Music). The mixer plays one track at a time; an AudioSource holding it
// plays it, looping when the source loops.
class MusicTrack {
public:
    // Opened once per file and shared. Nothing when the file cannot be opened (reported once) or there
    // is no audio output at all.
    static std::shared_ptr<const MusicTrack> Load(const std::filesystem::path& file);
    static void ClearCache();

    struct Key {
    private:
        Key() = default;
        friend class MusicTrack;
    };
    MusicTrack(Key, Mix_Music* music, std::string name);
    MusicTrack(const MusicTrack&) = delete;
    MusicTrack& operator=(const MusicTrack&) = delete;
    ~MusicTrack();

    // The file's stem: "BGM".
    const std::string& Name() const { return m_name; }
    // Seconds; 0 when the format does not tell.
    double Length() const;
    Mix_Music* Music() const { return m_music.get(); }

private:
    struct Deleter {
        void operator()(Mix_Music* music) const;
    };

    std::unique_ptr<Mix_Music, Deleter> m_music;
    std::string m_name;
};

}  // namespace eng
