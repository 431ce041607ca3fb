#include "Board/GeckoInfo.h"

#include <fmt/format.h>

#include "Data/LocalSave.h"
#include "engine/store/Prefs.h"

GeckoInfo::GeckoInfo(std::int32_t index, std::int32_t level, ::LevelType levelType)
    : m_index(index), m_level(level), m_levelType(levelType)
{
    // Only an exact 1 reads as set; an absent key reads false.
    m_escape = LocalSave::GetInt(GetSaveKey(ESCAPE), 0) == 1;
    m_dodamage = LocalSave::GetInt(GetSaveKey(DODAMAGE), 0) == 1;
}

// A cleared flag is removed rather than kept as 0: it reads the same, and the store stays small.
void GeckoInfo::SetEscape(bool value)
{
    m_escape = value;
    LocalSave::SetBoolOrDelete(GetSaveKey(ESCAPE), m_escape, false);
}

void GeckoInfo::SetDoDamage(bool value)
{
    m_dodamage = value;
    LocalSave::SetBoolOrDelete(GetSaveKey(DODAMAGE), m_dodamage, false);
}

void GeckoInfo::ClearData()
{
    const eng::Prefs::Transaction step;
    SetEscape(false);
    SetDoDamage(false);
}

void GeckoInfo::SaveData() const
{
    const eng::Prefs::Transaction step;
    LocalSave::SetBoolOrDelete(GetSaveKey(ESCAPE), m_escape, false);
    LocalSave::SetBoolOrDelete(GetSaveKey(DODAMAGE), m_dodamage, false);
}

std::string GeckoInfo::GetSaveKey(std::string_view suffix) const
{
    return fmt::format("GECKO_{}_{}_{}_{}", ToString(m_levelType), m_level, m_index, suffix);
}
