#pragma once

#include <string>
#include <vector>

#include "Frame/SingletonMonoBehavior.h"

// The entry component of the first scene: prepares the process, runs the start-up sequence, drives the
// board every frame and saves when the application loses focus or quits.
class Launch : public SingletonMonoBehavior<Launch> {
    ENG_COMPONENT("Launch")
public:
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationQuit() override;

    // The start-up steps run so far, in order (for the log and for tests).
    static const std::vector<std::string>& StartupTrace();

private:
    void InitClient();
    void InitLogic();
    void SaveAll();
};
