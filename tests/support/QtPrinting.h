#ifndef TOLVAN_TESTS_EXPORT_QTPRINTING_H
#define TOLVAN_TESTS_EXPORT_QTPRINTING_H

#include <QString>

#include <ostream>

// Lets test failures show texts as text rather than as bytes.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

#endif
