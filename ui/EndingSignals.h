#ifndef TOLVAN_UI_ENDINGSIGNALS_H
#define TOLVAN_UI_ENDINGSIGNALS_H

#include <QObject>

#include <array>
#include <functional>

#include <signal.h>

class QSocketNotifier;

namespace ui {

// SIGTERM, SIGINT and SIGHUP end the program as "&Cerrar" does, rather than
// killing it part way through a save. The handler only does what is safe
// inside a signal: it asks any save in progress to give up (its temporary
// file goes with it, the old workbook stays) and writes one byte to a pipe.
// The window thread reads the pipe when it next handles its events (a run
// does, once per line) and calls `ending`, which closes the main window.
// One at a time; the signals' earlier handling comes back when it goes.
class EndingSignals : public QObject
{
    Q_OBJECT

public:
    explicit EndingSignals(std::function<void()> ending);
    ~EndingSignals() override;
    EndingSignals(const EndingSignals&) = delete;
    EndingSignals& operator=(const EndingSignals&) = delete;

    // False when the pipe or the handlers could not be set up; the signals
    // then keep their default handling.
    bool installed() const { return m_installed; }

private:
    void received();

    std::function<void()> m_ending;
    int m_readEnd = -1;
    std::array<struct sigaction, 3> m_previous{};
    QSocketNotifier* m_notifier = nullptr;
    bool m_installed = false;
};

} // namespace ui

#endif
