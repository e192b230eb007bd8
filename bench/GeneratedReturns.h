#ifndef TOLVAN_BENCH_GENERATEDRETURNS_H
#define TOLVAN_BENCH_GENERATEDRETURNS_H

#include <string>
#include <vector>

namespace bench {

// Writes a norm 58 returns file to `path`: a presenter header, per ordering
// party its header record and as many returned items as `itemsPerParty`
// says for it (names with Windows-1252 letters, varied amounts and reasons),
// and a closing record. Returns false when the file cannot be written.
bool writeNorma58(const std::string& path, const std::vector<int>& itemsPerParty);

} // namespace bench

#endif
