#pragma once
// Database connections shared by the served objects of one process. A socket server creates one
// object per client; each used to open its own connection (and prepare the tables again), so a
// thousand clients meant three thousand descriptors. Every object on the same file now borrows a
// connection for one call and gives it back: at most `kMaxConnections` are open per file, the
// few kept idle are reused, and a caller finding all of them busy waits for one.

#include "ReportStore.h"

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zrv {

class ReportStorePool {
public:
    static constexpr size_t kMaxConnections = 8;
    static constexpr size_t kKeptIdle = 4;

    // The pool of the file at `path`, shared with every other holder in this process; it closes
    // its connections when the last holder lets it go.
    static std::shared_ptr<ReportStorePool> For(const std::string& path);

    explicit ReportStorePool(
        std::string path, size_t maxConnections = kMaxConnections, size_t keptIdle = kKeptIdle);
    ReportStorePool(const ReportStorePool&) = delete;
    ReportStorePool& operator=(const ReportStorePool&) = delete;

    // A connection for the length of one call, handed back when the lease ends.
    class Lease {
    public:
        Lease(ReportStorePool& pool, std::unique_ptr<ReportStore> store);
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&&) = delete;
        ~Lease();
        ReportStore* operator->() const { return store_.get(); }
        ReportStore& operator*() const { return *store_; }

    private:
        ReportStorePool* pool_;
        std::unique_ptr<ReportStore> store_;
    };

    // Raises StoreError when a new connection cannot be opened.
    Lease Acquire();

    const std::string& Path() const { return path_; }
    // Connections open now (lent and idle).
    size_t OpenCount() const;

private:
    void GiveBack(std::unique_ptr<ReportStore> store);

    std::string path_;
    size_t max_;
    size_t keep_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<ReportStore>> idle_;
    size_t open_ = 0;
};

} // namespace zrv
