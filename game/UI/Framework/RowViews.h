#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

// The rows of a list shown in a window: each made from a hidden template under the template's parent the first
// time it is needed, wrapped in a View and kept; rows beyond the list's end are hidden. A View has
// SetData(item*) and ClearData().
template <class View>
class RowViews {
public:
    // Finds the template by its path under the window and hides it; false (logged) when it is missing.
    bool Init(eng::GameObject& window, std::string_view templatePath)
    {
        eng::Transform* found = window.transform().Find(templatePath);
        if (!found || !found->parent()) {
            spdlog::error("{}: the row template {} is missing", window.name(), templatePath);
            return false;
        }
        m_template = &found->gameObject();
        m_parent = &found->parent()->gameObject();
        found->gameObject().SetActive(false);
        return true;
    }

    // make(GameObject& row) gives the view of a new row, named namePrefix followed by its number from 1.
    template <class List, class Make>
    void Show(List& list, std::string_view namePrefix, Make make)
    {
        eng::GameObject* prefab = m_template.Get();
        eng::GameObject* parent = m_parent.Get();
        std::size_t i = 0;
        for (auto& item : list) {
            if (i == m_views.size()) {
                if (!prefab || !parent) {
                    return;
                }
                eng::GameObject* row = eng::GameObject::Instantiate(*prefab, &parent->transform());
                row->SetName(fmt::format("{}{}", namePrefix, i + 1));
                m_views.push_back(make(*row));
            }
            m_views[i++]->SetData(&item);
        }
        for (; i < m_views.size(); ++i) {
            m_views[i]->ClearData();
        }
    }

    const std::vector<std::unique_ptr<View>>& views() const { return m_views; }

private:
    eng::Ref<eng::GameObject> m_template;
    eng::Ref<eng::GameObject> m_parent;
    std::vector<std::unique_ptr<View>> m_views;
};
