/*
 * Starts a program through QProcess, blocks until it ends or is killed, then decodes what its
 * pipes held.
 */
#include "Command.h"

#include <QProcess>

Command runCommand(const QString& program, const QStringList& args, int timeoutMs, Channels channels,
                   const QProcessEnvironment& environment)
{
    QProcess p;
    p.setProcessEnvironment(environment);
    p.setProcessChannelMode(channels == Channels::Merged ? QProcess::MergedChannels : QProcess::SeparateChannels);
    p.start(program, args);
    Command c;
    if (p.waitForFinished(timeoutMs) && p.exitStatus() == QProcess::NormalExit) {
        c.exitCode = p.exitCode();
    } else {
        // Reached on a timeout, a crash or a failed start alike; exitCode keeps its -1.
        p.kill();
        p.waitForFinished();
    }
    c.output = QString::fromLocal8Bit(p.readAllStandardOutput());
    c.errors = QString::fromLocal8Bit(p.readAllStandardError());
    return c;
}
