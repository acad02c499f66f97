// POSIX systems: mmap, and a SIGBUS handler that turns the fault of a read
// past the end of a file cut while mapped into a jump back to readMapped.
#include "platform/filewindow.h"

#include <QFile>
#include <csetjmp>
#include <csignal>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace lorvo {

namespace {

thread_local sigjmp_buf* t_onFault = nullptr;
struct sigaction g_previous {};

void onBusError(int signal, siginfo_t* info, void* context)
{
    if (sigjmp_buf* back = t_onFault)
        siglongjmp(*back, 1);
    // Not a read of ours: whatever handled the signal before handles it.
    if (g_previous.sa_flags & SA_SIGINFO) {
        if (g_previous.sa_sigaction) {
            g_previous.sa_sigaction(signal, info, context);
            return;
        }
    } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signal);
        return;
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void handleBusErrors()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &g_previous);
    });
}

} // namespace

FileWindow::~FileWindow()
{
    unmap();
}

bool FileWindow::supported()
{
    return true;
}

void FileWindow::unmap()
{
    if (m_base)
        ::munmap(m_base, m_mappedBytes);
    m_base = nullptr;
    m_data = nullptr;
    m_mappedBytes = 0;
}

bool FileWindow::map(QFile& file, qint64 offset, qint64 length)
{
    unmap();
    if (offset < 0 || length <= 0)
        return false;
    static const qint64 page = qint64(::sysconf(_SC_PAGESIZE));
    const qint64 start = offset - offset % page;
    const size_t bytes = size_t(length + (offset - start));
    // Pages are set up as they are first read, several at a time; setting
    // them all up front measured slower.
    void* base = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, file.handle(), off_t(start));
    if (base == MAP_FAILED)
        return false;
    m_base = base;
    m_mappedBytes = bytes;
    m_data = static_cast<const char*>(base) + (offset - start);
    return true;
}

bool readMapped(const std::function<void()>& read)
{
    handleBusErrors();
    sigjmp_buf back;
    sigjmp_buf* const outer = t_onFault;
    if (sigsetjmp(back, 1)) {
        t_onFault = outer;
        return false;
    }
    t_onFault = &back;
    try {
        read();
    } catch (...) {
        t_onFault = outer;
        throw;
    }
    t_onFault = outer;
    return true;
}

} // namespace lorvo
