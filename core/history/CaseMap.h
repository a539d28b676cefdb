#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <map>
#include <stdexcept>
#include <utility>

#include "core/base/EnumCases.h"

namespace lumetry {

// A map from the cases of an enumeration to values, held in place: one slot per
// case, no allocation. It reads like the std::map it replaces (find, at,
// operator[], emplace, iteration in case order), because history keeps one per
// metric and resource on tens of thousands of points. Iterators hand out
// (key, value) pairs by value; entries are changed through operator[], at,
// emplace, insert_or_assign and erase.
template <typename Key, typename Value>
class CaseMap {
    static constexpr std::size_t caseCount = allCases<Key>.size();
    static_assert(caseCount > 0 && caseCount <= 32, "one presence bit per case");

    // A case's slot is its position in the case order, which is its enum value.
    static constexpr bool casesInValueOrder()
    {
        for (std::size_t i = 0; i < caseCount; ++i) {
            if (static_cast<std::size_t>(allCases<Key>[i]) != i) return false;
        }
        return true;
    }
    static_assert(casesInValueOrder(), "cases listed in the order of their values");

public:
    using key_type = Key;
    using mapped_type = Value;
    using value_type = std::pair<Key, Value>;
    using size_type = std::size_t;

    class const_iterator {
        struct Arrow {
            value_type entry;
            const value_type* operator->() const { return &entry; }
        };

    public:
        using iterator_concept = std::forward_iterator_tag;
        using iterator_category = std::input_iterator_tag;
        using value_type = CaseMap::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = Arrow;
        using reference = value_type;

        const_iterator() = default;
        reference operator*() const { return {allCases<Key>[index_], map_ -> values_[index_]}; }
        pointer operator->() const { return Arrow{**this}; }
        const_iterator& operator++()
        {
            index_ = map_->nextPresent(index_ + 1);
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }

    private:
        friend class CaseMap;
        const_iterator(const CaseMap* map, std::size_t index) : map_(map), index_(index) {}
        const CaseMap* map_ = nullptr;
        std::size_t index_ = caseCount;
    };
    using iterator = const_iterator;

    CaseMap() = default;
    // As with std::map, the first of repeated keys wins.
    CaseMap(std::initializer_list<value_type> entries)
    {
        for (const value_type& e : entries) emplace(e.first, e.second);
    }
    // The map it stands in for converts without ceremony.
    CaseMap(const std::map<Key, Value>& map)
    {
        for (const auto& [key, value] : map) emplace(key, value);
    }

    const_iterator begin() const { return {this, nextPresent(0)}; }
    const_iterator end() const { return {this, caseCount}; }

    bool empty() const { return present_ == 0; }
    size_type size() const { return static_cast<size_type>(std::popcount(present_)); }
    bool contains(Key key) const { return inRange(key) && (present_ & bit(slot(key))) != 0; }
    size_type count(Key key) const { return contains(key) ? 1 : 0; }

    const_iterator find(Key key) const { return contains(key) ? const_iterator{this, slot(key)} : end(); }

    const Value& at(Key key) const
    {
        if (!contains(key)) throw std::out_of_range("CaseMap::at: no such key");
        return values_[slot(key)];
    }
    Value& at(Key key) { return const_cast<Value&>(std::as_const(*this).at(key)); }

    // A missing key gets a value-initialised entry, as with std::map.
    Value& operator[](Key key)
    {
        const std::size_t i = checkedSlot(key);
        if (!(present_ & bit(i))) {
            values_[i] = Value{};
            present_ |= bit(i);
        }
        return values_[i];
    }

    // Keeps an existing entry, as std::map::emplace does.
    std::pair<const_iterator, bool> emplace(Key key, const Value& value)
    {
        const std::size_t i = checkedSlot(key);
        if (present_ & bit(i)) return {const_iterator{this, i}, false};
        values_[i] = value;
        present_ |= bit(i);
        return {const_iterator{this, i}, true};
    }
    const_iterator emplace_hint(const_iterator, Key key, const Value& value) { return emplace(key, value).first; }
    std::pair<const_iterator, bool> insert_or_assign(Key key, const Value& value)
    {
        const bool inserted = !contains(key);
        operator[](key) = value;
        return {const_iterator{this, slot(key)}, inserted};
    }

    size_type erase(Key key)
    {
        const size_type erased = count(key);
        if (erased) present_ &= ~bit(slot(key));
        return erased;
    }
    void clear() { present_ = 0; }

    // Only present entries count; what an erased slot last held does not.
    bool operator==(const CaseMap& other) const
    {
        if (present_ != other.present_) return false;
        for (std::size_t i = 0; i < caseCount; ++i) {
            if ((present_ & bit(i)) && !(values_[i] == other.values_[i])) return false;
        }
        return true;
    }

private:
    static constexpr std::size_t slot(Key key) { return static_cast<std::size_t>(key); }
    static constexpr bool inRange(Key key) { return slot(key) < caseCount; }
    // A value cast from outside the enumeration has no slot.
    static std::size_t checkedSlot(Key key)
    {
        if (!inRange(key)) throw std::out_of_range("CaseMap: key outside its enumeration");
        return slot(key);
    }
    static constexpr std::uint32_t bit(std::size_t i) { return std::uint32_t{1} << i; }
    std::size_t nextPresent(std::size_t from) const
    {
        const std::uint32_t rest = from < caseCount ? present_ >> from : 0;
        return rest == 0 ? caseCount : from + static_cast<std::size_t>(std::countr_zero(rest));
    }

    std::array<Value, caseCount> values_{};
    std::uint32_t present_ = 0;
};

}  // namespace lumetry
