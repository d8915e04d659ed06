// RecentCache: a keyed cache that remembers when each entry was last used and, when asked, lets
// go of the stale ones and, past its capacity, of the least recently used first. Entries used at
// or after a given time are never let go, so whatever the current frame still draws stays.
#pragma once

#include <cstddef>
#include <iterator>
#include <list>
#include <map>
#include <utility>

namespace desktop {

template <class Key, class Value>
class RecentCache {
public:
    explicit RecentCache(std::size_t capacity) : capacity_(capacity) {}

    std::size_t size() const { return index_.size(); }
    std::size_t capacity() const { return capacity_; }

    // The entry of `key`, marked as used at `now`; null when absent.
    Value* find(const Key& key, unsigned long now) {
        auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        it->second->lastUsed = now;
        order_.splice(order_.begin(), order_, it->second);
        return &it->second->value;
    }

    // Stores `value` under a key not yet present, used at `now`.
    Value& insert(const Key& key, Value value, unsigned long now) {
        order_.push_front(Item{key, std::move(value), now});
        index_[key] = order_.begin();
        return order_.front().value;
    }

    // Lets go of every entry last used before `staleBefore`, then of the least recently used
    // while more than the capacity remain, but never of one used at `inUseFrom` or later. `drop`
    // is called with each value let go, least recently used first.
    template <class Drop>
    void evict(unsigned long staleBefore, unsigned long inUseFrom, Drop drop) {
        while (!order_.empty()) {
            const Item& last = order_.back();
            bool stale = last.lastUsed < staleBefore;
            bool over = index_.size() > capacity_ && last.lastUsed < inUseFrom;
            if (!stale && !over) break;
            drop(order_.back().value);
            index_.erase(last.key);
            order_.pop_back();
        }
    }

    // Every value, most recently used first (to release them all).
    template <class Visit>
    void forEach(Visit visit) {
        for (auto& item : order_) visit(item.value);
    }

private:
    struct Item {
        Key key;
        Value value;
        unsigned long lastUsed;
    };
    std::size_t capacity_;
    std::list<Item> order_;  // most recently used first
    std::map<Key, typename std::list<Item>::iterator> index_;
};

}  // namespace desktop
