#ifndef TOLVAN_TESTS_SUPPORT_RECORDBUILDER_H
#define TOLVAN_TESTS_SUPPORT_RECORDBUILDER_H

#include "Files.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <string>
#include <string_view>
#include <vector>

// Builds returns file records for tests: a record code, then fields placed
// at their 1-based byte positions, padded with spaces in between.
class RecordBuilder
{
public:
    explicit RecordBuilder(std::string_view code) : m_line(code) { }

    // Writes `text` from position `first` on, growing the line with spaces.
    RecordBuilder& at(int first, std::string_view text)
    {
        const std::size_t start = static_cast<std::size_t>(first - 1);
        if (m_line.size() < start + text.size()) {
            m_line.resize(start + text.size(), ' ');
        }
        m_line.replace(start, text.size(), text);
        return *this;
    }

    // Pads the line with spaces to `length` bytes.
    RecordBuilder& width(std::size_t length)
    {
        if (m_line.size() < length) {
            m_line.resize(length, ' ');
        }
        return *this;
    }

    // Cuts the line after `length` bytes: a record that ends early.
    RecordBuilder& cut(std::size_t length)
    {
        if (m_line.size() > length) {
            m_line.resize(length);
        }
        return *this;
    }

    std::string str() const { return m_line; }
    operator std::string() const { return m_line; }

private:
    std::string m_line;
};

// `text` as a field of exactly `width` bytes: cut, or padded with spaces.
inline std::string padded(std::string text, std::size_t width)
{
    text.resize(width, ' ');
    return text;
}

// A presenter header record; `norma` is "19" or "58" (the first line's code).
inline std::string presentador(std::string_view norma, std::string_view fecha = "311204",
                               std::string_view oficina = "0001")
{
    return RecordBuilder("51").at(3, norma == "58" ? "95" : "90").at(17, fecha).at(93, oficina).width(162);
}

// An ordering-party header record.
inline std::string ordenante(std::string_view nombre, std::string_view cuenta = "21000418450200051332")
{
    return RecordBuilder("53").at(3, "80").at(29, nombre).at(69, cuenta).width(162);
}

// A returned item record with every field of its layout.
struct Devolucion
{
    std::string referencia = "REF000000001";
    std::string titular = "GARCIA LOPEZ JUAN";
    std::string cuenta = "00491500051234567890";
    std::string importe = "0000012345";
    std::string codigoDevolucion = "000001";
    std::string referenciaInterna = "INT0000001";
    std::string concepto = "CUOTA ENERO";
    std::string motivo = "2";
    std::string fechaVto = "150105";

    std::string str() const
    {
        return RecordBuilder("56")
            .at(3, "80")
            .at(17, referencia)
            .at(29, titular)
            .at(69, cuenta)
            .at(89, importe)
            .at(99, codigoDevolucion)
            .at(105, referenciaInterna)
            .at(115, concepto)
            .at(155, motivo)
            .at(156, fechaVto)
            .width(162);
    }
    operator std::string() const { return str(); }
};

// The bytes of a file of these lines joined by `lineEnd`, with `lineEnd`
// after the last one too when `trailingEnd` is set.
inline std::string fileText(const std::vector<std::string>& lines, std::string_view lineEnd = "\r\n",
                            bool trailingEnd = true)
{
    std::string bytes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        bytes += lines[i];
        if (i + 1 < lines.size() || trailingEnd) {
            bytes += lineEnd;
        }
    }
    return bytes;
}

// Writes the file of these lines (see fileText); false when it cannot.
inline bool writeReturnsFile(const std::string& path, const std::vector<std::string>& lines,
                             std::string_view lineEnd = "\r\n", bool trailingEnd = true)
{
    return writeBytes(QFile::decodeName(path.c_str()), fileText(lines, lineEnd, trailingEnd));
}

// A returns file written with writeReturnsFile into a temporary folder of
// its own; the folder and the file go when the object does.
class TemporaryReturnsFile
{
public:
    explicit TemporaryReturnsFile(const std::vector<std::string>& lines, std::string_view lineEnd = "\r\n",
                                  bool trailingEnd = true)
        : m_path(m_dir.filePath(QStringLiteral("DEVOL.TXT")))
    {
        writeReturnsFile(QFile::encodeName(m_path).toStdString(), lines, lineEnd, trailingEnd);
    }

    QString path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

#endif
