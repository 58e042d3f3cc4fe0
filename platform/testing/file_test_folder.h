// A fixture for the file layer's tests: a fresh folder per test, removed afterwards, and
// ways to write, read and list what is in it without the file layer.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing/scratch.h"
#include "platform/text.h"

class FileTest : public testing::Test {
  protected:
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }
    Text PathText(const std::string& name) const { return Latin1Text(Path(name)); }

    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Returns the names in the folder, so that a test can see that no temporary file is left.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    ScratchFolder scratch_;
    const std::string& folder_ = scratch_.path();
};
