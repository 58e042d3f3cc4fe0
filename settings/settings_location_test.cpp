/*
 * Tests where the settings live and how loading and saving treat that place. The tests cover the
 * first run, a regular file where the folder should be, a folder where the file should be, a
 * read-only file and a save that fails halfway. Names lists a folder's entries, so a test can
 * check that a save leaves no extra file behind.
 */
#include "settings/settings_location.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/scratch.h"
#include "settings/settings.h"
#include "settings/settings_save.h"
#include "settings/testing/settings_home.h"

namespace {

namespace fs = std::filesystem;

using SettingsLocationTest = SettingsHome;

// Returns the bare entry names, so a comparison also catches any leftover temporary file.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST_F(SettingsLocationTest, OnlyTheApplicationDataIdHasAFolder) {
    EXPECT_EQ(SpecialFolder(kAppDataFolder), Latin1Text(ConfigFolder()));
    EXPECT_EQ(SpecialFolder(0), Text());
    // Any id other than kAppDataFolder, 28 included, gives empty text.
    EXPECT_EQ(SpecialFolder(28), Text());
}

TEST_F(SettingsLocationTest, FirstRunMakesTheFolderAtLoadAndTheFileAtSave) {
    const Text folder = Latin1Text(ConfigFolder()) + u"\\Harkenwire";
    EXPECT_EQ(SettingsFilePath(), folder + u"\\Harkenwire.txt");
    EXPECT_TRUE(fs::is_directory(SettingsFolderPath()));

    // With the whole folder gone, only LoadSettings runs: it makes the folder through
    // SettingsFilePath, but it makes no file.
    fs::remove_all(ConfigFolder());
    int32_t port = 8088;
    EXPECT_FALSE(LoadSettings(port).has_value());
    EXPECT_EQ(port, 8088);
    EXPECT_TRUE(fs::is_directory(SettingsFolderPath()));
    EXPECT_FALSE(fs::exists(SettingsFile()));

    fs::remove_all(ConfigFolder());
    // Saving recreates the folder on its own, since the path is built again for the save.
    EXPECT_EQ(SaveSettings(port, std::nullopt), 1);
    EXPECT_EQ(ReadFileBytes(SettingsFile()), "8088\r\n");  // No window: the port alone.
    EXPECT_EQ(SettingsFolder(), folder);
}

TEST_F(SettingsLocationTest, AFileInTheFolderPlaceSendsBothOperationsToTheRoot) {
    fs::create_directories(ConfigFolder());
    ASSERT_TRUE(WriteFileBytes(SettingsFolderPath(), "not a folder"));

    EXPECT_EQ(SettingsFolder(), Text());
    // Both LoadSettings and SaveSettings use this path; the root folder itself is not touched.
    EXPECT_EQ(SettingsFilePath(), Text(u"\\Harkenwire.txt"));
    // The blocking file keeps its content: nothing was written in its place.
    EXPECT_EQ(ReadFileBytes(SettingsFolderPath()), "not a folder");
}

TEST_F(SettingsLocationTest, AFolderInTheFilePlaceGivesNothingAndIsNotWritten) {
    fs::create_directories(SettingsFile());
    int32_t port = 7000;

    EXPECT_FALSE(LoadSettings(port).has_value());
    // LoadSettings cannot open a folder as a file, so the port keeps its value.
    EXPECT_EQ(port, 7000);
    EXPECT_EQ(SaveSettings(port, std::nullopt), 0);
    EXPECT_TRUE(fs::is_directory(SettingsFile()));
    EXPECT_TRUE(fs::is_empty(SettingsFile()));
    // The failed save left no temporary file next to the folder.
    EXPECT_EQ(Names(SettingsFolderPath()), std::vector<std::string>{"Harkenwire.txt"});
}

TEST_F(SettingsLocationTest, AReadOnlyFileIsReplaced) {
    fs::create_directories(SettingsFolderPath());
    ASSERT_TRUE(WriteFileBytes(SettingsFile(), "1\r\n2\r\n3\r\n4\r\n5\r\n0\r\n"));
    // Only read permission stays on the file, yet the save that follows still replaces it.
    fs::permissions(SettingsFile(), fs::perms::owner_read | fs::perms::group_read);

    EXPECT_EQ(SaveSettings(9000, std::nullopt), 1);
    EXPECT_EQ(ReadFileBytes(SettingsFile()), "9000\r\n");
    EXPECT_EQ(Names(SettingsFolderPath()), std::vector<std::string>{"Harkenwire.txt"});
}

// Writes the first line, then fails as a full disk would.
bool WriterThatFails(FileStream* stream) {
    WriteLine(stream, u"1234");
    return false;
}

TEST_F(SettingsLocationTest, AnInterruptedSaveLeavesTheOldFileWhole) {
    const std::string old = "8088\r\n100\r\n50\r\n480\r\n640\r\n0\r\n";
    fs::create_directories(SettingsFolderPath());
    ASSERT_TRUE(WriteFileBytes(SettingsFile(), old));

    // The writer returns false, so WriteSettingsFile reports 0 and the first line it wrote never
    // reaches the real file.
    EXPECT_EQ(WriteSettingsFile(SettingsFilePath(), WriterThatFails), 0);
    EXPECT_EQ(ReadFileBytes(SettingsFile()), old);
    EXPECT_EQ(Names(SettingsFolderPath()), std::vector<std::string>{"Harkenwire.txt"});

    const auto portAlone = [](FileStream* stream) {
        return WriteSettingsLines(stream, 8088, std::nullopt);
    };
    // The same path saves normally after the failure, so the failed attempt left nothing in the
    // way.
    EXPECT_EQ(WriteSettingsFile(SettingsFilePath(), portAlone), 1);
    EXPECT_EQ(ReadFileBytes(SettingsFile()), "8088\r\n");
}

}  // namespace
