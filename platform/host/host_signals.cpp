// Signals. SIGHUP, SIGINT and SIGTERM ask the program to end: the handler only notes the signal,
// the event pump turns it into a quit and, after the ordinary teardown, the program ends by the
// same signal. Every other signal that would end the program ends it at once, but first puts
// the desktop's display mode back; a fault then meets its earlier handler (the sanitizer's) or
// the default action again, so the exit status and the core dump stay.
//
// SDL shows a message box from a child process and waits for it; a signal that is to end the
// program kills that child, so neither the box nor the process stays behind, and the program
// ends as soon as the wait returns.
#include "platform/host/host_export.h"
#include "platform/host/host_internal.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <new>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

static_assert(std::atomic<int>::is_always_lock_free, "signal handlers need lock-free atomics");
static_assert(std::atomic<pid_t>::is_always_lock_free, "signal handlers need lock-free atomics");

// What a forked message-box process and the program both see: the box's process id, written by
// the child, and the ending signal, written by the program's handler. Each writes its own and
// then reads the other's, so a signal that arrives just as the box is forked is not missed.
struct SharedWithBox {
    std::atomic<pid_t> m_box;
    std::atomic<int> m_ending;
};

struct Caught {
    int m_signal;
    bool m_asksToEnd; // ends through the ordinary teardown
    bool m_chained;   // a fault: the handler found installed (a sanitizer's) is kept after ours
    bool m_installed;
    struct sigaction m_previous;
};

Caught g_caught[] = {
    {SIGHUP, true, false, false, {}},   {SIGINT, true, false, false, {}},
    {SIGTERM, true, false, false, {}},  {SIGQUIT, false, false, false, {}},
    {SIGILL, false, true, false, {}},   {SIGTRAP, false, true, false, {}},
    {SIGABRT, false, true, false, {}},  {SIGBUS, false, true, false, {}},
    {SIGFPE, false, true, false, {}},   {SIGSEGV, false, true, false, {}},
    {SIGSYS, false, true, false, {}},   {SIGPIPE, false, false, false, {}},
    {SIGALRM, false, false, false, {}}, {SIGUSR1, false, false, false, {}},
    {SIGUSR2, false, false, false, {}}, {SIGXCPU, false, false, false, {}},
    {SIGXFSZ, false, false, false, {}}, {SIGVTALRM, false, false, false, {}},
    {SIGPROF, false, false, false, {}},
};

pid_t g_program = 0;
SharedWithBox *g_shared = nullptr;
std::atomic<bool> g_boxOpen{false};
std::atomic<bool> g_endingNow{false};
bool g_quitDelivered = false;

Caught *Find(int signal)
{
    for (Caught &caught : g_caught)
        if (caught.m_signal == signal)
            return &caught;
    return nullptr;
}

void KillBox()
{
    if (!g_shared)
        return;
    pid_t box = g_shared->m_box.load();
    if (box > 0)
        kill(box, SIGKILL);
}

// The disposition from before the program's handler, unblocked, then the signal again. Returns
// only when that disposition lets the program go on.
void ResignalWith(Caught &caught)
{
    sigaction(caught.m_signal, &caught.m_previous, nullptr);
    caught.m_installed = false;
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, caught.m_signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(caught.m_signal);
}

// Async-signal-safe throughout: atomics, kill, sigaction, raise, and the display mode put back
// with plain writes on a connection opened beforehand.
void OnSignal(int signal, siginfo_t *info, void *)
{
    Caught *caught = Find(signal);
    if (!caught)
        return;
    if (caught->m_asksToEnd && g_shared) {
        int none = 0;
        if (g_shared->m_ending.compare_exchange_strong(none, signal)) {
            if (g_boxOpen.load())
                KillBox();
            return;
        }
        // Asked a second time: the program did not end; it now does at once.
    }
    if (g_endingNow.exchange(true)) {
        // Another thread is already ending the program; this one only waits for that.
        pause();
        return;
    }
    KillBox();
    HostRestoreDesktopModeNow();
    // A fault the hardware raised comes again when the handler returns, now to the handler from
    // before (or the default action), with its true address; a sent one is sent again.
    const bool raisedByFault = caught->m_chained && info && info->si_code > 0 && signal != SIGABRT;
    sigaction(signal, &caught->m_previous, nullptr);
    if (!raisedByFault)
        raise(signal);
}

// In any forked child: none of the program's handlers (the child shares the program's display
// connection and must not restore anything); a message-box child dies with the program and
// tells its process id, and does not start if the program is already ending.
void InForkedChild()
{
    for (Caught &caught : g_caught)
        if (caught.m_installed)
            sigaction(caught.m_signal, &caught.m_previous, nullptr);
    if (!g_boxOpen.load() || !g_shared)
        return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    g_shared->m_box.store(getpid());
    if (getppid() != g_program || g_shared->m_ending.load() != 0)
        _exit(1);
}

// A stack for the handler where the main thread has none (a sanitizer brings its own): a stack
// overflow could not run it on the stack it has overflowed.
void GiveMainThreadASignalStack()
{
    constexpr std::size_t kSize = 64 * 1024;
    stack_t current = {};
    if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE))
        return;
    void *memory = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return;
    stack_t stack = {};
    stack.ss_sp = memory;
    stack.ss_size = kSize;
    if (sigaltstack(&stack, nullptr) != 0)
        munmap(memory, kSize);
}

} // namespace

void HostCatchSignals()
{
    if (g_shared)
        return;
    void *page = mmap(nullptr, sizeof(SharedWithBox), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED)
        return;
    g_shared = new (page) SharedWithBox{};
    g_program = getpid();
    pthread_atfork(nullptr, nullptr, InForkedChild);
    GiveMainThreadASignalStack();
    struct sigaction action = {};
    action.sa_sigaction = OnSignal;
    action.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
    sigfillset(&action.sa_mask);
    for (Caught &caught : g_caught) {
        if (sigaction(caught.m_signal, nullptr, &caught.m_previous) != 0)
            continue;
        // A signal ignored (nohup) or handled by someone else (a profiler) stays theirs; only a
        // fault's handler (a sanitizer's) is taken over, to be handed the fault afterwards.
        const bool byDefault =
            !(caught.m_previous.sa_flags & SA_SIGINFO) && caught.m_previous.sa_handler == SIG_DFL;
        if (!byDefault && !caught.m_chained)
            continue;
        caught.m_installed = sigaction(caught.m_signal, &action, nullptr) == 0;
    }
}

int HostEndingSignal()
{
    return g_shared ? g_shared->m_ending.load() : 0;
}

bool HostTakeQuitRequest()
{
    if (g_quitDelivered || HostEndingSignal() == 0)
        return false;
    g_quitDelivered = true;
    return true;
}

void HostEndBySignal()
{
    const int signal = HostEndingSignal();
    Caught *caught = Find(signal);
    if (!caught)
        return;
    HostRestoreDesktopModeNow();
    ResignalWith(*caught);
    _exit(128 + signal);
}

void HostMessageBoxBegins()
{
    if (g_shared)
        g_shared->m_box.store(0);
    g_boxOpen.store(true);
}

void HostMessageBoxEnds()
{
    g_boxOpen.store(false);
    if (g_shared)
        g_shared->m_box.store(0);
    if (HostEndingSignal() != 0)
        HostEndBySignal();
}
