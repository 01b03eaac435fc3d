/*
 * Caches text measurement and layout for report drawing. Each font is added once to fonts_
 * together with a matching metrics_ entry, and its index keys two maps: measured advances, and
 * shaped lines keyed by font, flags, box width and text. Draw fetches or builds a shape, works out
 * offsets from the alignment flags, and then either draws the glyph runs at once or, between Hold
 * and Release, adds them to held_ grouped by raw font. Release then draws each font's glyphs as a
 * single run.
 */
#include "ShapedText.h"

#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace zrv {

// A linear search by QFont equality. A new font is appended to fonts_ and metrics_ together, so
// both vectors stay the same length and an index into one is valid for the other.
int ShapedText::FontIndex(const QFont& font)
{
    for (size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i] == font)
            return static_cast<int>(i);
    fonts_.push_back(font);
    metrics_.emplace_back(font);
    return static_cast<int>(fonts_.size() - 1);
}

// The returned reference points into metrics_, so it stops being valid once a later FontIndex call
// adds a font and the vector reallocates.
const QFontMetrics& ShapedText::Metrics(const QFont& font)
{
    return metrics_[static_cast<size_t>(FontIndex(font))];
}

// try_emplace inserts a zero placeholder only for a new key, so the width is measured once per
// font and text. Flags and width are fixed at 0 here because an advance depends on neither.
int ShapedText::Advance(const QFont& font, const QString& text)
{
    const int f = FontIndex(font);
    auto [it, added] = advances_.try_emplace(Key { f, 0, 0, text }, 0);
    if (added)
        it->second = metrics_[static_cast<size_t>(f)].horizontalAdvance(text);
    return it->second;
}

// The lines are laid out as QPainter::drawText lays them out: each on a whole pixel below the
// last with the font's leading between, as wide as the box where the text wraps.
const ShapedText::Shape& ShapedText::Shaped(int font, int flags, int width, const QString& text)
{
    // A hit returns the cached shape. A miss leaves an empty Shape in the map, which is exactly
    // what an empty text keeps.
    auto [it, added] = shapes_.try_emplace(Key { font, flags, width, text });
    Shape& s = it->second;
    if (!added)
        return s;
    if (text.isEmpty())
        return s;
    const QFontMetrics& fm = metrics_[static_cast<size_t>(font)];
    // TextWrapAnywhere wins when both wrap flags are set. Word wrap still breaks inside a word
    // that is wider than the box.
    const bool wraps = flags & (Qt::TextWordWrap | Qt::TextWrapAnywhere);
    QTextOption option;
    option.setWrapMode(flags & Qt::TextWrapAnywhere ? QTextOption::WrapAnywhere
            : wraps                                 ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                                    : QTextOption::ManualWrap);
    // Without wrapping, trailing spaces count toward a line's width and advance.
    if (!wraps)
        option.setFlags(QTextOption::IncludeTrailingSpaces);
    QString shown = text;
    // Each '\n' becomes QChar::LineSeparator, so explicit breaks start new lines inside the single
    // layout.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(shown, fonts_[static_cast<size_t>(font)]);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    const qreal lineWidth = wraps ? std::max(0, width) : qreal(0x01000000);
    const qreal leading = fm.leading();
    // Starting at minus the leading puts the first line at 0. Example: with leading 1, ascent 11
    // and descent 3, line one sits at ceil(0)=0 and ends at 14, and line two sits at ceil(15)=15
    // and ends at 29.
    qreal height = -leading;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        const qreal above = height;
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        s.lines.push_back({ above, height, line.naturalTextWidth(), line.horizontalAdvance(), {} });
    }
    layout.endLayout();
    // Glyph runs are read after endLayout, when every line is final. Their positions are relative
    // to the block's top-left corner.
    for (size_t i = 0; i < s.lines.size(); ++i)
        s.lines[i].runs = layout.lineAt(static_cast<int>(i)).glyphRuns();
    return s;
}

int ShapedText::WrappedLines(const QFont& font, const QString& text, int width)
{
    // An empty text, or one whose advance fits the width, counts as one line without shaping.
    if (text.isEmpty() || Advance(font, text) <= width)
        return 1;
    const int f = FontIndex(font);
    const Shape& s
        = Shaped(f, Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere, std::max(width, 1), text);
    const int spacing = metrics_[static_cast<size_t>(f)].lineSpacing();
    const int height = s.lines.empty() ? 0 : static_cast<int>(std::ceil(s.lines.back().bottom));
    // The rounded-up block height is divided by the line spacing, rounding up. Example: bottom
    // 43.2 gives 44, and with spacing 15 that is (44+14)/15 = 3 lines.
    return std::max(1, (height + spacing - 1) / spacing);
}

void ShapedText::Draw(
    QPainter& p, const QFont& font, const QRect& box, int flags, const QString& text)
{
    const Shape& s = Shaped(FontIndex(font), flags, box.width(), text);
    if (s.lines.empty())
        return;
    const bool clips = !(flags & Qt::TextDontClip);
    // A clipped box shows the lines that begin within it, as drawText does.
    size_t count = 0;
    qreal width = 0, height = 0;
    for (const Line& l : s.lines) {
        // The first line is always kept. A later line is dropped once the lines above it already
        // reach the box's bottom. Example: a box 20 high with lines whose above values are -1, 14
        // and 29 keeps two lines.
        if (count > 0 && clips && l.above >= box.height())
            break;
        ++count;
        width = std::max(width, l.naturalWidth);
        height = l.bottom;
    }
    // dy places the whole kept block by the vertical flags and can be negative when the block is
    // taller than the box. dx only decides whether to clip, because each line is aligned below by
    // its own advance.
    qreal dy = 0, dx = 0;
    if (flags & Qt::AlignBottom)
        dy = box.height() - height;
    else if (flags & Qt::AlignVCenter)
        dy = (box.height() - height) / 2;
    if (flags & Qt::AlignRight)
        dx = box.width() - width;
    else if (flags & Qt::AlignHCenter)
        dx = (box.width() - width) / 2;
    const QRectF r(box);
    // The clip and its save/restore are set only when the block spills out of the box.
    const bool clip = clips && !r.contains(QRectF(r.x() + dx, r.y() + dy, width, height));
    if (clip) {
        p.save();
        p.setClipRect(r, Qt::IntersectClip);
    }
    for (size_t i = 0; i < count; ++i) {
        const Line& l = s.lines[i];
        qreal x = 0;
        if (flags & Qt::AlignRight)
            x = r.width() - l.advance;
        else if (flags & Qt::AlignHCenter)
            x = (r.width() - l.advance) / 2;
        const QPointF at(r.x() + x, r.y() + dy);
        for (const QGlyphRun& run : l.runs) {
            // Clipped texts, and every text drawn outside Hold, go to the painter now, because
            // held glyphs arrive after the clip is restored. Held glyphs keep absolute page
            // positions, which is why Release draws at QPointF().
            if (!holding_ || clip) {
                p.drawGlyphRun(at, run);
                continue;
            }
            const QRawFont font = run.rawFont();
            auto held = std::find_if(
                held_.begin(), held_.end(), [&](const Held& h) { return h.font == font; });
            if (held == held_.end())
                held = held_.insert(held_.end(), Held { font, {}, {} });
            held->glyphs.append(run.glyphIndexes());
            for (const QPointF& position : run.positions())
                held->positions.append(position + at);
        }
    }
    if (clip)
        p.restore();
}

void ShapedText::Release(QPainter& p)
{
    // holding_ is cleared first, so Draw calls after this draw at once. Each font's glyphs are
    // drawn with the painter's current pen, in the order fonts were first held rather than the
    // order texts were drawn.
    holding_ = false;
    for (Held& h : held_) {
        QGlyphRun run;
        run.setRawFont(h.font);
        run.setGlyphIndexes(h.glyphs);
        run.setPositions(h.positions);
        p.drawGlyphRun(QPointF(), run);
    }
    held_.clear();
}

} // namespace zrv
