/*
 * Pairs an event parameter's name with a value that is text, a double or a 64-bit integer, fixed
 * at construction and only read afterwards.
 */
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace Quorzy {

// One typed parameter of an app-analytics event.
class AnalyticsParameter {
public:
    using Value = std::variant<std::string, double, std::int64_t>;

    AnalyticsParameter(std::string name, Value value) : m_name(std::move(name)), m_value(std::move(value)) {}
    AnalyticsParameter(std::string name, const char* value) : m_name(std::move(name)), m_value(std::string(value)) {}
    AnalyticsParameter(std::string name, std::string value) : m_name(std::move(name)), m_value(std::move(value)) {}
    AnalyticsParameter(std::string name, double value) : m_name(std::move(name)), m_value(value) {}
    // Without this overload an int would pick the double constructor, and 3 would be stored as
    // 3.0.
    AnalyticsParameter(std::string name, int value) : m_name(std::move(name)), m_value(std::int64_t{value}) {}

    const std::string& Name() const { return m_name; }
    const Value& GetValue() const { return m_value; }

private:
    std::string m_name;
    Value m_value;
};

}  // namespace Quorzy
