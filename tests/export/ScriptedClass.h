#ifndef TOLVAN_TESTS_EXPORT_SCRIPTEDCLASS_H
#define TOLVAN_TESTS_EXPORT_SCRIPTEDCLASS_H

#include "automation/ClassRegistry.h"

#include <QString>

// The spreadsheet classes a run may reach, as a test scripts them.
namespace tolvan::testing {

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

} // namespace tolvan::testing

#endif
