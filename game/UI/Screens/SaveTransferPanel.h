#pragma once

#include <filesystem>

#include "engine/core/Ref.h"
#include "UI/Framework/ButtonBinding.h"

namespace eng {
class GameObject;
class Label;
}  // namespace eng

// The settings window's row that carries the saved game out to a file and back in, on the desktop. There is
// no file dialog there, so both use one fixed file in the data folder, which the message names. An import
// is checked at once and goes in at the next start, when no manager holds the old values.
class SaveTransferPanel {
public:
    // Finds btnExport, btnImport and txtMessage under the row and listens to the two buttons.
    explicit SaveTransferPanel(eng::GameObject& row);

    void OnExportClick();
    void OnImportClick();
    // Empties the message (the window opens again).
    void ClearMessage();

    // The file both buttons use.
    static std::filesystem::path File();

private:
    eng::Ref<eng::Label> txtMessage;
    ButtonBinding m_exportBinding;
    ButtonBinding m_importBinding;
};
