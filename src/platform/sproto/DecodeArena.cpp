/*
 * Carves the allocations of a decoded message out of a chain of heap blocks, with the arena object
 * itself at the front of the first one. Allocate bumps a pointer and adds a larger block when the
 * current one is full, while Release just counts down. Whichever comes last, the scope's end or
 * the final Release, calls Destroy, which frees the whole chain.
 */
#include "platform/sproto/DecodeArena.h"

#include <algorithm>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define SPROTO_POISON(at, bytes) ASAN_POISON_MEMORY_REGION(at, bytes)
#define SPROTO_UNPOISON(at, bytes) ASAN_UNPOISON_MEMORY_REGION(at, bytes)
#else
#define SPROTO_POISON(at, bytes) ((void)(at), (void)(bytes))
#define SPROTO_UNPOISON(at, bytes) ((void)(at), (void)(bytes))
#endif

namespace platform::sproto {
namespace {

constexpr std::size_t kAlign = alignof(std::max_align_t);
constexpr std::size_t kMinBlock = 1024;
constexpr std::size_t kMaxFirstBlock = 64 * 1024;

// With a kAlign of 16, 17 becomes 32 and 32 stays 32.
std::size_t RoundUp(std::size_t bytes) {
    return (bytes + kAlign - 1) / kAlign * kAlign;
}

}  // namespace

struct DecodeArena::Block {
    Block* next;
    std::size_t size;  // usable bytes after the header

    std::uint8_t* Data() { return reinterpret_cast<std::uint8_t*>(this) + RoundUp(sizeof(Block)); }

    static Block* Make(std::size_t size, Block* next, std::size_t extraFront = 0) {
        void* raw = ::operator new(RoundUp(sizeof(Block)) + extraFront + size);
        auto* block = new (raw) Block{next, extraFront + size};
        SPROTO_POISON(block->Data(), block->size);
        return block;
    }
};

DecodeArena::DecodeArena(Block* first)
    : m_Blocks(first), m_Next(first->Data()), m_End(first->Data() + first->size) {}

// The first block is clamped: 100 expected bytes give 800, raised to 1024, and 10000 give 80000,
// cut to 65536.
DecodeArena* DecodeArena::Create(std::size_t expectBytes) {
    // A decoded record takes a few times its wire size (its fields, its count, its owners).
    const std::size_t size = std::clamp(RoundUp(expectBytes * 8), kMinBlock, kMaxFirstBlock);
    const std::size_t front = RoundUp(sizeof(DecodeArena));
    Block* block = Block::Make(size, nullptr, front);
    SPROTO_UNPOISON(block->Data(), front);
    auto* arena = new (block->Data()) DecodeArena(block);
    // The constructor set m_Next to Data(), where the arena now sits; without this step the first
    // allocation would overwrite it.
    arena->m_Next += front;
    return arena;
}

void* DecodeArena::Allocate(std::size_t bytes, std::size_t align) {
    (void)align;  // every allocation is aligned to kAlign, which covers every record type
    const std::size_t size = RoundUp(std::max<std::size_t>(bytes, 1));
    if (static_cast<std::size_t>(m_End - m_Next) < size) {
        // At least doubling keeps the number of blocks small. The unused tail of the old block is
        // abandoned.
        const std::size_t grown = std::max(size, 2 * m_Blocks->size);
        m_Blocks = Block::Make(grown, m_Blocks);
        m_Next = m_Blocks->Data();
        m_End = m_Next + m_Blocks->size;
    }
    void* at = m_Next;
    m_Next += size;
    ++m_Made;
    SPROTO_UNPOISON(at, bytes);
    return at;
}

void DecodeArena::Release(void* at, std::size_t bytes) noexcept {
    // Poisoning must precede the countdown, since after it another thread may free the block.
    SPROTO_POISON(at, bytes);
    if (m_Live.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        Destroy();
    }
}

void DecodeArena::EndScope() noexcept {
    // Leaves made minus released in the count: with 3 made and 1 released, bias - 1 drops to 2. If
    // all 3 were released, the old value is bias - 3 and the arena goes now.
    if (m_Live.fetch_sub(kScopeBias - m_Made, std::memory_order_acq_rel) == kScopeBias - m_Made) {
        Destroy();
    }
}

void DecodeArena::Destroy() noexcept {
    // Read before the destructor ends the arena's lifetime.
    Block* block = m_Blocks;
    this->~DecodeArena();
    // The arena itself lives at the front of the first block, which is the last in the chain.
    while (block != nullptr) {
        Block* next = block->next;
        SPROTO_UNPOISON(block->Data(), block->size);
        block->~Block();
        ::operator delete(block);
        block = next;
    }
}

DecodeArena::Scope::~Scope() {
    if (m_Arena != nullptr) {
        m_Arena->EndScope();
    }
}

}  // namespace platform::sproto
