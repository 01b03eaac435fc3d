/*
 * Declares the panel control. Each bevel, border and caption-alignment property is a getter that
 * reads a field, paired with a setter declared here. By default the panel has a raised outer bevel
 * of width 1, no inner bevel, no border style, a border width of 0 and centred text. A friend
 * widget class reaches the private Paint and Changed.
 */
#pragma once
// TPanel: a container with optional bevels and a centred caption.

#include "platform/components/WinControl.h"

class QPainter;

namespace zrv {

enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum class TBorderStyle { bsNone, bsSingle };
const TEnumInfo& BevelCutEnum();
const TEnumInfo& BorderStyleEnum();

class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* owner);
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut v);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut v);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int v);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle v);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);

    TRect AlignRect() const override;

protected:
    void TextChanged() override;

private:
    // PanelWidget is the only outside class that reaches Paint and Changed.
    friend class PanelWidget;
    void Paint(QPainter& p);
    void Changed();

    TBevelCut bevelInner_ = TBevelCut::bvNone;
    TBevelCut bevelOuter_ = TBevelCut::bvRaised;
    // Used together with bevelInner_ and bevelOuter_; 0 for borderWidth_ below means no border
    // width by default.
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    TBorderStyle borderStyle_ = TBorderStyle::bsNone;
    TAlignment alignment_ = TAlignment::taCenter;
};

} // namespace zrv
