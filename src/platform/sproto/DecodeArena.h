// Memory for the records and lists of one decoded message: one block taken from the heap (more
// only for a large message), handed out by bumping a pointer, and freed as a whole when the last
// record made in it is gone.
//
// Decoded records stay ordinary std::shared_ptr objects: each is made with std::allocate_shared and
// an ArenaAllocator, so it has its own count and dies when its last owner lets go, exactly as with
// std::make_shared; only the memory comes from the arena. The arena counts the allocations still
// alive and frees its blocks when the count reaches 0, whichever thread drops the last one.
//
// Use: a Scope lives for one decode on one thread; it makes the arena on the first allocation and
// hands it over to the allocations when it ends. Allocation happens only inside the scope; the
// release of an allocation may happen on any thread at any time after.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace platform::sproto {

class DecodeArena {
public:
    // A decode's hold on its arena. `expectBytes` sizes the first block (the plain size of the
    // message being decoded is a good guess).
    class Scope {
    public:
        explicit Scope(std::size_t expectBytes) : m_Expect(expectBytes) {}
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

        // The arena, made on first use.
        DecodeArena& Arena() {
            if (m_Arena == nullptr) {
                m_Arena = DecodeArena::Create(m_Expect);
            }
            return *m_Arena;
        }

    private:
        std::size_t m_Expect;
        DecodeArena* m_Arena = nullptr;
    };

    // `bytes` aligned to `align` (at most alignof(std::max_align_t)). Only inside the Scope.
    void* Allocate(std::size_t bytes, std::size_t align);
    // Gives back one allocation; the last one frees the arena. Any thread.
    void Release(void* at, std::size_t bytes) noexcept;

    DecodeArena(const DecodeArena&) = delete;
    DecodeArena& operator=(const DecodeArena&) = delete;

private:
    struct Block;
    // While a scope holds the arena, the count carries this bias, so releases during the decode
    // never reach 0; the scope takes the bias off (less the allocations made) when it ends.
    static constexpr std::int64_t kScopeBias = std::int64_t{1} << 40;

    explicit DecodeArena(Block* first);
    ~DecodeArena() = default;
    static DecodeArena* Create(std::size_t expectBytes);
    void EndScope() noexcept;
    void Destroy() noexcept;

    Block* m_Blocks;
    std::uint8_t* m_Next;
    std::uint8_t* m_End;
    std::int64_t m_Made = 0;  // allocations made in the scope (its thread only)
    std::atomic<std::int64_t> m_Live{kScopeBias};
};

// A standard allocator over a DecodeArena, for std::allocate_shared.
template <class T>
class ArenaAllocator {
public:
    using value_type = T;

    explicit ArenaAllocator(DecodeArena& arena) noexcept : m_Arena(&arena) {}
    template <class U>
    ArenaAllocator(const ArenaAllocator<U>& other) noexcept : m_Arena(other.Arena()) {}

    T* allocate(std::size_t n) { return static_cast<T*>(m_Arena->Allocate(n * sizeof(T), alignof(T))); }
    void deallocate(T* at, std::size_t n) noexcept { m_Arena->Release(at, n * sizeof(T)); }

    DecodeArena* Arena() const noexcept { return m_Arena; }
    template <class U>
    bool operator==(const ArenaAllocator<U>& other) const noexcept {
        return m_Arena == other.Arena();
    }

private:
    DecodeArena* m_Arena;
};

}  // namespace platform::sproto
