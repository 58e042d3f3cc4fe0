#include "app/messages.h"

#include "app/main_window.h"
#include "platform/gui/text_area.h"
#include "platform/interface_address.h"
#include "platform/notify.h"
#include "platform/resolver.h"

namespace {

// Appends the dotted form of ip to out, digit by digit, without a text of its own.
void AppendDottedIp(int32_t ip, Text& out) {
    const uint32_t address = static_cast<uint32_t>(ip);
    for (int shift = 24; shift >= 0; shift -= 8) {
        const uint32_t octet = (address >> shift) & 0xFF;
        if (octet >= 100) out.push_back(static_cast<char16_t>(u'0' + octet / 100));
        if (octet >= 10) out.push_back(static_cast<char16_t>(u'0' + octet / 10 % 10));
        out.push_back(static_cast<char16_t>(u'0' + octet % 10));
        if (shift != 0) out.push_back(u'.');
    }
}

}  // namespace

void AppendDisplayLine(const Incoming& record, Text& out) {
    out += u"[From ";
    AppendDottedIp(record.ip, out);
    out += u"]\t";
    out += record.message;
    out += u'\n';
}

Text DottedIp(int32_t ip) {
    Text dotted;
    AppendDottedIp(ip, dotted);
    return dotted;
}

bool ShowIncoming() {
    // One buffer for every line, so that a line costs no allocation of its own.
    static Text line;
    return TakeIncoming(kDrainChars, [](Incoming& record) {
               line.clear();
               AppendDisplayLine(record, line);
               AddText(textArea, line);
           }) > 0;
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
