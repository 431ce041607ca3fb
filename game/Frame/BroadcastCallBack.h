#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

// A receiver read a payload element as the wrong type, or an element the sender did not send.
// It is the receiving handler's failure and travels back to the sender like any other.
class PayloadError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// One element of a message payload. Readers must ask for exactly the type the sender stored:
// an int is not read as a float, an enumeration only as its own enumeration type, an object
// only as the type it was sent as.
class SendValue {
public:
    SendValue(bool value) : m_value(value) {}
    SendValue(std::int32_t value) : m_value(value) {}
    SendValue(float value) : m_value(value) {}
    SendValue(double value) : m_value(value) {}
    SendValue(std::string value) : m_value(std::move(value)) {}
    SendValue(std::string_view value) : m_value(std::string(value)) {}
    SendValue(const char* value) : m_value(std::string(value)) {}
    SendValue(glm::ivec2 value) : m_value(value) {}
    SendValue(glm::vec3 value) : m_value(value) {}

    template <class E>
        requires std::is_enum_v<E>
    SendValue(E value) : m_value(Enum{&typeid(E), static_cast<std::int64_t>(value)})
    {
    }

    // Objects travel by reference: the sender keeps them alive for the synchronous dispatch.
    template <class T>
        requires(!std::is_same_v<std::remove_cv_t<T>, char>)
    SendValue(T* object)
        : m_value(Object{const_cast<std::remove_cv_t<T>*>(object), &typeid(std::remove_cv_t<T>),
                         std::is_const_v<T>})
    {
    }

    bool AsBool() const { return Get<bool>("bool"); }
    std::int32_t AsInt() const { return Get<std::int32_t>("int"); }
    float AsFloat() const { return Get<float>("float"); }
    double AsDouble() const { return Get<double>("double"); }
    const std::string& AsString() const { return Get<std::string>("string"); }
    glm::ivec2 AsVector2Int() const { return Get<glm::ivec2>("Vector2Int"); }
    glm::vec3 AsVector3() const { return Get<glm::vec3>("Vector3"); }

    template <class E>
        requires std::is_enum_v<E>
    E AsEnum() const
    {
        const Enum* e = std::get_if<Enum>(&m_value);
        if (!e || *e->type != typeid(E)) {
            WrongType(typeid(E));
        }
        return static_cast<E>(e->value);
    }

    // T may be const; a const object is not handed out as a mutable one. Never null.
    template <class T>
    T& AsObject() const
    {
        using Plain = std::remove_cv_t<T>;
        const Object* o = std::get_if<Object>(&m_value);
        if (!o || *o->type != typeid(Plain) || (o->isConst && !std::is_const_v<T>) || !o->pointer) {
            WrongType(typeid(T));
        }
        return *static_cast<T*>(o->pointer);
    }

    // The object when the element holds one of type T (null otherwise), for payloads that may carry it.
    template <class T>
    T* TryObject() const
    {
        using Plain = std::remove_cv_t<T>;
        const Object* o = std::get_if<Object>(&m_value);
        if (!o || *o->type != typeid(Plain) || (o->isConst && !std::is_const_v<T>)) {
            return nullptr;
        }
        return static_cast<T*>(o->pointer);
    }

    // What the element holds, for messages: "int", "string", an enumeration's type name...
    std::string TypeName() const;

private:
    struct Enum {
        const std::type_info* type;
        std::int64_t value;
    };
    struct Object {
        void* pointer;
        const std::type_info* type;
        bool isConst;
    };
    using Storage = std::variant<bool, std::int32_t, float, double, std::string, Enum, glm::ivec2, glm::vec3, Object>;

    template <class V>
    const V& Get(std::string_view wanted) const
    {
        if (const V* v = std::get_if<V>(&m_value)) {
            return *v;
        }
        WrongType(wanted);
    }
    [[noreturn]] void WrongType(std::string_view wanted) const;
    [[noreturn]] void WrongType(const std::type_info& wanted) const;

    Storage m_value;
};

// The payload of a message, read by position.
using SendArgs = std::vector<SendValue>;

// The one empty payload every message without payload carries.
const SendArgs& NoArgs();

// The element at index, or PayloadError when the sender sent fewer.
const SendValue& ArgAt(const SendArgs& objs, std::size_t index);

// A bus listener: one method of one receiver. Two callbacks built separately for the same receiver
// and method are equal, so ClearMsg can unregister with a fresh one. The bus does not own the
// receiver; it must unregister before it is destroyed.
class BroadcastCallBack {
public:
    template <class R, class C>
        requires std::is_base_of_v<C, R>
    BroadcastCallBack(R* receiver, void (C::*method)(const SendArgs&))
        : m_receiver(static_cast<C*>(receiver)), m_class(&typeid(C)), m_invoke(&InvokeMember<C, decltype(method)>)
    {
        StoreMethod(method);
    }

    template <class R, class C>
        requires std::is_base_of_v<C, R>
    BroadcastCallBack(const R* receiver, void (C::*method)(const SendArgs&) const)
        : m_receiver(const_cast<C*>(static_cast<const C*>(receiver))),
          m_class(&typeid(C)),
          m_invoke(&InvokeMember<const C, decltype(method)>)
    {
        StoreMethod(method);
    }

    void operator()(const SendArgs& objs) const { m_invoke(*this, objs); }

    friend bool operator==(const BroadcastCallBack& a, const BroadcastCallBack& b)
    {
        return a.m_receiver == b.m_receiver && *a.m_class == *b.m_class && a.m_method == b.m_method;
    }

private:
    using Invoke = void (*)(const BroadcastCallBack&, const SendArgs&);
    // A member function pointer is two words on the ABIs we build for.
    using MethodBytes = std::array<unsigned char, 2 * sizeof(void*)>;

    template <class M>
    void StoreMethod(M method)
    {
        static_assert(sizeof(M) <= sizeof(MethodBytes));
        std::memcpy(m_method.data(), &method, sizeof(M));
    }

    template <class Receiver, class M>
    static void InvokeMember(const BroadcastCallBack& self, const SendArgs& objs)
    {
        M method;
        std::memcpy(&method, self.m_method.data(), sizeof(M));
        (static_cast<Receiver*>(self.m_receiver)->*method)(objs);
    }

    void* m_receiver;
    const std::type_info* m_class;
    Invoke m_invoke;
    MethodBytes m_method{};
};
