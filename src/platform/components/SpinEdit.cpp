/*
 * Wraps a QSpinBox whose range comes from MinValue and MaxValue through ApplyRange. Text changes
 * reach the component both through the inner line edit and through the spin box. One shared
 * handler compares each text against the last one reported, so each distinct text raises Change
 * once. Change fires OnChange only while events are enabled.
 */
#include "platform/components/SpinEdit.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <climits>

namespace zrv {

namespace {
    // Exists only to make the protected lineEdit() reachable.
    class SpinBoxImpl : public QSpinBox {
    public:
        using QSpinBox::QSpinBox;
        QLineEdit* Edit() const { return lineEdit(); }
    };
} // namespace

const TClassInfo& TSpinEdit::StaticClassInfo()
{
    static const TClassInfo& info = TClassInfo::Define<TSpinEdit>(
        "TSpinEdit", TWinControl::StaticClassInfo(), [](TClassBuilder<TSpinEdit>& c) {
            c.Int("Value", &TSpinEdit::Value, &TSpinEdit::SetValue);
            c.Int("MinValue", &TSpinEdit::MinValue, &TSpinEdit::SetMinValue);
            c.Int("MaxValue", &TSpinEdit::MaxValue, &TSpinEdit::SetMaxValue);
            c.Int("Increment", &TSpinEdit::Increment, &TSpinEdit::SetIncrement);
            c.Int("MaxLength", &TSpinEdit::MaxLength, &TSpinEdit::SetMaxLength);
            c.Bool("EditorEnabled", &TSpinEdit::EditorEnabled, &TSpinEdit::SetEditorEnabled);
            c.Text("Text", &TSpinEdit::Text, &TSpinEdit::SetText);
            c.Event("OnChange", &TSpinEdit::OnChange);
        });
    return info;
}

TSpinEdit::TSpinEdit(TComponent* owner)
    : TWinControl(owner, NewHandle<SpinBoxImpl>())
{
    auto* s = static_cast<SpinBoxImpl*>(Handle());
    RegisterInnerWidget(s->Edit());
    SetTabStop(true);
    SetBounds(0, 0, 121, 22);
    SetColor(clWindow);
    ApplyRange();
    // Typing reaches the edit's signal; the arrows and SetValue change the text with the edit
    // silenced and reach only the spin box's. Each new text is one change, whichever told it.
    const auto changed = [this](const QString&) {
        if (IsDestroying())
            return;
        std::string text = GetText();
        // Both signals can carry the same new text; the second one finds it already reported and
        // is dropped.
        if (text == changeText_)
            return;
        changeText_ = std::move(text);
        Change();
    };
    QObject::connect(s->Edit(), &QLineEdit::textChanged, s, changed);
    QObject::connect(s, &QSpinBox::textChanged, s, changed);
}

QSpinBox* TSpinEdit::SpinBox() const { return static_cast<QSpinBox*>(Handle()); }

int TSpinEdit::Value() const { return SpinBox()->value(); }

// QSpinBox clamps the value to the current range, and a changed text is reported through the
// shared handler.
void TSpinEdit::SetValue(int v) { SpinBox()->setValue(v); }

// When both limits are 0 the range is unbounded. Otherwise a maximum below the minimum collapses
// to the minimum: MinValue 10 with MaxValue 5 gives 10..10.
void TSpinEdit::ApplyRange()
{
    if (minValue_ == 0 && maxValue_ == 0)
        SpinBox()->setRange(INT_MIN, INT_MAX);
    else
        SpinBox()->setRange(minValue_, std::max(minValue_, maxValue_));
}

void TSpinEdit::SetMinValue(int v)
{
    minValue_ = v;
    ApplyRange();
}

void TSpinEdit::SetMaxValue(int v)
{
    maxValue_ = v;
    ApplyRange();
}

int TSpinEdit::Increment() const { return SpinBox()->singleStep(); }
// A step of 0 or less becomes 1.
void TSpinEdit::SetIncrement(int v) { SpinBox()->setSingleStep(std::max(v, 1)); }

void TSpinEdit::SetMaxLength(int v)
{
    // 0 means no limit and maps to QLineEdit's default maximum of 32767; negative values count as
    // 0.
    maxLength_ = std::max(v, 0);
    static_cast<SpinBoxImpl*>(Handle())->Edit()->setMaxLength(maxLength_ == 0 ? 32767 : maxLength_);
}

void TSpinEdit::SetEditorEnabled(bool v)
{
    editorEnabled_ = v;
    static_cast<SpinBoxImpl*>(Handle())->Edit()->setReadOnly(!v);
}

std::string TSpinEdit::GetText() const
{
    return static_cast<SpinBoxImpl*>(Handle())->Edit()->text().toStdString();
}

// Writes the edit directly, so the change arrives through the edit's textChanged just as typing
// does.
void TSpinEdit::SetText(const std::string& text)
{
    static_cast<SpinBoxImpl*>(Handle())->Edit()->setText(QString::fromStdString(text));
}

void TSpinEdit::Change()
{
    if (EventsEnabled())
        OnChange(this);
}

void TSpinEdit::ApplyColor()
{
    QPalette pal = SpinBox()->palette();
    // The Base role is the background behind the editable text.
    pal.setColor(QPalette::Base, ToQColor(Color()));
    SpinBox()->setPalette(pal);
}

} // namespace zrv
