#ifndef TOLVAN_AUTOMATION_OBJECT_H
#define TOLVAN_AUTOMATION_OBJECT_H

#include "automation/Variant.h"

#include <QString>
#include <QStringView>

#include <span>
#include <vector>

namespace automation {

// An argument passed by name, as in SaveAs FileName:=... or Move after:=...
struct NamedArg
{
    QString name;
    Variant value;
};

// The outcome of one member call: a value, or the reason it failed, in
// Spanish, as the object tells it (a caller that shows it to the user shows
// it as it is). The caller may simply skip a failure: a failed call never
// leaves the object in a broken state.
struct Result
{
    bool ok = true;
    Variant value;
    QString error;

    static Result success(Variant v = {}) { return {true, std::move(v), {}}; }
    static Result failure(QString why) { return {false, {}, std::move(why)}; }
    explicit operator bool() const { return ok; }
};

// An object reached by member name. Member names match without regard to
// letter case ("Value", "value" and "VALUE" are one member).
class Object
{
public:
    virtual ~Object() = default;

    // Reads a property, with optional index arguments (worksheets(3), range("A1")).
    virtual Result get(QStringView member, std::span<const Variant> index = {}) = 0;

    // Sets a property.
    virtual Result set(QStringView member, const Variant& value) = 0;

    // Calls a method with positional and named arguments.
    virtual Result call(QStringView member, std::span<const Variant> args = {},
                        std::span<const NamedArg> named = {}) = 0;
};

// True when a member name given by a caller is `name`, letter case aside.
inline bool isMember(QStringView given, QLatin1StringView name)
{
    return given.compare(name, Qt::CaseInsensitive) == 0;
}

// Walks a chain of property reads from `root`: each step is a member and its
// index arguments. Fails at the first step that fails or that yields no object
// (an empty `root` fails the first step). On success, the last step's value.
struct Step
{
    QLatin1StringView member;
    std::vector<Variant> index = {};
};
Result getPath(const ObjectRef& root, std::initializer_list<Step> steps);

} // namespace automation

#endif
