// Texts shaped once and drawn from their glyph runs land where QPainter::drawText puts them.
#include "ShapedText.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

namespace {

QFont ReportFont(int pixels, bool bold = false)
{
    QFont f(QStringLiteral("WenQuanYi Zen Hei"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QImage Blank()
{
    QImage image(400, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

TEST(ShapedText, DrawsWhereDrawTextDraws)
{
    constexpr int wrap = Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere;
    constexpr int cell = Qt::AlignVCenter | Qt::TextDontClip;
    const struct {
        int pixels;
        bool bold;
        QRect box;
        int flags;
        QString text;
    } cases[] = {
        { 12, false, QRect(3, 10, 80, 20), Qt::AlignLeft | cell, QStringLiteral("20250315") },
        { 12, false, QRect(3, 10, 120, 20), Qt::AlignRight | cell, QStringLiteral("-1,234.50") },
        { 12, true, QRect(0, 0, 400, 24), Qt::AlignHCenter | Qt::AlignVCenter,
            QStringLiteral("进退货明细表(依供应商)") },
        // Wider than its box: drawn over the edge, not cut.
        { 11, false, QRect(10, 40, 30, 20), Qt::AlignLeft | cell, QStringLiteral("不锈钢螺丝 M6") },
        // Wrapped within its column, and a box too low for all its lines: clipped, and the
        // lines below the box are not drawn at all.
        { 12, false, QRect(5, 5, 60, 100), wrap,
            QStringLiteral("不锈钢六角螺栓 M8×40 镀锌 GB/T 5783") },
        { 12, true, QRect(5, 5, 60, 30), wrap,
            QStringLiteral("供应商小计（进货单 2 张，退货单 1 张，共 5 行）") },
        { 13, false, QRect(5, 5, 200, 50), Qt::AlignCenter, QString() },
    };
    zrv::ShapedText shaped;
    for (const auto& c : cases) {
        const QFont font = ReportFont(c.pixels, c.bold);
        QImage expected = Blank(), drawn = Blank();
        for (int twice = 0; twice < 2; ++twice) { // the second from the kept shape
            QPainter p(&expected);
            p.setFont(font);
            p.drawText(c.box, c.flags, c.text);
            p.end();
            p.begin(&drawn);
            shaped.Draw(p, font, c.box, c.flags, c.text);
            p.end();
            EXPECT_EQ(expected, drawn) << c.text.toStdString() << " " << twice;
            EXPECT_EQ(drawn == Blank(), c.text.isEmpty()) << "something is drawn";
            expected = Blank();
            drawn = Blank();
        }
    }
    // Held and released together (a table row), the texts land where each alone would; each in
    // a band of its own, as overlapping texts blend differently in another order.
    const int count = static_cast<int>(std::size(cases));
    QImage expected(400, 120 * count, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::white);
    QImage drawn = expected;
    QPainter p(&expected);
    for (int i = 0; i < count; ++i) {
        p.setFont(ReportFont(cases[i].pixels, cases[i].bold));
        p.drawText(cases[i].box.translated(0, 120 * i), cases[i].flags, cases[i].text);
    }
    p.end();
    p.begin(&drawn);
    shaped.Hold();
    for (int i = 0; i < count; ++i)
        shaped.Draw(p, ReportFont(cases[i].pixels, cases[i].bold),
            cases[i].box.translated(0, 120 * i), cases[i].flags, cases[i].text);
    shaped.Release(p);
    p.end();
    EXPECT_EQ(expected, drawn);
}

TEST(ShapedText, MeasuresAsTheFontMetricsDo)
{
    zrv::ShapedText shaped;
    const QFont font = ReportFont(12);
    const QFontMetrics fm(font);
    for (const QString& text : { QStringLiteral("20250315"), QStringLiteral("不锈钢六角螺栓 M8×40"),
             QStringLiteral("供应商：V0001  华东五金"), QString() }) {
        EXPECT_EQ(shaped.Advance(font, text), fm.horizontalAdvance(text));
        for (int width : { 1, 40, 90, 1000 }) {
            const QRect r = fm.boundingRect(QRect(0, 0, width, 100000),
                Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere, text);
            const int lines = text.isEmpty() || fm.horizontalAdvance(text) <= width
                ? 1
                : std::max(1, (r.height() + fm.lineSpacing() - 1) / fm.lineSpacing());
            EXPECT_EQ(shaped.WrappedLines(font, text, width), lines)
                << text.toStdString() << " in " << width;
        }
    }
}

} // namespace
