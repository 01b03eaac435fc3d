#include "SqlStatement.h"

namespace zrv {

SqlStatement::SqlStatement(SqlConnection& db, const std::string& sql)
    : cursor_(db.Prepare(sql))
{
}

SqlStatement& SqlStatement::Bind(const std::string& text)
{
    cursor_->BindText(++next_, text);
    return *this;
}

SqlStatement& SqlStatement::Bind(int64_t value)
{
    cursor_->BindInt(++next_, value);
    return *this;
}

SqlStatement& SqlStatement::BindBlob(const std::string& bytes)
{
    cursor_->BindBlob(++next_, bytes);
    return *this;
}

SqlStatement& SqlStatement::Reset()
{
    cursor_->Reset();
    next_ = 0;
    return *this;
}

SqlTransaction::SqlTransaction(SqlConnection& db)
    : db_(db)
{
    db_.Begin();
}

SqlTransaction::~SqlTransaction()
{
    if (!done_)
        db_.Rollback();
}

void SqlTransaction::Commit()
{
    db_.Commit();
    done_ = true;
}

} // namespace zrv
