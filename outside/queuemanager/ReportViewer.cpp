/*
 * Shows a PDF report in a top-level window of its own. ShowReportFile checks that a QApplication
 * exists, creates a TReportViewer, loads the file and shows the window, deleting the viewer itself
 * when loading fails. The viewer owns its QPdfDocument, QPdfView and page label as Qt children.
 * Its buttons drive the view's page navigator and zoom, and the navigator's page-changed signal
 * refreshes the "page x of y" label.
 */
#include "ReportViewer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include <filesystem>

namespace zrv {

TReportViewer::TReportViewer(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , document_(new QPdfDocument(this))
    , view_(new QPdfView(this))
    , pageText_(new QLabel(this))
{
    // The window deletes itself on any close (button, Esc or title bar), which is why
    // ShowReportFile keeps no pointer after showing it.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ReportViewer"));
    view_->setDocument(document_);
    view_->setPageMode(QPdfView::PageMode::MultiPage);
    view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);

    auto* bar = new QHBoxLayout;
    // Each button is parented to the viewer, connected with the viewer as context and appended to
    // the bar, so the bar's left-to-right order is the order of these calls.
    auto button = [&](const QString& text, auto&& onClick) {
        auto* b = new QPushButton(text, this);
        connect(b, &QPushButton::clicked, this, onClick);
        bar->addWidget(b);
        return b;
    };
    auto* nav = view_->pageNavigator();
    // Page jumps keep the current zoom; the checks stop at page 0 and at pageCount - 1.
    button(QStringLiteral("上一页"), [this, nav] {
        if (nav->currentPage() > 0)
            nav->jump(nav->currentPage() - 1, {}, nav->currentZoom());
    });
    button(QStringLiteral("下一页"), [this, nav] {
        if (nav->currentPage() + 1 < document_->pageCount())
            nav->jump(nav->currentPage() + 1, {}, nav->currentZoom());
    });
    bar->addWidget(pageText_);
    bar->addStretch();
    button(
        QStringLiteral("适合宽度"), [this] { view_->setZoomMode(QPdfView::ZoomMode::FitToWidth); });
    button(QStringLiteral("整页"), [this] { view_->setZoomMode(QPdfView::ZoomMode::FitInView); });
    // The zoom factor applies only in Custom mode. Each click multiplies it by 1.25, so two clicks
    // from 1.0 give 1.5625; zooming out divides by the same amount and returns to the previous
    // factor.
    button(QStringLiteral("放大"), [this] {
        view_->setZoomMode(QPdfView::ZoomMode::Custom);
        view_->setZoomFactor(view_->zoomFactor() * 1.25);
    });
    button(QStringLiteral("缩小"), [this] {
        view_->setZoomMode(QPdfView::ZoomMode::Custom);
        view_->setZoomFactor(view_->zoomFactor() / 1.25);
    });
    button(QStringLiteral("关闭"), [this] { close(); });
    // Esc closes the viewer from wherever the focus is inside it.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { close(); });
    connect(nav, &QPdfPageNavigator::currentPageChanged, this, [this] { UpdatePageText(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(view_, 1);
    // As large as a page wants, never past the screen's free area (its title bar included), and
    // in the middle of it.
    QSize size(1100, 760);
    // For example, a free area of 1280x720 bounds the window to 1240x660, so it becomes 1100x660
    // and is then centred.
    if (const QScreen* s = screen()) {
        const QRect free = s->availableGeometry();
        resize(size.boundedTo(QSize(free.width() - 40, free.height() - 60)));
        move(free.center() - rect().center());
    } else {
        resize(size);
    }
}

void TReportViewer::UpdatePageText()
{
    // currentPage is zero-based, hence the +1 for display.
    pageText_->setText(QStringLiteral("第 %1 页，共 %2 页")
                           .arg(view_->pageNavigator()->currentPage() + 1)
                           .arg(document_->pageCount()));
}

bool TReportViewer::Load(const QString& path, std::string& error)
{
    const auto result = document_->load(path);
    // A file that opens but has no pages is also refused, so the label never reads page 1 of 0.
    if (result != QPdfDocument::Error::None || document_->pageCount() < 1) {
        error = "无法开启报表文件 " + path.toStdString();
        return false;
    }
    setWindowTitle(QStringLiteral("报表检视 - ")
        + QString::fromStdString(std::filesystem::path(path.toStdString()).filename().string()));
    // The label is otherwise refreshed only on page changes, so it is set here for the first page.
    UpdatePageText();
    return true;
}

bool ShowReportFile(const std::string& path, std::string& error)
{
    // Widgets need a QApplication; under a console-only QCoreApplication or no application, the
    // call fails with an error text instead.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        error = "报表检视器需要图形界面";
        return false;
    }
    auto* viewer = new TReportViewer;
    if (!viewer->Load(QString::fromStdString(path), error)) {
        // The viewer was never shown, so it is deleted directly rather than through close.
        delete viewer;
        return false;
    }
    viewer->show();
    // raise and activateWindow bring a newly opened report in front of the caller's window.
    viewer->raise();
    viewer->activateWindow();
    return true;
}

} // namespace zrv
