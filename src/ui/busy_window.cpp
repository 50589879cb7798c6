// The window while its batch runs: the batch's thread, the window's loop, the dropped input
// and the wait cursor.
#include "ui/busy_window.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

namespace quillmere::ui {

namespace {

// What a user does to a window: pointer, keys, touch, pen, drops and the close request.
// The pointer's arrival is dropped too, so that no button lights up under it; its leaving
// is not, so that none stays lit once it has gone.
bool is_input(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::Enter:
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::Close:
            return true;
        default:
            return false;
    }
}

// While a call of the batch runs on the window's thread: the wait cursor lifted and the
// timers let through, as for a dialog opened by a handler.
class DuringCall {
  public:
    explicit DuringCall(bool& holding_timers) : holding_timers_(holding_timers) {
        QApplication::restoreOverrideCursor();
        holding_timers_ = false;
    }
    ~DuringCall() {
        holding_timers_ = true;
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    DuringCall(const DuringCall&) = delete;
    DuringCall& operator=(const DuringCall&) = delete;

  private:
    bool& holding_timers_;
};

}  // namespace

bool BusyWindow::EventGate::belongs_to_window(const QObject* object) const {
    if (object->isWidgetType())
        return static_cast<const QWidget*>(object)->window() == &window_;
    // The window's native window, which the platform's events reach first.
    return object->isWindowType() && object == window_.windowHandle();
}

bool BusyWindow::EventGate::eventFilter(QObject* watched, QEvent* event) {
    // A timer's event not delivered comes again at the timer's next turn (Qt keeps a
    // single shot's timer running until it has been delivered).
    if (event->type() == QEvent::Timer)
        return holding_timers;
    if (!is_input(event->type()) || !belongs_to_window(watched))
        return false;
    // A close request refused stays refused: the window stays open, and the platform is
    // told so (a window manager or Windows then does nothing more).
    if (event->type() == QEvent::Close)
        event->ignore();
    return true;
}

BusyWindow::BusyWindow(QWidget& window) : window_(window), gate_(window) {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    qApp->installEventFilter(&gate_);
}

BusyWindow::~BusyWindow() {
    qApp->removeEventFilter(&gate_);
    QApplication::restoreOverrideCursor();
}

void BusyWindow::run(const std::function<void()>& work) {
    std::atomic<bool> ended{false};
    std::exception_ptr failure;
    // A call posted to this object wakes the window's thread once the work has ended.
    QObject waker;
    std::thread worker;
    try {
        worker = std::thread([&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            ended.store(true, std::memory_order_release);
            QMetaObject::invokeMethod(&waker, [] {}, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        // No thread to spare (a limit of processes and threads): the work is done here.
        work();
        return;
    }
    // The window's events and the calls posted to this thread are served; the timers wait
    // (the gate holds them back, and where Qt can, it does not even wake for them). Not
    // QEventLoop::exec, which an application that quits ends at once: the work is waited
    // for whatever happens, as it may be waiting for a dialog here.
    while (!ended.load(std::memory_order_acquire))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents |
                                        QEventLoop::X11ExcludeTimers);
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

void BusyWindow::on_window_thread(const std::function<void()>& call) {
    std::exception_ptr failure;
    const auto run_call = [&] {
        const DuringCall during(gate_.holding_timers);
        try {
            call();
        } catch (...) {
            failure = std::current_exception();
        }
    };
    if (QThread::currentThread() == window_.thread())
        run_call();
    else
        QMetaObject::invokeMethod(&window_, run_call, Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace quillmere::ui
