#ifndef TOLVAN_UI_FONTSETUP_H
#define TOLVAN_UI_FONTSETUP_H

#include <sched.h>

#include <thread>

namespace ui {

// The system's font configuration read on a thread of its own while the
// application connects to the window system, instead of at the first text
// the main window lays out, which would wait for it. Made first thing in
// main; wait() before the first window is made.
class FontSetUp
{
public:
    FontSetUp();
    ~FontSetUp();
    FontSetUp(const FontSetUp&) = delete;
    FontSetUp& operator=(const FontSetUp&) = delete;

    // Returns once the font configuration has been read.
    void wait();

private:
    std::thread m_thread;
};

// Takes the processor `busy` (a number from sched_getcpu(), -1 when it
// failed) out of `allowed` when at least one other processor stays in it;
// returns whether it did. The font set-up's thread runs on what is left.
bool leaveProcessor(cpu_set_t& allowed, int busy);

} // namespace ui

#endif
