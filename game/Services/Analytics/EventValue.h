#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace Quorzy {

// One value of an analytics event given as a list of loose values. A null value is left out of the
// event name instead of leaving an empty field.
class EventValue {
public:
    EventValue(std::nullptr_t) {}
    EventValue(std::int32_t value) : m_value(value) {}
    EventValue(std::int64_t value) : m_value(value) {}
    EventValue(double value) : m_value(value) {}
    EventValue(std::string value) : m_value(std::move(value)) {}
    EventValue(std::string_view value) : m_value(std::string(value)) {}
    EventValue(const char* value) : m_value(value ? std::string(value) : std::string()) {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(m_value); }
    // Numbers in the invariant form (dot as decimal separator); empty for null.
    std::string Text() const;

private:
    std::variant<std::monostate, std::int32_t, std::int64_t, double, std::string> m_value;
};

}  // namespace Quorzy
