#include "platform/components/RuntimeFrame.h"

#include <utility>
#include <vector>

namespace zrv::UiRuntime {

namespace {

    struct State {
        int frames = 0;
        std::vector<std::function<void()>> outside;
    };

    State& The()
    {
        static State state;
        return state;
    }

} // namespace

Frame::Frame() { ++The().frames; }

Frame::~Frame()
{
    State& s = The();
    if (--s.frames > 0)
        return;
    // Work queued while the frames were open may queue more (or open frames of its own).
    while (s.frames == 0 && !s.outside.empty()) {
        std::vector<std::function<void()>> work = std::move(s.outside);
        s.outside.clear();
        for (auto& action : work)
            action();
    }
}

void WhenOutside(std::function<void()> action)
{
    State& s = The();
    if (s.frames > 0)
        s.outside.push_back(std::move(action));
    else
        action();
}

bool InsideFrame() { return The().frames > 0; }

} // namespace zrv::UiRuntime
