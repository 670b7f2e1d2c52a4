#pragma once

namespace velun::test {

// A test program that crashes writes the crashing thread's call stack to standard error before
// it ends by the same signal, so that a crash seen once in a long run of the suite leaves a
// trace of where it happened in the test's output.
void installCrashTrace();

} // namespace velun::test
