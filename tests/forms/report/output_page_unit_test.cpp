// The output page as a unit: a page of its own over the module window's controls, answering the
// host's demo data.

#include "ReportTestSupport.h"

#include "controls/BtChkBox.h"
#include "controls/F2Button.h"
#include "platform/components/ComboBox.h"
#include "platform/components/Edit.h"

namespace zrv::test {
namespace {

    using TGroup = TOutputPage::TGroup;

    // Opens the module window, then builds the page over its controls and resets it, so each test
    // starts from a freshly reset page.
    struct OutputPageUnit : ReportFixture {
        void SetUp() override
        {
            ReportFixture::SetUp();
            Open();
            page = std::make_unique<TOutputPage>(*form, *form);
            page->Reset();
        }
        void TearDown() override
        {
            // The page is dropped before the base teardown runs.
            page.reset();
            ReportFixture::TearDown();
        }
        std::unique_ptr<TOutputPage> page;
    };

    // Each case clicks the HTML box and reads the flags back, with view, HTML and print worth 1, 2
    // and 4. For example, HTML and print checked gives 2 + 4 = 6.
    TEST_F(OutputPageUnit, TheFlagsFollowTheBoxesAndTheLastOneStays)
    {
        const struct {
            bool view, html, print;
            uint8_t flags;
        } cases[] = {
            { true, false, false, 1 },
            { true, true, false, 3 },
            { false, false, true, 4 },
            { false, true, true, 6 },
        };
        for (const auto& c : cases) {
            form->chkView->SetChecked(c.view);
            form->chkHTML->SetChecked(c.html);
            form->chkDirectPrint->SetChecked(c.print);
            page->OutputClicked(form->chkHTML);
            EXPECT_EQ(page->OutputFlags(), c.flags);
        }
        // With all three boxes cleared, the page shows one message, checks the clicked box again
        // and keeps the flags of the last case, 6.
        dialogs->Clear();
        form->chkView->SetChecked(false);
        form->chkHTML->SetChecked(false);
        form->chkDirectPrint->SetChecked(false);
        page->OutputClicked(form->chkHTML);
        EXPECT_EQ(dialogs->Messages().size(), 1u);
        EXPECT_TRUE(form->chkHTML->Checked()) << "the box just cleared is checked again";
        EXPECT_EQ(page->OutputFlags(), 6) << "the flags kept";
    }

    // Each group or control is one entry: its name goes into the labels array and its settings
    // into the values array at the same index.
    TEST_F(OutputPageUnit, TheRequestEntriesCarryBothGroupsAndTheDateFormat)
    {
        page->LoadDefaults();
        form->chkNoteEPPrint->SetChecked(true);
        form->chkSignInEPPrint->SetChecked(false);
        form->cboDateType->SetItemIndex(1);
        Variant labels = Variant::Array(1, 3);
        Variant values = Variant::Array(1, 3);
        page->FillLabels(labels, 0);
        page->FillValues(values, 0);
        EXPECT_EQ(labels[1][1].ToString(), "grpSignIn");
        EXPECT_EQ(labels[2][1].ToString(), "grpNote");
        EXPECT_EQ(labels[3][1].ToString(), "cboDateType");
        EXPECT_FALSE(values[1][1].ToBool());
        EXPECT_TRUE(values[2][1].ToBool());
        EXPECT_EQ(values[2][2].ToString(), form->edNoteID->Text());
        EXPECT_EQ(values[2][3].ToString(), "本报表仅供内部参考");
        EXPECT_EQ(values[3][0].ToInt(), 2);
        EXPECT_EQ(values[3][1].ToString(), form->cboDateType->Items()->Get(1));
        // The scheme string lists the saved fields as name and property pairs, each ending in a
        // semicolon.
        EXPECT_NE(page->SchemeFields().find("edNoteID.text;"), std::string::npos);
        EXPECT_NE(page->SchemeFields().find("chkSignInEPPrint.checked;"), std::string::npos);
    }

    TEST_F(OutputPageUnit, ANumberLeftFillsOrClearsItsGroupOnly)
    {
        page->LoadDefaults();
        const std::string signLine = form->edSignIn1->Text();
        // The page holding edNoteID is made active and the events are processed before focusing
        // it, so the focus can land on the edit.
        form->pgOption->SetActivePage(form->tsOption2);
        ProcessAll();
        form->edNoteID->SetFocus();
        ProcessAll();
        // Number "02" fills only the note lines; the sign-in line keeps its default.
        page->NumberEntered(form->edNoteID);
        form->edNoteID->SetText("02");
        page->NumberExit(TGroup::Note);
        EXPECT_EQ(form->edNote1->Text(), "请供应商于收到后七日内核对");
        EXPECT_EQ(form->edSignIn1->Text(), signLine);

        // An unknown number such as "99" gives one message and clears both the number and the note
        // lines.
        dialogs->Clear();
        page->NumberEntered(form->edNoteID);
        form->edNoteID->SetText("99");
        page->NumberExit(TGroup::Note);
        EXPECT_EQ(dialogs->Messages().size(), 1u);
        EXPECT_EQ(form->edNoteID->Text(), "");
        EXPECT_EQ(form->edNote1->Text(), "");
        EXPECT_EQ(form->edSignIn1->Text(), signLine);
        EXPECT_FALSE(page->LookUp(form->edNote1)) << "only the numbers are looked up";
    }

} // namespace
} // namespace zrv::test
