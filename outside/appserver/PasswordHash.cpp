/*
 * Hashes and checks passwords in libsodium's Argon2id text form, and makes and hashes random
 * session tickets. Each entry point first makes sure libsodium has started. Hashing and checking a
 * password each hold one of a process-wide set of slots while they run, so callers beyond the
 * limit wait.
 */
#include "PasswordHash.h"

#include <sodium.h>

#include <semaphore>
#include <stdexcept>

namespace zrv {

namespace {

    void NeedSodium()
    {
        // A function-local static runs sodium_init once, even with several threads; a failed start
        // is remembered and every later call throws.
        static const bool ready = sodium_init() >= 0;
        if (!ready)
            throw PasswordError("The password routines cannot start (libsodium)");
    }

    std::counting_semaphore<TPasswordLimits::kConcurrentHashes>& HashSlots()
    {
        static std::counting_semaphore<TPasswordLimits::kConcurrentHashes> slots(
            TPasswordLimits::kConcurrentHashes);
        return slots;
    }

    // Holds one of the hashing slots for a scope.
    class HashSlot {
    public:
        // Acquire blocks while all kConcurrentHashes slots are held; the destructor gives the slot
        // back even when the hash throws.
        HashSlot() { HashSlots().acquire(); }
        ~HashSlot() { HashSlots().release(); }
        HashSlot(const HashSlot&) = delete;
        HashSlot& operator=(const HashSlot&) = delete;
    };

    std::string Hex(const unsigned char* bytes, size_t size)
    {
        // sodium_bin2hex writes a terminating zero, hence the extra byte that pop_back drops: 32
        // bytes give 64 digits.
        std::string text(size * 2 + 1, '\0');
        sodium_bin2hex(text.data(), text.size(), bytes, size);
        text.pop_back();
        return text;
    }

    // What an unknown user's password is checked against, so that it costs a real check.
    const std::string& StandInHash()
    {
        // Made on first use with the same cost settings, so checking against it takes as long as
        // checking against a stored hash.
        static const std::string hash = HashPassword("no such user");
        return hash;
    }

} // namespace

std::string PasswordProblem(const std::string& password)
{
    if (password.empty())
        return "The password is empty";
    if (password.size() > TPasswordLimits::kMaxBytes)
        return "The password is longer than " + std::to_string(TPasswordLimits::kMaxBytes)
            + " bytes";
    return {};
}

std::string HashPassword(const std::string& password)
{
    NeedSodium();
    char out[crypto_pwhash_STRBYTES];
    HashSlot slot;
    if (crypto_pwhash_str_alg(out, password.data(), password.size(),
            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
            crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw PasswordError("The password cannot be hashed: not enough memory");
    return out;
}

bool PasswordMatches(const std::string& hash, const std::string& password)
{
    NeedSodium();
    const std::string& checked = hash.empty() ? StandInHash() : hash;
    // crypto_pwhash_str_verify reads a zero-terminated string that must fit in
    // crypto_pwhash_STRBYTES.
    if (checked.size() >= crypto_pwhash_STRBYTES)
        return false;
    if (password.size() > TPasswordLimits::kMaxBytes)
        return false;
    HashSlot slot;
    return crypto_pwhash_str_verify(checked.c_str(), password.data(), password.size()) == 0
        && !hash.empty();
}

std::string NewTicket()
{
    NeedSodium();
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    std::string ticket = Hex(bytes, sizeof bytes);
    sodium_memzero(bytes, sizeof bytes);
    return ticket;
}

bool IsTicketText(const std::string& text)
{
    if (text.size() != 64)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

std::string TicketHash(const std::string& ticket)
{
    NeedSodium();
    unsigned char digest[crypto_generichash_BYTES];
    // Unkeyed BLAKE2b with crypto_generichash_BYTES of output, written out as twice that many hex
    // digits.
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(ticket.data()),
        ticket.size(), nullptr, 0);
    return Hex(digest, sizeof digest);
}

} // namespace zrv
