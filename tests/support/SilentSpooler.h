#ifndef TOLVAN_TESTS_SUPPORT_SILENTSPOOLER_H
#define TOLVAN_TESTS_SUPPORT_SILENTSPOOLER_H

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A spooler address that takes connections and never answers, as a cupsd
// that has been stopped does: the connection is made, no reply comes.
class SilentSpooler
{
public:
    SilentSpooler()
    {
        m_path = QFile::encodeName(m_dir.filePath(QStringLiteral("cups.sock")));
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, m_path.constData(), sizeof address.sun_path - 1);
        m_listening = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
                      && ::listen(m_fd, 64) == 0;
    }
    ~SilentSpooler()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    bool listening() const { return m_listening; }
    QByteArray path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
    int m_fd = -1;
    bool m_listening = false;
};

#endif
