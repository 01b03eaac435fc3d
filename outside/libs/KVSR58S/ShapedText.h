#pragma once
// Texts shaped once and drawn many times. A report repeats the same dates, codes, units and
// names on thousands of rows; laying each out again for every row (and again to measure it) is
// most of a PDF's cost. A text is shaped once per font, box width and alignment, kept as glyph
// runs, and drawn where QPainter::drawText(box, flags, text) would draw it.

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QRect>
#include <QString>

#include <unordered_map>
#include <vector>

class QPainter;

namespace zrv {

class ShapedText {
public:
    // Draws `text` in `box` with `font` and the painter's pen, as drawText(box, flags, text)
    // places it: left, right or centred, top or vertically centred, on one line or wrapped
    // (Qt::TextWrapAnywhere, Qt::TextWordWrap), clipped to the box unless Qt::TextDontClip.
    void Draw(QPainter& p, const QFont& font, const QRect& box, int flags, const QString& text);
    // QFontMetrics::horizontalAdvance of the text, measured once.
    int Advance(const QFont& font, const QString& text);
    // The lines `text` takes when it wraps anywhere within `width` pixels.
    int WrappedLines(const QFont& font, const QString& text, int width);
    // The font's metrics, made once.
    const QFontMetrics& Metrics(const QFont& font);
    // Texts drawn from Hold to Release reach the painter at Release, one glyph run per font,
    // with the pen the painter has then: a table row's cells cost the PDF writer one text
    // object instead of one each. Texts clipped to their box are drawn at once.
    void Hold() { holding_ = true; }
    void Release(QPainter& p);

private:
    struct Key {
        int font, flags, width;
        QString text;
        bool operator==(const Key& o) const
        {
            return font == o.font && flags == o.flags && width == o.width && text == o.text;
        }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const
        {
            return qHash(k.text, static_cast<size_t>(k.font) * 7919u + k.flags * 31u + k.width);
        }
    };
    // A shaped line: where the block ended above it and where it ends, its natural width and
    // its advance, and its glyph runs placed from the block's top-left corner.
    struct Line {
        qreal above = 0, bottom = 0, naturalWidth = 0, advance = 0;
        QList<QGlyphRun> runs;
    };
    // A shaped text: its lines, none when the text is empty.
    struct Shape {
        std::vector<Line> lines;
    };

    int FontIndex(const QFont& font);
    const Shape& Shaped(int font, int flags, int width, const QString& text);

    // The glyphs held for one font, placed on the page.
    struct Held {
        QRawFont font;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };

    std::vector<QFont> fonts_;
    std::vector<QFontMetrics> metrics_;
    std::unordered_map<Key, Shape, KeyHash> shapes_;
    std::unordered_map<Key, int, KeyHash> advances_;
    bool holding_ = false;
    std::vector<Held> held_;
};

} // namespace zrv
