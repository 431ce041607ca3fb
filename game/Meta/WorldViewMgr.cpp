/*
 * Takes two scene objects from the object pool and switches between them: the board after
 * GameStart, the home screen after ShowMainUIScene and right after loading. Init loads the views
 * before it registers the handlers, so a message finds them in place. A missing scene is logged
 * and then skipped by Show, so the other one still switches.
 */
#include "Meta/WorldViewMgr.h"

#include <spdlog/spdlog.h>

#include "Data/ObjectPool.h"
#include "engine/core/GameObject.h"
#include "Frame/Send.h"

void WorldViewMgr::Init()
{
    InitView();
    InitMsg();
}

void WorldViewMgr::InitView()
{
    ObjectPool& pool = ObjectPool::Instance();
    eng::GameObject* board = pool.Get(SCENE_PATH, "GameScenes", nullptr);
    eng::GameObject* home = pool.Get(SCENE_PATH, "MainUIScenes", nullptr);
    if (!board) {
        spdlog::error("WorldViewMgr: the scene {}/GameScenes is missing", SCENE_PATH);
    }
    if (!home) {
        spdlog::error("WorldViewMgr: the scene {}/MainUIScenes is missing", SCENE_PATH);
    }
    // WorldView accepts a null object and leaves its transforms null, so the Sorting warning is
    // held back when the scene itself is missing.
    worldView = WorldView(board);
    if (board && !worldView.SortingTran) {
        spdlog::warn("WorldViewMgr: GameScenes has no Sorting child");
    }
    mainUiGo = home;
    Show(false);
}

void WorldViewMgr::InitMsg()
{
    Send::RegisterMsg(SendType::GameStart, BroadcastCallBack(this, &WorldViewMgr::OnGameStart));
    Send::RegisterMsg(SendType::ShowMainUIScene, BroadcastCallBack(this, &WorldViewMgr::OnShowMainUIScene));
}

void WorldViewMgr::ClearMsg()
{
    // Unregistering passes a newly built callback, so its object and method must be the same pair
    // that InitMsg registered.
    Send::UnregisterMsg(SendType::GameStart, BroadcastCallBack(this, &WorldViewMgr::OnGameStart));
    Send::UnregisterMsg(SendType::ShowMainUIScene, BroadcastCallBack(this, &WorldViewMgr::OnShowMainUIScene));
}

void WorldViewMgr::OnGameStart(const SendArgs& /*_objs*/) { Show(true); }

void WorldViewMgr::OnShowMainUIScene(const SendArgs& /*_objs*/) { Show(false); }

void WorldViewMgr::Show(bool board)
{
    if (eng::GameObject* go = worldView.go.Get()) {
        go->SetActive(board);
    }
    if (eng::GameObject* go = mainUiGo.Get()) {
        go->SetActive(!board);
    }
}
