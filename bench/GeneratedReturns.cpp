/*
 * Generates a returns file of any size from running counters, so the same item counts give the
 * same bytes each time.
 */
#include "bench/GeneratedReturns.h"

#include "tests/support/RecordBuilder.h"

#include <cstdio>
#include <fstream>

namespace bench {

bool writeNorma58(const std::string& path, const std::vector<int>& itemsPerParty)
{
    // Binary mode keeps each \r\n as written, on platforms that translate line ends too.
    std::ofstream out(path, std::ios::binary);
    out << presentador("58") << "\r\n";
    int written = 0; // items so far, for references unique in the file
    for (std::size_t p = 0; p < itemsPerParty.size(); ++p) {
        out << ordenante("ORDENANTE " + std::to_string(p + 1) + " S.L.") << "\r\n";
        for (int i = 0; i < itemsPerParty[p]; ++i, ++written) {
            char importe[16];
            // Ten digits with leading zeros: item 2 of the second party gives 0000015839.
            std::snprintf(importe, sizeof importe, "%010d", (i * 7919 + int(p)) % 10000000);
            // The titular literal is split after \xD1 because a hex escape takes in every hex
            // digit that follows, the E of EZ included.
            Devolucion item{.referencia = "REF" + std::to_string(written),
                            .titular = "TITULAR N\xDA\xD1"
                                       "EZ "
                                       + std::to_string(i),
                            .importe = importe,
                            .referenciaInterna = "INT" + std::to_string(i),
                            .concepto = "CUOTA MENSUAL " + std::to_string(i % 12 + 1),
                            .motivo = std::string(1, char('1' + i % 5)),
                            .fechaVto = "150105"};
            out << item.str() << "\r\n";
        }
    }
    out << RecordBuilder("59").width(162).str() << "\r\n";
    // Closing flushes the buffer, so a late write error still shows in the returned state.
    out.close();
    return bool(out);
}

} // namespace bench
