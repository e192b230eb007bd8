#ifndef TOLVAN_TESTS_SUPPORT_FLATSEPAFILE_H
#define TOLVAN_TESTS_SUPPORT_FLATSEPAFILE_H

#include "RecordBuilder.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Flat SEPA returns ('2': records 21 to 25) and rejections ('1': 11 to 15)
// files for tests, built record by record: 600-character records, numbers
// zero-filled on the left, texts space-filled on the right.

// `value` as a zero-filled number of `width` digits.
inline std::string ceros(std::int64_t value, int width)
{
    char text[32];
    std::snprintf(text, sizeof text, "%0*lld", width, static_cast<long long>(value));
    return text;
}

// A returned (or rejected) debit, every field the runs read set to a value
// of its own.
struct AdeudoPlano
{
    std::string referencia = "E2E-2026-000001";
    std::string mandato = "MANDATO-000001";
    std::int64_t centimos = 12345;
    std::string bic = "CAIXESBBXXX";
    std::string titular = "GARC\xCD"
                          "A L\xD3PEZ, MAR\xCD"
                          "A"; // Windows-1252
    std::string tipoCuenta = "A";
    std::string cuenta = "ES9121000418450200051332";
    std::string concepto = "CUOTA SOCIO MARZO 2026";
    std::string motivo = "AM04";
    std::string fechaCobro = "20260302"; // returns files only

    std::string str(char tipo = '2', std::string_view version = "19143") const
    {
        RecordBuilder record(std::string(1, tipo) + "3");
        record.at(3, version).at(8, "003").at(11, referencia).at(46, mandato).at(81, "RCUR");
        record.at(89, ceros(centimos, 11)).at(100, "20240115").at(108, bic).at(119, titular);
        record.at(403, tipoCuenta).at(404, cuenta).at(442, concepto).at(582, motivo);
        if (tipo == '2') {
            record.at(586, fechaCobro);
        }
        return record.width(600);
    }
};

// A whole flat file: the presenter header, then blocks of a creditor and a
// date with their debits; lines() closes each block and creditor with its
// totals and the file with its general total.
class FicheroPlano
{
public:
    explicit FicheroPlano(char tipo = '2', std::string version = "19143", std::string fecha = "20260310")
        : m_tipo(tipo)
        , m_version(std::move(version))
    {
        m_lines.push_back(RecordBuilder(codigo('1'))
                              .at(3, m_version)
                              .at(8, "001")
                              .at(11, "ES00000B00000000")
                              .at(46, "BANCO DE PRUEBAS S.A.")
                              .at(116, fecha)
                              .at(124, std::string(tipo == '2' ? "DEV" : "REC") + "2026031012000000000BANCOPRUEBA01")
                              .at(159, "2100")
                              .at(163, "0418")
                              .width(600));
    }

    // Starts the block of a creditor and date (a return date, or in a
    // rejections file the debits' collection date).
    FicheroPlano& acreedor(const std::string& id, const std::string& nombre, const std::string& iban,
                           const std::string& fecha = "20260305")
    {
        cerrarBloque();
        if (!m_acreedor.empty() && m_acreedor != id) {
            cerrarAcreedor();
        }
        m_acreedor = id;
        m_fecha = fecha;
        m_lines.push_back(RecordBuilder(codigo('2'))
                              .at(3, m_version)
                              .at(8, "002")
                              .at(11, id)
                              .at(46, fecha)
                              .at(54, nombre)
                              .at(124, "CALLE MAYOR 1")
                              .at(264, "ES")
                              .at(266, iban)
                              .at(300, "PRE2026030100000000000000000000001")
                              .width(600));
        m_enBloque = true;
        return *this;
    }

    FicheroPlano& adeudo(const AdeudoPlano& adeudo)
    {
        m_lines.push_back(adeudo.str(m_tipo, m_version));
        m_bloque.importes += adeudo.centimos;
        ++m_bloque.adeudos;
        return *this;
    }

    // Any line, as it stands.
    FicheroPlano& linea(const std::string& line)
    {
        m_lines.push_back(line);
        return *this;
    }

    // The file's lines, closed by the general total unless `sinTotal`; the
    // total's count and amount can be given instead of those of the debits.
    std::vector<std::string> lines(bool sinTotal = false, std::int64_t masAdeudos = 0) const
    {
        FicheroPlano copia = *this;
        copia.cerrarBloque();
        copia.cerrarAcreedor();
        if (!sinTotal) {
            copia.m_lines.push_back(RecordBuilder("99")
                                        .at(3, ceros(copia.m_fichero.importes, 17))
                                        .at(20, ceros(copia.m_fichero.adeudos + masAdeudos, 8))
                                        .at(28, ceros(std::int64_t(copia.m_lines.size()) + 1, 10))
                                        .width(600));
        }
        return copia.m_lines;
    }

private:
    struct Totales
    {
        std::int64_t importes = 0;
        std::int64_t adeudos = 0;
    };

    std::string codigo(char registro) const { return std::string(1, m_tipo) + registro; }

    void cerrarBloque()
    {
        if (!m_enBloque) {
            return;
        }
        m_lines.push_back(RecordBuilder(codigo('4'))
                              .at(3, m_acreedor)
                              .at(38, m_fecha)
                              .at(46, ceros(m_bloque.importes, 17))
                              .at(63, ceros(m_bloque.adeudos, 8))
                              .at(71, ceros(m_bloque.adeudos + 2, 10))
                              .width(600));
        m_delAcreedor.importes += m_bloque.importes;
        m_delAcreedor.adeudos += m_bloque.adeudos;
        m_bloque = {};
        m_enBloque = false;
    }

    void cerrarAcreedor()
    {
        if (m_acreedor.empty()) {
            return;
        }
        m_lines.push_back(RecordBuilder(codigo('5'))
                              .at(3, m_acreedor)
                              .at(38, ceros(m_delAcreedor.importes, 17))
                              .at(55, ceros(m_delAcreedor.adeudos, 8))
                              .width(600));
        m_fichero.importes += m_delAcreedor.importes;
        m_fichero.adeudos += m_delAcreedor.adeudos;
        m_delAcreedor = {};
        m_acreedor.clear();
    }

    char m_tipo;
    std::string m_version;
    std::vector<std::string> m_lines;
    std::string m_acreedor;
    std::string m_fecha;
    bool m_enBloque = false;
    Totales m_bloque;
    Totales m_delAcreedor;
    Totales m_fichero;
};

// A file of two creditors, the first with two dates: two debits (a Spanish
// and a German account, a known and an unknown reason), then one; then the
// second creditor, of a French account, with one debit.
inline FicheroPlano dosAcreedores(char tipo = '2', const std::string& version = "19143")
{
    FicheroPlano f(tipo, version);
    const AdeudoPlano a1;
    const AdeudoPlano a2{.referencia = "E2E-2026-000002",
                         .centimos = 5,
                         .cuenta = "DE89370400440532013000",
                         .motivo = "ZZ99",
                         .fechaCobro = "20260215"};
    const AdeudoPlano a3{.referencia = "E2E-2026-000003", .centimos = 700, .motivo = "AC04"};
    const AdeudoPlano b1{.referencia = "E2E-B-1", .centimos = 100000000, .motivo = "MD01"};
    const std::string ceramicas = "CER\xC1MICAS \xD1"
                                  "AND\xDA S.L.";
    f.acreedor("ES26000S0793481C", ceramicas, "ES7921000418450200051332", "20260305").adeudo(a1).adeudo(a2);
    f.acreedor("ES26000S0793481C", ceramicas, "ES7921000418450200051332", "20260306").adeudo(a3);
    f.acreedor("ES12000B12345678", "GIMNASIO \xC1GUILA", "FR7630006000011234567890189").adeudo(b1);
    return f;
}

// The lines with their trailing blanks stripped, as file transfer tools do.
inline std::vector<std::string> sinBlancosFinales(std::vector<std::string> lines)
{
    for (std::string& line : lines) {
        line.erase(line.find_last_not_of(' ') + 1);
    }
    return lines;
}

#endif
