/*
 * Checks that InitProcess raises the soft open-file limit to the hard one and makes SIGPIPE
 * ignored.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

namespace {

TEST(Process, InitRaisesTheOpenFileLimitAndIgnoresBrokenPipes) {
    InitProcess();
    rlimit files{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
    // The limits are compared only when the hard limit is finite.
    if (files.rlim_max != RLIM_INFINITY) {
        EXPECT_EQ(files.rlim_cur, files.rlim_max);
    }
    struct sigaction action {};
    ASSERT_EQ(sigaction(SIGPIPE, nullptr, &action), 0);
    EXPECT_EQ(action.sa_handler, SIG_IGN);
}

}  // namespace
