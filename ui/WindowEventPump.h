#ifndef TOLVAN_UI_WINDOWEVENTPUMP_H
#define TOLVAN_UI_WINDOWEVENTPUMP_H

#include "core/EventPump.h"

#include <chrono>
#include <functional>

namespace ui {

// Lets the windows handle their waiting events between the lines of a run,
// and tells the run to stop once the user has ended the program. Handling
// events costs about a microsecond even when none is waiting, so it is done
// only when `interval` has passed since the last time (on a monotonic
// clock); whether the program is ending is asked on every call.
class WindowEventPump final : public EventPump
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds kInterval{10};

    // `closing` says whether the program is being ended; `now` reads the
    // clock (the steady clock unless a test gives its own).
    explicit WindowEventPump(std::function<bool()> closing, std::chrono::nanoseconds interval = kInterval,
                             Clock now = {});

    bool processEvents() override;

private:
    std::chrono::steady_clock::time_point now() const;

    std::function<bool()> m_closing;
    std::chrono::nanoseconds m_interval;
    Clock m_now;
    bool m_handledOnce = false;
    std::chrono::steady_clock::time_point m_last;
};

} // namespace ui

#endif
