/*
 * Points the resource root at a scratch folder and puts the old one back.
 */
#include "support/TempAssets.h"

#include "engine/res/Resources.h"

TempAssets::TempAssets(std::string_view label) : TempFolder(label), m_previous(eng::Resources::Root())
{
    eng::Resources::SetRoot(Path());
}

TempAssets::~TempAssets() { eng::Resources::SetRoot(m_previous); }
