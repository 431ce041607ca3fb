/*
 * Looks up the hex colour text that belongs to a level difficulty.
 */
#include "Board/LevelColorProxy.h"

LevelColorProxy::LevelColorProxy()
    : levelColorDic{{LevelDifficulty::Normal, "#FFFFFF"},
                    {LevelDifficulty::Hard, "#2917FF"},
                    {LevelDifficulty::SuperHard, "#FF2BCF"},
                    {LevelDifficulty::Nightmare, "#000843"}}
{
}

const std::string& LevelColorProxy::GetColor(LevelDifficulty levelDifficulty) const
{
    const auto it = levelColorDic.find(levelDifficulty);
    // at() throws if the Normal entry is ever taken out of the public map.
    return it != levelColorDic.end() ? it->second : levelColorDic.at(LevelDifficulty::Normal);
}
