/*
 * Turns a message identifier into the name of its enumerator. The texts are string literals, so
 * the returned view stays valid for the life of the process. The list is kept by hand: a new
 * SendType needs a case here too, or it is reported as Unknown.
 */
#include "Frame/SendType.h"

std::string_view ToString(SendType type)
{
    // There is no default label, which lets compilers that check enum switches warn about a
    // missing case.
    switch (type) {
    case SendType::TimeUpdate: return "TimeUpdate";
    case SendType::LoadingProgress: return "LoadingProgress";
    // The text repeats the enumerator's spelling exactly, so searching for a printed name finds
    // the code that uses it.
    case SendType::SignChane: return "SignChane";
    case SendType::GradeChange: return "GradeChange";
    case SendType::ExpChange: return "ExpChange";
    case SendType::GoldChange: return "GoldChange";
    case SendType::ScoreChange: return "ScoreChange";
    case SendType::RoleChange: return "RoleChange";
    case SendType::SignDayChange: return "SignDayChange";
    case SendType::TryUnLockItem: return "TryUnLockItem";
    case SendType::UnLockItemSuccess: return "UnLockItemSuccess";
    case SendType::UseItemChange: return "UseItemChange";
    case SendType::TaskComplete: return "TaskComplete";
    case SendType::TaskValueChange: return "TaskValueChange";
    case SendType::LangChange: return "LangChange";
    case SendType::DiamondChange: return "DiamondChange";
    case SendType::CurrentLevelChange: return "CurrentLevelChange";
    case SendType::MaxUnlockedLevelChange: return "MaxUnlockedLevelChange";
    case SendType::InitCamera: return "InitCamera";
    case SendType::GameStart: return "GameStart";
    case SendType::GameOver: return "GameOver";
    case SendType::GameRestart: return "GameRestart";
    case SendType::RemoveGecko: return "RemoveGecko";
    case SendType::OpenMusicChange: return "OpenMusicChange";
    case SendType::PointUse: return "PointUse";
    case SendType::DoDamage: return "DoDamage";
    case SendType::GameIsFail: return "GameIsFail";
    case SendType::Revive: return "Revive";
    case SendType::SetShowAssist: return "SetShowAssist";
    case SendType::FinishGuide: return "FinishGuide";
    case SendType::PlayBattleBtnAni: return "PlayBattleBtnAni";
    case SendType::CanMoveTip: return "CanMoveTip";
    case SendType::CameraMove: return "CameraMove";
    case SendType::FinishScaleGuide: return "FinishScaleGuide";
    case SendType::ClearLevelData: return "ClearLevelData";
    case SendType::ChangeMainWinPanel: return "ChangeMainWinPanel";
    case SendType::ShowMainUIScene: return "ShowMainUIScene";
    case SendType::ShowRate: return "ShowRate";
    case SendType::SaveData: return "SaveData";
    // The numbers jump from 39 for SaveData to 46 here; the lookup goes by enumerator, so the gap
    // needs no handling.
    case SendType::RefreshChallengePanel: return "RefreshChallengePanel";
    case SendType::GameWin: return "GameWin";
    case SendType::FxPlay: return "FxPlay";
    case SendType::UseHole: return "UseHole";
    case SendType::SkipLevel: return "SkipLevel";
    }
    // Reached by a value without a case, such as one cast from a number in the gap: 42 matches
    // nothing above and gives Unknown.
    return "Unknown";
}
