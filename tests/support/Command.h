#ifndef TOLVAN_TESTS_SUPPORT_COMMAND_H
#define TOLVAN_TESTS_SUPPORT_COMMAND_H

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What a command run to its end left.
struct Command
{
    int exitCode = -1; // -1: it did not end by itself within the time, or it crashed
    QString output;    // its standard output; with Channels::Merged its errors too
    QString errors;    // its standard error; empty with Channels::Merged
};

// Whether a command's errors come apart from its output or in with it.
enum class Channels { Merged, Separate };

// Runs `program` with `args` and waits for its end at most `timeoutMs`
// milliseconds (-1: as long as it takes), killing it then.
Command runCommand(const QString& program, const QStringList& args, int timeoutMs = 30000,
                   Channels channels = Channels::Merged,
                   const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

#endif
