// A table from byte-string keys to values for the batches of 100,000 paths:
// open addressing over an array of 8-byte slots (part of the key's hash and
// the number of its entry), the entries one after another, the keys' bytes
// one after another in one buffer. A look-up of a key that is not there
// touches one small slot, one that is there the slot, its entry and its
// bytes, instead of the chain of separately allocated nodes of
// std::unordered_map; adding a key allocates nothing but the growth of the
// three arrays.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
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
        entries_.reserve(keys);
        size_t capacity = 16;
        while (capacity * 3 < keys * 4 + 4) capacity *= 2;
        if (capacity > slots_.size()) rehash(capacity);
    }

    // Takes every key out and keeps the room: a table filled again with as
    // many keys maps no new memory (under Wine a large block freed goes back
    // to the system, and each of its pages faults in again when it returns).
    void clear() {
        std::fill(slots_.begin(), slots_.end(), 0);
        entries_.clear();
        bytes_.clear();
        count_ = 0;
        removed_ = 0;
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
        if (entries_.size() >= kRemoved - 1) throw std::length_error("KeyTable: too many keys");
        const uint64_t hash = hashOf(key);
        const size_t mask = slots_.size() - 1;
        size_t reuse = kNowhere;
        for (size_t at = static_cast<size_t>(hash) & mask;; at = (at + 1) & mask) {
            const uint64_t slot = slots_[at];
            if (slot == 0) {
                if (reuse != kNowhere) {
                    --removed_;
                    at = reuse;
                }
                entries_.push_back(Entry{hash, bytes_.size(), key.size(), value});
                bytes_.append(key.data(), key.size());
                slots_[at] = (hash & kHashPart) | entries_.size();
                ++count_;
                return {&entries_.back().value, true};
            }
            const uint64_t number = slot & kNumberPart;
            if (number == kRemoved) {
                if (reuse == kNowhere) reuse = at;
            } else if ((slot & kHashPart) == (hash & kHashPart)) {
                Entry& entry = entries_[number - 1];
                if (keyOf(entry) == key) return {&entry.value, false};
            }
        }
    }

    // The value stored under the key; nullptr when the key is not there.
    Value* find(std::string_view key) { return const_cast<Value*>(std::as_const(*this).find(key)); }
    const Value* find(std::string_view key) const {
        const size_t at = slotOf(key);
        return at == kNowhere ? nullptr : &entries_[(slots_[at] & kNumberPart) - 1].value;
    }
    bool contains(std::string_view key) const { return slotOf(key) != kNowhere; }

    // Takes the key out; false when it was not there. (Its entry and bytes
    // stay until the table goes.)
    bool erase(std::string_view key) {
        const size_t at = slotOf(key);
        if (at == kNowhere) return false;
        slots_[at] = kRemoved;
        --count_;
        ++removed_;
        return true;
    }

  private:
    static constexpr size_t kNowhere = static_cast<size_t>(-1);
    // A slot: 0 when empty; else the upper half of the key's hash and, below
    // it, the number of its entry (1 on), or kRemoved for a key taken out.
    static constexpr uint64_t kHashPart = 0xFFFFFFFF00000000ull;
    static constexpr uint64_t kNumberPart = 0x00000000FFFFFFFFull;
    static constexpr uint64_t kRemoved = kNumberPart;

    struct Entry {
        uint64_t hash;
        size_t offset;
        size_t length;
        Value value;
    };

    static uint64_t hashOf(std::string_view key) {
        const uint64_t hash = static_cast<uint64_t>(std::hash<std::string_view>()(key));
        // A 32-bit size_t gives 32 bits of hash: spread them into the upper
        // half too, which the slots compare.
        return sizeof(size_t) >= 8 ? hash : hash | ((hash * 0x9E3779B97F4A7C15ull) & kHashPart);
    }
    std::string_view keyOf(const Entry& entry) const {
        return std::string_view(bytes_.data() + entry.offset, entry.length);
    }

    size_t slotOf(std::string_view key) const {
        if (count_ == 0) return kNowhere;
        const uint64_t hash = hashOf(key);
        const size_t mask = slots_.size() - 1;
        for (size_t at = static_cast<size_t>(hash) & mask;; at = (at + 1) & mask) {
            const uint64_t slot = slots_[at];
            if (slot == 0) return kNowhere;
            const uint64_t number = slot & kNumberPart;
            if (number != kRemoved && (slot & kHashPart) == (hash & kHashPart) &&
                keyOf(entries_[number - 1]) == key)
                return at;
        }
    }

    // A new array of `capacity` slots (a power of two) without the removed keys.
    void rehash(size_t capacity) {
        std::vector<uint64_t> old(capacity, 0);
        old.swap(slots_);
        removed_ = 0;
        const size_t mask = capacity - 1;
        for (const uint64_t slot : old) {
            const uint64_t number = slot & kNumberPart;
            if (slot == 0 || number == kRemoved) continue;
            size_t at = static_cast<size_t>(entries_[number - 1].hash) & mask;
            while (slots_[at] != 0) at = (at + 1) & mask;
            slots_[at] = slot;
        }
    }

    std::vector<uint64_t> slots_;
    std::vector<Entry> entries_;  // a removed key's entry stays until the table goes
    std::string bytes_;           // the keys' bytes, entry by entry
    size_t count_ = 0;
    size_t removed_ = 0;
};

}  // namespace qv
