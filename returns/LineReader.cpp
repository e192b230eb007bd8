#include "returns/LineReader.h"

#include "returns/RegularFile.h"

#include <QString>

#include <cerrno>
#include <cstring>

#include <sys/types.h>
#include <unistd.h>

namespace returns {

namespace {

constexpr std::size_t kBufferBytes = 256 * 1024;

// A regular file read from its start. Its end comes at the size it had when
// it was opened or later (it may grow); an end before that size means the
// file was cut while being read, and counts as a failed read.
class FileSource final : public ByteSource
{
public:
    FileSource(int fd, off_t sizeAtOpen) : m_fd(fd), m_sizeAtOpen(sizeAtOpen) { }
    ~FileSource() override { ::close(m_fd); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::ptrdiff_t read(char* buffer, std::size_t size) override
    {
        ssize_t got;
        do {
            got = ::read(m_fd, buffer, size);
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            return -1;
        }
        if (got == 0 && m_offset < m_sizeAtOpen) {
            return -1;
        }
        m_offset += got;
        return got;
    }

private:
    int m_fd;
    off_t m_sizeAtOpen;
    off_t m_offset = 0;
};

} // namespace

LineReader::~LineReader()
{
    close();
}

bool LineReader::open(const QString& path)
{
    close();
    const RegularFile file = openRegularFile(path);
    if (file.fd < 0) {
        return false;
    }
    open(std::make_unique<FileSource>(file.fd, file.size));
    return true;
}

void LineReader::open(std::unique_ptr<ByteSource> source)
{
    close();
    m_source = std::move(source);
    m_buffer.resize(kBufferBytes);
}

void LineReader::close()
{
    m_source.reset();
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_pos = m_end = 0;
    m_eof = false;
    m_failed = false;
}

// Refills the buffer; false when the file has nothing more to give, at its
// end or because reading failed.
bool LineReader::fill()
{
    if (m_eof || !m_source) {
        return false;
    }
    m_pos = m_end = 0;
    const std::ptrdiff_t got = m_source->read(m_buffer.data(), m_buffer.size());
    if (got <= 0) {
        m_eof = true;
        m_failed = got < 0;
        return false;
    }
    m_end = static_cast<std::size_t>(got);
    return true;
}

LineRead LineReader::readLine(std::string& line)
{
    line.clear();
    if (!m_source) {
        return LineRead::End;
    }
    if (m_failed) {
        return LineRead::Failed;
    }
    if (m_pos == m_end && !fill()) {
        return m_failed ? LineRead::Failed : LineRead::End;
    }
    for (;;) {
        const char* begin = m_buffer.data() + m_pos;
        const char* end = m_buffer.data() + m_end;
        // The first CR or LF: two memchr passes are far quicker than a byte loop.
        const char* stop = static_cast<const char*>(std::memchr(begin, '\r', end - begin));
        if (!stop) {
            stop = end;
        }
        if (const void* lf = std::memchr(begin, '\n', stop - begin)) {
            stop = static_cast<const char*>(lf);
        }
        const std::size_t room = kMaxLineBytes - line.size();
        const std::size_t take = std::min<std::size_t>(room, stop - begin);
        line.append(begin, take);
        m_pos += stop - begin;
        if (stop != end) {
            const char ending = *stop;
            ++m_pos;
            // A CR followed by an LF is one line end, even across a refill.
            if (ending == '\r') {
                if (m_pos == m_end) {
                    fill();
                }
                if (m_pos < m_end && m_buffer[m_pos] == '\n') {
                    ++m_pos;
                }
            }
            return LineRead::Line;
        }
        if (!fill()) {
            if (m_failed) {
                line.clear(); // cut short by the failed read
                return LineRead::Failed;
            }
            return LineRead::Line; // last line without a line end
        }
    }
}

} // namespace returns
