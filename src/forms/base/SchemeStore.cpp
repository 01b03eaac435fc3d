/*
 * Keeps a window's condition schemes in step between the application server and the client data
 * set that lists them. Each change goes to the server first through ServerCalls. Only when the
 * reply is empty and a data set is set and active do Save and Rename patch the matching row in
 * place. That row is located by the key of server-form name, user and module. Load has the server
 * select the schemes, then reopens the data set and copies each row out, while Find and Current
 * read the row at the cursor and turn texts back into client form through the session.
 */
#include "forms/base/SchemeStore.h"

#include "forms/base/BaseSession.h"
#include "forms/base/ServerCalls.h"
#include "platform/CodePage.h"
#include "platform/components/ClientDataSet.h"

namespace zrv {

TSchemeStore::TSchemeStore(const TBaseSession& session)
    : session_(session)
{
}

std::string TSchemeStore::ServerName(const std::string& name) const
{
    // Key, Save, Delete and Rename all pass names through here, so a name is always matched in the
    // same server form in which it was stored.
    return session_.ToDatabase(Variant(name)).ToString();
}

std::string TSchemeStore::Save(const Variant& server, const std::string& name,
    const std::string& today, const std::string& fieldList, const std::string& valueText,
    bool replace) const
{
    // Element 0 holds the server-form name and element 5 the server-form value text; the row
    // fields set below copy those two elements, so the loaded list holds exactly the text sent.
    const Variant scheme
        = Variant::ArrayOf({ Variant::Wide(ServerName(name)), Variant::Wide(session_.UserID),
            Variant::Wide(today), Variant::Wide(session_.ModuleID), Variant::Wide(fieldList),
            Variant::Wide(session_.ToDatabase(Variant(valueText)).ToString()), Variant(replace) });
    const std::string reply = ServerCalls::InsertConTable(server, scheme);
    // An error reply, or no open data set, leaves the loaded list untouched and only passes the
    // reply on.
    if (!reply.empty() || !dataSet_ || !dataSet_->Active())
        return reply;
    // The loaded list takes the scheme as the server stored it, without listing them all again.
    if (!dataSet_->FindKey(Key(name).Items())) {
        dataSet_->Append();
        dataSet_->FieldByName("NCONDITION")->SetAsString(scheme[0].ToString());
        dataSet_->FieldByName("CREATOR")->SetAsString(session_.UserID);
        dataSet_->FieldByName("PROGRAMME")->SetAsString(UpperCase(session_.ModuleID));
    } else {
        dataSet_->Edit();
    }
    dataSet_->FieldByName("CREATE_DATE")->SetAsString(today);
    dataSet_->FieldByName("SCONDITION")->SetAsString(fieldList);
    dataSet_->FieldByName("VCONDITION")->SetAsString(scheme[5].ToString());
    dataSet_->Post();
    return reply;
}

std::vector<TSchemeListRow> TSchemeStore::Load(const Variant& server)
{
    if (!dataSet_)
        throw EDatabaseError("No data set holds the schemes");
    ServerCalls::LoadTable(server, session_.UserID, session_.ModuleID);
    // Closing and reopening makes the data set fetch what LoadTable selected; after the loop the
    // cursor stands at the end.
    dataSet_->Close();
    dataSet_->Open();
    std::vector<TSchemeListRow> rows;
    for (dataSet_->First(); !dataSet_->Eof(); dataSet_->Next())
        rows.push_back(Current());
    return rows;
}

TSchemeListRow TSchemeStore::Current() const
{
    return {
        session_.FromDatabase(Variant(dataSet_->FieldByName("NCONDITION")->AsString())).ToString(),
        dataSet_->FieldByName("CREATE_DATE")->AsString()
    };
}

Variant TSchemeStore::Key(const std::string& name) const
{
    return Variant::ArrayOf({ Variant::Wide(ServerName(name)), Variant::Wide(session_.UserID),
        Variant::Wide(session_.ModuleID) });
}

bool TSchemeStore::Find(const std::string& name, TSchemeContent& content) const
{
    if (!dataSet_ || !dataSet_->Active())
        return false;
    // FindKey moves the cursor onto the found row, so the data set stays there after a successful
    // Find.
    if (!dataSet_->FindKey(Key(name).Items()))
        return false;
    content.fieldList = dataSet_->FieldByName("SCONDITION")->AsString();
    content.valueText
        = session_.FromDatabase(Variant(dataSet_->FieldByName("VCONDITION")->AsString()))
              .ToString();
    return true;
}

std::string TSchemeStore::Delete(const Variant& server, const std::string& name) const
{
    // Unlike Save and Rename, the loaded data set is not touched here, whatever the reply.
    return ServerCalls::DeleteConTable(
        server, ServerName(name), session_.UserID, session_.ModuleID);
}

std::string TSchemeStore::Rename(
    const Variant& server, const std::string& oldName, const std::string& newName) const
{
    const std::string reply = ServerCalls::ChangeConName(
        server, ServerName(oldName), ServerName(newName), session_.UserID, session_.ModuleID);
    if (!reply.empty() || !dataSet_ || !dataSet_->Active())
        return reply;
    // A renamed scheme that is not in the loaded list is not added; the server's rename stands
    // either way.
    if (dataSet_->FindKey(Key(oldName).Items())) {
        dataSet_->Edit();
        dataSet_->FieldByName("NCONDITION")->SetAsString(ServerName(newName));
        dataSet_->Post();
    }
    return reply;
}

} // namespace zrv
