#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "Frame/Send.h"

// Every message of the given types while it lives, in the order heard, each as "Type(arg, arg)".
class BusLog {
public:
    explicit BusLog(std::initializer_list<SendType> types)
    {
        for (const SendType type : types) {
            m_listeners.push_back(std::make_unique<Listener>(type, m_lines));
        }
    }
    // Arguments: ints and doubles as numbers, enumerations as EnumNames says, anything else by its type name.
    const std::vector<std::string>& Lines() const { return m_lines; }
    void Clear() { m_lines.clear(); }

private:
    class Listener {
    public:
        Listener(SendType type, std::vector<std::string>& lines) : m_type(type), m_lines(lines)
        {
            Send::RegisterMsg(m_type, BroadcastCallBack(this, &Listener::OnMessage));
        }
        ~Listener() { Send::UnregisterMsg(m_type, BroadcastCallBack(this, &Listener::OnMessage)); }
        Listener(const Listener&) = delete;
        Listener& operator=(const Listener&) = delete;

    private:
        void OnMessage(const SendArgs& objs)
        {
            std::string line = std::string(ToString(m_type)) + "(";
            for (std::size_t i = 0; i < objs.size(); ++i) {
                line += (i ? ", " : "") + Text(objs[i]);
            }
            m_lines.push_back(line + ")");
        }
        static std::string Text(const SendValue& v)
        {
            if (const auto it = EnumNames().find(v.TypeName()); it != EnumNames().end()) {
                return it->second(v);
            }
            const std::string type = v.TypeName();
            if (type == "int") {
                return fmt::to_string(v.AsInt());
            }
            if (type == "double") {
                return fmt::format("{}", v.AsDouble());
            }
            return type;
        }

        SendType m_type;
        std::vector<std::string>& m_lines;
    };

    std::vector<std::string> m_lines;
    std::vector<std::unique_ptr<Listener>> m_listeners;

public:
    // How an enumeration argument is written, by its type name (its number when none is given).
    using EnumText = std::function<std::string(const SendValue&)>;
    static std::map<std::string, EnumText>& EnumNames()
    {
        static std::map<std::string, EnumText> names;
        return names;
    }
};
