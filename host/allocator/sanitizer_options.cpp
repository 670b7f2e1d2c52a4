// In a build with -DVELUN_SANITIZE=ON every program carries these in place of jemalloc (which
// does not mix with AddressSanitizer's allocator), so that the build, ctest and a program started
// by hand all run with them; ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS still override them.
extern "C" {

// The first finding ends the program with a failure, so a test that meets one fails.
const char* __asan_default_options()
{
    return "halt_on_error=1:strict_init_order=1:check_initialization_order=1";
}

const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

// Leaks of libraries we use and do not own; each stays small and once per program.
const char* __lsan_default_suppressions()
{
    return
        // libhyphen's loader drops some of the replacement strings it reads from a dictionary.
        "leak:hnj_malloc\n";
}
}
