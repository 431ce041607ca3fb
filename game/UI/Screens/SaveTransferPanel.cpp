/*
 * Runs the export and import buttons of one settings row and reports each outcome in the row's
 * label. Both handlers take their path from File(), so an import reads the same file that an
 * export wrote. Import only stages the file here; the running game keeps its current progress.
 */
#include "UI/Screens/SaveTransferPanel.h"

#include <system_error>

#include <spdlog/spdlog.h>

#include "Data/SaveTransfer.h"
#include "Data/Util.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "Frame/Send.h"
#include "Meta/SoundMgr.h"

SaveTransferPanel::SaveTransferPanel(eng::GameObject& row)
{
    txtMessage = Util::GetChildControl<eng::Label>(&row, "txtMessage");
    auto* exportButton = Util::GetChildControl<eng::Button>(&row, "btnExport");
    auto* importButton = Util::GetChildControl<eng::Button>(&row, "btnImport");
    if (!txtMessage || !exportButton || !importButton) {
        spdlog::error("SaveTransferPanel: {} lacks btnExport, btnImport or txtMessage", row.name());
    }
    // The handlers capture this, so the panel must stay at one address while the bindings are
    // live; SettingWindow holds it through a unique_ptr.
    m_exportBinding.Bind(exportButton, [this] { OnExportClick(); });
    m_importBinding.Bind(importButton, [this] { OnImportClick(); });
}

std::filesystem::path SaveTransferPanel::File() { return SaveTransfer::DefaultFile(); }

void SaveTransferPanel::ClearMessage()
{
    Util::SetText(txtMessage.Get(), std::string_view());
}

void SaveTransferPanel::OnExportClick()
{
    SoundMgr::Instance().PlaySound("Tap");
    // The board writes its play state first, so the file has the level as it stands.
    Send::SendMsg(SendType::SaveData);
    const SaveTransfer::Result result = SaveTransfer::Export(File());
    Util::SetTextFormat(txtMessage.Get(), result.ok ? "Progress saved to {0}" : "Progress could not be saved to {0}",
                        {File().string()});
}

void SaveTransferPanel::OnImportClick()
{
    SoundMgr::Instance().PlaySound("Tap");
    std::error_code ec;
    // This overload reports errors through ec instead of throwing. A path that cannot be examined
    // gives false and leads to the same hint as a missing file.
    if (!std::filesystem::exists(File(), ec)) {
        Util::SetTextFormat(txtMessage.Get(), "Put a saved game at {0} to import it", {File().string()});
        return;
    }
    const SaveTransfer::Result result = SaveTransfer::StageImport(File());
    Util::SetTextFormat(txtMessage.Get(),
                        result.ok ? "{0} goes in when the game starts again"
                                  : "{0} cannot be imported. Nothing was changed.",
                        {File().string()});
}
