// Signals in a process of their own: SIGHUP, SIGINT and SIGTERM come as one Quit event and, after
// the program's ordinary end, end it by the same signal; the other signals that would end the
// program end it at once by their own action; an ignored signal stays ignored and a fault still
// reaches the handler that was there before (a sanitizer's). Display modes and message boxes:
// tests/xorg/modes.sh and tests/e2e/signals.sh.
#include "platform/host/host_export.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/mman.h>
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

INSTANTIATE_TEST_SUITE_P(Signals, HostSignalAsksToEnd, testing::Values(SIGHUP, SIGINT, SIGTERM));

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

// The handler runs on a stack of its own, so a stack overflow still reaches it, and after it
// the handler from before.
TEST(HostSignals, AStackOverflowReachesTheHandlers)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(OverflowAfterAnEarlierHandler(), testing::ExitedWithCode(42),
                "the earlier handler has the overflow");
}
