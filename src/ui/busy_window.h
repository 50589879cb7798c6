// BusyWindow: the window while its batch runs. The batch goes to a thread of its own, and
// the window's thread goes on serving the desktop (painting, the window manager's ping, the
// message queue of Windows, the compositor's ping), so that the desktop never takes the
// window for one that hangs; but no input to the window is acted on, and a wait cursor
// over it is the one sign that it is busy.
#pragma once

#include <QObject>
#include <functional>

class QEvent;
class QWidget;

namespace quillmere::ui {

class BusyWindow {
  public:
    // From now until this goes: clicks, keys, the wheel and close requests that reach
    // `window` (its widgets, its frame's close button) are dropped as they come, and the
    // cursor over the program's windows is the wait cursor. Dialogs of their own, such as
    // those that `on_window_thread` opens, take their input as ever. Called on the
    // window's thread.
    explicit BusyWindow(QWidget& window);
    ~BusyWindow();
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

    // Runs `work` on a thread of its own and returns once it has ended, throwing what it
    // threw; meanwhile this thread serves every event but the window's input. Where no
    // thread can be started, `work` runs on this thread, and the window answers nothing
    // until it ends.
    void run(const std::function<void()>& work);

    // For `work`: runs `call` on the window's thread, one call at a time, and returns once
    // it has returned, throwing what it threw. The wait cursor is lifted meanwhile, as such
    // a call shows a dialog that asks for the user's input.
    void on_window_thread(const std::function<void()>& call);

  private:
    // Drops the input to the window, and holds the program's timers back except while a
    // call of the batch runs here: a timer that comes due meanwhile goes off at its next
    // turn once the batch has ended, or in the next dialog, as when the batch had this
    // thread to itself.
    class EventGate final : public QObject {
      public:
        explicit EventGate(QWidget& window) : window_(window) {}
        bool holding_timers = true;

      protected:
        bool eventFilter(QObject* watched, QEvent* event) override;

      private:
        bool belongs_to_window(const QObject* object) const;
        QWidget& window_;
    };

    QWidget& window_;
    EventGate gate_;
};

}  // namespace quillmere::ui
