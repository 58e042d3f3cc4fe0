// A test fixture: a scratch folder stands in for the user's application-data folder, which is
// given back afterwards, and the application title is set.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/app_title.h"
#include "platform/testing/scratch.h"
#include "platform/testing/user_folder_redirect.h"

class SettingsHome : public testing::Test {
  protected:
    void SetUp() override {
        redirect_ = std::make_unique<UserFolderRedirect>(ConfigFolder());
        SetAppTitle(u"Harkenwire");
    }
    void TearDown() override { redirect_.reset(); }

    // The user's application-data folder, the settings folder in it and the settings file, in
    // the system's own spelling.
    std::string ConfigFolder() const { return Join(scratch_.path(), "config"); }
    std::string SettingsFolderPath() const { return Join(ConfigFolder(), "Harkenwire"); }
    std::string SettingsFile() const { return Join(SettingsFolderPath(), "Harkenwire.txt"); }

  private:
    static std::string Join(const std::string& folder, const char* name) {
        return (std::filesystem::path(folder) / name).string();
    }

    ScratchFolder scratch_;
    std::unique_ptr<UserFolderRedirect> redirect_;
};
