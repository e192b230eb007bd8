#ifndef TOLVAN_TESTS_SUPPORT_FILESIZELIMIT_H
#define TOLVAN_TESTS_SUPPORT_FILESIZELIMIT_H

#include <sys/resource.h>

#include <csignal>

// While it lives, no file of this process may grow past `bytes`, as on a
// disk that is full: a write past the limit fails with EFBIG instead of
// ending the process with SIGXFSZ. The limit and the signal's handling are
// put back as they were when it goes.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_saved;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = SIG_DFL;
};

#endif
