/*
 * A frameless, always-on-top tool window showing a caption label beside a drawn animation, wrapped
 * by TfrmRunningWinC so that callers see no Qt types. TView owns the timer: each tick moves frame_
 * on by one, modulo 24, and asks for a paint, and paintEvent records the frame it drew in drawn_,
 * which Frame reports. StartAnimation starts the timer, Close stops it and hides the view, and the
 * destructor calls Close. Ticks and deferred paints happen only while the caller's event loop
 * runs.
 */
#include "forms/options/RunningWinCF.h"

#include "platform/components/WinControl.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cmath>

namespace zrv {

class TfrmRunningWinC::TView : public QWidget {
public:
    // The Tool and WindowDoesNotAcceptFocus flags, together with WA_ShowWithoutActivating below,
    // keep the window from taking the focus from the window it covers.
    TView(const std::string& text)
        : QWidget(nullptr,
            Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                | Qt::WindowDoesNotAcceptFocus)
        , label_(new QLabel(QString::fromStdString(text), this))
    {
        setObjectName("frmRunningWinC");
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFixedSize(158, 51);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(0, 255, 255));
        setPalette(p);
        setAutoFillBackground(true);
        // The line of text is a label of its own (not painted), so that it can be read and
        // re-worded like any other caption.
        label_->setObjectName("Label1");
        label_->setGeometry(46, 4, 108, 43);
        label_->setWordWrap(true);
        label_->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
        QPalette red = label_->palette();
        red.setColor(QPalette::WindowText, Qt::red);
        label_->setPalette(red);
        QFont f = label_->font();
        f.setPixelSize(12);
        label_->setFont(f);
        // 24 frames at 90 ms each make one turn of the glass last about 2.16 seconds.
        timer_.setInterval(90);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            // update only schedules a paint; frame_ wraps from 23 back to 0.
            frame_ = (frame_ + 1) % kFrames;
            update();
        });
    }

    static constexpr int kFrames = 24;
    QTimer timer_;
    int frame_ = 0;
    // Stays -1 until the first paint, so Frame can tell that nothing has been drawn yet.
    int drawn_ = -1;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter g(this);
        g.setRenderHint(QPainter::Antialiasing);
        g.fillRect(rect(), QColor(0, 255, 255));
        g.setPen(QColor(0, 128, 128));
        g.drawRect(rect().adjusted(0, 0, -1, -1));
        DrawSearch(g, QRectF(6, 8, 36, 36));
        drawn_ = frame_;
    }

private:
    // A folder with pages; a magnifying glass circles over it, one page lifting as it passes.
    void DrawSearch(QPainter& g, const QRectF& box)
    {
        // The glass's angle on its circle: frame 6 of 24 gives a quarter turn.
        const double t = 2 * M_PI * frame_ / kFrames;
        const QRectF folder(box.left(), box.top() + 12, 26, 18);
        g.setPen(QPen(QColor(150, 110, 0), 1));
        g.setBrush(QColor(255, 214, 90));
        QPainterPath back;
        back.moveTo(folder.left(), folder.top());
        back.lineTo(folder.left() + 9, folder.top());
        back.lineTo(folder.left() + 11, folder.top() + 3);
        back.lineTo(folder.right(), folder.top() + 3);
        back.lineTo(folder.right(), folder.bottom());
        back.lineTo(folder.left(), folder.bottom());
        back.closeSubpath();
        g.drawPath(back);
        // Pages: the one under the glass rises.
        const int lifted = frame_ * 3 / kFrames;
        for (int i = 0; i < 3; ++i) {
            const double lift = i == lifted ? 4 : 0;
            QRectF page(folder.left() + 4 + i * 5, folder.top() + 1 - lift, 12, 12);
            g.setPen(QPen(QColor(90, 90, 90), 1));
            g.setBrush(Qt::white);
            g.drawRect(page);
            g.setPen(QPen(QColor(160, 160, 160), 1));
            for (int l = 0; l < 3; ++l)
                g.drawLine(QPointF(page.left() + 2, page.top() + 3 + l * 3),
                    QPointF(page.right() - 2, page.top() + 3 + l * 3));
        }
        g.setPen(QPen(QColor(150, 110, 0), 1));
        g.setBrush(QColor(255, 196, 40));
        // The folder's front is drawn after the pages so that it covers their lower parts and only
        // their tops show.
        g.drawRect(QRectF(folder.left(), folder.top() + 7, folder.width(), folder.height() - 7));
        // The glass.
        const QPointF centre(box.left() + 18 + 9 * std::cos(t), box.top() + 14 + 5 * std::sin(t));
        g.setPen(QPen(QColor(60, 60, 60), 2.5));
        // The handle is drawn before the lens so that the lens covers its inner end.
        g.drawLine(centre + QPointF(4.5, 4.5), centre + QPointF(10, 10));
        g.setPen(QPen(QColor(40, 40, 40), 1.5));
        g.setBrush(QColor(200, 240, 255, 170));
        g.drawEllipse(centre, 6, 6);
    }

    QLabel* label_;
};

TfrmRunningWinC::TfrmRunningWinC(TWinControl* over, const std::string& text)
    : view_(std::make_unique<TView>(text))
{
    QRect area;
    // Centres on the top-level frame of `over` when it is shown, or else on the primary screen's
    // available area; with neither, the view stays where Qt places it.
    if (over && over->Handle() && over->Handle()->isVisible())
        area = over->Handle()->window()->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (!area.isEmpty())
        view_->move(area.center() - QPoint(view_->width() / 2, view_->height() / 2));
}

TfrmRunningWinC::~TfrmRunningWinC() { Close(); }

void TfrmRunningWinC::Show() { view_->show(); }

void TfrmRunningWinC::Repaint()
{
    // repaint paints at once without waiting for the event loop; a hidden view is skipped.
    if (view_->isVisible())
        view_->repaint();
}

void TfrmRunningWinC::StartAnimation() { view_->timer_.start(); }

void TfrmRunningWinC::Close()
{
    view_->timer_.stop();
    view_->hide();
}

bool TfrmRunningWinC::Visible() const { return view_->isVisible(); }

bool TfrmRunningWinC::Animating() const { return view_->timer_.isActive(); }

// Can lag frame_ when ticks arrive faster than paints are made.
int TfrmRunningWinC::Frame() const { return view_->drawn_; }

void* TfrmRunningWinC::Widget() const { return view_.get(); }

} // namespace zrv
