#ifndef TOLVAN_TESTS_UI_UITESTSUPPORT_H
#define TOLVAN_TESTS_UI_UITESTSUPPORT_H


#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace uitest {

// How long a test waits for a window to open, close or change before it
// fails saying what it waited for: long enough for a loaded machine, and
// only ever spent when something is wrong.
inline constexpr std::chrono::milliseconds kDeadline{20000};

// The one application object of a test binary, made on first use and set
// up as the program sets up its own.
void ensureApplication();

// Acts on the next modal window that opens, from inside its modal loop, as a
// user would: the window is given the keyboard first, `look` runs once, and
// `close` is repeated every quarter of a second until the window has gone,
// since a key or click that reaches a window before it takes input is lost
// (and an access key presses its button only after a short animation). A
// window still open at the deadline fails the test, naming the window, and
// is closed so that its modal loop returns. With one action, that action is
// the one repeated: it must be safe to do again while the window stays.
// Stops watching when the window has gone or when it goes out of scope.
class OnNextModal
{
public:
    using Action = std::function<void(QWidget* modal)>;

    explicit OnNextModal(Action close, std::chrono::milliseconds deadline = kDeadline);
    OnNextModal(Action look, Action close, std::chrono::milliseconds deadline = kDeadline);
    ~OnNextModal();
    OnNextModal(const OnNextModal&) = delete;
    OnNextModal& operator=(const OnNextModal&) = delete;

    // A window opened and was acted on.
    bool acted() const { return m_tries > 0; }
    // How many times `close` was done before the window went.
    int tries() const { return m_tries; }
    // The window acted on has closed.
    bool closed() const { return acted() && (!m_modal || !m_modal->isVisible()); }

private:
    void tick();

    Action m_look;
    Action m_close;
    std::chrono::milliseconds m_deadline;
    QPointer<QTimer> m_timer;
    QWidget* m_before = nullptr;
    QPointer<QWidget> m_modal;
    bool m_seen = false; // the window acted on has been found
    std::chrono::steady_clock::time_point m_seenAt;
    std::chrono::steady_clock::time_point m_lastTry;
    int m_tries = 0;
    // Expires with this object, so that a callback that ends the watch (a
    // test may replace it from inside its own action) is noticed.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// Acts on every modal window that opens while it lives, the topmost one
// first, as OnNextModal does on one: each time a window is shown it is given
// the keyboard, looked at once and closed, the closing repeated until it has
// gone; one still open at the deadline fails the test and is closed. The
// actions run outside the watch's own timer, so that a window opened by an
// action (a file dialog's question before it replaces a file) is acted on
// in its turn.
class OnEveryModal
{
public:
    using Action = std::function<void(QWidget* modal)>;

    OnEveryModal(Action look, Action close, std::chrono::milliseconds deadline = kDeadline);
    ~OnEveryModal();
    OnEveryModal(const OnEveryModal&) = delete;
    OnEveryModal& operator=(const OnEveryModal&) = delete;

    // How many showings of windows were acted on.
    int shown() const { return m_shown; }

private:
    struct Showing
    {
        QPointer<QWidget> window;
        std::chrono::steady_clock::time_point seenAt;
        std::chrono::steady_clock::time_point lastTry;
        int tries = 0;
    };
    void tick();

    Action m_look;
    Action m_close;
    std::chrono::milliseconds m_deadline;
    QPointer<QTimer> m_timer;
    QWidget* m_before = nullptr;
    std::vector<Showing> m_showings;
    int m_shown = 0;
};

// Lets events through until `done` holds or `deadline` has passed; fails
// saying that it waited for `what` and how long.
::testing::AssertionResult waitFor(const std::string& what, const std::function<bool()>& done,
                                   std::chrono::milliseconds deadline = kDeadline);

// Lets events through until `done` holds or `ms` have passed; says which.
// Prefer `waitFor`, whose failure says what was awaited.
bool waitUntil(const std::function<bool()>& done, int ms = static_cast<int>(kDeadline.count()));

// Shows a window and waits until it is the active window, so that keys
// typed at it reach it; fails naming the window otherwise.
::testing::AssertionResult showActive(QWidget* window, std::chrono::milliseconds deadline = kDeadline);

// The child of `window` of that object name and type, as the window was
// built; null (and a failure naming it) when there is none or it is of
// another type.
template <class W>
W* child(QWidget* window, const char* objectName)
{
    W* found = window->findChild<W*>(QString::fromLatin1(objectName));
    if (!found)
        ADD_FAILURE() << window->objectName().toStdString() << " has no " << objectName;
    return found;
}

// Presses the close box of a window's caption.
void pressCloseBox(QWidget* window);

} // namespace uitest

#endif
