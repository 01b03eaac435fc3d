/*
 * Registers every standard component class with the class registry, then installs the form
 * description loader and the dialog support. A function-local static runs this work on the first
 * call only, so later calls return at once.
 */
#include "platform/components/StandardClasses.h"

#include "platform/components/BitBtn.h"
#include "platform/components/CheckBox.h"
#include "platform/components/ClientDataSet.h"
#include "platform/components/ComboBox.h"
#include "platform/components/Dialogs.h"
#include "platform/components/Edit.h"
#include "platform/components/Form.h"
#include "platform/components/FormReader.h"
#include "platform/components/GroupBox.h"
#include "platform/components/ImageList.h"
#include "platform/components/Label.h"
#include "platform/components/ListView.h"
#include "platform/components/MaskEdit.h"
#include "platform/components/Memo.h"
#include "platform/components/Menus.h"
#include "platform/components/PageControl.h"
#include "platform/components/Panel.h"
#include "platform/components/SpeedButton.h"
#include "platform/components/SpinEdit.h"
#include "platform/components/Splitter.h"
#include "platform/components/StringGrid.h"
#include "platform/components/ToggleButton.h"
#include "platform/components/ToolBar.h"
#include "platform/components/TreeView.h"

namespace zrv {

void RegisterStandardClasses()
{
    // Under the language's rules for static locals, concurrent first calls wait for a single
    // initialization, and if the lambda throws, the next call tries again.
    static const bool done = [] {
        // Each entry's StaticClassInfo() builds its class info on first use, including the parent
        // class infos it passes along, before RegisterClass receives it.
        for (const TClassInfo* info : {
                 &TComponent::StaticClassInfo(),
                 &TForm::StaticClassInfo(),
                 &TPanel::StaticClassInfo(),
                 &TGroupBox::StaticClassInfo(),
                 &TLabel::StaticClassInfo(),
                 &TEdit::StaticClassInfo(),
                 &TMaskEdit::StaticClassInfo(),
                 &TMemo::StaticClassInfo(),
                 &TComboBox::StaticClassInfo(),
                 &TCheckBox::StaticClassInfo(),
                 &TRadioButton::StaticClassInfo(),
                 &TButton::StaticClassInfo(),
                 &TBitBtn::StaticClassInfo(),
                 &TSpeedButton::StaticClassInfo(),
                 &TToggleButton::StaticClassInfo(),
                 &TPageControl::StaticClassInfo(),
                 &TTabSheet::StaticClassInfo(),
                 &TListView::StaticClassInfo(),
                 &TTreeView::StaticClassInfo(),
                 &TToolBar::StaticClassInfo(),
                 &TToolButton::StaticClassInfo(),
                 &TPopupMenu::StaticClassInfo(),
                 &TMenuItem::StaticClassInfo(),
                 &TSplitter::StaticClassInfo(),
                 &TImageList::StaticClassInfo(),
                 &TSpinEdit::StaticClassInfo(),
                 &TClientDataSet::StaticClassInfo(),
                 &TStringGrid::StaticClassInfo(),
             })
            RegisterClass(*info);
        // LoadFormDescriptions from FormReader.h becomes the loader that forms read their
        // descriptions with.
        RegisterFormDescriptionLoader(&LoadFormDescriptions);
        RegisterDialogs();
        return true;
    }();
    (void)done;
}

} // namespace zrv
