#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "engine/time/Routine.h"

// Under AddressSanitizer a pooled frame is poisoned while free, so a routine resumed after its end
// is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define NH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NH_ASAN 1
#endif
#endif
#if defined(NH_ASAN)
#include <sanitizer/asan_interface.h>
#define NH_POISON_FRAME(frame, size) ASAN_POISON_MEMORY_REGION(frame, size)
#define NH_UNPOISON_FRAME(frame, size) ASAN_UNPOISON_MEMORY_REGION(frame, size)
#else
#define NH_POISON_FRAME(frame, size) ((void)(frame), (void)(size))
#define NH_UNPOISON_FRAME(frame, size) ((void)(frame), (void)(size))
#endif

namespace nh {

namespace {

// Coroutine frames by size class, 16 bytes apart. A class takes its frames from blocks of its own
// in order, and reuses freed ones newest first, so routines made together sit together in memory.
// Larger frames go to the general heap.
constexpr std::size_t Granularity = 16;
constexpr std::size_t LargestPooled = 1024;
constexpr std::size_t ClassCount = LargestPooled / Granularity;
constexpr std::size_t BlockBytes = 64 * 1024;

static_assert(Granularity >= sizeof(void*) && Granularity % __STDCPP_DEFAULT_NEW_ALIGNMENT__ == 0);

// The blocks are shared by every thread and kept for the life of the process (their frames move
// between the threads' free lists when a frame is destroyed on another thread than made it).
struct Blocks {
    std::mutex lock;
    std::vector<std::unique_ptr<std::byte[]>> kept;

    std::byte* Take() {
        auto block = std::make_unique<std::byte[]>(BlockBytes);
        std::byte* start = block.get();
        std::lock_guard guard(lock);
        kept.push_back(std::move(block));
        return start;
    }
};

Blocks& SharedBlocks() {
    static Blocks* blocks = new Blocks; // never destroyed: frames may outlive every static
    return *blocks;
}

struct FreeFrame {
    FreeFrame* next;
};

struct SizeClass {
    FreeFrame* free = nullptr;
    std::byte* cursor = nullptr;
    std::byte* end = nullptr;
};

// Per thread, so making and destroying a frame takes no lock.
thread_local SizeClass classes[ClassCount];

std::size_t ClassOf(std::size_t size) { return (size + Granularity - 1) / Granularity - 1; }

} // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    if (size == 0 || size > LargestPooled) return ::operator new(size);
    const std::size_t index = ClassOf(size);
    const std::size_t bytes = (index + 1) * Granularity;
    SizeClass& sizeClass = classes[index];
    if (FreeFrame* frame = sizeClass.free) {
        NH_UNPOISON_FRAME(frame, bytes);
        sizeClass.free = frame->next;
        return frame;
    }
    if (sizeClass.cursor == sizeClass.end) {
        sizeClass.cursor = SharedBlocks().Take();
        sizeClass.end = sizeClass.cursor + BlockBytes / bytes * bytes;
    }
    void* frame = sizeClass.cursor;
    sizeClass.cursor += bytes;
    return frame;
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    if (!frame) return;
    if (size == 0 || size > LargestPooled) {
        ::operator delete(frame);
        return;
    }
    const std::size_t index = ClassOf(size);
    SizeClass& sizeClass = classes[index];
    auto* freed = static_cast<FreeFrame*>(frame);
    freed->next = sizeClass.free;
    sizeClass.free = freed;
    NH_POISON_FRAME(frame, (index + 1) * Granularity);
}

} // namespace nh
