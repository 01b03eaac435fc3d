/*
 * Applies a chain of parsed form descriptions to a root component and its sub-components. Each
 * description is read in turn, ancestor first: it names the root, sets its properties, and creates
 * new child components or revisits inherited ones. Component references are queued and resolved
 * only in Finish, after every description has been read; published fields are then checked and
 * Loaded is called on each component that was put into the loading state. Any failure raises
 * EFormDescriptionError with the file and line of the entry, and Abandon takes the components back
 * out of the loading state.
 */
#include "platform/components/FormReader.h"

#include "platform/components/Bitmap.h"
#include "platform/components/Collection.h"
#include "platform/components/Component.h"
#include "platform/components/ComponentRef.h"
#include "platform/components/Control.h"
#include "platform/components/FormResources.h"
#include "platform/components/Properties.h"
#include "platform/components/Strings.h"
#include "platform/components/WinControl.h"

#include <vector>

namespace zrv {

namespace {

    // A reference property waiting for its target component. The file and line are kept because
    // file_ moves on as later descriptions are read.
    struct Fixup {
        TObject* object;
        const TPropInfo* prop;
        std::string target;
        std::string file;
        int line;
    };

    // Call Read once per description, then Finish once; call Abandon instead when either one
    // throws. loaded_ keeps every component this reader put into the loading state, in the order
    // they were first touched.
    class Reader {
    public:
        Reader(TComponent& root)
            : root_(root)
        {
        }

        void Read(const TFormDescription& d)
        {
            // Fail reports errors against file_, so it must name this description before anything
            // can fail.
            file_ = d.fileName;
            const TDescObject& o = d.root;
            // An ancestor description in the chain names an ancestor class, so a class the root
            // inherits from is accepted as well as the root's own class.
            if (!SameName(o.className, root_.ClassName()) && !root_.InheritsFrom(o.className))
                Fail(o.line,
                    "the description is for class " + o.className + ", not " + root_.ClassName());
            SetRootName(o);
            Touch(&root_);
            for (const TDescProperty& p : o.properties)
                ReadProperty(&root_, p);
            for (const TDescObject& child : o.children)
                ReadObject(child, &root_);
            // loaded_ also holds components from earlier descriptions, so their tab order is fixed
            // up again after each Read.
            for (TComponent* c : loaded_)
                if (auto* w = dynamic_cast<TWinControl*>(c))
                    w->FixupTabOrder();
        }

        void Finish()
        {
            // Resolving only now lets a reference name a component declared further down or in a
            // descendant description. The root is matched by its own name, because FindComponent
            // searches only the components the root owns.
            for (const Fixup& f : fixups_) {
                TComponent* target
                    = SameName(root_.Name(), f.target) ? &root_ : root_.FindComponent(f.target);
                file_ = f.file;
                if (!target)
                    Fail(f.line,
                        "property " + f.prop->Name + " refers to '" + f.target
                            + "', which does not exist");
                // The target must be of the property's class, for example a button for a property
                // declared as a button.
                if (!target->InheritsFrom(*f.prop->ClassType()))
                    Fail(f.line,
                        "property " + f.prop->Name + " needs a " + f.prop->ClassType()->Name()
                            + "; '" + f.target + "' is a " + target->ClassName());
                if (!f.prop->Set(f.object, static_cast<TObject*>(target)))
                    Fail(f.line,
                        "'" + f.target + "' cannot be assigned to property " + f.prop->Name);
            }
            // When CheckFields throws, Loaded has not run on any component and loaded_ is still
            // full, so Abandon can reset them all.
            CheckFields();
            // Loaded runs in the order the components were first touched; entries whose reference
            // is empty are skipped.
            for (const TComponentRef<TComponent>& c : loaded_)
                if (c)
                    c->Loaded();
            loaded_.clear();
        }

        // Every published field of the class names a component of its descriptions: an empty
        // field would otherwise be found only when a handler reached it.
        void CheckFields()
        {
            for (const TClassInfo* cls = &root_.ClassInfo(); cls; cls = cls->Parent())
                for (const TFieldInfo& f : cls->OwnFields())
                    if (!f.Get(&root_))
                        Fail(0,
                            "field '" + f.Name + "' of " + root_.ClassName()
                                + " has no component in the description");
        }

        void Abandon()
        {
            // Only the loading state is cleared; Loaded is not called, and created components stay
            // owned by the root.
            for (const TComponentRef<TComponent>& c : loaded_)
                if (c)
                    c->SetLoadingState(false);
            loaded_.clear();
        }

    private:
        [[noreturn]] void Fail(int line, const std::string& message)
        {
            throw EFormDescriptionError(file_, line, message);
        }

        // Only components that are not already loading are recorded. Each one therefore appears
        // once in loaded_, and a component that outside code put into the loading state is left
        // for that code to finish.
        void Touch(TComponent* c)
        {
            if (!c->Loading()) {
                c->SetLoadingState(true);
                loaded_.push_back(c);
            }
        }

        // If the root already has the name, nothing happens; otherwise the plain name is tried
        // first. If every suffix from _1 to _9999 is refused, the root keeps its current name and
        // no error is raised.
        void SetRootName(const TDescObject& o)
        {
            if (SameName(root_.Name(), o.name))
                return;
            if (root_.SetName(o.name))
                return;
            if (!TComponent::IsValidName(o.name))
                Fail(o.line, "'" + o.name + "' is not a valid component name");
            // Another form of the same owner has the name: number this one.
            for (int n = 1; n < 10000; ++n)
                if (root_.SetName(o.name + "_" + std::to_string(n)))
                    return;
        }

        // Every component is owned by the root, however deeply it is nested; parent only decides
        // placement. An inherited entry must find a component created by an ancestor description,
        // of the class it names. A new entry needs a unique, valid, non-empty name and a
        // registered class that can be created. When the root class publishes a field with that
        // name, the class must also fit the field's type.
        void ReadObject(const TDescObject& o, TComponent* parent)
        {
            TComponent* c = nullptr;
            if (o.inherited) {
                c = root_.FindComponent(o.name);
                if (!c)
                    Fail(o.line,
                        "inherited component '" + o.name + "' does not exist in the ancestor form");
                if (!c->InheritsFrom(o.className))
                    Fail(o.line,
                        "inherited component '" + o.name + "' is a " + c->ClassName() + ", not a "
                            + o.className);
            } else {
                if (root_.FindComponent(o.name))
                    Fail(o.line, "a component named '" + o.name + "' already exists");
                if (!TComponent::IsValidName(o.name) || o.name.empty())
                    Fail(o.line, "'" + o.name + "' is not a valid component name");
                const TClassInfo* cls = FindClass(o.className);
                if (!cls)
                    Fail(o.line, "class " + o.className + " is not registered");
                if (!cls->CanCreate())
                    Fail(o.line, "class " + o.className + " cannot be created");
                if (const TFieldInfo* field = root_.ClassInfo().FindField(o.name))
                    if (!cls->InheritsFrom(*field->ClassType()))
                        Fail(o.line,
                            "field '" + o.name + "' of " + root_.ClassName() + " is a "
                                + field->ClassType()->Name() + ", the description makes it a "
                                + o.className);
                c = Create(*cls, parent);
                // Touched right after creation, so a failure in naming or placing still leaves it
                // in loaded_ for Abandon.
                Touch(c);
                if (!c->SetName(o.name))
                    Fail(o.line, "'" + o.name + "' cannot be used as a component name");
                // Placement may fail only directly under the root, where the component is simply
                // owned by the form.
                if (!c->SetParentComponent(parent) && parent != &root_)
                    Fail(o.line,
                        "'" + o.name + "' (" + o.className + ") cannot be placed in '"
                            + parent->Name() + "'");
            }
            // For inherited components this puts them into the loading state; for new ones it is a
            // no-op.
            Touch(c);
            for (const TDescProperty& p : o.properties)
                ReadProperty(c, p);
            for (const TDescObject& child : o.children)
                ReadObject(child, c);
        }

        // A control's widget is made where the control goes.
        TComponent* Create(const TClassInfo& cls, TComponent* parent)
        {
            auto* into = dynamic_cast<TWinControl*>(parent);
            if (!into || !cls.InheritsFrom(TControl::StaticClassInfo()))
                return cls.Create(&root_);
            // The CreationParent object lives until the return, so cls.Create runs while it holds
            // the parent's client widget. Non-controls, and controls whose parent is not windowed,
            // are created without it.
            TControl::CreationParent where(into->ClientWidget());
            return cls.Create(&root_);
        }

        // Walks "Font.Name" to the object that holds the last property.
        TObject* WalkPath(TObject* obj, const TDescProperty& p, std::string& leaf)
        {
            // For "Font.Name": the segment "Font" must be an owned, non-reference class property
            // holding an object. obj becomes that object and leaf becomes "Name". A path without a
            // dot returns the owner unchanged.
            std::string_view rest = p.path;
            while (true) {
                size_t dot = rest.find('.');
                if (dot == std::string_view::npos) {
                    leaf = std::string(rest);
                    return obj;
                }
                std::string segment(rest.substr(0, dot));
                const TPropInfo* prop = obj->ClassInfo().FindProp(segment);
                if (!prop)
                    Fail(p.line, "unknown property '" + p.path + "' of " + obj->ClassName());
                if (prop->Kind != TTypeKind::Class || prop->IsReference)
                    Fail(p.line,
                        "property '" + segment + "' of " + obj->ClassName()
                            + " has no properties of its own");
                TObject* next = std::get<TObject*>(prop->Get(obj));
                if (!next)
                    Fail(p.line, "property '" + segment + "' of " + obj->ClassName() + " is empty");
                obj = next;
                rest = rest.substr(dot + 1);
            }
        }

        void ReadProperty(TObject* owner, const TDescProperty& p)
        {
            std::string leaf;
            TObject* obj = WalkPath(owner, p, leaf);
            const TPropInfo* prop = obj->ClassInfo().FindProp(leaf);
            // A string list may not publish Strings, so that path is handled here by replacing its
            // lines.
            if (!prop && SameName(leaf, "Strings") && dynamic_cast<TStrings*>(obj)) {
                SetLines(static_cast<TStrings*>(obj), p);
                return;
            }
            if (!prop)
                Fail(p.line, "unknown property '" + p.path + "' of " + obj->ClassName());
            // Owned class properties are filled in place rather than assigned, so they may be
            // read-only.
            if (!prop->Writable() && !(prop->Kind == TTypeKind::Class && !prop->IsReference))
                Fail(p.line, "property '" + p.path + "' of " + obj->ClassName() + " is read-only");
            Assign(obj, *prop, p);
        }

        void SetLines(TStrings* list, const TDescProperty& p)
        {
            // The whole list is replaced; an error on an item reports the item's own line.
            if (p.value.kind != TDescValue::Kind::List)
                Fail(p.line, "a list of strings ( 'a' 'b' ) is expected for '" + p.path + "'");
            std::vector<std::string> lines;
            for (const TDescValue& item : p.value.items) {
                if (item.kind != TDescValue::Kind::String)
                    Fail(item.line,
                        "a string is expected in the list of '" + p.path + "', found "
                            + item.Describe());
                lines.push_back(item.text);
            }
            list->SetStrings(lines);
        }

        [[noreturn]] void BadValue(
            const TDescProperty& p, const TPropInfo& prop, const std::string& why = {})
        {
            // The value's own line is used when it is known, otherwise the property's line.
            Fail(p.value.line ? p.value.line : p.line,
                p.value.Describe() + " is not a valid value for " + TypeKindName(prop.Kind)
                    + " property '" + p.path + "'" + (why.empty() ? "" : " (" + why + ")"));
        }

        void Set(TObject* obj, const TPropInfo& prop, const TDescProperty& p, const PropValue& v)
        {
            // A setter that returns false is reported as a bad value with "(refused)".
            if (!prop.Set(obj, v))
                BadValue(p, prop, "refused");
        }

        void Assign(TObject* obj, const TPropInfo& prop, const TDescProperty& p)
        {
            const TDescValue& v = p.value;
            using K = TDescValue::Kind;
            switch (prop.Kind) {
            case TTypeKind::Integer: {
                int64_t n = 0;
                // Besides an integer literal, an identifier is accepted when the property carries
                // an ident map that translates it.
                if (v.kind == K::Integer)
                    n = v.integer;
                else if (v.kind == K::Ident && prop.Idents && prop.Idents->ToInt(v.text, n)) {
                } else
                    BadValue(p, prop);
                Set(obj, prop, p, n);
                return;
            }
            case TTypeKind::Enumeration: {
                if (v.kind != K::Ident)
                    BadValue(p, prop, "one of " + EnumNames(prop));
                // ValueOf gives a negative number for a name that is not in the enumeration.
                int n = prop.Enum->ValueOf(v.text);
                if (n < 0)
                    BadValue(p, prop, "one of " + EnumNames(prop));
                Set(obj, prop, p, int64_t(n));
                return;
            }
            case TTypeKind::Set: {
                int64_t bits = 0;
                // Each name sets the bit at its value: names valued 0 and 2 give 1|4 = 5, and an
                // empty set gives 0.
                if (v.kind == K::Set) {
                    for (const std::string& name : v.names) {
                        int n = prop.Enum->ValueOf(name);
                        if (n < 0)
                            BadValue(p, prop, "'" + name + "' is not one of " + EnumNames(prop));
                        bits |= int64_t(1) << n;
                    }
                } else
                    BadValue(p, prop, "a set [...] is expected");
                Set(obj, prop, p, bits);
                return;
            }
            case TTypeKind::Float:
                // An integer literal is also accepted and converted to double.
                if (v.kind == K::Float)
                    Set(obj, prop, p, v.number);
                else if (v.kind == K::Integer)
                    Set(obj, prop, p, static_cast<double>(v.integer));
                else
                    BadValue(p, prop);
                return;
            case TTypeKind::String:
                // Binary data is accepted as text too.
                if (v.kind == K::String || v.kind == K::Binary)
                    Set(obj, prop, p, v.text);
                else
                    BadValue(p, prop, "texts are written in single quotes");
                return;
            case TTypeKind::Class:
                AssignClass(obj, prop, p);
                return;
            case TTypeKind::Method: {
                if (v.kind != K::Ident)
                    BadValue(p, prop, "the name of a handler is expected");
                // nil clears the event with an empty value.
                if (SameName(v.text, "nil")) {
                    Set(obj, prop, p, PropValue {});
                    return;
                }
                // Handlers are looked up on the root's class and bound to the root, whatever
                // object owns the event; the signature must match exactly.
                const THandlerInfo* h = root_.ClassInfo().FindHandler(v.text);
                if (!h)
                    Fail(v.line,
                        "handler '" + v.text + "' for " + p.path + " is not published by "
                            + root_.ClassName());
                if (h->Signature != prop.EventType)
                    Fail(v.line, "handler '" + v.text + "' does not fit event " + p.path);
                Set(obj, prop, p, h->Bind(&root_));
                return;
            }
            }
        }

        void AssignClass(TObject* obj, const TPropInfo& prop, const TDescProperty& p)
        {
            const TDescValue& v = p.value;
            using K = TDescValue::Kind;
            // A reference to nil is set at once; any other name is queued for Finish.
            if (prop.IsReference) {
                if (v.kind != K::Ident)
                    BadValue(p, prop, "the name of a component is expected");
                if (SameName(v.text, "nil"))
                    Set(obj, prop, p, static_cast<TObject*>(nullptr));
                else
                    fixups_.push_back(Fixup { obj, &prop, v.text, file_, v.line });
                return;
            }
            // Owned objects are filled in place: a string list takes lines, a collection has its
            // items replaced, and a bitmap loads binary data. Any other class cannot be given a
            // value here.
            TObject* target = std::get<TObject*>(prop.Get(obj));
            if (!target)
                Fail(p.line, "property '" + p.path + "' of " + obj->ClassName() + " is empty");
            if (auto* list = dynamic_cast<TStrings*>(target)) {
                SetLines(list, p);
                return;
            }
            if (auto* coll = dynamic_cast<TCollection*>(target)) {
                if (v.kind != K::Collection)
                    BadValue(p, prop, "a collection < item ... end > is expected");
                coll->BeginUpdate();
                // Existing items are cleared, then one item is added per description entry and its
                // properties are read into it.
                coll->Clear();
                for (const auto& item : v.collection) {
                    TCollectionItem* ci = coll->Add();
                    for (const TDescProperty& ip : item)
                        ReadProperty(ci, ip);
                }
                coll->EndUpdate();
                return;
            }
            if (auto* bmp = dynamic_cast<TBitmap*>(target)) {
                if (v.kind != K::Binary || !bmp->LoadFromData(v.text))
                    BadValue(p, prop, "picture data { ... } in a format Qt reads is expected");
                return;
            }
            BadValue(p, prop, "set its properties one by one");
        }

        static std::string EnumNames(const TPropInfo& prop)
        {
            std::string s;
            // At most 12 names are listed; with 15 names the first 12 are followed by ", ...".
            for (size_t i = 0; i < prop.Enum->Names.size() && i < 12; ++i)
                s += (i ? ", " : "") + prop.Enum->Names[i];
            if (prop.Enum->Names.size() > 12)
                s += ", ...";
            return s;
        }

        TComponent& root_;
        std::string file_;
        std::vector<TComponentRef<TComponent>> loaded_;
        std::vector<Fixup> fixups_;
    };

} // namespace

// chain must be ordered ancestor first. On any exception the reader leaves the loading state
// before the error is rethrown.
void LoadFormDescription(TComponent& root, const std::vector<const TFormDescription*>& chain)
{
    Reader reader(root);
    try {
        for (const TFormDescription* d : chain)
            reader.Read(*d);
        reader.Finish();
    } catch (...) {
        reader.Abandon();
        throw;
    }
}

void LoadFormDescriptions(TComponent& root)
{
    std::vector<const TFormDescription*> chain; // most specific first
    // Walks from the root's class toward its ancestors. Classes without a description are skipped,
    // and the walk stops at the first description that is not inherited. For an inherited TB
    // description over a plain TA description, the chain is [TB, TA].
    for (const TClassInfo* cls = &root.ClassInfo(); cls; cls = cls->Parent()) {
        const TFormDescription* d = FormResources::Find(cls->Name());
        if (!d)
            continue;
        chain.push_back(d);
        if (!d->root.inherited)
            break;
    }
    // Without any description the root is left as constructed.
    if (chain.empty())
        return;
    // The last description collected must be a full one; if it is still inherited, no ancestor
    // description exists.
    if (chain.back()->root.inherited)
        throw EFormDescriptionError(chain.back()->fileName, chain.back()->root.line,
            "inherited description of " + chain.back()->root.className
                + " has no ancestor description");
    // Reversed into ancestor-first order, for example [TA, TB].
    std::vector<const TFormDescription*> ordered(chain.rbegin(), chain.rend());
    LoadFormDescription(root, ordered);
}

} // namespace zrv
