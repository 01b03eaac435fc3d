/*
 * Lays out a report model as a landscape A4 PDF of 96-pixel-per-inch coordinates and writes it to
 * a file. WriteReportPdf opens a CheckedFile, sets up the writer's page layout, and only then
 * builds a Painter, because the Painter takes its drawing area from that layout. The Painter
 * prepares everything in its constructor: it makes each line's cell texts, picks the font size and
 * the column edges, and places the conditions block. Paginate then turns groups, lines and totals
 * into rows with heights, and PaintPage draws each page from those rows. Both depend on the edges
 * and font the constructor chose.
 */
#include "PdfReportWriter.h"

#include "ReportColumns.h"
#include "ShapedText.h"

#include <QFile>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <algorithm>
#include <chrono>
#include <unordered_map>
#include <vector>

namespace zrv {

namespace {

    // Every coordinate below is in these pixels: A4 landscape less 10 mm margins is about 1047 by
    // 718 of them.
    constexpr int kResolution = 96;
    constexpr int kHeaderRow = 24; // the column titles
    constexpr int kNoteLine = 17;
    // Reserved at every page's foot below the notes; BodyBottom and PaintPage both subtract it, so
    // pagination and drawing agree.
    constexpr int kPageNumberBand = 22;
    // The table's font: the largest size, from 12 pixels down to the floor, at which every
    // number of the report fits its column whole.
    constexpr int kBodyPixels = 12, kFloorPixels = 8;
    // Texts are drawn from the left edge plus 3, so half of this falls on each side.
    constexpr int kPad = 6; // a cell's inner margins, left and right together

    // The PDF's file. The engine does not look at what its writes answer, and a write that
    // meets a full disk half-way answers a short count without any error: the file notes it.
    class CheckedFile : public QFile {
    public:
        using QFile::QFile;
        // True when any single write came back short, or when the device reports an error.
        bool WriteFailed() const { return failed_ || error() != QFileDevice::NoError; }

    protected:
        // Every write of the file passes through here; a short count sets the flag, and nothing
        // clears it again.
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

    // The length comes from the string itself, so conversion does not stop at a zero byte.
    QString Q(const std::string& s)
    {
        return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    }

    // Sizes are in pixels, matching the writer's 96-dpi coordinates; the style hint names a
    // fallback family when the named font is missing.
    QFont Font(int pixels, bool bold = false)
    {
        QFont f(QStringLiteral("WenQuanYi Zen Hei"));
        f.setStyleHint(QFont::SansSerif);
        f.setPixelSize(pixels);
        f.setBold(bold);
        return f;
    }

    // Breaking anywhere lets Chinese text and long codes without spaces wrap inside a narrow
    // column.
    constexpr int kWrapFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere;

    // GroupContinued repeats a supplier heading at the top of a page a group runs onto; Spacer is
    // an 8-pixel gap after each subtotal.
    enum class RowKind { Group, GroupContinued, Line, Subtotal, Spacer, Total };

    // Pointers into the model, so the model must outlive the pages; height is set when Paginate
    // places the row.
    struct Row {
        RowKind kind;
        const SupplierGroup* group = nullptr;
        const ReceiptLine* line = nullptr;
        int height = 0;
    };

    struct Page {
        std::vector<Row> rows;
    };

    // The conditions block of the first page: short conditions three to a row, a long one
    // (a list of codes) on a row of its own, wrapped so that every value shows.
    struct ConditionBox {
        QRect box;
        QString text;
    };

    // Holds a reference to the model; all layout happens at construction, so the later calls are
    // const.
    class Painter {
    public:
        Painter(const ReportModel& m, QPdfWriter& writer)
            : m_(m)
            , cols_(ReportColumns(m))
            , area_(writer.pageLayout().paintRectPixels(kResolution))
        {
            // The paint rectangle's origin is the page's printable corner, so coordinates start at
            // zero inside the margins.
            area_.moveTo(0, 0);
            qtyColumn_ = ColumnOf(cols_, ColumnKind::Quantity);
            // Cell texts are made once: measured, then drawn.
            for (const auto& g : m.groups)
                for (const auto& l : g.lines) {
                    std::vector<QString> cells;
                    cells.reserve(cols_.size());
                    for (const auto& c : cols_)
                        cells.push_back(Q(c.text(l, m.dateKind)));
                    // Keyed by each line's address: the model's lines must not move while the
                    // Painter is alive.
                    texts_.emplace(&l, std::move(cells));
                }
            // Tries 12, 11, 10 and 9 pixels and stops at the first that fits; for example, a break
            // at 10 leaves pixels_ at 10.
            for (pixels_ = kBodyPixels; pixels_ > kFloorPixels; --pixels_)
                if (LayOutColumns())
                    break;
            // Reached only when 9 also failed and the loop ran down to the floor: 8 is laid out
            // whether it fits or not.
            if (pixels_ == kFloorPixels)
                LayOutColumns();
            LayOutConditions();
        }

        int FontPixels() const { return pixels_; }

        std::vector<Page> Paginate() const
        {
            // Notes shown on every page shrink every page's capacity; notes shown only on the last
            // page are checked once, after the total.
            const bool signEvery = m_.signOff.everyPage, footEvery = m_.footer.everyPage;
            const int everyPageNotes
                = (signEvery ? SignOffHeight() : 0) + (footEvery ? FooterHeight() : 0);
            const int lastPageNotes
                = (signEvery ? 0 : SignOffHeight()) + (footEvery ? 0 : FooterHeight());

            std::vector<Page> pages(1);
            int used = 0;
            // Recomputed on each call because the first page alone also holds the conditions
            // block.
            auto capacity = [&] { return BodyBottom(everyPageNotes) - BodyTop(pages.size() == 1); };
            auto newPage = [&] {
                pages.emplace_back();
                used = 0;
            };
            auto place = [&](Row row, const SupplierGroup* open) {
                row.height = Height(row);
                // A row moves on only when the page already has something, so a row taller than a
                // page still lands on an empty one.
                if (used + row.height > capacity() && used > 0) {
                    newPage();
                    // A line or subtotal carried over is preceded by the repeated group heading; a
                    // spacer at a page's top is dropped instead.
                    if (open && row.kind != RowKind::Group) {
                        Row cont { RowKind::GroupContinued, open };
                        cont.height = Height(cont);
                        pages.back().rows.push_back(cont);
                        used += cont.height;
                    }
                    if (row.kind == RowKind::Spacer)
                        return;
                }
                pages.back().rows.push_back(row);
                used += row.height;
            };

            for (size_t gi = 0; gi < m_.groups.size(); ++gi) {
                const SupplierGroup& g = m_.groups[gi];
                if (gi > 0 && m_.pagePerSupplier && used > 0)
                    newPage();
                // A group's heading never stands alone at the foot of a page.
                if (used > 0 && used + 2 * rowHeight_ > capacity())
                    newPage();
                place({ RowKind::Group, &g }, nullptr);
                for (const auto& l : g.lines)
                    place({ RowKind::Line, &g, &l }, &g);
                place({ RowKind::Subtotal, &g }, &g);
                place({ RowKind::Spacer, &g }, nullptr);
            }
            // Placed even when there are no groups, so the first page always ends with the grand
            // total.
            place({ RowKind::Total }, nullptr);
            // When the last page's notes do not fit under its rows, an empty page is added; it
            // gets the heading, titles and notes.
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
            // The no-data message takes two rows above the total on the first page.
            if (first && m_.groups.empty()) {
                text_.Draw(p, Font(13), QRect(area_.left(), y, area_.width(), rowHeight_ * 2),
                    Qt::AlignCenter, QStringLiteral("没有符合条件的进货或退货资料。"));
                y += rowHeight_ * 2;
            }
            for (const Row& r : page.rows) {
                PaintRow(p, r, y);
                y += r.height;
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
        std::unordered_map<const ReceiptLine*, std::vector<QString>> texts_;
        int pixels_ = kBodyPixels;
        QFont body_, bold_;
        // Every text is shaped and measured once, for the columns' widths, the rows' heights and
        // the drawing alike.
        mutable ShapedText text_;
        // Defaults only; LayOutColumns replaces both from the chosen font.
        int rowHeight_ = 20, lineSpacing_ = 16;
        QRect area_;
        // Left and right x of each column, in page pixels.
        std::vector<std::pair<int, int>> edges_;
        int qtyColumn_ = 0;
        // Box positions are relative to the conditions block's top; PaintConditions shifts them
        // down to where the block starts.
        std::vector<ConditionBox> conditions_;
        int conditionsHeight_ = 0;

        // Columns at the current font size. Numbers, dates and codes get their widest value
        // over the whole report, titles and totals included; item names and models share
        // what is left and wrap. False when the fixed columns and the narrowest wrapping ones
        // do not fit the page.
        bool LayOutColumns()
        {
            body_ = Font(pixels_);
            bold_ = Font(pixels_, true);
            lineSpacing_ = text_.Metrics(body_).lineSpacing();
            // Example: at 12 pixels, 12*5/3 gives 20, used unless the font's line spacing plus 4
            // is larger.
            rowHeight_ = std::max(lineSpacing_ + 4, pixels_ * 5 / 3);
            const size_t n = cols_.size();
            std::vector<int> natural(n), least(n);
            for (size_t i = 0; i < n; ++i)
                natural[i] = text_.Advance(bold_, Q(cols_[i].title));
            for (const auto& [line, cells] : texts_)
                for (size_t i = 0; i < n; ++i)
                    natural[i] = std::max(natural[i], text_.Advance(body_, cells[i]));
            auto totals = [&](const ReportTotals& t) {
                for (size_t row = 0; row < TotalsRows(m_, t); ++row) {
                    const auto cells = TotalsRow(cols_, m_, t, row);
                    for (size_t i = 0; i < n; ++i)
                        natural[i] = std::max(natural[i], text_.Advance(bold_, Q(cells[i].text)));
                }
            };
            for (const auto& g : m_.groups)
                totals(g.totals);
            totals(m_.totals);
            // A wrapping column never shrinks below four wide characters or its own title,
            // whichever is wider, nor grows past its natural width.
            const int fourChars = text_.Advance(bold_, QStringLiteral("品品品品"));
            int fixed = 0, leastWrap = 0, naturalWrap = 0;
            for (size_t i = 0; i < n; ++i) {
                natural[i] += kPad;
                least[i] = cols_[i].wraps ? std::min(natural[i],
                               std::max(text_.Advance(bold_, Q(cols_[i].title)), fourChars) + kPad)
                                          : natural[i];
                if (cols_[i].wraps) {
                    leastWrap += least[i];
                    naturalWrap += natural[i];
                } else {
                    fixed += natural[i];
                }
            }
            const int width = area_.width();
            // Judged before any spreading; the widths below are computed either way.
            const bool fits = fixed + leastWrap <= width;
            // Wrapping columns grow from their least width towards their widest text; room
            // left over once everything is whole goes to them all, in proportion.
            std::vector<double> w(n);
            // Room may be negative; it is clamped to zero, which leaves the wrapping columns at
            // their least widths. Example: least 60, natural 160, room 100, wanted 200 gives 60 +
            // 0.5*100 = 110.
            const int room = width - fixed - leastWrap;
            const int wanted = naturalWrap - leastWrap;
            for (size_t i = 0; i < n; ++i) {
                w[i] = natural[i];
                if (cols_[i].wraps)
                    w[i] = least[i]
                        + (wanted > 0 ? std::min(1.0, std::max(0, room) / double(wanted)) : 0.0)
                            * (natural[i] - least[i]);
            }
            double sum = 0;
            for (double x : w)
                sum += x;
            // When the widths already fill the page or more, they are used as they are.
            if (sum < width) {
                // Room to spare: a little air between every pair of columns first, the rest to
                // the columns that wrap (or to all of them when none does).
                const double air = std::min(10.0, (width - sum) / n);
                for (double& x : w)
                    x += air;
                sum += air * n;
                double share = 0;
                for (size_t i = 0; i < n; ++i)
                    share += cols_[i].wraps || naturalWrap == 0 ? w[i] : 0;
                for (size_t i = 0; i < n; ++i)
                    if (cols_[i].wraps || naturalWrap == 0)
                        w[i] += (width - sum) * w[i] / share;
            }
            edges_.clear();
            // Accumulated as a double, so truncating each edge to an int does not add up into
            // drift.
            double x = area_.left();
            for (size_t i = 0; i < n; ++i) {
                edges_.push_back({ static_cast<int>(x), static_cast<int>(x + w[i]) });
                x += w[i];
            }
            return fits;
        }

        int CellWidth(size_t col) const { return edges_[col].second - edges_[col].first - kPad; }

        int LabelWidth() const
        {
            // Subtotal and total labels use the width left of the quantity column, where the
            // totals cells begin.
            return edges_[static_cast<size_t>(qtyColumn_)].first - area_.left() - kPad;
        }

        // Heights in pixels, used both by Paginate and by the drawing, so the two match.
        int Height(const Row& r) const
        {
            switch (r.kind) {
            case RowKind::Spacer:
                return 8;
            case RowKind::Group:
            case RowKind::GroupContinued:
                return Lines(bold_, GroupText(r), area_.width() - kPad);
            case RowKind::Line: {
                const auto& cells = texts_.at(r.line);
                int lines = 1;
                for (size_t i = 0; i < cols_.size(); ++i)
                    if (cols_[i].wraps)
                        lines = std::max(lines, text_.WrappedLines(body_, cells[i], CellWidth(i)));
                // Only wrapping cells can add lines: with 3 lines, rowHeight_ 20 and spacing 16,
                // the row is 52.
                return rowHeight_ + (lines - 1) * lineSpacing_;
            }
            case RowKind::Subtotal:
            case RowKind::Total: {
                const bool total = r.kind == RowKind::Total;
                const ReportTotals& t = total ? m_.totals : r.group->totals;
                const int rows = static_cast<int>(TotalsRows(m_, t));
                const int label = text_.WrappedLines(bold_, Q(Label(r)), LabelWidth());
                // The stacked totals rows or the wrapped label, whichever is taller; a total adds
                // 4 for its second rule.
                return std::max(rows * rowHeight_, rowHeight_ + (label - 1) * lineSpacing_)
                    + (total ? 4 : 0);
            }
            }
            // After a switch covering every kind; reached only by a value outside the enum.
            return rowHeight_;
        }

        int Lines(const QFont& font, const QString& text, int width) const
        {
            return rowHeight_ + (text_.WrappedLines(font, text, width) - 1) * lineSpacing_;
        }

        std::string Label(const Row& r) const
        {
            return r.kind == RowKind::Total ? TotalsLabel("总计", m_.totals)
                                            : TotalsLabel("供应商小计", r.group->totals);
        }

        static QString GroupText(const Row& r)
        {
            QString text = QStringLiteral("供应商：") + Q(r.group->supplier) + "  "
                + Q(r.group->supplierName);
            if (r.kind == RowKind::GroupContinued)
                text += QStringLiteral("（续）");
            return text;
        }

        // Short conditions fill three slots of a third of the width each, with 8 pixels between
        // them; a long one closes any open row and takes the full width at its wrapped height. For
        // example, five short ones make two rows: with row 18, the block is 4 + 36 + 8 = 48
        // pixels.
        void LayOutConditions()
        {
            const QFont font = Font(12);
            const int x = area_.left() + 4, w = area_.width() - 8, colW = w / 3;
            const int line = text_.Metrics(font).lineSpacing(), row = std::max(18, line + 2);
            int y = 4, slot = 0;
            for (const auto& [label, value] : m_.conditions) {
                const QString text = Q(label) + QStringLiteral("：") + Q(value);
                if (text_.Advance(font, text) <= colW - 8) {
                    conditions_.push_back({ QRect(x + slot * colW, y, colW - 8, row), text });
                    if (++slot == 3) {
                        slot = 0;
                        y += row;
                    }
                    continue;
                }
                if (slot > 0) {
                    slot = 0;
                    y += row;
                }
                const int h = row + (text_.WrappedLines(font, text, w) - 1) * line;
                conditions_.push_back({ QRect(x, y, w, h), text });
                y += h;
            }
            if (slot > 0)
                y += row;
            conditionsHeight_ = y + 8;
        }

        static int HeadingHeight() { return 24 + 32 + 22 + 8; }
        int BodyTop(bool first) const
        {
            return HeadingHeight() + (first ? conditionsHeight_ : 0) + kHeaderRow;
        }
        int BodyBottom(int notes) const { return area_.bottom() - kPageNumberBand - notes; }
        // The sign-off is always one 36-pixel band, however many entries it has.
        int SignOffHeight() const { return m_.signOff.lines.empty() ? 0 : 36; }
        int FooterHeight() const
        {
            // Example: two footer lines take 2*17 + 8 = 42 pixels.
            return m_.footer.lines.empty()
                ? 0
                : static_cast<int>(m_.footer.lines.size()) * kNoteLine + 8;
        }

        void PaintHeading(QPainter& p, int number, int count) const
        {
            const int x = area_.left(), w = area_.width();
            p.setPen(Qt::black);
            text_.Draw(p, Font(16, true), QRect(x, 0, w, 24), Qt::AlignHCenter | Qt::AlignVCenter,
                Q(m_.company));
            text_.Draw(p, Font(22, true), QRect(x, 24, w, 32), Qt::AlignHCenter | Qt::AlignVCenter,
                Q(m_.title));
            const QFont font = Font(12);
            text_.Draw(p, font, QRect(x, 56, w, 22), Qt::AlignLeft | Qt::AlignVCenter,
                QStringLiteral("打印日期：") + Q(m_.printDate));
            text_.Draw(p, font, QRect(x, 56, w, 22), Qt::AlignRight | Qt::AlignVCenter,
                QStringLiteral("第 %1 页，共 %2 页").arg(number).arg(count));
            p.drawLine(x, 80, x + w, 80);
            p.drawLine(x, 82, x + w, 82);
        }

        int PaintConditions(QPainter& p, int y) const
        {
            const QFont font = Font(12);
            const int oneLine = std::max(18, text_.Metrics(font).lineSpacing() + 2);
            for (const auto& c : conditions_) {
                const QRect box = c.box.translated(0, y);
                // Boxes a single row tall are centred vertically; taller ones wrap from the top,
                // moved down 1 pixel.
                if (box.height() <= oneLine)
                    text_.Draw(p, font, box, Qt::AlignLeft | Qt::AlignVCenter, c.text);
                else
                    text_.Draw(p, font, box.adjusted(0, 1, 0, 0), kWrapFlags, c.text);
            }
            return y + conditionsHeight_;
        }

        // A cell's text, whole: single-line texts centred in the row's first line, wrapping
        // ones from its top.
        void Cell(QPainter& p, const QFont& font, size_t col, int y, const QString& text,
            bool right, int height = 0) const
        {
            const auto [l, r] = edges_[col];
            // Wrapped text starts where a single line centred in the first row would sit, so its
            // first line aligns with the neighbouring cells.
            if (cols_[col].wraps && height > rowHeight_) {
                text_.Draw(p, font,
                    QRect(l + 3, y + (rowHeight_ - lineSpacing_) / 2, r - l - kPad, height),
                    kWrapFlags, text);
                return;
            }
            // Not clipped, so text wider than the cell still shows whole rather than being cut off
            // at the edge.
            text_.Draw(p, font, QRect(l + 3, y, r - l - kPad, rowHeight_),
                (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextDontClip,
                text);
        }

        int PaintColumnTitles(QPainter& p, int y) const
        {
            p.fillRect(QRect(area_.left(), y, area_.width(), kHeaderRow), QColor(232, 232, 232));
            p.setPen(Qt::black);
            p.drawLine(area_.left(), y, area_.right(), y);
            p.drawLine(area_.left(), y + kHeaderRow, area_.right(), y + kHeaderRow);
            for (size_t i = 0; i < cols_.size(); ++i) {
                const auto [l, r] = edges_[i];
                text_.Draw(p, bold_, QRect(l + 3, y, r - l - kPad, kHeaderRow),
                    (cols_[i].Numeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter
                        | Qt::TextDontClip,
                    Q(cols_[i].title));
            }
            return y + kHeaderRow;
        }

        void PaintRow(QPainter& p, const Row& r, int y) const
        {
            switch (r.kind) {
            case RowKind::Group:
            case RowKind::GroupContinued:
                p.setPen(Qt::black);
                text_.Draw(p, bold_,
                    QRect(area_.left() + 3, y + (rowHeight_ - lineSpacing_) / 2,
                        area_.width() - kPad, r.height),
                    kWrapFlags, GroupText(r));
                break;
            case RowKind::Line: {
                // Return lines are drawn in dark red, receipts in black.
                p.setPen(r.line->isReturn ? QColor(160, 0, 0) : QColor(Qt::black));
                const auto& cells = texts_.at(r.line);
                text_.Hold();
                for (size_t i = 0; i < cols_.size(); ++i)
                    Cell(p, body_, i, y, cells[i], cols_[i].Numeric(), r.height);
                text_.Release(p);
                p.setPen(QColor(200, 200, 200));
                // A light rule under the row at its full wrapped height.
                p.drawLine(area_.left(), y + r.height, area_.right(), y + r.height);
                break;
            }
            case RowKind::Subtotal:
            case RowKind::Total: {
                const bool total = r.kind == RowKind::Total;
                const ReportTotals& t = total ? m_.totals : r.group->totals;
                p.setPen(Qt::black);
                p.drawLine(area_.left(), y, area_.right(), y);
                if (total)
                    p.drawLine(area_.left(), y + 2, area_.right(), y + 2);
                // A total draws its rules 2 pixels apart, and its contents start below the second
                // one.
                const int top = total ? y + 2 : y;
                text_.Draw(p, bold_,
                    QRect(area_.left() + 3, top + (rowHeight_ - lineSpacing_) / 2, LabelWidth(),
                        r.height),
                    kWrapFlags, Q(Label(r)));
                for (size_t row = 0; row < TotalsRows(m_, t); ++row) {
                    const auto cells = TotalsRow(cols_, m_, t, row);
                    const int ry = top + static_cast<int>(row) * rowHeight_;
                    // Cells start at the quantity column because the label covers the area to its
                    // left; empty cells are skipped.
                    for (size_t i = static_cast<size_t>(qtyColumn_); i < cols_.size(); ++i)
                        if (!cells[i].text.empty())
                            Cell(p, bold_, i, ry, Q(cells[i].text), cols_[i].Numeric());
                }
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
            const QFont font = Font(13);
            const int n = static_cast<int>(m_.signOff.lines.size());
            // The entries share the width equally, each inset 8 pixels on both sides.
            const int w = area_.width() / n;
            for (int i = 0; i < n; ++i)
                text_.Draw(p, font, QRect(area_.left() + i * w + 8, y + 8, w - 16, 24),
                    Qt::AlignLeft | Qt::AlignVCenter, Q(m_.signOff.lines[static_cast<size_t>(i)]));
        }

        void PaintFooter(QPainter& p, int y) const
        {
            if (m_.footer.lines.empty())
                return;
            p.setPen(QColor(60, 60, 60));
            // A rule 3 pixels below the footer's top, with the lines starting 3 pixels under it.
            p.drawLine(area_.left(), y + 3, area_.right(), y + 3);
            const QFont font = Font(11);
            int ly = y + 6;
            for (const auto& line : m_.footer.lines) {
                text_.Draw(p, font, QRect(area_.left() + 3, ly, area_.width(), kNoteLine),
                    Qt::AlignLeft | Qt::AlignVCenter, Q(line));
                ly += kNoteLine;
            }
        }
    };

} // namespace

// Returns false with a Chinese message in error on any failure; times, when given, receives
// seconds for each phase and the page count.
bool WriteReportPdf(
    const ReportModel& model, const std::string& path, std::string& error, PdfWriteTimes* times)
{
    using Clock = std::chrono::steady_clock;
    // Each call stores the seconds since the previous call, when a target is given, and always
    // restarts the clock.
    auto lap = [mark = Clock::now()](double* into) mutable {
        const auto now = Clock::now();
        if (into)
            *into = std::chrono::duration<double>(now - mark).count();
        mark = now;
    };
    // The writer is given a file of our own: the PDF engine ignores failed writes (a full disk
    // leaves a cut-off file that it still reports as finished), the file remembers them.
    CheckedFile file(Q(path));
    // Truncate, so a shorter report does not leave the end of an older file behind.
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
    // Built only after the page layout is set, since its drawing area comes from that layout.
    const Painter painter(model, writer);
    const auto pages = painter.Paginate();
    lap(times ? &times->layout : nullptr);
    QPainter p;
    if (!p.begin(&writer)) {
        error = "无法写入报表文件 " + path;
        return false;
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        // The writer starts on its first page, so a new page is added only before the second and
        // later ones.
        if (i > 0)
            writer.newPage();
        painter.PaintPage(p, pages[i], static_cast<int>(i + 1), static_cast<int>(pages.size()));
    }
    lap(times ? &times->drawing : nullptr);
    // The painter is ended first so the engine writes its last data, then the file is flushed;
    // each step is checked along with the file's own record of short writes.
    const bool ended = p.end();
    const bool flushed = file.flush();
    file.close();
    if (!ended || !flushed || file.WriteFailed()) {
        // The device's own message when it has one; otherwise only the short-write flag was set,
        // and a generic message stands in.
        const std::string why = file.error() != QFileDevice::NoError
            ? file.errorString().toStdString()
            : std::string("写入不完整（磁盘空间不足？）");
        error = "无法写入报表文件 " + path + "：" + why;
        return false;
    }
    // Finishing covers ending the painter, flushing and closing the file.
    lap(times ? &times->finishing : nullptr);
    if (times)
        times->pages = static_cast<int>(pages.size());
    return true;
}

} // namespace zrv
