#include "returns/LineReader.h"

#include <QFile>
#include <QString>

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace returns {

namespace {
constexpr std::size_t kBufferBytes = 256 * 1024;
}

LineReader::~LineReader()
{
    close();
}

bool LineReader::open(const QString& path)
{
    close();
    if (path.isEmpty()) {
        return false;
    }
    const QByteArray native = QFile::encodeName(path);
    // Opened without waiting: a named pipe would otherwise hold the open
    // until something writes to it. Only a regular file is a returns file
    // (a folder opens too on Linux), and it is then read in the usual way.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    std::FILE* file = fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return false;
    }
    m_file = file;
    m_buffer.resize(kBufferBytes);
    m_pos = m_end = 0;
    m_eof = false;
    return true;
}

void LineReader::close()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_pos = m_end = 0;
    m_eof = false;
}

// Refills the buffer; false when the file has nothing more to give.
bool LineReader::fill()
{
    if (m_eof || !m_file) {
        return false;
    }
    m_pos = 0;
    m_end = std::fread(m_buffer.data(), 1, m_buffer.size(), m_file);
    if (m_end == 0) {
        m_eof = true;
        return false;
    }
    return true;
}

bool LineReader::readLine(std::string& line)
{
    line.clear();
    if (!m_file) {
        return false;
    }
    if (m_pos == m_end && !fill()) {
        return false;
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
            return true;
        }
        if (!fill()) {
            return true; // last line without a line end
        }
    }
}

} // namespace returns
