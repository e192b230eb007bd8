#ifndef TOLVAN_TESTS_SUPPORT_FILES_H
#define TOLVAN_TESTS_SUPPORT_FILES_H

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Writes `bytes` to `path`, replacing what was there; false when it cannot.
bool writeBytes(const QString& path, QByteArrayView bytes);

// The bytes of the file at `path`; none when it is missing or cannot be read.
QByteArray readBytes(const QString& path);

#endif
