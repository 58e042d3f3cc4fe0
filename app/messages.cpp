#include "app/messages.h"

#include "app/main_window.h"
#include "platform/gui/text_area.h"
#include "platform/interface_address.h"
#include "platform/memory.h"
#include "platform/notify.h"
#include "platform/resolver.h"

namespace {

// A drain this large means that lines come faster than ticks at the timer's rate would show
// them without the senders waiting for room in the queue.
constexpr int64_t kBehindChars = kDrainChars / 4;

// How much display text makes the next quiet moment worth a walk over the allocator: the records
// of a megabyte of lines leave about that much free behind them.
constexpr int64_t kReleaseAfterChars = 1024 * 1024;

// What ShowIncoming has written since ReleaseShownMemory last gave memory back.
int64_t shownSinceRelease = 0;

// Appends the dotted form of ip to out, digit by digit, without a string of its own.
void AppendDottedIp(int32_t ip, std::string& out) {
    const uint32_t address = static_cast<uint32_t>(ip);
    for (int shift = 24; shift >= 0; shift -= 8) {
        const uint32_t octet = (address >> shift) & 0xFF;
        if (octet >= 100) out.push_back(static_cast<char>('0' + octet / 100));
        if (octet >= 10) out.push_back(static_cast<char>('0' + octet / 10 % 10));
        out.push_back(static_cast<char>('0' + octet % 10));
        if (shift != 0) out.push_back('.');
    }
}

}  // namespace

void AppendDisplayPrefix(int32_t ip, std::string& out) {
    out += "[From ";
    AppendDottedIp(ip, out);
    out += "]\t";
}

Text DottedIp(int32_t ip) {
    std::string dotted;
    AppendDottedIp(ip, dotted);
    return Latin1Text(dotted);
}

Drained ShowIncoming() {
    IncomingList taken;
    if (TakeIncoming(kDrainChars, taken) == 0) return Drained::kNothing;
    int64_t chars = 0;
    std::string prefix;
    for (const Incoming& record : taken) {
        chars += static_cast<int64_t>(record.text.size());
        // The display lines go straight into the view's store, the sender's part written there
        // before each line, with nothing put together on the way.
        prefix.clear();
        AppendDisplayPrefix(record.ip, prefix);
        AddLines(textArea, prefix, record.text, record.ends.data(), record.ends.size());
        shownSinceRelease +=
            static_cast<int64_t>(record.text.size() + record.ends.size() * (prefix.size() + 1));
    }
    // Their room goes to the next records that the connection threads make.
    ReturnIncoming(taken);
    return chars >= kBehindChars ? Drained::kBehind : Drained::kSome;
}

void ReleaseShownMemory() {
    FreeSpareIncoming();
    if (shownSinceRelease < kReleaseAfterChars) return;
    shownSinceRelease = 0;
    ReleaseFreeMemory();
}

Text ServerIP() {
    // No step checks the one before: a failed lookup gives 0 or an empty name, which the next
    // lookup turns into 0 in its turn.
    const int32_t loopback = HostIp(u"127.0.0.1", 0);
    const Text name = HostName(loopback);
    const int32_t found = HostIp(name, 0);
    // Here the loopback's name resolves to the loopback again, which no sender elsewhere can
    // use: the interfaces then tell the address the network knows this machine by.
    return DottedIp(IsLocalOnlyIp(found) ? NetworkIp() : found);
}

void ClearMessages() { ReplaceText(textArea, 0, -1, Text(), 1); }

void CopySelectedText() { CopyTextSelection(textArea); }

void ShowServerIP() { Notify(ServerIP(), 0); }
