#pragma once

#include <map>
#include <string>

#include "Levels/LevelDifficulty.h"

// The display colour of each level difficulty.
class LevelColorProxy {
public:
    LevelColorProxy();

    std::map<LevelDifficulty, std::string> levelColorDic;

    // The colour text of a difficulty; white for a value outside the list.
    const std::string& GetColor(LevelDifficulty levelDifficulty) const;
};
