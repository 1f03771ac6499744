// SPDX-License-Identifier: MIT
// Signals in a process of their own: SIGHUP, SIGINT and SIGTERM come as one Quit event and, after
// the program's ordinary end, end it by the same signal, also when the program is held in a call
// that does not return; the other signals that would end the program end it at once by their own
// action; an ignored signal stays ignored and a fault still reaches the handler that was there
// before (a sanitizer's). A window system's connection that hangs up ends the program with status
// 1. Display modes and message boxes: tests/xorg/modes.sh and tests/e2e/signals.sh; real servers
// going away: tests/e2e/gone.sh and tests/e2e/wayland/gone.sh.
#include "platform/host/host_export.h"
#include "platform/host/host_internal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The child starts from the default action, whatever the test runner was started with.
void CatchFromDefault(int signal)
{
    std::signal(signal, SIG_DFL);
    HostCatchSignals();
}

[[noreturn]] void QuitThenEnd(int signal)
{
    CatchFromDefault(signal);
    raise(signal);
    HostEvent event;
    const bool quit =
        HostNextEvent(&event) && event.kind == HostEventKind::Quit && event.windowless;
    const bool once = !HostNextEvent(&event);
    if (!quit || !once || HostEndingSignal() != signal)
        _exit(1);
    HostEndBySignal();
    _exit(2);
}

// A program that has not ended on the first signal ends on the second without waiting for its
// event pump.
[[noreturn]] void SecondEndsAtOnce(int signal)
{
    CatchFromDefault(signal);
    raise(signal);
    if (HostEndingSignal() != signal)
        _exit(1);
    raise(signal);
    _exit(2);
}

// Reads a pipe that nobody writes: the call is restarted after every handler and never returns.
[[noreturn]] void HeldInACall()
{
    int ends[2];
    if (pipe(ends) != 0)
        _exit(3);
    char byte;
    const ssize_t got = read(ends[0], &byte, 1);
    _exit(got == 1 ? 4 : 5);
}

[[noreturn]] void HeldWhenTheSignalComes(int signal)
{
    CatchFromDefault(signal);
    raise(signal);
    HeldInACall();
}

[[noreturn]] void HeldWhenTheConnectionHangsUp()
{
    HostCatchSignals();
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
        _exit(3);
    HostWatchConnection(ends[0], "the test's server went away");
    close(ends[1]);
    HeldInACall();
}

[[noreturn]] void EndsAtOnce(int signal)
{
    CatchFromDefault(signal);
    raise(signal);
    _exit(1);
}

void *volatile g_guard = nullptr; // a page no access is allowed to; volatile: set before the fault

// Says what an earlier handler saw; one that cannot say it ends otherwise than the test expects.
void HandlerSays(const char *text, size_t size)
{
    if (write(2, text, size) != static_cast<ssize_t>(size))
        _exit(1);
}

void EarlierHandler(int, siginfo_t *info, void *)
{
    const char text[] = "the earlier handler has the fault";
    if (info->si_code > 0 && info->si_addr == g_guard)
        HandlerSays(text, sizeof text - 1);
    _exit(42);
}

[[noreturn]] void FaultAfterAnEarlierHandler()
{
    struct sigaction earlier = {};
    earlier.sa_sigaction = EarlierHandler;
    earlier.sa_flags = SA_SIGINFO;
    sigaction(SIGSEGV, &earlier, nullptr);
    HostCatchSignals();
    g_guard = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int *>(g_guard) = 1;
    _exit(1);
}

// A fault signal sent by another process (kill -SEGV) is no fault: it ends the program by the
// default action, past an earlier handler, which would take it for a crash.
[[noreturn]] void SentAfterAnEarlierHandler(int signal)
{
    struct sigaction earlier = {};
    earlier.sa_sigaction = EarlierHandler;
    earlier.sa_flags = SA_SIGINFO;
    sigaction(signal, &earlier, nullptr);
    HostCatchSignals();
    kill(getpid(), signal);
    _exit(1);
}

// As sent to the program itself, whose earlier handler is the runtime's own: the sanitizer's in
// the sanitizer build, which reports a crash and ends with status 1.
[[noreturn]] void SentAfterTheRuntimesHandler(int signal)
{
    HostCatchSignals();
    kill(getpid(), signal);
    _exit(1);
}

// Deeper and deeper until the stack runs out; the compiler cannot tell that it never returns.
int Deeper(int depth)
{
    volatile char frame[4096];
    frame[depth % sizeof frame] = 1;
    return depth == -1 ? 0 : Deeper(depth + 1) + frame[0];
}

void OverflowHandler(int, siginfo_t *, void *)
{
    const char text[] = "the earlier handler has the overflow";
    HandlerSays(text, sizeof text - 1);
    _exit(42);
}

[[noreturn]] void OverflowAfterAnEarlierHandler()
{
    struct sigaction earlier = {};
    earlier.sa_sigaction = OverflowHandler;
    earlier.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigaction(SIGSEGV, &earlier, nullptr);
    HostCatchSignals();
    Deeper(0);
    _exit(1);
}

class HostSignalAsksToEnd : public testing::TestWithParam<int> {};
class HostSignalEndsAtOnce : public testing::TestWithParam<int> {};
class HostSentFault : public testing::TestWithParam<int> {};

} // namespace

TEST_P(HostSignalAsksToEnd, ComesAsOneQuitThenEndsByTheSameSignal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(QuitThenEnd(GetParam()), testing::KilledBySignal(GetParam()), "");
}
TEST_P(HostSignalAsksToEnd, ASecondOneEndsTheProgramAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(SecondEndsAtOnce(GetParam()), testing::KilledBySignal(GetParam()), "");
}

TEST_P(HostSignalAsksToEnd, EndsTheProgramHeldInACall)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(HeldWhenTheSignalComes(GetParam()), testing::KilledBySignal(GetParam()), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, HostSignalAsksToEnd, testing::Values(SIGHUP, SIGINT, SIGTERM));

TEST(HostSignals, AConnectionThatHangsUpEndsTheProgramWithOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(HeldWhenTheConnectionHangsUp(), testing::ExitedWithCode(1),
                "^quorvane: the test's server went away\n$");
}

TEST_P(HostSignalEndsAtOnce, ByItsOwnAction)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(EndsAtOnce(GetParam()), testing::KilledBySignal(GetParam()), "");
}
INSTANTIATE_TEST_SUITE_P(Signals, HostSignalEndsAtOnce,
                         testing::Values(SIGQUIT, SIGABRT, SIGSEGV, SIGFPE, SIGPIPE, SIGUSR1));

TEST(HostSignals, AnIgnoredSignalStaysIgnored)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::signal(SIGHUP, SIG_IGN); // as nohup starts a program
            HostCatchSignals();
            raise(SIGHUP);
            _exit(HostEndingSignal() == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(HostSignals, AFaultReachesTheHandlerInstalledBefore)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(FaultAfterAnEarlierHandler(), testing::ExitedWithCode(42),
                "the earlier handler has the fault");
}

TEST_P(HostSentFault, EndsByTheDefaultActionPastAnEarlierHandler)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(SentAfterAnEarlierHandler(GetParam()), testing::KilledBySignal(GetParam()), "");
}

TEST_P(HostSentFault, EndsByTheDefaultActionPastTheRuntimesHandler)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(SentAfterTheRuntimesHandler(GetParam()), testing::KilledBySignal(GetParam()), "");
}
INSTANTIATE_TEST_SUITE_P(Signals, HostSentFault, testing::Values(SIGSEGV, SIGBUS, SIGFPE, SIGILL));

// The handler runs on a stack of its own, so a stack overflow still reaches it, and after it
// the handler from before.
TEST(HostSignals, AStackOverflowReachesTheHandlers)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(OverflowAfterAnEarlierHandler(), testing::ExitedWithCode(42),
                "the earlier handler has the overflow");
}
