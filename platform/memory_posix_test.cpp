#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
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

// Blocks small enough to come from a heap, 48 MiB in all.
constexpr size_t kBlock = 16 * 1024;
constexpr size_t kBlocks = 3 * 1024;

// Allocates the blocks, each touched, newest last, into blocks, which has room for them.
void AllocateBlocks(std::vector<char*>& blocks) {
    blocks.reserve(kBlocks);
    for (size_t i = 0; i < kBlocks; ++i) {
        blocks.push_back(new char[kBlock]);
        std::memset(blocks.back(), 1, kBlock);
    }
}

// Why the allocator here is not the one these tests are about; null when it is.
const char* NotGlibcAllocator() {
#if !defined(__GLIBC__)
    return "only glibc's allocator is known to keep such blocks";
#elif defined(HARKENWIRE_SANITIZER_ALLOCATOR)
    return "a sanitizer's allocator stands in for glibc's";
#else
    return nullptr;
#endif
}

void ExpectMostGivenBack(int64_t held, int64_t released) {
    ASSERT_GT(held, 0);
    EXPECT_LT(released, held - static_cast<int64_t>(kBlock * kBlocks / 2))
        << "held " << held << " bytes, then " << released;
}

TEST(Memory, FreedBlocksBelowALiveOneGoBackToTheSystem) {
    if (const char* why = NotGlibcAllocator()) GTEST_SKIP() << why;
    // All freed but the newest, which keeps the heap's top in use, so that the allocator cannot
    // give back its end alone.
    std::vector<char*> blocks;
    AllocateBlocks(blocks);
    for (size_t i = 0; i + 1 < kBlocks; ++i) delete[] blocks[i];
    const int64_t held = ResidentBytes();
    ReleaseFreeMemory();
    const int64_t released = ResidentBytes();
    delete[] blocks.back();
    ExpectMostGivenBack(held, released);
}

TEST(Memory, BlocksOfAnotherThreadFreedHereGoBackToTheSystem) {
    if (const char* why = NotGlibcAllocator()) GTEST_SKIP() << why;
    SetUpAllocator();
    // A large block freed first, as a full view's ring is when the view is cleared: left to
    // itself, glibc would then keep the free end of every thread's heap up to twice its size.
    // Held through a volatile pointer so that the compiler keeps it.
    char* volatile ring = new char[30 * 1024 * 1024];
    delete[] ring;
    // The blocks come from the other thread's own heap, as a connection thread's records do,
    // and nothing else does: freed, they are all one free end.
    std::vector<char*> blocks;
    blocks.reserve(kBlocks);
    std::thread([&blocks] { AllocateBlocks(blocks); }).join();
    const int64_t held = ResidentBytes();
    for (char* block : blocks) delete[] block;
    ReleaseFreeMemory();
    ExpectMostGivenBack(held, ResidentBytes());
}

}  // namespace
