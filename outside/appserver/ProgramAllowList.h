#pragma once
// Which server libraries may run: the program table of the server's database names the modules
// (program codes such as "KVSR58"); a run request naming any other code is refused when it is
// accepted, and the job runner loads only the libraries of listed modules, from its configured
// folders. A code is a plain name (letters, digits, "_", at most 20 characters, compared in upper
// case), so it can never point at a file of its own choosing.

#include "ReportStorePool.h"

#include <memory>
#include <string>
#include <vector>

namespace zrv {

class TProgramAllowList {
public:
    static constexpr size_t kMaxCodeLength = 20;

    // The list kept in the database at `databasePath`; raises StoreError when it cannot be
    // opened.
    explicit TProgramAllowList(const std::string& databasePath);

    // Whether a library of the module `code` may run. False for a code that is no plain name and
    // when the table cannot be read.
    bool Allows(const std::string& code) const;
    // Why `code` may not run; empty when it may.
    std::string Refusal(const std::string& code) const;
    std::vector<std::string> Modules() const;
    // Adds a module; raises std::invalid_argument for a code that is no plain name.
    void Add(const std::string& code);
    // False when the module was not listed.
    bool Remove(const std::string& code);

    // The same questions on a connection the caller already holds.
    static std::string RefusalIn(const ReportStore& store, const std::string& code);
    // True for a plain name of at most kMaxCodeLength characters.
    static bool IsPlainCode(const std::string& code);

private:
    std::shared_ptr<ReportStorePool> pool_;
};

} // namespace zrv
