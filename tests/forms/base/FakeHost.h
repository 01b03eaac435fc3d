#pragma once
// Small automation objects for the tests of the base form's services: an object whose members a
// test writes and which notes every call, and a host built from such objects.

#include "platform/Automation.h"

#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace zrv::test {

// An automation object whose members the test writes, and which notes every call.
class FakeObject : public DispatchObject {
public:
    using DispatchObject::AddMethod;
    using DispatchObject::AddProperty;
    Variant Invoke(const std::string& member, InvokeKind kind, std::span<Variant> args) override
    {
        std::string call = member;
        for (const Variant& a : args)
            call += " " + a.Debug();
        calls.push_back(call);
        return DispatchObject::Invoke(member, kind, args);
    }
    std::vector<std::string> calls;
};

// A host whose counter answers the given settings and whose validator is `validator`; its
// message templates are "[<type><number>] %s".
inline std::shared_ptr<FakeObject> FakeHost(
    const std::vector<std::pair<std::string, std::string>>& settings,
    std::shared_ptr<FakeObject> validator = nullptr, std::shared_ptr<FakeObject> counter = nullptr)
{
    auto host = std::make_shared<FakeObject>();
    if (!counter)
        counter = std::make_shared<FakeObject>();
    counter->AddMethod("GetSysInfo", [settings](std::span<Variant>) {
        Variant info = Variant::Array2(0, 1, 0, static_cast<int>(settings.size()) - 1);
        for (size_t i = 0; i < settings.size(); ++i) {
            info.At(0, static_cast<int>(i)) = Variant(settings[i].first);
            info.At(1, static_cast<int>(i)) = Variant(settings[i].second);
        }
        return info;
    });
    host->AddMethod("VersionType", [](std::span<Variant>) { return Variant(9); });
    host->AddMethod("ProductID", [](std::span<Variant>) { return Variant(1); });
    host->AddMethod("Com_Counter", [counter](std::span<Variant>) { return Variant(counter); });
    host->AddMethod("Com_Validator", [validator](std::span<Variant>) {
        if (!validator)
            throw AutomationError("no validator here");
        return Variant(std::static_pointer_cast<Dispatch>(validator));
    });
    host->AddMethod("GetMessage", [](std::span<Variant> a) {
        return Variant::Wide("[" + a[0].ToString() + a[1].ToString() + "] %s");
    });
    return host;
}

} // namespace zrv::test
