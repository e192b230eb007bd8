#ifndef TOLVAN_AUTOMATION_CLASSREGISTRY_H
#define TOLVAN_AUTOMATION_CLASSREGISTRY_H

#include "automation/Object.h"

#include <QString>

#include <functional>
#include <map>

namespace automation {

// The automation classes that the program can reach, by class name
// ("Excel.Application"): attach to a running instance, or start a new one.
// The embedded spreadsheet application registers itself here; another
// backend can take its place without any change to the runs.
class ClassRegistry
{
public:
    struct Backend
    {
        // The instance that is already running, or an error.
        std::function<Result()> attach;
        // A new instance, or an error.
        std::function<Result()> start;
    };

    void registerClass(const QString& className, Backend backend);

    // As GetObject(, className): fails when the class is unknown or no
    // instance runs.
    Result attach(const QString& className) const;

    // As CreateObject(className): fails when the class is unknown or cannot start.
    Result start(const QString& className) const;

private:
    std::map<QString, Backend> m_classes; // class names in lower case
};

} // namespace automation

#endif
