#include "UiTestSupport.h"

#include "tests/support/GuiApplication.h"
#include "ui/Application.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QThread>
#include <QWindow>

#include <algorithm>

namespace uitest {

namespace {

using Clock = std::chrono::steady_clock;

// Between two tries of a closing action: longer than the animation of an
// access key, so that a key that did reach the window has closed it first.
constexpr std::chrono::milliseconds kRetryInterval{250};

// A modal window is acted on once it is the active window, or after this
// long in any case (a platform may never say it is active).
constexpr std::chrono::milliseconds kActivationWait{5000};

std::string describeWindow(const QWidget* window)
{
    return "the window \"" + window->windowTitle().toStdString() + "\" (" + window->metaObject()->className() + " "
           + window->objectName().toStdString() + ")";
}

} // namespace

void ensureApplication()
{
    static const bool prepared = [] {
        startApplication<QApplication>("ui_tests");
        ui::prepareApplication();
        return true;
    }();
    (void)prepared;
}

OnNextModal::OnNextModal(Action close, std::chrono::milliseconds deadline)
    : OnNextModal(Action(), std::move(close), deadline)
{
}

OnNextModal::OnNextModal(Action look, Action close, std::chrono::milliseconds deadline)
    : m_look(std::move(look))
    , m_close(std::move(close))
    , m_deadline(deadline)
    , m_before(QApplication::activeModalWidget())
{
    m_timer = new QTimer;
    m_timer->setInterval(5);
    QObject::connect(m_timer.data(), &QTimer::timeout, m_timer.data(), [this] { tick(); });
    m_timer->start();
}

OnNextModal::~OnNextModal()
{
    delete m_timer.data();
}

void OnNextModal::tick()
{
    const Clock::time_point now = Clock::now();
    if (m_seen && (!m_modal || !m_modal->isVisible())) {
        // Closed (or gone): by the last try, or by itself before any.
        m_modal.clear();
        m_timer->stop();
        return;
    }
    if (!m_seen) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_before || !modal->isVisible())
            return;
        m_modal = modal;
        m_seen = true;
        m_seenAt = now;
    }
    QWidget* modal = m_modal.data();
    if (QApplication::activeWindow() != modal->window()) {
        modal->activateWindow();
        if (now - m_seenAt < kActivationWait)
            return;
    }
    if (m_tries > 0 && now - m_lastTry < kRetryInterval)
        return;
    if (now - m_seenAt > m_deadline) {
        ADD_FAILURE() << describeWindow(modal) << " was still open " << m_deadline.count()
                      << " ms after it opened, after " << m_tries << " tries to close it";
        m_timer->stop();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        return;
    }
    // The actions are called through copies: an action may end this watch
    // (a test may replace it from inside), and must not be destroyed while
    // it runs.
    const std::weak_ptr<int> alive = m_alive;
    ++m_tries;
    m_lastTry = now;
    if (m_tries == 1 && m_look) {
        const Action look = m_look;
        look(modal);
        if (alive.expired())
            return;
    }
    // The window may have gone during `look`.
    if (m_modal && m_modal->isVisible()) {
        const Action close = m_close;
        close(modal);
    }
}

OnEveryModal::OnEveryModal(Action look, Action close, std::chrono::milliseconds deadline)
    : m_look(std::move(look))
    , m_close(std::move(close))
    , m_deadline(deadline)
    , m_before(QApplication::activeModalWidget())
{
    m_timer = new QTimer;
    m_timer->setInterval(5);
    QObject::connect(m_timer.data(), &QTimer::timeout, m_timer.data(), [this] { tick(); });
    m_timer->start();
}

OnEveryModal::~OnEveryModal()
{
    delete m_timer.data();
}

void OnEveryModal::tick()
{
    const Clock::time_point now = Clock::now();
    // A window that has gone is forgotten: shown again, it is a new showing.
    std::erase_if(m_showings, [](const Showing& s) { return !s.window || !s.window->isVisible(); });
    QWidget* top = QApplication::activeModalWidget();
    if (!top || top == m_before || !top->isVisible())
        return;
    auto showing = std::find_if(m_showings.begin(), m_showings.end(),
                                [top](const Showing& s) { return s.window == top; });
    if (showing == m_showings.end()) {
        m_showings.push_back({top, now, now, 0});
        showing = m_showings.end() - 1;
        ++m_shown;
    }
    if (QApplication::activeWindow() != top->window()) {
        top->activateWindow();
        if (now - showing->seenAt < kActivationWait)
            return;
    }
    if (showing->tries > 0 && now - showing->lastTry < kRetryInterval)
        return;
    if (now - showing->seenAt > m_deadline) {
        ADD_FAILURE() << describeWindow(top) << " was still open " << m_deadline.count()
                      << " ms after it opened, after " << showing->tries << " tries to close it";
        showing->seenAt = now; // one failure per deadline
        if (auto* dialog = qobject_cast<QDialog*>(top))
            dialog->reject();
        else
            top->close();
        return;
    }
    const bool first = ++showing->tries == 1;
    showing->lastTry = now;
    // Queued, so that this timer goes on ticking inside a window that the
    // action opens.
    QMetaObject::invokeMethod(
        m_timer.data(),
        [window = QPointer<QWidget>(top), first, look = m_look, close = m_close] {
            if (first && look && window && window->isVisible())
                look(window.data());
            if (window && window->isVisible())
                close(window.data());
        },
        Qt::QueuedConnection);
}

::testing::AssertionResult waitFor(const std::string& what, const std::function<bool()>& done,
                                   std::chrono::milliseconds deadline)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > deadline.count())
            return ::testing::AssertionFailure() << "waited " << deadline.count() << " ms for " << what;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return ::testing::AssertionSuccess();
}

bool waitUntil(const std::function<bool()>& done, int ms)
{
    return waitFor(std::string(), done, std::chrono::milliseconds(ms));
}

::testing::AssertionResult showActive(QWidget* window, std::chrono::milliseconds deadline)
{
    window->show();
    window->activateWindow();
    return waitFor(
        describeWindow(window) + " to be shown and active",
        [window] {
            if (QApplication::activeWindow() != window)
                window->activateWindow();
            return window->isVisible() && QApplication::activeWindow() == window;
        },
        deadline);
}

// The close request that the close box makes, sent to the window's native
// window as the window system delivers it.
void pressCloseBox(QWidget* window)
{
    QWindow* handle = window->windowHandle();
    ASSERT_NE(handle, nullptr) << "the window is not shown";
    QCloseEvent close;
    QCoreApplication::sendEvent(handle, &close);
}

} // namespace uitest
