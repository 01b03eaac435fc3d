#include "platform/components/GroupBox.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QPainter>
#include <qdrawutil.h>

namespace zrv {

namespace {

    // The frame runs through the middle of the caption line, and the caption is drawn on the
    // box's own background over it, as the forms were laid out for: their first row of controls
    // sits just below the caption, where some styles would draw the frame's top line.
    class GroupBoxWidget : public QGroupBox {
    public:
        using QGroupBox::QGroupBox;

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            const QFontMetrics fm(font());
            // An etched line, drawn here: the style's own group frame keeps the caption's
            // height above it.
            const QRect frame = rect().adjusted(0, fm.height() / 2, -1, -1);
            qDrawShadeRect(&painter, frame, palette(), true, 1, 0);
            const QString text = title();
            if (text.isEmpty())
                return;
            const QRect caption(6, 0, fm.horizontalAdvance(text) + 6, fm.height());
            painter.fillRect(caption, palette().window());
            painter.setPen(palette().color(
                isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
            painter.drawText(caption.adjusted(3, 0, 0, 0),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, text);
        }
    };

} // namespace

const TClassInfo& TGroupBox::StaticClassInfo()
{
    static const TClassInfo& info = TClassInfo::Define<TGroupBox>(
        "TGroupBox", TWinControl::StaticClassInfo(), [](TClassBuilder<TGroupBox>& c) {
            c.Text("Caption", &TGroupBox::Caption, &TGroupBox::SetCaption);
        });
    return info;
}

TGroupBox::TGroupBox(TComponent* owner)
    : TWinControl(owner, NewHandle<GroupBoxWidget>())
{
    Handle()->setFocusPolicy(Qt::NoFocus);
    SetBounds(0, 0, 185, 105);
}

void TGroupBox::TextChanged()
{
    static_cast<QGroupBox*>(Handle())->setTitle(QString::fromStdString(text_));
}

int TGroupBox::CaptionHeight() const { return QFontMetrics(Font()->ToQFont()).height(); }

TRect TGroupBox::AlignRect() const
{
    TRect r = ClientRect();
    return Rect(r.Left + 2, r.Top + CaptionHeight() + 2, r.Right - 2, r.Bottom - 2);
}

} // namespace zrv
