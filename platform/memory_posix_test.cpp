#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/memory.h"

// Whether a sanitizer's allocator stands in for the C library's, which it then never asks for
// memory, so there is nothing there to give back.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HARKENWIRE_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define HARKENWIRE_SANITIZER_ALLOCATOR 1
#endif
#endif

namespace {

// This process's resident size in bytes, from the kernel's page counts; -1 when unknown.
int64_t ResidentBytes() {
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return -1;
    long total = 0;
    long resident = -1;
    const int read = std::fscanf(statm, "%ld %ld", &total, &resident);
    std::fclose(statm);
    return read == 2 ? static_cast<int64_t>(resident) * sysconf(_SC_PAGESIZE) : -1;
}

TEST(Memory, FreedBlocksBelowALiveOneGoBackToTheSystem) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "only glibc's allocator is known to keep such blocks";
#elif defined(HARKENWIRE_SANITIZER_ALLOCATOR)
    GTEST_SKIP() << "a sanitizer's allocator stands in for glibc's";
#endif
    // Blocks small enough to come from the heap, each touched, then all freed but the newest,
    // which keeps the heap's top in use, so that the allocator cannot give back its end alone.
    constexpr size_t kBlock = 16 * 1024;
    constexpr size_t kBlocks = 3 * 1024;  // 48 MiB.
    std::vector<char*> blocks;
    for (size_t i = 0; i < kBlocks; ++i) {
        blocks.push_back(new char[kBlock]);
        std::memset(blocks.back(), 1, kBlock);
    }
    for (size_t i = 0; i + 1 < kBlocks; ++i) delete[] blocks[i];
    const int64_t held = ResidentBytes();
    ReleaseFreeMemory();
    const int64_t released = ResidentBytes();
    delete[] blocks.back();
    ASSERT_GT(held, 0);
    EXPECT_LT(released, held - static_cast<int64_t>(kBlock * kBlocks / 2))
        << "held " << held << " bytes, then " << released;
}

}  // namespace
