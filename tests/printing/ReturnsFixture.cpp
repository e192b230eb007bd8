/*
 * Builds fixed-width returns records as strings and writes them to a temporary file. Each record
 * starts as a line of spaces, and chained at() calls overwrite columns in it.
 */
#include "ReturnsFixture.h"

#include <QFile>

namespace printing::testing {

RecordBuilder::RecordBuilder(const std::string& code, std::size_t length)
    : m_line(length, ' ')
{
    at(1, code);
}

RecordBuilder& RecordBuilder::at(int position, const std::string& value)
{
    const std::size_t first = static_cast<std::size_t>(position - 1);
    // Grows the line with spaces first, since replace() throws when its start is past the end.
    // Position 156 with six characters ends at byte 161, so a 161-byte line stays as it is.
    if (m_line.size() < first + value.size()) {
        m_line.resize(first + value.size(), ' ');
    }
    m_line.replace(first, value.size(), value);
    return *this;
}

RecordBuilder& RecordBuilder::cut(std::size_t length)
{
    // A length above the current size pads with NUL bytes, not spaces.
    m_line.resize(length);
    return *this;
}

std::string presentador(const std::string& norma, const std::string& fecha, const std::string& oficina)
{
    return RecordBuilder("51", 162).at(3, norma).at(5, "B12345678000").at(17, fecha).at(29, "PRESENTADOR SA").at(93, oficina);
}

std::string ordenante(const std::string& nombre, const std::string& cuenta20)
{
    return RecordBuilder("53", 162).at(3, "80").at(29, nombre).at(69, cuenta20);
}

std::string devolucion(const Item& item)
{
    // Values are not clipped, so later fields win: a 13-character referencia at 17 loses its last
    // character to titular at 29.
    return RecordBuilder("56", 161)
        .at(3, "80")
        .at(17, item.referencia)
        .at(29, item.titular)
        .at(69, item.cuenta)
        .at(89, item.importe)
        .at(99, "000001")
        .at(105, item.referenciaInterna)
        .at(115, item.concepto)
        .at(155, item.motivo)
        .at(156, item.fechaVto);
}

ReturnsFile::ReturnsFile(const std::vector<std::string>& lines, bool finalLineEnd)
{
    // The path is good only while this object lives, as m_dir deletes its folder on destruction.
    m_path = m_dir.filePath(QStringLiteral("DEVOL.TXT"));
    QFile file(m_path);
    file.open(QIODevice::WriteOnly);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        file.write(lines[i].data(), static_cast<qint64>(lines[i].size()));
        if (finalLineEnd || i + 1 < lines.size()) {
            file.write("\r\n");
        }
    }
}

} // namespace printing::testing
