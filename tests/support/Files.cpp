/*
 * Whole-file writes and reads through QFile, whose destructor closes the file on return.
 */
#include "Files.h"

#include <QFile>

bool writeBytes(const QString& path, QByteArrayView bytes)
{
    QFile file(path);
    // A short write also gives false.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(bytes.data(), bytes.size()) == bytes.size();
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
