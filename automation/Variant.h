#ifndef TOLVAN_AUTOMATION_VARIANT_H
#define TOLVAN_AUTOMATION_VARIANT_H

#include <QString>

#include <cstdint>
#include <memory>
#include <variant>

namespace automation {

class Object;
using ObjectRef = std::shared_ptr<Object>;

// The empty value, as an unset variant of the automation interface.
struct Empty
{
    bool operator==(const Empty&) const = default;
};

// A value passed to or returned from a member: empty, text, double,
// 16-bit integer, boolean or a reference to another object.
class Variant
{
public:
    using Value = std::variant<Empty, QString, double, std::int16_t, bool, ObjectRef>;

    Variant() = default;
    Variant(const QString& text) : m_value(text) { }
    Variant(const char* text) : m_value(QString::fromUtf8(text)) { }
    Variant(double number) : m_value(number) { }
    Variant(std::int16_t number) : m_value(number) { }
    Variant(bool flag) : m_value(flag) { }
    Variant(ObjectRef object) : m_value(std::move(object)) { }

    bool isEmpty() const { return std::holds_alternative<Empty>(m_value); }
    bool isText() const { return std::holds_alternative<QString>(m_value); }
    bool isDouble() const { return std::holds_alternative<double>(m_value); }
    bool isInt16() const { return std::holds_alternative<std::int16_t>(m_value); }
    bool isBool() const { return std::holds_alternative<bool>(m_value); }
    bool isObject() const { return std::holds_alternative<ObjectRef>(m_value); }

    // The held value; each returns a neutral value for another kind.
    QString text() const;
    double toDouble() const;
    std::int16_t toInt16() const;
    bool toBool() const;
    ObjectRef object() const&;
    // The object of a variant about to go, taken rather than copied.
    ObjectRef object() &&;

    // A short readable form for logs and test failures: "A5" (text), 1.5,
    // 3s (16-bit integer), true, <object>, <empty>.
    QString describe() const;

    const Value& value() const { return m_value; }
    bool operator==(const Variant& other) const { return m_value == other.m_value; }

private:
    Value m_value;
};

} // namespace automation

#endif
