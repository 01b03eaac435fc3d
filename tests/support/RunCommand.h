#pragma once
// Runs a shell command line and collects what it writes to standard output.

#include <cstdio>
#include <string>

#include <sys/wait.h>

namespace zrv::test {

struct CommandResult {
    int exitCode = -1; // -1 when the command did not end by itself
    std::string output;
};

inline CommandResult RunCommand(const std::string& command)
{
    CommandResult result;
    FILE* run = ::popen(command.c_str(), "r");
    if (!run)
        return result;
    for (int c; (c = std::fgetc(run)) != EOF;)
        result.output += static_cast<char>(c);
    const int status = ::pclose(run);
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

} // namespace zrv::test
