#ifndef TOLVAN_TESTS_SUPPORT_FILES_H
#define TOLVAN_TESTS_SUPPORT_FILES_H

#include <QByteArrayView>
#include <QString>

// Writes `bytes` to `path`, replacing what was there; false when it cannot.
bool writeBytes(const QString& path, QByteArrayView bytes);

#endif
