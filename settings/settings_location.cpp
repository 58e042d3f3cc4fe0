/*
 * Finds the settings folder under the user's application-data folder and makes it when it is
 * missing; the file path is built from the folder.
 */
#include "settings/settings_location.h"

#include "platform/app_title.h"
#include "platform/file.h"
#include "platform/user_folder.h"
#include "settings/settings.h"

Text SpecialFolder(int32_t id) { return id == kAppDataFolder ? UserConfigFolder() : Text(); }

Text SettingsFolder() {
    // Without an application-data folder this names a folder in the root folder.
    const Text folder = SpecialFolder(kAppDataFolder) + u"\\" + AppTitle();
    switch (FileType(folder)) {
        case FileNone:
            return MakeFolder(folder) ? folder : Text();
        case FileRegular:
            return Text();
        case FileFolder:
            return folder;
    }
    // Reached for any other file type, which gives no folder.
    return Text();
}

Text SettingsFilePath() { return SettingsFolder() + u"\\" + AppTitle() + u".txt"; }
