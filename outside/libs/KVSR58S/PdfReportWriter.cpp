#include "PdfReportWriter.h"

#include "ReportColumns.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <chrono>

#include <vector>

namespace zrv {

namespace {

    constexpr int kResolution = 96;
    constexpr int kRow = 20; // a table row
    constexpr int kHeaderRow = 24; // the column titles
    constexpr int kConditionRow = 18;
    constexpr int kNoteLine = 17;
    constexpr int kPageNumberBand = 22;

    // The PDF's file. The engine does not look at what its writes answer, and a write that
    // meets a full disk half-way answers a short count without any error: the file notes it.
    class CheckedFile : public QFile {
    public:
        using QFile::QFile;
        bool WriteFailed() const { return failed_ || error() != QFileDevice::NoError; }

    protected:
        qint64 writeData(const char* data, qint64 length) override
        {
            const qint64 written = QFile::writeData(data, length);
            if (written != length)
                failed_ = true;
            return written;
        }

    private:
        bool failed_ = false;
    };

    QString Q(const std::string& s)
    {
        return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    }

    QFont Font(int pixels, bool bold = false)
    {
        QFont f(QStringLiteral("WenQuanYi Zen Hei"));
        f.setStyleHint(QFont::SansSerif);
        f.setPixelSize(pixels);
        f.setBold(bold);
        return f;
    }

    enum class RowKind { Group, GroupContinued, Line, Subtotal, Spacer, Total };

    struct Row {
        RowKind kind;
        const SupplierGroup* group = nullptr;
        const ReceiptLine* line = nullptr;
        int Height() const
        {
            return kind == RowKind::Spacer ? 8 : kind == RowKind::Total ? kRow + 4 : kRow;
        }
    };

    struct Page {
        std::vector<Row> rows;
    };

    class Painter {
    public:
        Painter(const ReportModel& m, QPdfWriter& writer)
            : m_(m)
            , cols_(ReportColumns(m.printPrices))
            , area_(writer.pageLayout().paintRectPixels(kResolution))
        {
            area_.moveTo(0, 0);
            double total = 0;
            for (const auto& c : cols_)
                total += c.weight;
            double x = area_.left();
            for (const auto& c : cols_) {
                const double w = area_.width() * c.weight / total;
                edges_.push_back({ static_cast<int>(x), static_cast<int>(x + w) });
                x += w;
            }
            for (size_t i = 0; i < cols_.size(); ++i) {
                if (cols_[i].title == "数量")
                    qtyColumn_ = static_cast<int>(i);
                if (cols_[i].title == "本币金额")
                    localColumn_ = static_cast<int>(i);
            }
            conditionRows_ = static_cast<int>((m.conditions.size() + 2) / 3);
        }

        std::vector<Page> Paginate() const
        {
            const bool signEvery = m_.signOff.everyPage, footEvery = m_.footer.everyPage;
            const int everyPageNotes
                = (signEvery ? SignOffHeight() : 0) + (footEvery ? FooterHeight() : 0);
            const int lastPageNotes
                = (signEvery ? 0 : SignOffHeight()) + (footEvery ? 0 : FooterHeight());

            std::vector<Page> pages(1);
            int used = 0;
            auto capacity = [&] { return BodyBottom(everyPageNotes) - BodyTop(pages.size() == 1); };
            auto newPage = [&] {
                pages.emplace_back();
                used = 0;
            };
            auto place = [&](Row row, const SupplierGroup* open) {
                if (used + row.Height() > capacity() && used > 0) {
                    newPage();
                    if (open && row.kind != RowKind::Group) {
                        Row cont { RowKind::GroupContinued, open };
                        pages.back().rows.push_back(cont);
                        used += cont.Height();
                    }
                    if (row.kind == RowKind::Spacer)
                        return;
                }
                pages.back().rows.push_back(row);
                used += row.Height();
            };

            for (size_t gi = 0; gi < m_.groups.size(); ++gi) {
                const SupplierGroup& g = m_.groups[gi];
                if (gi > 0 && m_.pagePerSupplier && used > 0)
                    newPage();
                // A group's heading never stands alone at the foot of a page.
                if (used > 0 && used + 2 * kRow > capacity())
                    newPage();
                place({ RowKind::Group, &g }, nullptr);
                for (const auto& l : g.lines)
                    place({ RowKind::Line, &g, &l }, &g);
                place({ RowKind::Subtotal, &g }, &g);
                place({ RowKind::Spacer, &g }, nullptr);
            }
            place({ RowKind::Total }, nullptr);
            if (lastPageNotes > 0 && used + lastPageNotes > capacity())
                newPage();
            return pages;
        }

        void PaintPage(QPainter& p, const Page& page, int number, int count) const
        {
            const bool first = number == 1, last = number == count;
            PaintHeading(p, number, count);
            int y = HeadingHeight();
            if (first)
                y = PaintConditions(p, y);
            y = PaintColumnTitles(p, y);
            if (first && m_.groups.empty()) {
                p.setFont(Font(13));
                p.drawText(QRect(area_.left(), y, area_.width(), kRow * 2), Qt::AlignCenter,
                    QStringLiteral("没有符合条件的进货或退货资料。"));
                y += kRow * 2;
            }
            for (const Row& r : page.rows) {
                PaintRow(p, r, y);
                y += r.Height();
            }
            // Notes at the foot: sign-off above the footer lines, above the page number.
            int bottom = area_.bottom() - kPageNumberBand;
            if (m_.footer.everyPage || last) {
                bottom -= FooterHeight();
                PaintFooter(p, bottom);
            }
            if (m_.signOff.everyPage || last) {
                bottom -= SignOffHeight();
                PaintSignOff(p, bottom);
            }
        }

    private:
        const ReportModel& m_;
        std::vector<ReportColumn> cols_;
        // Fonts are made once: a report of thousands of lines sets them on every row.
        const QFont body_ = Font(12), bold_ = Font(12, true);
        const QFontMetrics bodyMetrics_ { body_ }, boldMetrics_ { bold_ };
        QRect area_;
        std::vector<std::pair<int, int>> edges_;
        int qtyColumn_ = 0, localColumn_ = -1;
        int conditionRows_ = 0;

        static int HeadingHeight() { return 24 + 32 + 22 + 8; }
        int ConditionsHeight() const { return conditionRows_ * kConditionRow + 12; }
        int BodyTop(bool first) const
        {
            return HeadingHeight() + (first ? ConditionsHeight() : 0) + kHeaderRow;
        }
        int BodyBottom(int notes) const { return area_.bottom() - kPageNumberBand - notes; }
        int SignOffHeight() const { return m_.signOff.lines.empty() ? 0 : 36; }
        int FooterHeight() const
        {
            return m_.footer.lines.empty()
                ? 0
                : static_cast<int>(m_.footer.lines.size()) * kNoteLine + 8;
        }

        void PaintHeading(QPainter& p, int number, int count) const
        {
            const int x = area_.left(), w = area_.width();
            p.setPen(Qt::black);
            p.setFont(Font(16, true));
            p.drawText(QRect(x, 0, w, 24), Qt::AlignHCenter | Qt::AlignVCenter, Q(m_.company));
            p.setFont(Font(22, true));
            p.drawText(QRect(x, 24, w, 32), Qt::AlignHCenter | Qt::AlignVCenter, Q(m_.title));
            p.setFont(body_);
            p.drawText(QRect(x, 56, w, 22), Qt::AlignLeft | Qt::AlignVCenter,
                QStringLiteral("打印日期：") + Q(m_.printDate));
            p.drawText(QRect(x, 56, w, 22), Qt::AlignRight | Qt::AlignVCenter,
                QStringLiteral("第 %1 页，共 %2 页").arg(number).arg(count));
            p.drawLine(x, 80, x + w, 80);
            p.drawLine(x, 82, x + w, 82);
        }

        int PaintConditions(QPainter& p, int y) const
        {
            p.setFont(body_);
            const int x = area_.left() + 4, w = area_.width() - 8;
            const int colW = w / 3;
            y += 4;
            for (size_t i = 0; i < m_.conditions.size(); ++i) {
                const auto& [label, value] = m_.conditions[i];
                const int cx = x + static_cast<int>(i % 3) * colW;
                const int cy = y + static_cast<int>(i / 3) * kConditionRow;
                const QString text = Q(label) + QStringLiteral("：") + Q(value);
                p.drawText(QRect(cx, cy, colW - 8, kConditionRow), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(p.font()).elidedText(text, Qt::ElideRight, colW - 8));
            }
            return y - 4 + ConditionsHeight();
        }

        void Cell(QPainter& p, size_t col, int y, int h, const QString& text, bool right) const
        {
            const auto [l, r] = edges_[col];
            const QRect box(l + 3, y, r - l - 6, h);
            const QString shown
                = (p.font().bold() ? boldMetrics_ : bodyMetrics_).horizontalAdvance(text)
                    <= box.width()
                ? text
                : (p.font().bold() ? boldMetrics_ : bodyMetrics_)
                      .elidedText(text, Qt::ElideRight, box.width());
            p.drawText(box, (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, shown);
        }

        int PaintColumnTitles(QPainter& p, int y) const
        {
            p.fillRect(QRect(area_.left(), y, area_.width(), kHeaderRow), QColor(232, 232, 232));
            p.setPen(Qt::black);
            p.drawLine(area_.left(), y, area_.right(), y);
            p.drawLine(area_.left(), y + kHeaderRow, area_.right(), y + kHeaderRow);
            p.setFont(bold_);
            for (size_t i = 0; i < cols_.size(); ++i)
                Cell(p, i, y, kHeaderRow, Q(cols_[i].title), cols_[i].numeric);
            return y + kHeaderRow;
        }

        void PaintRow(QPainter& p, const Row& r, int y) const
        {
            switch (r.kind) {
            case RowKind::Group:
            case RowKind::GroupContinued: {
                p.setPen(Qt::black);
                p.setFont(bold_);
                QString text = QStringLiteral("供应商：") + Q(r.group->supplier) + "  "
                    + Q(r.group->supplierName);
                if (r.kind == RowKind::GroupContinued)
                    text += QStringLiteral("（续）");
                p.drawText(QRect(area_.left() + 3, y, area_.width(), kRow),
                    Qt::AlignLeft | Qt::AlignVCenter, text);
                break;
            }
            case RowKind::Line: {
                p.setFont(body_);
                p.setPen(r.line->isReturn ? QColor(160, 0, 0) : QColor(Qt::black));
                for (size_t i = 0; i < cols_.size(); ++i)
                    Cell(p, i, y, kRow, Q(cols_[i].text(*r.line, m_.dateKind)), cols_[i].numeric);
                p.setPen(QColor(200, 200, 200));
                p.drawLine(area_.left(), y + kRow, area_.right(), y + kRow);
                break;
            }
            case RowKind::Subtotal:
            case RowKind::Total: {
                const bool total = r.kind == RowKind::Total;
                const double qty = total ? m_.quantity : r.group->quantity;
                const double local = total ? m_.localAmount : r.group->localAmount;
                p.setPen(Qt::black);
                p.drawLine(area_.left(), y, area_.right(), y);
                if (total)
                    p.drawLine(area_.left(), y + 2, area_.right(), y + 2);
                p.setFont(bold_);
                const QString label = total ? QStringLiteral("总计（%1 笔）").arg(m_.lineCount)
                                            : QStringLiteral("供应商小计（进货 %1 笔，退货 %2 笔）")
                                                  .arg(r.group->receipts)
                                                  .arg(r.group->returns);
                const int top = total ? y + 2 : y;
                p.drawText(
                    QRect(area_.left() + 3, top, edges_[qtyColumn_].first - area_.left(), kRow),
                    Qt::AlignLeft | Qt::AlignVCenter, label);
                Cell(p, static_cast<size_t>(qtyColumn_), top, kRow, Q(QuantityText(qty)), true);
                if (localColumn_ >= 0)
                    Cell(p, static_cast<size_t>(localColumn_), top, kRow, Q(NumberText(local, 2)),
                        true);
                break;
            }
            case RowKind::Spacer:
                break;
            }
        }

        void PaintSignOff(QPainter& p, int y) const
        {
            if (m_.signOff.lines.empty())
                return;
            p.setPen(Qt::black);
            p.setFont(Font(13));
            const int n = static_cast<int>(m_.signOff.lines.size());
            const int w = area_.width() / n;
            for (int i = 0; i < n; ++i)
                p.drawText(QRect(area_.left() + i * w + 8, y + 8, w - 16, 24),
                    Qt::AlignLeft | Qt::AlignVCenter, Q(m_.signOff.lines[static_cast<size_t>(i)]));
        }

        void PaintFooter(QPainter& p, int y) const
        {
            if (m_.footer.lines.empty())
                return;
            p.setPen(QColor(60, 60, 60));
            p.drawLine(area_.left(), y + 3, area_.right(), y + 3);
            p.setFont(Font(11));
            int ly = y + 6;
            for (const auto& line : m_.footer.lines) {
                p.drawText(QRect(area_.left() + 3, ly, area_.width(), kNoteLine),
                    Qt::AlignLeft | Qt::AlignVCenter, Q(line));
                ly += kNoteLine;
            }
        }
    };

} // namespace

bool WriteReportPdf(
    const ReportModel& model, const std::string& path, std::string& error, PdfWriteTimes* times)
{
    using Clock = std::chrono::steady_clock;
    auto lap = [mark = Clock::now()](double* into) mutable {
        const auto now = Clock::now();
        if (into)
            *into = std::chrono::duration<double>(now - mark).count();
        mark = now;
    };
    // The writer is given a file of our own: the PDF engine ignores failed writes (a full disk
    // leaves a cut-off file that it still reports as finished), the file remembers them.
    CheckedFile file(Q(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = "无法写入报表文件 " + path + "：" + file.errorString().toStdString();
        return false;
    }
    QPdfWriter writer(&file);
    writer.setResolution(kResolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
        QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    writer.setTitle(Q(model.title));
    writer.setCreator(QStringLiteral("KVSR58S"));
    const Painter painter(model, writer);
    const auto pages = painter.Paginate();
    lap(times ? &times->layout : nullptr);
    QPainter p;
    if (!p.begin(&writer)) {
        error = "无法写入报表文件 " + path;
        return false;
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        painter.PaintPage(p, pages[i], static_cast<int>(i + 1), static_cast<int>(pages.size()));
    }
    lap(times ? &times->drawing : nullptr);
    const bool ended = p.end();
    const bool flushed = file.flush();
    file.close();
    if (!ended || !flushed || file.WriteFailed()) {
        const std::string why = file.error() != QFileDevice::NoError
            ? file.errorString().toStdString()
            : std::string("写入不完整（磁盘空间不足？）");
        error = "无法写入报表文件 " + path + "：" + why;
        return false;
    }
    lap(times ? &times->finishing : nullptr);
    return true;
}

} // namespace zrv
