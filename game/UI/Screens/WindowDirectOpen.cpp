#include "UI/Screens/WindowDirectOpen.h"

#include "engine/core/GameObject.h"
#include "UI/Screens/SideWindows.h"

ENG_REGISTER_COMPONENT(WindowDirectOpen)

void WindowDirectOpen::Request(std::string name)
{
    eng::GameObject* host = eng::GameObject::Create("WindowDirectOpen");
    host->AddComponent<WindowDirectOpen>()->windowName = std::move(name);
}

// Made after the first scene, so it starts after Launch has run the start-up and opened the first screen.
void WindowDirectOpen::Start()
{
    SideWindows::Open(windowName);
    eng::GameObject::Destroy(&gameObject());
}
