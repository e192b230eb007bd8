#ifndef TOLVAN_UI_WINDOWEVENTPUMP_H
#define TOLVAN_UI_WINDOWEVENTPUMP_H

#include "core/EventPump.h"

#include <functional>

namespace ui {

// Lets the windows handle their waiting events once per line of a run, and
// tells the run to stop once the user has ended the program.
class WindowEventPump final : public EventPump
{
public:
    // `closing` says whether the program is being ended.
    explicit WindowEventPump(std::function<bool()> closing);

    bool processEvents() override;

private:
    std::function<bool()> m_closing;
};

} // namespace ui

#endif
