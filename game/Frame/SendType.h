#pragma once

#include <string_view>

// Message identifiers of the bus. The numbers are fixed (gaps included); senders and receivers
// of each message agree on its payload layout.
enum class SendType {
    TimeUpdate = 1,
    LoadingProgress = 2,
    SignChane = 3,
    GradeChange = 4,
    ExpChange = 5,
    GoldChange = 6,
    ScoreChange = 7,
    RoleChange = 8,
    SignDayChange = 9,
    TryUnLockItem = 10,
    UnLockItemSuccess = 11,
    UseItemChange = 12,
    TaskComplete = 13,
    TaskValueChange = 14,
    LangChange = 15,
    DiamondChange = 16,
    CurrentLevelChange = 17,
    MaxUnlockedLevelChange = 18,
    InitCamera = 19,
    GameStart = 20,
    GameOver = 21,
    GameRestart = 22,
    RemoveGecko = 23,
    OpenMusicChange = 24,
    PointUse = 25,
    DoDamage = 26,
    GameIsFail = 27,
    Revive = 28,
    SetShowAssist = 29,
    FinishGuide = 30,
    PlayBattleBtnAni = 31,
    CanMoveTip = 32,
    CameraMove = 33,
    FinishScaleGuide = 34,
    ClearLevelData = 35,
    ChangeMainWinPanel = 36,
    ShowMainUIScene = 37,
    ShowRate = 38,
    SaveData = 39,
    RefreshChallengePanel = 46,
    GameWin = 47,
    FxPlay = 48,
    UseHole = 49,
    SkipLevel = 50,
};

// The member name, or "Unknown" for a value outside the list.
std::string_view ToString(SendType type);
