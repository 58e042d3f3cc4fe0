// The folder comes from XDG_CONFIG_HOME, else HOME: both point into the test's folder.
#include "platform/testing/user_folder_redirect.h"

#include <cstdlib>

#include "platform/testing/scratch.h"

namespace {

// Copies the variable into value only when it is set; the result tells set from unset, so an empty
// variable is later restored as empty rather than removed.
bool Saved(const char* name, std::string& value) {
    const char* current = std::getenv(name);
    if (current != nullptr) value = current;
    return current != nullptr;
}

}  // namespace

UserFolderRedirect::UserFolderRedirect(const std::filesystem::path& folder) {
    std::string saved;
    hadSaved_ = Saved("XDG_CONFIG_HOME", saved);
    saved_ = saved;
    hadSavedHome_ = Saved("HOME", savedHome_);
    SetEnvironment("XDG_CONFIG_HOME", folder.c_str());
    // HOME points at a sibling of folder with "-home" appended, so /tmp/x gives /tmp/x-home.
    SetEnvironment("HOME", (folder.string() + "-home").c_str());
}

UserFolderRedirect::~UserFolderRedirect() {
    // Each variable goes back to its saved value, or is removed when it had not been set.
    SetEnvironment("XDG_CONFIG_HOME", hadSaved_ ? saved_.c_str() : nullptr);
    SetEnvironment("HOME", hadSavedHome_ ? savedHome_.c_str() : nullptr);
}
