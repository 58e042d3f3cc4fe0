/*
 * Sets up one idle loopback connection: a listener on a port the system picks, a client that never
 * sends, and a thread blocked reading the accepted end. That socket and the report callback sit in
 * file-level variables that the thread and IdleConnectionState share.
 */
#include "platform/testing/idle_reader.h"

#include "platform/socket.h"
#include "platform/testing/listening_socket.h"
#include "platform/testing/socket_client.h"
#include "platform/thread.h"

namespace {

Socket* idleConnection = nullptr;
void (*reportWake)(const char* text) = nullptr;

void* ReceiveForever(void* socket) {
    char byte = 0;
    ReceiveSocket(static_cast<Socket*>(socket), &byte, 1);
    reportWake("[reader woke]");
    return nullptr;
}

}  // namespace

bool LeaveAReaderWaiting(void (*report)(const char* text)) {
    reportWake = report;
    Socket* listener = ListeningSocket(0);
    if (listener == nullptr) return false;
    // Made once and never deleted, so the peer end stays open and silent until the process ends.
    static LoopbackClient* const client = new LoopbackClient(SocketLocalPort(listener));
    idleConnection = AcceptWithin(listener, 10'000);
    return client->Connected() && idleConnection != nullptr &&
           CreateThread(ReceiveForever, idleConnection) != nullptr;
}

const char* IdleConnectionState() {
    return SocketLocalPort(idleConnection) != 0 ? "[connection open]" : "[connection closed]";
}
