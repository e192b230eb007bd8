/*
 * Keeps backends in a map keyed by the lower-cased class name, so lookups ignore letter case;
 * attach and start run the matching callback and hand back its result unchanged.
 */
#include "automation/ClassRegistry.h"

namespace automation {

void ClassRegistry::registerClass(const QString& className, Backend backend)
{
    // Registering a name again, in whatever letter case, replaces the earlier backend.
    m_classes[className.toLower()] = std::move(backend);
}

Result ClassRegistry::attach(const QString& className) const
{
    const auto it = m_classes.find(className.toLower());
    // An empty callback fails like an unknown class, since calling an empty std::function would
    // throw.
    if (it == m_classes.end() || !it->second.attach) {
        return Result::failure(QStringLiteral("la clase %1 no está registrada").arg(className));
    }
    return it->second.attach();
}

Result ClassRegistry::start(const QString& className) const
{
    const auto it = m_classes.find(className.toLower());
    if (it == m_classes.end() || !it->second.start) {
        return Result::failure(QStringLiteral("la clase %1 no está registrada").arg(className));
    }
    return it->second.start();
}

} // namespace automation
