/*
 * Checks that every socket descriptor this process holds, with a listener, a loopback client and
 * an accepted connection open, has close-on-exec set, by listing /proc/self/fd and asking fcntl
 * about each socket found there.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/socket.h"
#include "platform/testing/listening_socket.h"
#include "platform/testing/socket_client.h"

namespace {

using SocketTest = ListeningSocketTest;

TEST_F(SocketTest, EverySocketDescriptorIsCloseOnExec) {
    LoopbackClient client(port_);
    Socket* accepted = Accept();
    ASSERT_NE(accepted, nullptr);
    int sockets = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        struct stat status {};
        // Descriptors that are not sockets, or that fstat cannot examine, are skipped, since only
        // sockets are held to close-on-exec here.
        if (fstat(fd, &status) != 0 || !S_ISSOCK(status.st_mode)) continue;
        ++sockets;
        EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC) << "descriptor " << fd;
    }
    EXPECT_GE(sockets, 3);  // Listener, client, accepted.
    FreeSocket(accepted);
}

}  // namespace
