#include "crash_trace.h"

#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <initializer_list>
#include <sys/syscall.h>
#include <unistd.h>

namespace velun::test {

namespace {

pid_t mainThread = 0;

void writeText(const char* text)
{
    (void)!::write(STDERR_FILENO, text, std::strlen(text));
}

void writeNumber(long n)
{
    char digits[24];
    int i = sizeof digits;
    digits[--i] = '\0';
    do {
        digits[--i] = char('0' + n % 10);
        n /= 10;
    } while (n > 0 && i > 0);
    writeText(digits + i);
}

// Only what may run in a signal handler: write() and backtrace(), whose library was loaded at
// installation.
void onCrash(int signal)
{
    writeText("\n*** crashed: signal ");
    writeNumber(signal);
    writeText(" in thread ");
    writeNumber(long(::syscall(SYS_gettid)));
    writeText(::syscall(SYS_gettid) == mainThread ? " (the main thread)" : " (not the main thread)");
    writeText(", calls:\n");
    void* frames[64];
    ::backtrace_symbols_fd(frames, ::backtrace(frames, 64), STDERR_FILENO);
    std::raise(signal); // the handler is reset already: the default action ends the program
}

} // namespace

void installCrashTrace()
{
#ifdef __SANITIZE_ADDRESS__
    return; // the sanitizer reports a crash itself, better
#endif
    mainThread = pid_t(::syscall(SYS_gettid));
    void* warmUp[1];
    (void)::backtrace(warmUp, 1); // loads the unwinder now, not inside the handler
    // Its own stack, so that an overflow of the main thread's stack is traced too.
    static char altStack[64 * 1024];
    stack_t stack {};
    stack.ss_sp = altStack;
    stack.ss_size = sizeof altStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = onCrash;
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        ::sigaction(signal, &action, nullptr);
}

} // namespace velun::test
