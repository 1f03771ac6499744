// SPDX-License-Identifier: MIT
// Signals. SIGHUP, SIGINT and SIGTERM ask the program to end: the handler only notes the signal,
// the event pump turns it into a quit and, after the ordinary teardown, the program ends by the
// same signal. Every other signal that would end the program ends it at once, but first puts
// the desktop's display mode back; a fault then meets its earlier handler (the sanitizer's) or
// the default action again, so the exit status and the core dump stay.
//
// SDL shows a message box from a child process and waits for it; a signal that is to end the
// program kills that child, so neither the box nor the process stays behind, and the program
// ends as soon as the wait returns.
//
// A thread of the host's own watches while the program runs. A program that has not ended a
// moment after SIGHUP, SIGINT or SIGTERM is held in a call that does not return (a window system
// that stopped answering): the thread then ends it by the signal, as the ordinary end would. And
// when the window system's connection hangs up (the compositor or the X server went away, at
// any moment), the thread says so and ends the program with status 1.
#include "platform/host/host_export.h"
#include "platform/host/host_internal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <time.h>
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

// How long the ordinary end may take after SIGHUP, SIGINT or SIGTERM: a frame and the teardown.
constexpr int kOrdinaryEndMs = 1000;
constexpr char kSignalled = 's';
constexpr char kConnectionOffered = 'c';
constexpr int kNoOffer = -2;
int g_wake[2] = {-1, -1};             // the watch thread reads; the handler and the host write
std::atomic<int> g_offered{kNoOffer}; // a connection handed to the thread, -1 for none
std::atomic<const char *> g_lostText{nullptr};
std::atomic<int> g_connection{-1}; // the watched connection itself, for a look from a handler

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

void Say(const char *text)
{
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = write(2, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

// The ordinary end did not come in time: the program ends as HostEndBySignal would end it.
void EndBySignalNow(int signal)
{
    Caught *caught = Find(signal);
    if (!caught || g_endingNow.exchange(true))
        return;
    KillBox();
    HostRestoreDesktopModeNow();
    ResignalWith(*caught);
    _exit(128 + signal);
}

timespec After(int ms)
{
    timespec when;
    clock_gettime(CLOCK_MONOTONIC, &when);
    when.tv_sec += ms / 1000;
    when.tv_nsec += (ms % 1000) * 1000000L;
    if (when.tv_nsec >= 1000000000L) {
        when.tv_sec += 1;
        when.tv_nsec -= 1000000000L;
    }
    return when;
}

int RemainingMs(const timespec &deadline)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long ms =
        (deadline.tv_sec - now.tv_sec) * 1000LL + (deadline.tv_nsec - now.tv_nsec) / 1000000LL;
    return ms < 0 ? 0 : static_cast<int>(ms);
}

void *Watch(void *)
{
    int connection = -1;
    bool signalled = false;
    timespec deadline = {};
    for (;;) {
        pollfd watched[2] = {{g_wake[0], POLLIN, 0}, {connection, POLLRDHUP, 0}};
        const int count =
            poll(watched, connection >= 0 ? 2 : 1, signalled ? RemainingMs(deadline) : -1);
        if (count < 0 && errno != EINTR)
            return nullptr;
        if (count == 0 && signalled) {
            EndBySignalNow(HostEndingSignal());
            signalled = false; // another end is under way
        }
        if (watched[0].revents & POLLIN) {
            char bytes[16];
            const ssize_t got = read(g_wake[0], bytes, sizeof bytes);
            for (ssize_t i = 0; i < got; ++i) {
                if (bytes[i] == kSignalled && !signalled) {
                    signalled = true;
                    deadline = After(kOrdinaryEndMs);
                }
            }
            const int offered = g_offered.exchange(kNoOffer);
            if (offered != kNoOffer) {
                if (connection >= 0)
                    close(connection);
                connection = offered;
                continue;
            }
        }
        if (connection >= 0 && (watched[1].revents & (POLLHUP | POLLRDHUP | POLLERR)))
            HostEndForLostConnection();
    }
}

// The thread takes no signals: they go to the program's own threads, whose calls they interrupt.
void StartWatching()
{
    if (pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, Watch, nullptr) == 0)
        pthread_detach(thread);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void Wake(char why)
{
    if (g_wake[1] >= 0) {
        const ssize_t written = write(g_wake[1], &why, 1);
        (void)written; // a full pipe has a wake-up in it already
    }
}

// Async-signal-safe throughout: atomics, kill, sigaction, raise, write, and the display mode put
// back with plain writes on a connection opened beforehand.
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
            Wake(kSignalled);
            return;
        }
        // Asked a second time: the program did not end; it now does at once.
    }
    // The GL driver may crash on a server that has just gone: that is the lost connection's end.
    if (caught->m_chained && HostConnectionLost())
        HostEndForLostConnection();
    if (g_endingNow.exchange(true)) {
        // Another thread is already ending the program; this one only waits for that.
        pause();
        return;
    }
    KillBox();
    HostRestoreDesktopModeNow();
    // A fault the hardware raised comes again when the handler returns, now to the handler from
    // before (a sanitizer's, or the default action), with its true address. A sent one is no
    // fault: it is sent again to the default action, whose status and core dump a shell expects;
    // a sanitizer's handler would report it as a crash and end with status 1.
    const bool raisedByFault = caught->m_chained && info && info->si_code > 0 && signal != SIGABRT;
    if (raisedByFault) {
        sigaction(signal, &caught->m_previous, nullptr);
        return;
    }
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigaction(signal, caught->m_chained ? &byDefault : &caught->m_previous, nullptr);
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
    StartWatching();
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

void HostWatchConnection(int fd, const char *lostText)
{
    const int own = fd >= 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (fd >= 0 && own < 0)
        return;
    if (lostText)
        g_lostText.store(lostText);
    g_connection.store(fd);
    const int earlier = g_offered.exchange(own);
    if (earlier >= 0)
        close(earlier);
    Wake(kConnectionOffered);
}

bool HostConnectionLost()
{
    const int fd = g_connection.load();
    pollfd watched = {fd, POLLRDHUP, 0};
    return fd >= 0 && poll(&watched, 1, 0) == 1 &&
           (watched.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0;
}

void HostEndForLostConnection(const char *lostText)
{
    if (g_endingNow.exchange(true)) {
        pause();
        _exit(1);
    }
    KillBox();
    Say("quorvane: ");
    const char *lost = lostText ? lostText : g_lostText.load();
    Say(lost ? lost : "the window system went away");
    Say("\n");
    _exit(1);
}
