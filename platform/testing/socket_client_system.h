// The loopback client's system half: what socket_client.cpp, the same on every system, asks of
// socket_client_posix.cpp and socket_client_windows.cpp. A socket is the system's handle, held
// as an intptr_t, with -1 for none.
#pragma once

#include <cstdint>

// Makes a TCP socket whose sends give up after 20 seconds and binds it to ip, on a port that
// the system picks. Returns -1, with nothing left open, when it cannot.
intptr_t BoundClientSocket(uint32_t ip);

// Connects socket to port on 127.0.0.1. Returns whether it worked.
bool ConnectClientSocket(intptr_t socket, int32_t port);

void CloseClientSocket(intptr_t socket);
