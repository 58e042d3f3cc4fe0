// A listening socket of the test's own over loopback, and the fixture that the socket layer's
// tests share: a listener on a port that the system picks, and its next connection. Tests
// only; every wait here has a deadline.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/socket.h"

// Returns a socket listening on port (0: one the system picks), or null when it cannot.
Socket* ListeningSocket(int32_t port);

// Returns the next connection that listener accepts within timeoutMs, or null.
Socket* AcceptWithin(Socket* listener, int32_t timeoutMs);

// A listener on a port that the system picks, closed after the test.
class ListeningSocketTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Returns the next accepted connection, or null when none comes within 10 s.
    Socket* Accept();

    Socket* listener_ = nullptr;
    int32_t port_ = 0;
};
