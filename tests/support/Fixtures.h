#ifndef TOLVAN_TESTS_SUPPORT_FIXTURES_H
#define TOLVAN_TESTS_SUPPORT_FIXTURES_H

#include <QString>

// The path of the payment status report `name` among the SEPA returns files
// kept with the tests (tests/returns/sepa), which the tests of several
// folders read. TOLVAN_SOURCE_DIR is given to every test binary.
inline QString sepaFixture(const char* name)
{
    return QString::fromLatin1(TOLVAN_SOURCE_DIR "/tests/returns/sepa/") + QString::fromLatin1(name);
}

#endif
