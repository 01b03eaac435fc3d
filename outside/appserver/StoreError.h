#pragma once
// What the server's stores raise when the database refuses or cannot be reached; the text is
// the engine's own, after what was being done.

#include <stdexcept>

namespace zrv {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace zrv
