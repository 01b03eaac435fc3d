#pragma once
// TSchemeStore: a window's condition schemes on its application server. It stores a scheme
// ("InsertConTable"), has the server select the user's schemes of the module ("LoadTable") and
// reads them into the window's data set from the provider, finds a loaded scheme by name, and
// deletes and renames schemes. Names and value texts go to the server in its text form and come
// back in the client's (the session's converter).
//
// Save, delete and rename answer the server's reply: empty on success, else why it failed. A
// call that cannot be made raises (AutomationError, VariantError, EDatabaseError).

#include "platform/Variant.h"

#include <string>
#include <vector>

namespace zrv {

class TClientDataSet;
struct TBaseSession;

struct TSchemeListRow {
    std::string name; // client text
    std::string createDate; // "yyyymmdd" as stored
};

struct TSchemeContent {
    std::string fieldList; // SCONDITION
    std::string valueText; // VCONDITION, client text
};

class TSchemeStore {
public:
    explicit TSchemeStore(const TBaseSession& session);

    TClientDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TClientDataSet* dataSet) { dataSet_ = dataSet; }

    // The name as the server stores it.
    std::string ServerName(const std::string& name) const;

    // On success a loaded list takes the scheme too, in its place: no need to load it again.
    std::string Save(const Variant& server, const std::string& name, const std::string& today,
        const std::string& fieldList, const std::string& valueText, bool replace) const;
    // Selects the user's schemes, reopens the data set and lists its rows in the data set's order.
    std::vector<TSchemeListRow> Load(const Variant& server);
    // The data set's row at its cursor.
    TSchemeListRow Current() const;
    // The loaded scheme of that name (the data set stays on its row); nothing when none is.
    bool Find(const std::string& name, TSchemeContent& content) const;
    std::string Delete(const Variant& server, const std::string& name) const;
    // On success the loaded row takes the new name as well.
    std::string Rename(
        const Variant& server, const std::string& oldName, const std::string& newName) const;

private:
    Variant Key(const std::string& name) const;

    const TBaseSession& session_;
    TClientDataSet* dataSet_ = nullptr;
};

} // namespace zrv
