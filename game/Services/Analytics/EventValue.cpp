/*
 * Turns the stored alternative into text by visiting the variant.
 */
#include "Services/Analytics/EventValue.h"

#include <fmt/format.h>

namespace Quorzy {

std::string EventValue::Text() const
{
    // One overload for each alternative of the variant; a type added there without one here does
    // not compile.
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(std::int32_t v) const { return fmt::format("{}", v); }
        std::string operator()(std::int64_t v) const { return fmt::format("{}", v); }
        std::string operator()(double v) const { return fmt::format("{}", v); }
        std::string operator()(const std::string& v) const { return v; }
    };
    return std::visit(Visitor{}, m_value);
}

}  // namespace Quorzy
