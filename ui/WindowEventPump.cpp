#include "ui/WindowEventPump.h"

#include <QCoreApplication>

namespace ui {

WindowEventPump::WindowEventPump(std::function<bool()> closing)
    : m_closing(std::move(closing))
{
}

// Handles what is waiting, unless the program is ending; the events handled
// may be the very click that ends it.
bool WindowEventPump::processEvents()
{
    if (m_closing && m_closing())
        return false;
    QCoreApplication::processEvents();
    return !(m_closing && m_closing());
}

} // namespace ui
