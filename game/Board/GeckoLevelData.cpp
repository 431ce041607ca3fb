/*
 * Inert bodies for the level files' authoring types: every operation ignores its arguments and
 * answers zero, false or an empty list, and the constructor leaves the fields at their header
 * defaults.
 */
#include "Board/GeckoLevelData.h"

ArrowContainer::ArrowContainer(int, int, int, int, const std::vector<std::int32_t>&) {}

bool ArrowContainer::OverlapsExit(int, int) const { return false; }

bool ArrowContainer::Equals(const ArrowContainer&) const { return false; }

int GeckoLevelData::GetX(int) const { return 0; }

int GeckoLevelData::GetY(int) const { return 0; }

std::vector<glm::ivec2> GeckoLevelData::GetArrowPoints(const std::vector<std::int32_t>&) const { return {}; }

std::vector<glm::vec2> GeckoLevelData::GetArrowPointsVector2(const std::vector<std::int32_t>&) const { return {}; }
