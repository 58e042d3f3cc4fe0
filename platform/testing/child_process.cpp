/*
 * Turns a ChildEnd into a test assertion whose failure message says whether the child exited
 * nonzero, was ended by a signal, or ran out of time.
 */
#include "platform/testing/child_process.h"

testing::AssertionResult ExitedWithZero(const ChildEnd& end) {
    if (end.exited && end.code == 0) return testing::AssertionSuccess();
    if (end.exited) return testing::AssertionFailure() << "the child exited with " << end.code;
    if (end.code >= 0)
        return testing::AssertionFailure() << "signal " << end.code << " ended the child";
    return testing::AssertionFailure() << "the child did not end in time";
}
