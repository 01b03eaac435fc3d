#pragma once
// TfrmRunningWinC: the small waiting window shown while a report is produced and opened. It is
// borderless, 158 by 51 pixels, aqua, with a red label (Label1) and a searching animation (a
// magnifying glass sweeping over a folder of pages), centred over the window that shows it.
// The window itself stays responsive only as far as the caller lets events run.

#include <memory>
#include <string>

namespace zrv {

class TWinControl;

class TfrmRunningWinC {
public:
    // `over`: the window to centre on (nullptr: the screen).
    explicit TfrmRunningWinC(TWinControl* over, const std::string& text = "报表开启中，请稍候...");
    ~TfrmRunningWinC();
    TfrmRunningWinC(const TfrmRunningWinC&) = delete;
    TfrmRunningWinC& operator=(const TfrmRunningWinC&) = delete;

    void Show();
    void Repaint();
    void StartAnimation();
    void Close();

    bool Visible() const;
    bool Animating() const;
    int Frame() const; // the animation frame drawn last
    // The window's widget, for pictures of it.
    void* Widget() const;

private:
    class TView;
    std::unique_ptr<TView> view_;
};

} // namespace zrv
