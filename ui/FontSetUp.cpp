#include "ui/FontSetUp.h"

#include <fontconfig/fontconfig.h>

namespace ui {

// A thread left on its parent's processor only takes turns with it until the
// scheduler moves it, which can take milliseconds.
bool leaveProcessor(cpu_set_t& allowed, int busy)
{
    if (busy < 0 || busy >= CPU_SETSIZE || !CPU_ISSET(busy, &allowed) || CPU_COUNT(&allowed) < 2)
        return false;
    CPU_CLR(busy, &allowed);
    return true;
}

namespace {

// Moves the calling thread off the processor `busy`, when it may run on
// another.
void avoidProcessor(int busy)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && leaveProcessor(allowed, busy))
        sched_setaffinity(0, sizeof allowed, &allowed);
}

} // namespace

// fontconfig sets its configuration up once per process, whichever thread
// asks first; Qt's font database finds it ready. The thread reads it on
// another processor than the one the program starts on, side by side with
// the application's connection to the window system.
FontSetUp::FontSetUp()
    : m_thread([application = sched_getcpu()] {
        avoidProcessor(application);
        FcInit();
    })
{
}

FontSetUp::~FontSetUp()
{
    wait();
}

void FontSetUp::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace ui
