#include "ui/WindowEventPump.h"

#include <QCoreApplication>

namespace ui {

WindowEventPump::WindowEventPump(std::function<bool()> closing, std::chrono::nanoseconds interval, Clock now)
    : m_closing(std::move(closing))
    , m_interval(interval)
    , m_now(std::move(now))
{
}

// The clock the interval is measured on.
std::chrono::steady_clock::time_point WindowEventPump::now() const
{
    return m_now ? m_now() : std::chrono::steady_clock::now();
}

// Handles what is waiting when the interval has passed since the last time
// (and on the first call), unless the program is ending; the events handled
// may be the very click that ends it.
bool WindowEventPump::processEvents()
{
    if (m_closing && m_closing())
        return false;
    const auto t = now();
    if (m_handledOnce && t - m_last < m_interval)
        return true;
    m_handledOnce = true;
    m_last = t;
    QCoreApplication::processEvents();
    return !(m_closing && m_closing());
}

} // namespace ui
