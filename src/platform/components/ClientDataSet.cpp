/*
 * Keeps a client-side table that is fetched from a remote server's AS_GetRecords call and held as
 * rows of Variants. order_ is a permutation of row indices sorted by the fields of the current
 * index definition, and pos_ is the cursor's place in order_, not a row number. TField objects
 * read and write the cursor's row through CurrentValue and SetCurrentValue. Edit, Append, Post and
 * Cancel form a small state machine in which editBuffer_ keeps the row as it was before editing,
 * and Post moves a row within order_ only when its key text changed.
 */
#include "platform/components/ClientDataSet.h"

#include "platform/Automation.h"
#include "platform/CodePage.h"
#include "platform/components/RemoteServer.h"

#include <algorithm>

namespace zrv {

namespace {

    // Splits a ';' list and trims each name, dropping empty ones; for example "A; B;;" gives A and
    // B. An empty list runs once and yields nothing.
    std::vector<std::string> SplitFieldNames(const std::string& list)
    {
        std::vector<std::string> names;
        size_t start = 0;
        // Using <= makes the text after the last separator get its own pass.
        while (start <= list.size()) {
            size_t end = list.find(';', start);
            if (end == std::string::npos)
                end = list.size();
            std::string name = Trim(list.substr(start, end - start));
            if (!name.empty())
                names.push_back(name);
            start = end + 1;
        }
        return names;
    }

    // Null and empty values become "", so they sort before any text; all keys compare as text,
    // which puts "10" before "9".
    std::string KeyText(const Variant& v) { return v.IsEmpty() || v.IsNull() ? "" : v.ToString(); }

} // namespace

// ---------------------------------------------------------------------------------------------

const TClassInfo& TIndexDef::StaticClassInfo()
{
    static const TClassInfo& info = TClassInfo::Define<TIndexDef>(
        "TIndexDef", TCollectionItem::StaticClassInfo(), [](TClassBuilder<TIndexDef>& c) {
            c.Text("Name", &TIndexDef::Name, &TIndexDef::SetName);
            c.Text("Fields", &TIndexDef::Fields, &TIndexDef::SetFields);
        });
    return info;
}

TIndexDef::TIndexDef(TCollection* collection)
    : TCollectionItem(collection)
{
}

void TIndexDef::SetName(const std::string& name)
{
    name_ = name;
    Changed();
}

void TIndexDef::SetFields(const std::string& fields)
{
    fields_ = fields;
    Changed();
}

const TClassInfo& TIndexDefs::StaticClassInfo()
{
    static const TClassInfo& info
        = TClassInfo::Define<TIndexDefs>("TIndexDefs", TCollection::StaticClassInfo());
    return info;
}

TIndexDefs::TIndexDefs(TClientDataSet* owner)
    : TCollection([](TCollection* c) { return new TIndexDef(c); })
    , owner_(owner)
{
    // Re-applying the current IndexName reorders an open data set whenever a definition changes.
    OnUpdate = [this](TCollectionItem*) {
        if (owner_)
            owner_->SetIndexName(owner_->IndexName());
    };
}

TIndexDef* TIndexDefs::Add(const std::string& name, const std::string& fields)
{
    auto* def = static_cast<TIndexDef*>(TCollection::Add());
    def->SetName(name);
    def->SetFields(fields);
    return def;
}

TIndexDef* TIndexDefs::Find(const std::string& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameText(Items(i)->Name(), name))
            return Items(i);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------

TField::TField(TClientDataSet* dataSet, std::string name, int index)
    : dataSet_(dataSet)
    , name_(std::move(name))
    , index_(index)
{
}

// Goes through the data set, so every field follows the cursor; at Eof this is an empty Variant.
Variant TField::Value() const { return dataSet_->CurrentValue(index_); }

void TField::SetValue(const Variant& value) { dataSet_->SetCurrentValue(index_, value); }

std::string TField::AsString() const { return KeyText(Value()); }

bool TField::IsNull() const
{
    const Variant v = Value();
    return v.IsEmpty() || v.IsNull();
}

// ---------------------------------------------------------------------------------------------

const TClassInfo& TClientDataSet::StaticClassInfo()
{
    static const TClassInfo& info = TClassInfo::Define<TClientDataSet>(
        "TClientDataSet", TComponent::StaticClassInfo(), [](TClassBuilder<TClientDataSet>& c) {
            c.Object<TIndexDefs>(
                "IndexDefs", &TClientDataSet::IndexDefs, &TClientDataSet::SetIndexDefs);
            c.Text("IndexName", &TClientDataSet::IndexName, &TClientDataSet::SetIndexName);
            c.Text("ProviderName", &TClientDataSet::ProviderName, &TClientDataSet::SetProviderName);
            c.Reference<TCustomRemoteServer>(
                "RemoteServer", &TClientDataSet::RemoteServer, &TClientDataSet::SetRemoteServer);
        });
    return info;
}

TClientDataSet::TClientDataSet(TComponent* owner)
    : TComponent(owner)
    , indexDefs_(std::make_unique<TIndexDefs>(this))
{
}

// Unregisters from the server so it holds no notification target for a destroyed data set.
TClientDataSet::~TClientDataSet() { SetRemoteServer(nullptr); }

void TClientDataSet::SetRemoteServer(TCustomRemoteServer* server)
{
    if (remoteServer_ == server)
        return;
    if (remoteServer_)
        remoteServer_->RemoveFreeNotification(this);
    remoteServer_ = server;
    if (remoteServer_)
        remoteServer_->FreeNotification(this);
}

void TClientDataSet::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // Drops the reference when the server is freed first, so Open then reports a missing provider.
    if (operation == TOperation::opRemove && component == remoteServer_)
        remoteServer_ = nullptr;
}

void TClientDataSet::SetIndexDefs(TIndexDefs* defs)
{
    // Copies the given definitions into the owned collection; a null pointer or the owned
    // collection itself is ignored.
    if (defs && defs != indexDefs_.get())
        indexDefs_->Assign(*defs);
}

void TClientDataSet::SetIndexName(const std::string& name)
{
    indexName_ = name;
    if (Active())
        Reorder();
}

std::vector<std::string> TClientDataSet::IndexFields() const
{
    // An empty or unknown index name yields no fields, which means the rows stay in load order.
    const TIndexDef* def = indexName_.empty() ? nullptr : indexDefs_->Find(indexName_);
    return def ? SplitFieldNames(def->Fields()) : std::vector<std::string> {};
}

void TClientDataSet::SetActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

void TClientDataSet::Open()
{
    if (Active())
        return;
    // The checks run in this order: a server reference, a connected dispatch object, then a
    // provider name.
    if (!remoteServer_)
        throw EDatabaseError(Name() + ": Missing data provider or data packet");
    const Variant server = remoteServer_->AppServer();
    const DispatchPtr object = server.Type() == varDispatch ? server.ToDispatch() : nullptr;
    if (!object)
        throw EDatabaseError(Name() + ": Remote server is not connected");
    if (providerName_.empty())
        throw EDatabaseError(Name() + ": Missing data provider or data packet");
    std::vector<Variant> args { Variant::Wide(providerName_) };
    LoadRecords(object->CallRef("AS_GetRecords", args));
}

void TClientDataSet::LoadRecords(const Variant& packet)
{
    // Closing first means a packet that fails to load leaves the data set closed.
    Close();
    // The packet must be an array of at least two items: the field names as an array, then the
    // rows; rows that are not an array count as none.
    if (!packet.IsArray() || packet.Count() < 2 || !packet.Items()[0].IsArray())
        throw EDatabaseError(Name() + ": the provider's records cannot be read");
    const Variant& names = packet.Items()[0];
    const Variant& rows = packet.Items()[1];
    std::vector<std::unique_ptr<TField>> fields;
    for (const Variant& n : names.Items())
        fields.push_back(
            std::make_unique<TField>(this, n.ToString(), static_cast<int>(fields.size())));
    std::vector<std::vector<Variant>> data;
    if (rows.IsArray()) {
        for (const Variant& row : rows.Items()) {
            if (!row.IsArray())
                throw EDatabaseError(Name() + ": the provider's records cannot be read");
            std::vector<Variant> values = row.Items();
            // Rows are fitted to the field count, so with 3 fields the row [1,2] becomes
            // [1,2,empty] and longer rows are cut.
            values.resize(fields.size());
            data.push_back(std::move(values));
        }
    }
    fields_ = std::move(fields);
    rows_ = std::move(data);
    // The state is set before Reorder because a failure there has to be undone by Close.
    state_ = TDataSetState::dsBrowse;
    try {
        Reorder();
    } catch (...) {
        Close(); // a data set whose index cannot be built is not open
        throw;
    }
}

void TClientDataSet::Close()
{
    state_ = TDataSetState::dsInactive;
    fields_.clear();
    rows_.clear();
    order_.clear();
    editBuffer_.clear();
    appending_ = false;
    pos_ = 0;
}

TField* TClientDataSet::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw EDatabaseError(Name() + ": field index out of range");
    return fields_[static_cast<size_t>(index)].get();
}

TField* TClientDataSet::FindField(const std::string& name) const
{
    for (const auto& f : fields_)
        if (SameText(f->FieldName(), name))
            return f.get();
    return nullptr;
}

TField* TClientDataSet::FieldByName(const std::string& name) const
{
    if (TField* f = FindField(name))
        return f;
    throw EDatabaseError(Name() + ": Field '" + name + "' not found");
}

void TClientDataSet::CheckActive() const
{
    if (!Active())
        throw EDatabaseError(Name() + ": Cannot perform this operation on a closed dataset");
}

const Variant& TClientDataSet::CurrentValue(int field) const
{
    CheckActive();
    static const Variant none;
    if (Eof())
        return none;
    // The reference points into rows_ and is valid only until the rows change.
    return rows_[order_[static_cast<size_t>(pos_)]][static_cast<size_t>(field)];
}

void TClientDataSet::SetCurrentValue(int field, const Variant& value)
{
    CheckActive();
    if (state_ != TDataSetState::dsEdit)
        throw EDatabaseError(Name() + ": Dataset not in edit or insert mode");
    // The new value goes straight into the row; editBuffer_ keeps the old values for Cancel and
    // for Post's key check.
    rows_[order_[static_cast<size_t>(pos_)]][static_cast<size_t>(field)] = value;
}

std::vector<int> TClientDataSet::IndexColumns() const
{
    std::vector<int> columns;
    for (const std::string& name : IndexFields()) {
        TField* f = FindField(name);
        // An index field that names no loaded field is an error, which also makes LoadRecords
        // close the data set.
        if (!f)
            throw EDatabaseError(Name() + ": Field '" + name + "' not found");
        columns.push_back(f->Index());
    }
    return columns;
}

bool TClientDataSet::Before(size_t a, size_t b, const std::vector<int>& columns) const
{
    for (int c : columns) {
        const std::string x = KeyText(rows_[a][static_cast<size_t>(c)]);
        const std::string y = KeyText(rows_[b][static_cast<size_t>(c)]);
        if (x != y)
            return x < y;
    }
    // Ties fall back to the row index, giving a strict order; for example rows 0 "B", 1 "A", 2 "A"
    // sort to 1, 2, 0.
    return a < b;
}

void TClientDataSet::Reorder()
{
    // rows_.size() marks Eof because no row index can equal it, so the cursor then goes to the
    // first row.
    const size_t current = Eof() ? rows_.size() : order_[static_cast<size_t>(pos_)];
    order_.resize(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i)
        order_[i] = i;
    const std::vector<int> columns = IndexColumns();
    if (!columns.empty())
        std::sort(order_.begin(), order_.end(),
            [&](size_t a, size_t b) { return Before(a, b, columns); });
    auto it = std::find(order_.begin(), order_.end(), current);
    // The cursor stays on the same row; in the example above, row 0 moves from position 0 to
    // position 2.
    pos_ = it == order_.end() ? 0 : static_cast<int>(it - order_.begin());
}

void TClientDataSet::First()
{
    CheckActive();
    pos_ = 0;
}

void TClientDataSet::Next()
{
    CheckActive();
    if (!Eof())
        ++pos_;
}

bool TClientDataSet::FindKey(const std::vector<Variant>& values)
{
    CheckActive();
    const std::vector<int> columns = IndexColumns();
    // A shorter key is allowed: with index "Name;City", {"Smith"} finds the first row whose Name
    // text is "Smith".
    if (columns.empty())
        throw EDatabaseError(Name() + ": No index currently active");
    if (values.size() > columns.size())
        throw EDatabaseError(Name() + ": Too many key values");
    std::vector<std::string> key;
    for (const Variant& v : values)
        key.push_back(KeyText(v));
    // The rows are in the index's order: the first whose leading fields are not below the key.
    auto compare = [&](size_t row) {
        for (size_t k = 0; k < key.size(); ++k) {
            const int c = KeyText(rows_[row][static_cast<size_t>(columns[k])]).compare(key[k]);
            if (c != 0)
                return c;
        }
        return 0;
    };
    // The binary search relies on order_ being sorted by the same columns and text comparison that
    // Reorder and Post use.
    const auto at = std::partition_point(
        order_.begin(), order_.end(), [&](size_t row) { return compare(row) < 0; });
    // On a miss the cursor does not move.
    if (at == order_.end() || compare(*at) != 0)
        return false;
    pos_ = static_cast<int>(at - order_.begin());
    return true;
}

void TClientDataSet::Edit()
{
    CheckActive();
    // A second Edit keeps the snapshot taken by the first.
    if (state_ == TDataSetState::dsEdit)
        return;
    if (Eof())
        throw EDatabaseError(Name() + ": Cannot modify an empty dataset");
    // The snapshot is taken before any field is written.
    editBuffer_ = rows_[order_[static_cast<size_t>(pos_)]];
    state_ = TDataSetState::dsEdit;
}

void TClientDataSet::Append()
{
    CheckActive();
    // An edit in progress is posted first, so at most one row is ever pending.
    if (state_ == TDataSetState::dsEdit)
        Post();
    // The new row is all empty values and sits at the end of order_ whatever the index; Post
    // places it.
    rows_.emplace_back(fields_.size());
    order_.push_back(rows_.size() - 1);
    pos_ = static_cast<int>(order_.size() - 1);
    editBuffer_.clear();
    appending_ = true;
    state_ = TDataSetState::dsEdit;
}

void TClientDataSet::Post()
{
    if (state_ != TDataSetState::dsEdit)
        return;
    // Only a row whose key changed moves; the others stay where the index has them.
    const size_t row = order_[static_cast<size_t>(pos_)];
    const std::vector<int> columns = IndexColumns();
    // An appended row always counts as moved, and because the loop stops when moved is true, the
    // cleared editBuffer_ is never read for it.
    bool moved = appending_;
    for (size_t i = 0; i < columns.size() && !moved; ++i) {
        const auto c = static_cast<size_t>(columns[i]);
        moved = KeyText(editBuffer_[c]) != KeyText(rows_[row][c]);
    }
    state_ = TDataSetState::dsBrowse;
    editBuffer_.clear();
    appending_ = false;
    if (!moved || columns.empty())
        return;
    // Without the row, order_ is still sorted, so lower_bound with the same comparator finds the
    // place that keeps it sorted.
    order_.erase(order_.begin() + pos_);
    const auto at = std::lower_bound(order_.begin(), order_.end(), row,
        [&](size_t a, size_t b) { return Before(a, b, columns); });
    pos_ = static_cast<int>(at - order_.begin());
    order_.insert(at, row); // the row keeps the cursor
}

void TClientDataSet::Cancel()
{
    if (state_ != TDataSetState::dsEdit)
        return;
    if (appending_) {
        // The appended row is the last in rows_, because any earlier Append would have posted
        // first.
        order_.erase(order_.begin() + pos_);
        rows_.pop_back();
        pos_ = 0;
    } else {
        // Restores every field from the snapshot, so the row's key and place in order_ are as they
        // were before Edit.
        rows_[order_[static_cast<size_t>(pos_)]] = editBuffer_;
    }
    editBuffer_.clear();
    appending_ = false;
    state_ = TDataSetState::dsBrowse;
}

} // namespace zrv
