// A stand-in for the module's server library in tests: it writes the argument array it was run
// with to the file named by ZRV_FAKE_SVR_RECORD, fails the run with the text of
// ZRV_FAKE_SVR_FAIL when that is set, and answers ZRV_FAKE_SVR_RELEASE from its release.
// Built without the export (FAKE_NO_EXPORT) it stands for a library that offers no controller.

#include "platform/SvrController.h"
#include "platform/VariantStream.h"

#include <cstdlib>
#include <fstream>

namespace {

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

class TFakeSvrController : public zrv::ISvrController {
public:
    int Version() const noexcept override { return zrv::kSvrControllerVersion; }
    std::string Release() noexcept override
    {
        const std::string text = Env("ZRV_FAKE_SVR_RELEASE");
        delete this;
        return text;
    }
    bool Run(const zrv::Variant& args, std::string& error) noexcept override
    {
        try {
            const std::string file = Env("ZRV_FAKE_SVR_RECORD");
            if (!file.empty())
                std::ofstream(file, std::ios::binary) << zrv::EncodeValue(args);
        } catch (...) {
            error = "cannot record";
            return false;
        }
        error = Env("ZRV_FAKE_SVR_FAIL");
        return error.empty();
    }
};

} // namespace

#ifndef FAKE_NO_EXPORT
extern "C" __attribute__((visibility("default"))) zrv::ISvrController* GetSvrController()
{
    return new (std::nothrow) TFakeSvrController();
}
#else
extern "C" __attribute__((visibility("default"))) int NotTheController() { return 0; }
#endif
