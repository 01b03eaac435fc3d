#pragma once
// TClientDataSet: rows of named fields kept in memory, filled from a provider of an application
// server. Opening asks the server object of RemoteServer for the provider's records
// ("AS_GetRecords": [[column names], [[row values], ...]]); closing drops them. A cursor walks the
// rows in the order of the index named by IndexName (its fields joined by ";"), else in the
// order they came; FindKey moves it to the row whose first index fields hold the given values.
// Field values are changed between Edit and Post and stay in memory.
//
// Failures raise EDatabaseError with a text naming the data set (a server call that fails
// raises its own AutomationError).

#include "platform/Variant.h"
#include "platform/components/Collection.h"
#include "platform/components/Component.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zrv {

class TClientDataSet;
class TCustomRemoteServer;

class EDatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TIndexDef : public TCollectionItem {
public:
    explicit TIndexDef(TCollection* collection);
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name);
    const std::string& Fields() const { return fields_; } // "A;B;C"
    void SetFields(const std::string& fields);

private:
    std::string name_;
    std::string fields_;
};

class TIndexDefs : public TCollection {
public:
    explicit TIndexDefs(TClientDataSet* owner);
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    TIndexDef* Items(int index) const { return static_cast<TIndexDef*>(TCollection::Items(index)); }
    TIndexDef* Add(const std::string& name, const std::string& fields);
    TIndexDef* Find(const std::string& name) const; // without regard to case; nullptr: none

private:
    TClientDataSet* owner_;
};

// One column of the data set, read and written at the cursor's row.
class TField {
public:
    TField(TClientDataSet* dataSet, std::string name, int index);
    const std::string& FieldName() const { return name_; }
    int Index() const { return index_; }
    Variant Value() const;
    void SetValue(const Variant& value);
    std::string AsString() const; // empty for an empty or null value
    void SetAsString(const std::string& text) { SetValue(Variant::Wide(text)); }
    bool IsNull() const;

private:
    TClientDataSet* dataSet_;
    std::string name_;
    int index_;
};

enum class TDataSetState { dsInactive, dsBrowse, dsEdit };

class TClientDataSet : public TComponent {
public:
    explicit TClientDataSet(TComponent* owner);
    ~TClientDataSet() override;
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    const std::string& ProviderName() const { return providerName_; }
    void SetProviderName(const std::string& name) { providerName_ = name; }
    TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(TCustomRemoteServer* server);
    TIndexDefs* IndexDefs() const { return indexDefs_.get(); }
    void SetIndexDefs(TIndexDefs* defs);
    const std::string& IndexName() const { return indexName_; }
    void SetIndexName(const std::string& name);
    // The fields of the index in force, in order (empty without one).
    std::vector<std::string> IndexFields() const;

    bool Active() const { return state_ != TDataSetState::dsInactive; }
    void SetActive(bool active);
    TDataSetState State() const { return state_; }
    // Fills the data set from the provider; raises when the provider cannot be read.
    void Open();
    void Close();
    // Fills the data set from a records packet as a provider delivers it.
    void LoadRecords(const Variant& packet);

    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TField* Fields(int index) const;
    TField* FindField(const std::string& name) const; // without regard to case
    TField* FieldByName(const std::string& name) const; // raises when there is none

    int RecordCount() const { return static_cast<int>(rows_.size()); }
    bool IsEmpty() const { return rows_.empty(); }
    int RecNo() const { return Eof() ? -1 : pos_ + 1; } // 1-based position in the cursor's order
    void First();
    void Next();
    bool Eof() const { return pos_ >= static_cast<int>(order_.size()); }
    // Moves to the row whose first index fields equal `values`; false (cursor unchanged) when
    // none does. Raises without an index.
    bool FindKey(const std::vector<Variant>& values);

    void Edit();
    // Adds an empty row and edits it: Post keeps it in the index's order, Cancel drops it.
    void Append();
    // Ends editing; a row whose index fields changed moves to its place in the index's order.
    void Post();
    void Cancel();

    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TField;
    void CheckActive() const;
    const Variant& CurrentValue(int field) const;
    void SetCurrentValue(int field, const Variant& value);
    void Reorder();
    std::vector<int> IndexColumns() const;
    // Whether row `a` comes before row `b` in the order of `columns`; equal keys keep the rows'
    // own order.
    bool Before(size_t a, size_t b, const std::vector<int>& columns) const;

    std::string providerName_;
    TCustomRemoteServer* remoteServer_ = nullptr;
    std::unique_ptr<TIndexDefs> indexDefs_;
    std::string indexName_;
    TDataSetState state_ = TDataSetState::dsInactive;
    std::vector<std::unique_ptr<TField>> fields_;
    std::vector<std::vector<Variant>> rows_;
    std::vector<size_t> order_; // rows in the cursor's order
    int pos_ = 0;
    std::vector<Variant> editBuffer_; // the row as it was when editing began
    bool appending_ = false; // the row being edited is a new one
};

} // namespace zrv
