/*
 * Saves the port and, optionally, the window geometry by handing a line writer to a
 * replace-on-commit file write, so the settings file changes only when every line succeeds.
 */
#include "settings/settings_save.h"

#include "settings/settings.h"
#include "settings/settings_location.h"

bool WriteSettingsLines(FileStream* stream, int32_t port,
                        const std::optional<WindowSettings>& window) {
    if (!WriteLine(stream, IntText(port))) return false;
    // With no window, the file holds the port line alone.
    if (!window) return true;
    return WriteLine(stream, IntText(window->x)) && WriteLine(stream, IntText(window->y)) &&
           WriteLine(stream, IntText(window->width)) &&
           WriteLine(stream, IntText(window->height)) &&
           WriteLine(stream, IntText(window->maximized != 0 ? 1 : 0));
}

int32_t WriteSettingsFile(const Text& path, const SettingsWriter& writer) {
    FileStream* stream = OpenReplacement(path);
    if (stream == nullptr) return 0;
    // A failed line abandons the temporary file instead of committing a partial one.
    if (!writer(stream)) {
        AbandonReplacement(stream);
        return 0;
    }
    return CommitReplacement(stream) ? 1 : 0;
}

int32_t SaveSettings(int32_t port, const std::optional<WindowSettings>& window) {
    // Capturing by reference holds because the writer runs before WriteSettingsFile returns.
    return WriteSettingsFile(SettingsFilePath(), [&](FileStream* stream) {
        return WriteSettingsLines(stream, port, window);
    });
}
