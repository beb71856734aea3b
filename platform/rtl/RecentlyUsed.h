// A few values kept by the text they were made for (prepared statements,
// commands), so that a text run again finds its value ready; when full, the
// value used longest ago gives way.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

template <class V, class Deleter = std::default_delete<V>>
class TRecentlyUsed {
public:
    explicit TRecentlyUsed(size_t capacity) : FCapacity(capacity) {}

    // The value kept for the text, now the most recently used; null when none.
    V* Find(const std::string& key)
    {
        for (size_t i = FItems.size(); i-- > 0;) {
            if (FItems[i].first != key) continue;
            if (i + 1 != FItems.size()) {
                auto hit = std::move(FItems[i]);
                FItems.erase(FItems.begin() + std::ptrdiff_t(i));
                FItems.push_back(std::move(hit));
            }
            return FItems.back().second.get();
        }
        return nullptr;
    }
    // Keeps the value as the most recently used, freeing the oldest when full.
    V* Add(const std::string& key, std::unique_ptr<V, Deleter> value)
    {
        if (FItems.size() >= FCapacity) FItems.erase(FItems.begin());
        FItems.emplace_back(key, std::move(value));
        return FItems.back().second.get();
    }
    void Clear() { FItems.clear(); }

private:
    size_t FCapacity;
    std::vector<std::pair<std::string, std::unique_ptr<V, Deleter>>> FItems;   // least recently used first
};
