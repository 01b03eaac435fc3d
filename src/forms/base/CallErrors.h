#pragma once
// The one place where the framework catches errors: the failures of calls on outside parties.
// An automation call that failed (AutomationError) and an answer that is not shaped as the caller
// expects (VariantError) are part of talking to the shell's objects and the application server,
// so they become message codes or neutral results. Any other exception is a fault of the program
// and travels on to the guard at the module's boundary, which records it.

#include <functional>
#include <optional>
#include <string>

namespace zrv {

// A failed call as the message log takes it.
struct TCallFailure {
    // The message code to show; empty: the error's own text is recorded as an error without
    // a number ("E;-1").
    std::string code;
    std::string text; // what the error said
};

// Runs `call`. Nothing when it returned; the failure, carrying `code`, when it raised one of the
// two errors above.
std::optional<TCallFailure> TryCall(
    const std::function<void()>& call, const std::string& code = {});

// The value `call` returns, or `fallback` when it fails as above.
template <typename T, typename F> T CallOr(T fallback, F&& call)
{
    T value = fallback;
    if (TryCall([&] { value = call(); }))
        return fallback;
    return value;
}

} // namespace zrv
