#ifndef TOLVAN_CORE_EVENTPUMP_H
#define TOLVAN_CORE_EVENTPUMP_H

// The runs call this once per line of the returns file, so that the windows
// can repaint and answer while a long file is read.
class EventPump
{
public:
    virtual ~EventPump() = default;
    // Handles the events that are waiting. Returns false when the program is
    // being closed: the run then stops at once, saving and printing nothing more.
    virtual bool processEvents() = 0;
};

// A pump for headless runs: there are no windows, so nothing is waiting.
class NoEventPump final : public EventPump
{
public:
    bool processEvents() override { return true; }
};

#endif
