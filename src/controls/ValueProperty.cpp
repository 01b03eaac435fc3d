#include "controls/ValueProperty.h"

#include "platform/components/ComboBox.h"
#include "platform/components/TypeInfo.h"

#include <map>
#include <mutex>

namespace zrv {

namespace {

    struct Registry {
        std::mutex lock;
        std::map<const TClassInfo*, TValueProperty> byClass;
    };

    Registry& Properties()
    {
        // An object of the library's own, not a heap singleton: the registry goes when the
        // module is unloaded, and a shell that loads it again starts from a fresh one.
        static Registry registry;
        static const bool seeded = [] {
            // The standard controls cannot see this layer: their value properties are named
            // here. A combo box stores its item index under any property it does not have.
            TValueProperty itemIndex;
            itemIndex.Name = "ItemIndex";
            itemIndex.Use = TValueUse::InPlaceOfMissing;
            registry.byClass[&TComboBox::StaticClassInfo()] = itemIndex;
            return true;
        }();
        (void)seeded;
        return registry;
    }

} // namespace

void RegisterValueProperty(const TClassInfo& cls, TValueProperty property)
{
    Registry& r = Properties();
    std::lock_guard guard(r.lock);
    r.byClass[&cls] = std::move(property);
}

const TValueProperty* FindValueProperty(const TClassInfo& cls)
{
    Registry& r = Properties();
    std::lock_guard guard(r.lock);
    for (const TClassInfo* c = &cls; c; c = c->Parent())
        if (auto it = r.byClass.find(c); it != r.byClass.end())
            return &it->second; // entries are never removed: the pointer stays valid
    return nullptr;
}

} // namespace zrv
