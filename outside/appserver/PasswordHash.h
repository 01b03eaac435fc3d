#pragma once
// Passwords and session tickets as the server keeps them. A password is kept only as its salted
// Argon2id hash (libsodium's text form, which carries salt and cost); a ticket is 256 random bits
// handed to the client as 64 hexadecimal digits and kept only as its BLAKE2b hash, so that a copy
// of the database signs nobody in. Hashing a password takes 64 MiB for a moment: at most
// kConcurrentHashes run at once, whatever the number of callers.

#include <exception>
#include <string>

namespace zrv {

class PasswordError : public std::exception {
public:
    explicit PasswordError(std::string text)
        : text_(std::move(text))
    {
    }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

struct TPasswordLimits {
    static constexpr size_t kMaxBytes = 256;
    static constexpr int kConcurrentHashes = 2;
};

// Why `password` cannot be a password (empty, too long); empty when it can.
std::string PasswordProblem(const std::string& password);
// The stored form of a password; raises PasswordError when hashing fails (out of memory).
std::string HashPassword(const std::string& password);
// Whether `password` is the one `hash` was made from; false for a hash that cannot be read. A
// missing hash (empty) costs as much as a real one, so that the answer's time does not tell
// whether the user exists.
bool PasswordMatches(const std::string& hash, const std::string& password);

// A new ticket: 64 hexadecimal digits from the system's random source.
std::string NewTicket();
// Whether `text` has the form of a ticket.
bool IsTicketText(const std::string& text);
// The form a ticket is stored and looked up in.
std::string TicketHash(const std::string& ticket);

} // namespace zrv
