#ifndef TOLVAN_TESTS_SUPPORT_RECORDINGMESSAGES_H
#define TOLVAN_TESTS_SUPPORT_RECORDINGMESSAGES_H

#include "core/EventPump.h"
#include "core/UserMessages.h"

#include <QString>

#include <cstdio>
#include <functional>
#include <vector>

// Keeps the messages a run shows, in order, instead of showing boxes.
class RecordingMessages final : public UserMessages
{
public:
    struct Shown
    {
        QString text;
        MessageIcon icon;
        bool operator==(const Shown&) const = default;
    };

    void showMessage(const QString& text, MessageIcon icon) override { shown.push_back({text, icon}); }

    std::vector<Shown> shown;
};

// Counts the times a run let events through; `keepGoing` decides whether the
// run may go on after each one (by default it always may).
class CountingPump final : public EventPump
{
public:
    bool processEvents() override
    {
        ++count;
        return keepGoing ? keepGoing(count) : true;
    }

    int count = 0;
    std::function<bool(int)> keepGoing;
};

// Writes the messages a run shows to the standard error, counting them: for
// programs without windows, such as the benchmarks.
class PrintedMessages final : public UserMessages
{
public:
    void showMessage(const QString& text, MessageIcon) override
    {
        std::fprintf(stderr, "message: %s\n", text.toLocal8Bit().constData());
        ++count;
    }

    int count = 0;
};

#endif
