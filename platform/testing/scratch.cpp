/*
 * Makes a folder with a random name under the system's temporary folder, and removes it with
 * everything inside at destruction. It also gives plain byte-for-byte file write and read helpers.
 * A name that is already taken just moves on to the next try.
 */
#include "platform/testing/scratch.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

namespace {

// How many random names a scratch folder tries before it gives up.
constexpr int kNameAttempts = 100;

}  // namespace

ScratchFolder::ScratchFolder() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const std::filesystem::path temporary = std::filesystem::temp_directory_path();
    // Each try draws a number below 1'000'000'000, giving for example harkenwire-test-123456789;
    // after kNameAttempts failed tries the constructor throws.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::filesystem::path candidate =
            temporary / ("harkenwire-test-" + std::to_string(random() % 1'000'000'000));
        std::error_code error;
        // create_directory is false, without an error, when the folder was there already.
        if (std::filesystem::create_directory(candidate, error)) {
            path_ = candidate.string();
            return;
        }
    }
    throw std::runtime_error("no scratch folder could be made");
}

ScratchFolder::~ScratchFolder() {
    // Every error goes into ignored and is dropped, so a missing or only partly removable folder
    // never throws from the destructor.
    std::error_code ignored;
    // Make read-only leftovers removable first.
    for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // True only when every byte was written; the file is truncated first, so none of its old
    // content remains.
    return static_cast<bool>(out);
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty string, the same as an empty file.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
