/*
 * Words the errors of payload reading and bounds-checks access by position. A SendValue read as
 * the wrong type ends in WrongType, which names the held type through TypeName and the wanted one,
 * then throws PayloadError. ArgAt throws the same error for a position past the end, so a
 * handler's caller meets one kind of failure for both mistakes.
 */
#include "Frame/BroadcastCallBack.h"

#include <cstdlib>
#include <memory>

#include <cxxabi.h>
#include <fmt/format.h>

namespace {

std::string Demangle(const std::type_info& type)
{
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, so it must go back through std::free, not delete.
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

std::string SendValue::TypeName() const
{
    struct Namer {
        std::string operator()(bool) const { return "bool"; }
        std::string operator()(std::int32_t) const { return "int"; }
        std::string operator()(float) const { return "float"; }
        std::string operator()(double) const { return "double"; }
        std::string operator()(const std::string&) const { return "string"; }
        std::string operator()(const Enum& e) const { return Demangle(*e.type); }
        std::string operator()(const glm::ivec2&) const { return "Vector2Int"; }
        std::string operator()(const glm::vec3&) const { return "Vector3"; }
        std::string operator()(const Object& o) const
        {
            // The null prefix matters because AsObject also refuses a null pointer of the right
            // type; without it both types in the message would look alike.
            return fmt::format("{}{}{}*", o.pointer ? "" : "null ", o.isConst ? "const " : "", Demangle(*o.type));
        }
    };
    return std::visit(Namer{}, m_value);
}

void SendValue::WrongType(std::string_view wanted) const
{
    throw PayloadError(fmt::format("payload element holds {}, read as {}", TypeName(), wanted));
}

void SendValue::WrongType(const std::type_info& wanted) const { WrongType(Demangle(wanted)); }

const SendArgs& NoArgs()
{
    static const SendArgs empty;
    return empty;
}

const SendValue& ArgAt(const SendArgs& objs, std::size_t index)
{
    if (index >= objs.size()) {
        throw PayloadError(fmt::format("payload element {} read, but the payload has {}", index, objs.size()));
    }
    return objs[index];
}
