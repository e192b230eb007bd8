#ifndef TOLVAN_TESTS_EXPORT_RUNDOUBLES_H
#define TOLVAN_TESTS_EXPORT_RUNDOUBLES_H

#include "automation/ClassRegistry.h"
#include "returns/EventPump.h"
#include "returns/UserMessages.h"

#include <QFile>
#include <QString>

#include <string>
#include <utility>
#include <vector>

// Stand-ins for what the windows give a run: its message boxes, its event
// pump and the spreadsheet classes it may reach.
namespace tolvan::testing {

// Keeps every message a run shows, with its icon.
class RecordingMessages final : public UserMessages
{
public:
    void showMessage(const QString& text, MessageIcon icon) override { shown.emplace_back(text, icon); }
    std::vector<std::pair<QString, MessageIcon>> shown;
};

// Counts the times the run lets events through; says "closing" from the
// given call on (0: never).
class CountingPump final : public EventPump
{
public:
    explicit CountingPump(int closeAtCall = 0) : m_closeAt(closeAtCall) {}
    bool processEvents() override
    {
        ++calls;
        return m_closeAt == 0 || calls < m_closeAt;
    }
    int calls = 0;

private:
    int m_closeAt;
};

// A registry whose "Excel.Application" attaches or starts as the test says,
// counting the attempts.
struct ScriptedClass
{
    automation::ObjectRef running; // what attach yields (nothing: attach fails)
    automation::ObjectRef started; // what start yields (nothing: start fails)
    int attaches = 0;
    int starts = 0;

    automation::ClassRegistry registry()
    {
        automation::ClassRegistry r;
        r.registerClass(QStringLiteral("Excel.Application"),
                        {[this] {
                             ++attaches;
                             return running ? automation::Result::success(automation::Variant(running))
                                            : automation::Result::failure(QStringLiteral("no instance running"));
                         },
                         [this] {
                             ++starts;
                             return started ? automation::Result::success(automation::Variant(started))
                                            : automation::Result::failure(QStringLiteral("cannot start"));
                         }});
        return r;
    }
};

// Writes `bytes` to `path`; false when it cannot.
inline bool writeBytes(const QString& path, const std::string& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly)
        && file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

} // namespace tolvan::testing

#endif
