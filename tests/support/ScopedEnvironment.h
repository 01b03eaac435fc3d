#pragma once
// Scoped changes of process-wide state in tests: an environment variable, the working folder.
// Each puts back what was there before, on every way out of the scope (an ASSERT that
// returns early included), so that no test leaves its changes to the tests after it.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include <cstdlib>

namespace zrv::test {

// Sets (or, with std::nullopt, removes) an environment variable for the life of the object.
class TScopedEnv {
public:
    TScopedEnv(std::string name, std::optional<std::string> value)
        : name_(std::move(name))
    {
        if (const char* old = std::getenv(name_.c_str()))
            previous_ = old;
        Set(value);
    }
    ~TScopedEnv() { Set(previous_); }
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;

    // Changes the value again; the one from before the scope still comes back at its end.
    void Set(const std::optional<std::string>& value) const
    {
        if (value)
            setenv(name_.c_str(), value->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> previous_;
};

// Makes `folder` the working folder for the life of the object.
class TScopedWorkingFolder {
public:
    explicit TScopedWorkingFolder(const std::filesystem::path& folder)
        : previous_(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~TScopedWorkingFolder()
    {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
    }
    TScopedWorkingFolder(const TScopedWorkingFolder&) = delete;
    TScopedWorkingFolder& operator=(const TScopedWorkingFolder&) = delete;

private:
    std::filesystem::path previous_;
};

} // namespace zrv::test
