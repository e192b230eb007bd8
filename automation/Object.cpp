/*
 * Resolves a chain of property reads by using each step's result as the object the next step reads
 * from.
 */
#include "automation/Object.h"

namespace automation {

Result getPath(const ObjectRef& root, std::initializer_list<Step> steps)
{
    // Wrapping root lets the first step pass the same object check as the later ones; with no
    // steps, root itself is returned.
    Result current = Result::success(Variant(root));
    for (const Step& step : steps) {
        const ObjectRef object = current.value.object();
        if (!object) {
            return Result::failure(QStringLiteral("se necesita un objeto para %1").arg(step.member));
        }
        current = object->get(QString(step.member), step.index);
        if (!current) {
            return current;
        }
    }
    return current;
}

} // namespace automation
