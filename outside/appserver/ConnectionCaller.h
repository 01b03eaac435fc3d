#pragma once
// Who is on the other end of one socket connection: the address it came from and, once it has
// signed in (or presented a ticket), the user and the hash of the session's ticket. Every object
// the connection creates shares this one record, so a sign-in on any of them holds for all.
// Objects made in the client's own process have none: there the host's user is the user.

#include <mutex>
#include <string>
#include <utility>

namespace zrv {

class TConnectionCaller {
public:
    explicit TConnectionCaller(std::string address)
        : address_(std::move(address))
    {
    }

    // The client's address, without its port.
    const std::string& Address() const { return address_; }

    struct Session {
        std::string user; // empty while not signed in
        std::string ticketHash;
    };
    Session Current() const
    {
        std::lock_guard guard(lock_);
        return session_;
    }
    void SignIn(std::string user, std::string ticketHash)
    {
        std::lock_guard guard(lock_);
        session_ = { std::move(user), std::move(ticketHash) };
    }
    void SignOut()
    {
        std::lock_guard guard(lock_);
        session_ = {};
    }

private:
    const std::string address_;
    mutable std::mutex lock_;
    Session session_;
};

} // namespace zrv
