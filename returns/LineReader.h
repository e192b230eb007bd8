#ifndef TOLVAN_RETURNS_LINEREADER_H
#define TOLVAN_RETURNS_LINEREADER_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

class QString;

namespace returns {

// Reads a text file one line at a time, as the returns files are read.
//
// A line ends at CR LF, at a lone LF or at a lone CR; the line end is not
// part of the line. A line end at the very end of the file does not start
// another line. Bytes are kept as they are (NUL included). Only one line is
// held at a time, and of a line longer than kMaxLineBytes only its start is
// kept: no record field lies that far in, and memory stays bounded whatever
// the file holds.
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
    void close();
    bool isOpen() const { return m_file != nullptr; }

    // Reads the next line into `line`. Returns false, leaving `line` empty,
    // when the end of the file had already been reached or reading failed.
    bool readLine(std::string& line);

private:
    bool fill();

    std::FILE* m_file = nullptr;
    std::vector<char> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
};

} // namespace returns

#endif
