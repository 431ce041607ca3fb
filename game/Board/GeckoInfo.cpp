#include "Board/GeckoInfo.h"

#include <fmt/format.h>

#include "Data/LocalSave.h"

GeckoInfo::GeckoInfo(std::int32_t index, std::int32_t level, ::LevelType levelType)
    : m_index(index), m_level(level), m_levelType(levelType)
{
    // Only an exact 1 reads as set; an absent key reads false.
    m_escape = LocalSave::GetInt(GetSaveKey(ESCAPE), 0) == 1;
    m_dodamage = LocalSave::GetInt(GetSaveKey(DODAMAGE), 0) == 1;
}

void GeckoInfo::SetEscape(bool value)
{
    m_escape = value;
    LocalSave::SetInt(GetSaveKey(ESCAPE), m_escape ? 1 : 0);
}

void GeckoInfo::SetDoDamage(bool value)
{
    m_dodamage = value;
    LocalSave::SetInt(GetSaveKey(DODAMAGE), m_dodamage ? 1 : 0);
}

void GeckoInfo::ClearData()
{
    SetEscape(false);
    SetDoDamage(false);
}

void GeckoInfo::SaveData() const
{
    LocalSave::SetInt(GetSaveKey(ESCAPE), m_escape ? 1 : 0);
    LocalSave::SetInt(GetSaveKey(DODAMAGE), m_dodamage ? 1 : 0);
}

std::string GeckoInfo::GetSaveKey(std::string_view suffix) const
{
    return fmt::format("GECKO_{}_{}_{}_{}", ToString(m_levelType), m_level, m_index, suffix);
}
