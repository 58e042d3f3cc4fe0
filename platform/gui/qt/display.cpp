#include "platform/gui/qt/display.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QDir>
#include <QLibraryInfo>
#include <QString>
#include <cstdlib>
#include <cstring>

namespace {

// Returns the environment variable's value, or empty text when it is unset.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Returns whether the platform, as QT_QPA_PLATFORM names it (options after ":" dropped), can
// start here.
bool CanStart(std::string_view entry, const DisplayProbes& probes) {
    const std::string_view name = entry.substr(0, entry.find(':'));
    if (name == "xcb") return probes.xReachable();
    if (name.substr(0, 7) == "wayland") return probes.waylandReachable();
    return !name.empty();
}

// The file of a platform plugin of the window layer, by the name the program asks for.
QString PluginFile(std::string_view platform) {
    if (platform == "wayland") return QStringLiteral("libqwayland-generic.so");
    return QStringLiteral("libq%1.so").arg(QString::fromUtf8(platform.data(), platform.size()));
}

// Returns whether the window layer finds the platform's plugin in its own folder or in one of
// QT_PLUGIN_PATH.
bool PluginInstalled(std::string_view platform) {
    QStringList folders{QLibraryInfo::path(QLibraryInfo::PluginsPath)};
    folders +=
        QString::fromLocal8Bit(Environment("QT_PLUGIN_PATH")).split(u':', Qt::SkipEmptyParts);
    const QString file = PluginFile(platform);
    for (const QString& folder : folders) {
        if (QDir(folder).exists(QStringLiteral("platforms/") + file)) return true;
    }
    return false;
}

}  // namespace

WindowSystemChoice ChooseWindowSystem(std::string_view requested, const DisplayProbes& probes) {
    if (!requested.empty()) {
        std::string_view rest = requested;
        for (;;) {
            const size_t end = rest.find(';');
            if (CanStart(rest.substr(0, end), probes)) return {true, ""};
            if (end == std::string_view::npos) return {false, ""};
            rest.remove_prefix(end + 1);
        }
    }
    if (probes.xReachable() && probes.pluginInstalled("xcb")) return {true, "xcb"};
    if (probes.waylandReachable() && probes.pluginInstalled("wayland")) return {true, "wayland"};
    return {false, ""};
}

bool XDisplayReachable(const std::string& display) {
    if (display.empty()) return false;
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const bool connected = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return connected;
}

bool WaylandDisplayReachable(const std::string& waylandDisplay, const std::string& runtimeDir) {
    const std::string name = waylandDisplay.empty() ? "wayland-0" : waylandDisplay;
    std::string path;
    if (name.front() == '/') {
        path = name;
    } else if (!runtimeDir.empty()) {
        path = runtimeDir + "/" + name;
    } else {
        return false;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) return false;
    const bool connected =
        connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(descriptor);
    return connected;
}

WindowSystemChoice ChooseWindowSystemHere() {
    const DisplayProbes probes{
        [] { return XDisplayReachable(Environment("DISPLAY")); },
        [] {
            // A compositor that started this process may hand it a connected socket instead.
            return !Environment("WAYLAND_SOCKET").empty() ||
                   WaylandDisplayReachable(Environment("WAYLAND_DISPLAY"),
                                           Environment("XDG_RUNTIME_DIR"));
        },
        PluginInstalled,
    };
    return ChooseWindowSystem(Environment("QT_QPA_PLATFORM"), probes);
}
