/*
 * Reads the held value through std::get_if, so asking for another kind gives a neutral value
 * instead of an exception, and formats it for logs through std::visit.
 */
#include "automation/Variant.h"

namespace automation {

QString Variant::text() const
{
    const QString* text = std::get_if<QString>(&m_value);
    return text ? *text : QString();
}

double Variant::toDouble() const
{
    if (const double* d = std::get_if<double>(&m_value)) {
        return *d;
    }
    // Integers widen to double, but not the reverse: toInt16 on a held 3.0 gives 0.
    if (const std::int16_t* i = std::get_if<std::int16_t>(&m_value)) {
        return *i;
    }
    return 0.0;
}

std::int16_t Variant::toInt16() const
{
    if (const std::int16_t* i = std::get_if<std::int16_t>(&m_value)) {
        return *i;
    }
    return 0;
}

bool Variant::toBool() const
{
    // Nothing is converted: the text "true" or the integer 1 gives false.
    const bool* b = std::get_if<bool>(&m_value);
    return b && *b;
}

ObjectRef Variant::object() const&
{
    const ObjectRef* o = std::get_if<ObjectRef>(&m_value);
    return o ? *o : ObjectRef();
}

ObjectRef Variant::object() &&
{
    // The variant still holds an ObjectRef afterwards, but a null one.
    ObjectRef* o = std::get_if<ObjectRef>(&m_value);
    return o ? std::move(*o) : ObjectRef();
}

QString Variant::describe() const
{
    struct Describer
    {
        QString operator()(const Empty&) const { return QStringLiteral("<empty>"); }
        QString operator()(const QString& t) const { return QLatin1Char('"') + t + QLatin1Char('"'); }
        // 17 significant digits tell any two different doubles apart; 0.1 comes out as
        // 0.10000000000000001.
        QString operator()(double d) const { return QString::number(d, 'g', 17); }
        QString operator()(std::int16_t i) const { return QString::number(i) + QLatin1Char('s'); }
        QString operator()(bool b) const { return b ? QStringLiteral("true") : QStringLiteral("false"); }
        QString operator()(const ObjectRef& o) const
        {
            return o ? QStringLiteral("<object>") : QStringLiteral("<nothing>");
        }
    };
    return std::visit(Describer{}, m_value);
}

} // namespace automation
