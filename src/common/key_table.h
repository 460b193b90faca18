// A table from byte-string keys to values for the batches of 100,000 paths:
// open addressing over one array of slots, the keys' bytes kept one after
// another in one buffer. A look-up touches one slot (the hash is compared
// before the key) instead of the chain of separately allocated nodes of
// std::unordered_map, and adding a key allocates nothing but the growth of the
// two buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

template <class Value>
class KeyTable {
  public:
    // Room for `keys` keys of `keyBytes` bytes in all without growing.
    void reserve(size_t keys, size_t keyBytes = 0) {
        bytes_.reserve(keyBytes);
        size_t capacity = 16;
        while (capacity * 3 < keys * 4 + 4) capacity *= 2;
        if (capacity > slots_.size()) rehash(capacity);
    }

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    // Adds the key with the value unless the key is there already; the value
    // stored under the key, and whether it was added. The pointer holds until
    // the next change of the table.
    std::pair<Value*, bool> tryEmplace(std::string_view key, const Value& value) {
        if ((count_ + removed_ + 1) * 4 > slots_.size() * 3) {
            // Twice the room when the keys alone fill half of it; otherwise the
            // same room without the removed keys.
            size_t capacity = slots_.empty() ? 16 : slots_.size();
            if ((count_ + 1) * 2 > capacity) capacity *= 2;
            rehash(capacity);
        }
        const uint64_t hash = hashOf(key);
        const size_t mask = slots_.size() - 1;
        size_t reuse = kNowhere;
        for (size_t at = static_cast<size_t>(hash) & mask;; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.state == kEmpty) {
                if (reuse != kNowhere) {
                    --removed_;
                    at = reuse;
                }
                Slot& taken = slots_[at];
                taken.state = kFull;
                taken.hash = hash;
                taken.offset = bytes_.size();
                taken.length = static_cast<uint32_t>(key.size());
                taken.value = value;
                bytes_.append(key.data(), key.size());
                ++count_;
                return {&taken.value, true};
            }
            if (slot.state == kRemoved) {
                if (reuse == kNowhere) reuse = at;
            } else if (slot.hash == hash && keyOf(slot) == key) {
                return {&slot.value, false};
            }
        }
    }

    // The value stored under the key; nullptr when the key is not there.
    Value* find(std::string_view key) { return const_cast<Value*>(std::as_const(*this).find(key)); }
    const Value* find(std::string_view key) const {
        const size_t at = slotOf(key);
        return at == kNowhere ? nullptr : &slots_[at].value;
    }
    bool contains(std::string_view key) const { return slotOf(key) != kNowhere; }

    // Takes the key out; false when it was not there.
    bool erase(std::string_view key) {
        const size_t at = slotOf(key);
        if (at == kNowhere) return false;
        slots_[at].state = kRemoved;
        --count_;
        ++removed_;
        return true;
    }

  private:
    static constexpr size_t kNowhere = static_cast<size_t>(-1);
    enum State : uint8_t { kEmpty = 0, kFull, kRemoved };
    struct Slot {
        uint64_t hash = 0;
        size_t offset = 0;
        uint32_t length = 0;  // a path of 32,767 UTF-16 units has fewer bytes
        State state = kEmpty;
        Value value{};
    };

    static uint64_t hashOf(std::string_view key) {
        return static_cast<uint64_t>(std::hash<std::string_view>()(key));
    }
    std::string_view keyOf(const Slot& slot) const {
        return std::string_view(bytes_.data() + slot.offset, slot.length);
    }

    size_t slotOf(std::string_view key) const {
        if (count_ == 0) return kNowhere;
        const uint64_t hash = hashOf(key);
        const size_t mask = slots_.size() - 1;
        for (size_t at = static_cast<size_t>(hash) & mask;; at = (at + 1) & mask) {
            const Slot& slot = slots_[at];
            if (slot.state == kEmpty) return kNowhere;
            if (slot.state == kFull && slot.hash == hash && keyOf(slot) == key) return at;
        }
    }

    // A new array of `capacity` slots (a power of two) without the removed keys.
    void rehash(size_t capacity) {
        std::vector<Slot> old(capacity);
        old.swap(slots_);
        removed_ = 0;
        const size_t mask = capacity - 1;
        for (Slot& slot : old) {
            if (slot.state != kFull) continue;
            size_t at = static_cast<size_t>(slot.hash) & mask;
            while (slots_[at].state != kEmpty) at = (at + 1) & mask;
            slots_[at] = std::move(slot);
        }
    }

    std::vector<Slot> slots_;
    std::string bytes_;  // the keys' bytes; a removed key's stay until the table goes
    size_t count_ = 0;
    size_t removed_ = 0;
};

}  // namespace qv
