#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include "tests/support/GuiApplication.h"
#include "ui/Application.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QThread>
#include <QWindow>

namespace uitest {

void ensureApplication()
{
    static const bool prepared = [] {
        startApplication<QApplication>("ui_tests");
        ui::prepareApplication();
        return true;
    }();
    (void)prepared;
}

OnNextModal::OnNextModal(std::function<void(QWidget*)> action)
    : m_before(QApplication::activeModalWidget())
{
    m_timer = new QTimer;
    m_timer->setInterval(5);
    QTimer* timer = m_timer;
    QObject::connect(timer, &QTimer::timeout, timer, [this, timer, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_before || !modal->isVisible())
            return;
        timer->stop();
        m_acted = true;
        action(modal);
    });
    m_timer->start();
}

OnNextModal::~OnNextModal()
{
    delete m_timer.data();
}

bool waitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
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
