// Tests only: points the folder that UserConfigFolder gives (user_folder.h) at a folder of the
// test's own while the object lives, and gives the old one back afterwards, so that no test
// touches the real user's settings. The system keeps that folder per user, not per process:
// tests that redirect it run one at a time.
#pragma once

#include <filesystem>
#include <string>

class UserFolderRedirect {
  public:
    explicit UserFolderRedirect(const std::filesystem::path& folder);
    ~UserFolderRedirect();
    UserFolderRedirect(const UserFolderRedirect&) = delete;
    UserFolderRedirect& operator=(const UserFolderRedirect&) = delete;

  private:
    std::filesystem::path saved_;  // What the redirection replaced, as the system had it.
    bool hadSaved_ = false;
    // The home folder, where the system falls back on it (not on Windows).
    [[maybe_unused]] std::string savedHome_;
    [[maybe_unused]] bool hadSavedHome_ = false;
};
