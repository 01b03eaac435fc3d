/*
 * Hands out ReportStore connections to a database path, with at most max_ open at once and up to
 * keep_ kept idle for reuse. For returns one pool per path while anyone holds it. Acquire gives a
 * Lease whose destructor returns the store through GiveBack, and GiveBack wakes one waiter.
 */
#include "ReportStorePool.h"

#include <map>

namespace zrv {

std::shared_ptr<ReportStorePool> ReportStorePool::For(const std::string& path)
{
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<ReportStorePool>> pools;
    const std::lock_guard lock(mutex);
    // operator[] creates an empty slot for a new path, which lock() turns into a fresh pool.
    std::weak_ptr<ReportStorePool>& slot = pools[path];
    auto pool = slot.lock();
    if (!pool) {
        pool = std::make_shared<ReportStorePool>(path);
        slot = pool;
    }
    // Forget pools nobody holds any more.
    std::erase_if(pools, [](const auto& entry) { return entry.second.expired(); });
    return pool;
}

ReportStorePool::ReportStorePool(std::string path, size_t maxConnections, size_t keptIdle)
    : path_(std::move(path))
    , max_(maxConnections == 0 ? 1 : maxConnections)
    , keep_(keptIdle)
{
}

ReportStorePool::Lease::Lease(ReportStorePool& pool, std::unique_ptr<ReportStore> store)
    : pool_(&pool)
    , store_(std::move(store))
{
}

ReportStorePool::Lease::Lease(Lease&& other) noexcept
    : pool_(other.pool_)
    , store_(std::move(other.store_))
{
}

ReportStorePool::Lease::~Lease()
{
    // A moved-from lease holds no store and returns nothing.
    if (store_)
        pool_->GiveBack(std::move(store_));
}

ReportStorePool::Lease ReportStorePool::Acquire()
{
    {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [this] { return !idle_.empty() || open_ < max_; });
        if (!idle_.empty()) {
            // Reuses the most recently returned idle store.
            auto store = std::move(idle_.back());
            idle_.pop_back();
            return Lease(*this, std::move(store));
        }
        // The slot is reserved under the lock, but the store opens outside it, so a slow open does
        // not block other callers.
        ++open_; // this caller's connection, counted while it opens
    }
    try {
        return Lease(*this, std::make_unique<ReportStore>(path_));
    } catch (...) {
        {
            const std::lock_guard lock(mutex_);
            // Releases the reserved slot and wakes a waiter, so a failed open never reduces
            // capacity.
            --open_;
        }
        freed_.notify_one();
        throw;
    }
}

void ReportStorePool::GiveBack(std::unique_ptr<ReportStore> store)
{
    {
        const std::lock_guard lock(mutex_);
        // A store that is not kept is destroyed when `store` goes out of scope.
        if (idle_.size() < keep_) {
            idle_.push_back(std::move(store));
        } else {
            --open_;
        }
    }
    freed_.notify_one();
    // A connection beyond the idle ones is closed here, outside the lock.
}

size_t ReportStorePool::OpenCount() const
{
    const std::lock_guard lock(mutex_);
    return open_;
}

} // namespace zrv
