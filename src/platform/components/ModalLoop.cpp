#include "platform/components/ModalLoop.h"

#include <QApplication>
#include <QTimer>
#include <vector>

namespace zrv {

namespace {

    int depth = 0;
    unsigned entered = 0;

    std::vector<std::function<void()>>& Waiting()
    {
        static std::vector<std::function<void()>> waiting;
        return waiting;
    }

    // A modal widget this layer did not open (a file dialog of the shell, say) ends without
    // telling anybody: look again a little later.
    constexpr int kForeignModalRetryMs = 100;

    bool ForeignModalWidget()
    {
        return qobject_cast<QApplication*>(QCoreApplication::instance())
            && QApplication::activeModalWidget() != nullptr;
    }

    void RunWaiting()
    {
        // An action may open another loop and queue again: take the list first.
        std::vector<std::function<void()>> now;
        now.swap(Waiting());
        for (auto& action : now)
            AfterModalLoops(std::move(action));
    }

} // namespace

TModalLoopScope::TModalLoopScope()
{
    ++depth;
    ++entered;
}

TModalLoopScope::~TModalLoopScope()
{
    if (--depth == 0 && !Waiting().empty())
        RunWaiting();
}

int ModalLoopDepth() { return depth; }

unsigned ModalLoopsEntered() { return entered; }

bool InModalLoop() { return depth > 0 || ForeignModalWidget(); }

void AfterModalLoops(std::function<void()> action)
{
    if (!action)
        return;
    if (depth > 0) {
        Waiting().push_back(std::move(action));
        return;
    }
    if (ForeignModalWidget()) {
        // The timer's context lives in this library, so a retry still pending when the library
        // is unloaded goes with it instead of calling into code that is gone.
        static QObject context;
        QTimer::singleShot(kForeignModalRetryMs, &context,
            [action = std::move(action)]() mutable { AfterModalLoops(std::move(action)); });
        return;
    }
    action();
}

} // namespace zrv
