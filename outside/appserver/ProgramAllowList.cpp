/*
 * Checks program codes against the program table of the server's database, reached through a pool
 * shared per database path, and edits that table. A code's form is checked first, and codes are
 * stored and compared in upper case.
 */
#include "ProgramAllowList.h"

#include "platform/CodePage.h"

#include <stdexcept>

namespace zrv {

TProgramAllowList::TProgramAllowList(const std::string& databasePath)
    : pool_(ReportStorePool::For(databasePath))
{
    // Taking a connection at once makes a database that cannot be opened fail here rather than on
    // first use.
    pool_->Acquire();
}

bool TProgramAllowList::IsPlainCode(const std::string& code)
{
    return !code.empty() && code.size() <= kMaxCodeLength
        && code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_")
        == std::string::npos;
}

std::string TProgramAllowList::RefusalIn(const ReportStore& store, const std::string& code)
{
    if (!IsPlainCode(code))
        return "程序代号 \"" + code + "\" 不是合法的程序代号（只能由字母、数字和下划线组成，不超过 "
            + std::to_string(kMaxCodeLength) + " 个字符）";
    if (!store.HasProgram(UpperCase(code)))
        return "程序代号 \"" + code + "\" 不在服务器的程序表中，不能在服务器上运行";
    return {};
}

std::string TProgramAllowList::Refusal(const std::string& code) const
{
    try {
        // Any error while reading becomes the refusal text, so Allows answers false instead of
        // throwing.
        return RefusalIn(*pool_->Acquire(), code);
    } catch (const std::exception& e) {
        return std::string("服务器的程序表无法读取：") + e.what();
    }
}

bool TProgramAllowList::Allows(const std::string& code) const { return Refusal(code).empty(); }

std::vector<std::string> TProgramAllowList::Modules() const { return pool_->Acquire()->Programs(); }

void TProgramAllowList::Add(const std::string& code)
{
    if (!IsPlainCode(code))
        throw std::invalid_argument("not a program code: \"" + code + "\"");
    // UpperCase makes "kvsr58" and "KVSR58" the same entry.
    pool_->Acquire()->AddProgram(UpperCase(code));
}

bool TProgramAllowList::Remove(const std::string& code)
{
    return pool_->Acquire()->RemoveProgram(UpperCase(code));
}

} // namespace zrv
