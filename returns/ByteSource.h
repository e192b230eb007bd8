#ifndef TOLVAN_RETURNS_BYTESOURCE_H
#define TOLVAN_RETURNS_BYTESOURCE_H

#include <cstddef>

namespace returns {

// Where a line reader takes its bytes from, in order: an open file, or in
// the tests a stand-in that fails where the test says.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    // Reads up to `size` bytes into `buffer`. Returns how many were read, 0 at
    // the end of the source, or -1 when reading failed: the bytes the source
    // should have given cannot be had.
    virtual std::ptrdiff_t read(char* buffer, std::size_t size) = 0;
};

} // namespace returns

#endif
