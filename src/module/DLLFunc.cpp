#include "module/DLLFunc.h"

#include "module/ContractGuard.h"
#include "module/ModuleRuntime.h"

#include <stdexcept>

namespace zrv {

TDLLControllerClass DLLControllerClass = nullptr;
const TClassInfo* frmBaseGeneClass = nullptr;

const char* const kNoControllerClassError
    = "ZRV DLL Internal Error :\rNot Assign \"DLLControllerClass\" varible";
const char* const kNoFormClassError
    = "ZRV DLL Internal Error :\rNot Assign \"frmBaseGeneClass\" varible";
const char* const kNoApplicationError
    = "ZRV DLL Internal Error :\rThe module needs the client's Qt application";

extern "C" TDLLBaseController* GetController() noexcept
{
    return Guard("GetController", static_cast<TDLLBaseController*>(nullptr), [] {
        // Starts the runtime (which registers the classes) for as long as this call runs; the
        // new controller holds a reference of its own.
        const TModuleRuntime::Reference runtime;
        if (!runtime)
            throw std::runtime_error(kNoApplicationError);
        if (!DLLControllerClass)
            throw std::runtime_error(kNoControllerClassError);
        return DLLControllerClass();
    });
}

} // namespace zrv
