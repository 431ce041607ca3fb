/*
 * Hands out game objects built from templates and takes them back for reuse. GetGO prefers an idle
 * object filed under the template's key and instantiates a new one only when none is left; Recycle
 * files an object under its current name, so that name links the two calls. A set of idle objects
 * runs beside the lists to catch double recycling, and the two must change together. Plain byte
 * assets go through their own lists in GetObj and RecycleObj.
 */
#include "Data/ObjectPool.h"

#include <spdlog/spdlog.h>

#include "engine/core/Prefab.h"

namespace {
constexpr const char* CLONE_SUFFIX = "(Clone)";
}

// Call before objects are parked or fetched without a parent of their own, since PoolTrans gives
// null until the root exists. Calling it again while the root is alive changes nothing.
void ObjectPool::Init()
{
    if (!poolTrans) {
        poolTrans = eng::GameObject::Create("Pool");
    }
}

eng::Transform* ObjectPool::PoolTrans() const
{
    eng::GameObject* pool = poolTrans.Get();
    return pool ? &pool->transform() : nullptr;
}

// Templates are cached by name alone, without the path. Two templates with the same name in
// different folders would share one entry, and the first one loaded wins.
TemplateRef ObjectPool::TemplateOf(const std::string& path, const std::string& templateName)
{
    if (auto it = GODic.find(templateName); it != GODic.end()) {
        return it->second;
    }
    // A board asks for a missing template thousands of times; one error says it.
    if (m_missing.count(templateName) > 0) {
        return nullptr;
    }
    // With path "ui" and name "Cell" the loader is asked for "ui/Cell"; with an empty path, for
    // "Cell".
    TemplateRef source = LocalAssetMgr::Instance().Load_Template(path.empty() ? templateName : path + "/" + templateName);
    if (!source) {
        m_missing.insert(templateName);
        return nullptr;
    }
    GODic.emplace(templateName, source);
    return source;
}

bool ObjectPool::HasTemplate(const std::string& path, const std::string& templateName)
{
    return TemplateOf(path, templateName) != nullptr;
}

eng::GameObject* ObjectPool::GetGO(const std::string& path, const std::string& templateName,
                                   eng::Transform* parentTrans, bool isResetPos)
{
    // For template "Cell" the key is "Cell(Clone)", the same text the object is named with below.
    const std::string key = templateName + CLONE_SUFFIX;
    eng::GameObject* object = nullptr;

    if (auto it = poolDic.find(key); it != poolDic.end()) {
        auto& idle = it->second;
        // Objects destroyed behind the pool's back (a scene change) are skipped.
        while (!idle.empty() && !object) {
            // The oldest idle object goes first. Each entry is removed whether or not it is still
            // alive, so dead references are dropped along the way.
            object = idle.front().Get();
            idle.erase(idle.begin());
        }
        if (object) {
            // Without this the object would still count as idle, and its next Recycle would be
            // refused.
            m_idle.erase(object);
            object->transform().SetParent(parentTrans);
        }
    }
    if (!object) {
        // The template is needed only to build a new object; a reused one is returned without
        // looking it up.
        const TemplateRef source = TemplateOf(path, templateName);
        if (!source) {
            return nullptr;
        }
        object = eng::Prefab::Instantiate(source, parentTrans);
        if (!object) {
            return nullptr;
        }
    }
    // Recycle files by name, so an object renamed by its user would land in a list that GetGO does
    // not search for this template.
    object->SetName(key);
    if (isResetPos) {
        object->transform().SetLocalPosition(glm::vec3(0.0f));
        object->transform().SetLocalRotation(glm::identity<glm::quat>());
    }
    // Activated last, once parent and position are set.
    object->SetActive(true);
    return object;
}

eng::GameObject* ObjectPool::Get(const std::string& path, const std::string& templateName, bool isResetPos)
{
    return GetGO(path, templateName, PoolTrans(), isResetPos);
}

eng::GameObject* ObjectPool::GetOne(const std::string& templateName, bool isResetPos)
{
    return GetGO({}, templateName, PoolTrans(), isResetPos);
}

eng::GameObject* ObjectPool::Get(const std::string& templateName, eng::Transform* parentTrans, bool isResetPos)
{
    return GetGO({}, templateName, parentTrans, isResetPos);
}

eng::GameObject* ObjectPool::Get(const std::string& path, const std::string& templateName,
                                 eng::Transform* parentTrans, bool isResetPos)
{
    return GetGO(path, templateName, parentTrans, isResetPos);
}

eng::GameObject* ObjectPool::Recycle(eng::GameObject* o, bool isResetParent)
{
    if (!o) {
        return nullptr;
    }
    if (m_idle.count(o)) {
        // Filing it twice would hand the same object to two owners.
        spdlog::error("ObjectPool: {} is already in the pool; the second recycle is ignored", o->name());
        return o;
    }
    // A name not seen before starts a new list here.
    poolDic[o->name()].emplace_back(o);
    m_idle.insert(o);
    if (isResetParent) {
        o->transform().SetParent(PoolTrans());
    }
    o->SetActive(false);
    return o;
}

// Lists and idle set are emptied together; an object left only in the set could not be recycled
// again. Forgetting the missing names lets TemplateOf try those loads anew. The pool root is kept.
void ObjectPool::Clear()
{
    poolDic.clear();
    GODic.clear();
    allPoolDic.clear();
    m_idle.clear();
    m_missing.clear();
}

std::shared_ptr<ObjectPool::PooledAsset> ObjectPool::GetObj(const std::string& path, const std::string& templateName)
{
    const std::string key = templateName + CLONE_SUFFIX;
    auto& list = allPoolDic[key];
    std::shared_ptr<PooledAsset> asset;
    if (!list.empty()) {
        asset = list.front();
        list.erase(list.begin());
    } else {
        auto bytes = LocalAssetMgr::Instance().Load_Asset(path, templateName);
        if (!bytes) {
            return nullptr;
        }
        asset = std::make_shared<PooledAsset>(PooledAsset{key, std::move(bytes)});
        list.push_back(asset);
    }
    asset->name = key;
    return asset;
}

void ObjectPool::RecycleObj(const std::shared_ptr<PooledAsset>& t)
{
    // Null is ignored. The name is the key GetObj wrote, so changing it would file the asset
    // elsewhere.
    if (t) {
        allPoolDic[t->name].push_back(t);
    }
}

// Expects the full key, such as "Cell(Clone)", not the template name. Destroyed objects may still
// sit in the list, so only live references count: three entries with one destroyed give 2.
std::size_t ObjectPool::IdleCount(const std::string& key) const
{
    const auto it = poolDic.find(key);
    if (it == poolDic.end()) {
        return 0;
    }
    std::size_t n = 0;
    for (const auto& ref : it->second) {
        n += ref ? 1 : 0;
    }
    return n;
}
