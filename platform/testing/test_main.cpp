// The main of every test that needs no window: the process is prepared as the program's is
// (InitProcess: on Windows that starts the sockets layer), then the tests run.
#include <gtest/gtest.h>

#include "platform/process.h"

int main(int argc, char** argv) {
    InitProcess();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
