#pragma once
// The report viewer window: a produced PDF report shown page after page, with zoom and page
// controls. Windows are not modal, close with Esc and free themselves when closed.

#include <QString>
#include <QWidget>

#include <string>

class QPdfDocument;
class QPdfView;
class QLabel;

namespace zrv {

class TReportViewer : public QWidget {
public:
    explicit TReportViewer(QWidget* parent = nullptr);

    // Loads the file; false with `error` when it is not a readable PDF.
    bool Load(const QString& path, std::string& error);
    QPdfDocument* Document() const { return document_; }
    QPdfView* View() const { return view_; }

private:
    void UpdatePageText();
    QPdfDocument* document_;
    QPdfView* view_;
    QLabel* pageText_;
};

// Shows a PDF report in a new viewer window (the one the queue manager opens). Needs the
// process's Qt Widgets application. False with `error` when the file cannot be shown.
bool ShowReportFile(const std::string& path, std::string& error);

} // namespace zrv
