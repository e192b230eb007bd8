#ifndef TOLVAN_RETURNS_LINEREADER_H
#define TOLVAN_RETURNS_LINEREADER_H

#include "returns/ByteSource.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QString;

namespace returns {

// What reading the next line gave.
enum class LineRead : std::uint8_t {
    Line,   // a line, the last one too when no line end follows it
    End,    // nothing: the end of the file had been reached
    Failed, // nothing: a read failed, now or before
};

// Reads a text file one line at a time, as the returns files are read.
//
// A line ends at CR LF, at a lone LF or at a lone CR; the line end is not
// part of the line. A line end at the very end of the file does not start
// another line. Bytes are kept as they are (NUL included). Only one line is
// held at a time, and of a line longer than kMaxLineBytes only its start is
// kept: no record field lies that far in, and memory stays bounded whatever
// the file holds.
//
// The end of the file is told from a failed read: a read error, or a file
// that ends before the size it had when it was opened (it was cut while being
// read), stops the reading, and every later read tells it again, so that no
// run takes a cut file for a whole one.
class LineReader
{
public:
    static constexpr std::size_t kMaxLineBytes = 64 * 1024;

    LineReader() = default;
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Opens a regular file for reading, without waiting on anything. Fails
    // for a missing or unreadable file, a folder, a named pipe or an empty
    // path.
    bool open(const QString& path);
    // Reads from `source` instead of a file.
    void open(std::unique_ptr<ByteSource> source);
    void close();
    bool isOpen() const { return m_source != nullptr; }

    // Reads the next line into `line`. Leaves `line` empty when it gives no
    // line: a line that reading failed in the middle of is not given.
    LineRead readLine(std::string& line);

private:
    bool fill();

    std::unique_ptr<ByteSource> m_source;
    std::vector<char> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
    bool m_failed = false;
};

} // namespace returns

#endif
