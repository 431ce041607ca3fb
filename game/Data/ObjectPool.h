#pragma once

#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "Data/LocalAssetMgr.h"
#include "engine/core/GameObject.h"
#include "Frame/Singleton.h"

// Recycles objects made from templates so building and tearing down a level does not create and destroy
// objects each time. An object's pool key is its template name + "(Clone)".
class ObjectPool : public Singleton<ObjectPool> {
public:
    void Init();

    eng::GameObject* GetGO(const std::string& path, const std::string& templateName, eng::Transform* parentTrans,
                           bool isResetPos = true);
    eng::GameObject* Get(const std::string& path, const std::string& templateName, bool isResetPos = true);
    eng::GameObject* Get(const std::string& templateName) { return GetOne(templateName, true); }
    // Only a real bool: a second string must never turn into isResetPos.
    template <class B, std::enable_if_t<std::is_same_v<B, bool>, int> = 0>
    eng::GameObject* Get(const std::string& templateName, B isResetPos)
    {
        return GetOne(templateName, isResetPos);
    }
    eng::GameObject* Get(const std::string& templateName, eng::Transform* parentTrans, bool isResetPos = true);
    eng::GameObject* Get(const std::string& path, const std::string& templateName, eng::Transform* parentTrans,
                         bool isResetPos = true);

    // Files the object under its name and parks it, inactive. A second recycle of an idle object is refused.
    eng::GameObject* Recycle(eng::GameObject* o, bool isResetParent = true);

    // Forgets everything; the objects themselves are left as they are.
    void Clear();

    // The same scheme for plain assets loaded with Load_Asset.
    struct PooledAsset {
        std::string name;
        std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    };
    std::shared_ptr<PooledAsset> GetObj(const std::string& path, const std::string& templateName);
    void RecycleObj(const std::shared_ptr<PooledAsset>& t);

    // The template can be built from (it is loaded and kept when it was not yet).
    bool HasTemplate(const std::string& path, const std::string& templateName);

    eng::Transform* PoolTrans() const;
    std::size_t IdleCount(const std::string& key) const;

private:
    friend class Singleton<ObjectPool>;
    ObjectPool() = default;

    eng::GameObject* GetOne(const std::string& templateName, bool isResetPos);
    // The template, loaded once; a missing one is logged once and asked for again only after Clear.
    TemplateRef TemplateOf(const std::string& path, const std::string& templateName);

    std::map<std::string, std::vector<eng::Ref<eng::GameObject>>> poolDic;
    std::map<std::string, TemplateRef> GODic;
    std::map<std::string, std::vector<std::shared_ptr<PooledAsset>>> allPoolDic;
    eng::Ref<eng::GameObject> poolTrans;
    std::unordered_set<const eng::GameObject*> m_idle;
    std::unordered_set<std::string> m_missing;
};
