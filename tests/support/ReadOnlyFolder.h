#ifndef TOLVAN_TESTS_SUPPORT_READONLYFOLDER_H
#define TOLVAN_TESTS_SUPPORT_READONLYFOLDER_H

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// While it lives, nobody may write in the folder `path` (which must exist),
// as in /usr/bin or on a read-only share: the superuser gets the folder
// mounted over itself read-only, another user loses its write permission.
// `made()` says whether that could be done here; it is undone when it goes.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString& path) : m_path(QFile::encodeName(path))
    {
        if (::geteuid() == 0) {
            m_mounted = ::mount(m_path.constData(), m_path.constData(), nullptr, MS_BIND, nullptr) == 0;
            if (m_mounted) {
                m_made = ::mount(nullptr, m_path.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
            }
        } else {
            struct stat info
            {
            };
            if (::stat(m_path.constData(), &info) == 0) {
                m_mode = info.st_mode & 07777;
                m_made = ::chmod(m_path.constData(), 0555) == 0;
            }
        }
    }
    ~ReadOnlyFolder()
    {
        if (m_mounted) {
            ::umount2(m_path.constData(), MNT_DETACH);
        } else if (m_made) {
            ::chmod(m_path.constData(), m_mode);
        }
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool made() const { return m_made; }

private:
    QByteArray m_path;
    bool m_mounted = false;
    bool m_made = false;
    mode_t m_mode = 0755;
};

#endif
