// Weak component references: they follow a component until it is destroyed, and never take a
// later component at the same address for the one that went.

#include "TestSupport.h"

#include "platform/components/ComponentRef.h"
#include "platform/components/Dialogs.h"
#include "platform/components/Edit.h"
#include "platform/components/Menus.h"
#include "platform/components/Properties.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace zrv;

namespace {

// Every object of such a class lives at one address: the next one takes the place of the last
// one freed, as the allocator often arranges on its own for objects of one size.
template <typename Base> class TSameSpot : public Base {
public:
    using Base::Base;
    static void* operator new(std::size_t size)
    {
        if (taken || size > sizeof(spot))
            throw std::bad_alloc();
        taken = true;
        return spot;
    }
    static void operator delete(void*) { taken = false; }
    static void* Spot() { return spot; }

private:
    alignas(std::max_align_t) static inline unsigned char spot[sizeof(Base)];
    static inline bool taken = false;
};

TEST(ComponentRef, AComponentAtTheAddressOfAFreedOneIsNotTakenForIt)
{
    using TSpot = TSameSpot<TComponent>;
    struct Case {
        const char* how;
        void (*end)(TComponent* first, TComponent* owner);
    } cases[] = {
        { "freed", [](TComponent* first, TComponent*) { first->Free(); } },
        { "freed with its owner", [](TComponent*, TComponent* owner) { owner->Free(); } },
        { "freed by its owner",
            [](TComponent*, TComponent* owner) { owner->DestroyComponents(); } },
    };
    for (const Case& c : cases) {
        auto* owner = new TComponent(nullptr);
        TComponentRef<TComponent> owned(owner);
        auto* first = new TSpot(owner);
        TComponentRef<TComponent> ref(first);
        EXPECT_EQ(ref, first) << c.how;
        c.end(first, owner);
        auto* second = new TSpot(nullptr);
        ASSERT_EQ(static_cast<void*>(second), TSpot::Spot()) << c.how;
        EXPECT_EQ(ref, nullptr) << c.how;
        TComponentRef<TComponent> again(second);
        EXPECT_EQ(again, second) << c.how;
        second->Free();
        EXPECT_EQ(again, nullptr) << c.how;
        if (owned)
            owner->Free();
    }
}

TEST(ComponentRef, CopiesMovesAndReassignmentsFollowTheirOwnTarget)
{
    auto* a = new TComponent(nullptr);
    auto* b = new TComponent(nullptr);
    TComponentRef<TComponent> ra(a);
    TComponentRef<TComponent> copy(ra);
    TComponentRef<TComponent> moved(std::move(copy));
    TComponentRef<TComponent> other;
    EXPECT_EQ(other, nullptr);
    other = ra;
    other = b; // pointing elsewhere stops following a
    EXPECT_EQ(moved, a);
    std::vector<TComponentRef<TComponent>> many(40, ra); // grown and copied around
    many.emplace_back(b);
    a->Free();
    EXPECT_EQ(ra, nullptr);
    EXPECT_EQ(moved, nullptr);
    EXPECT_EQ(other, b);
    for (size_t i = 0; i < 40; ++i)
        EXPECT_EQ(many[i], nullptr) << i;
    EXPECT_EQ(many.back(), b);
    many.clear();
    ra = b; // a cleared reference can be pointed again
    other.Reset();
    b->Free();
    EXPECT_EQ(ra, nullptr);
}

TEST(ComponentRef, AReferenceThatGoesFirstLeavesNothingBehind)
{
    // The component must not tell a reference that no longer exists (ASan would see it).
    auto* target = new TComponent(nullptr);
    {
        TComponentRef<TComponent> ref(target);
        TComponentRef<TComponent> second(target);
    }
    target->Free();
}

TEST(ComponentRef, AReferenceDroppedWhileItsComponentIsBeingFreedIsNotTold)
{
    // Someone who hears of the end first drops a reference to the same component: the
    // component must not tell the reference that is gone.
    struct Holder : TComponent {
        using TComponent::TComponent;
        std::unique_ptr<TComponentRef<TComponent>> ref;
        std::vector<std::string>* log = nullptr;
        void Notification(TComponent* c, TOperation op) override
        {
            TComponent::Notification(c, op);
            if (op == TOperation::opRemove && ref && *ref == c) {
                log->push_back("told");
                ref.reset();
            }
        }
    };
    std::vector<std::string> log;
    auto* target = new TComponent(nullptr);
    auto* holder = new Holder(nullptr);
    holder->log = &log;
    target->FreeNotification(holder); // told first
    holder->ref = std::make_unique<TComponentRef<TComponent>>(target);
    target->Free();
    EXPECT_EQ(log, (std::vector<std::string> { "told" }));
    holder->Free();
}

TEST(ComponentRef, AModalFormReplacedAtItsAddressIsNotTakenForTheOneThatRan)
{
    // The form's script frees it and opens another form that lands where it was: the
    // presenter answers Cancel and leaves the newcomer alone.
    EnsureApplication();
    using TSpotForm = TSameSpot<TForm>;
    auto dialogs = std::make_shared<TScriptedDialogPresenter>();
    TScopedDialogPresenter scope(dialogs);
    std::vector<std::string> log;
    TCustomForm* second = nullptr;
    dialogs->QueueForm([&](TCustomForm& f) {
        f.Free();
        second = CreateForm<TSpotForm>();
        second->OnClose = TCloseEvent([&](TObject*, TCloseAction&) { log.push_back("close"); });
    });
    TCustomForm* first = CreateForm<TSpotForm>();
    EXPECT_EQ(dialogs->ShowModal(*first), mrCancel);
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
    EXPECT_TRUE(log.empty()) << "the newcomer was closed as if it had run";
    EXPECT_EQ(second->ModalResult(), mrNone);
    second->Free();
}

TEST(ComponentRef, ComponentsGivenAsNumbersMustBelongToTheObjectsTree)
{
    EnsureApplication();
    TOwned<TForm> form(CreateForm<TForm>());
    auto* edit = new TEdit(form.get());
    auto* mine = new TPopupMenu(form.get());
    auto number = [](const void* p) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(p)); };
    EXPECT_TRUE(SetOrdProp(edit, "PopupMenu", number(mine)));
    EXPECT_EQ(edit->PopupMenu(), mine);

    using TSpotMenu = TSameSpot<TPopupMenu>;
    auto* gone = new TSpotMenu(form.get());
    const int64_t goneNumber = number(gone);
    gone->Free();
    auto* stranger = new TSpotMenu(nullptr); // where the freed menu was, but not the form's
    ASSERT_EQ(number(stranger), goneNumber);
    EXPECT_FALSE(SetOrdProp(edit, "PopupMenu", goneNumber));
    EXPECT_EQ(edit->PopupMenu(), mine);
    stranger->Free();
}

} // namespace
