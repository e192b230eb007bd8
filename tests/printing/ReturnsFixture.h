#ifndef TOLVAN_TESTS_PRINTING_RETURNSFIXTURE_H
#define TOLVAN_TESTS_PRINTING_RETURNSFIXTURE_H

#include <QString>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace printing::testing {

// Builds fixed-width records by putting each value at its 1-based position.
class RecordBuilder
{
public:
    explicit RecordBuilder(const std::string& code, std::size_t length = 161);
    RecordBuilder& at(int position, const std::string& value);
    // Cuts the line after `length` bytes.
    RecordBuilder& cut(std::size_t length);
    std::string str() const { return m_line; }
    operator std::string() const { return m_line; }

private:
    std::string m_line;
};

// A norm header first line: "95" (norm 58) or "90" (norm 19) at 3-4, under code "51".
std::string presentador(const std::string& norma, const std::string& fecha = "311204",
                        const std::string& oficina = "0182");
std::string ordenante(const std::string& nombre, const std::string& cuenta20);

struct Item
{
    std::string referencia = "REF000000001";
    std::string titular = "PEREZ LOPEZ, JUAN";
    std::string cuenta = "00491500051234567890";
    std::string importe = "0000012345";
    std::string motivo = "1";
    std::string referenciaInterna = "INT0000001";
    std::string concepto = "CUOTA ENERO";
    std::string fechaVto = "150105";
};
std::string devolucion(const Item& item);

// Writes lines (CR LF ended) to a file in its own temporary folder.
class ReturnsFile
{
public:
    explicit ReturnsFile(const std::vector<std::string>& lines, bool finalLineEnd = true);
    QString path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace printing::testing

#endif
