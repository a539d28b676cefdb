/*
 * Holds a node's children as shared pointers and hands them out as plain node references, so
 * callers loop over and index them like values. The iterator and most accessors hide the pointer;
 * `pointer`, `replace` and one form of `push_back` expose it so that a new tree can take over
 * existing subtrees. The nodes can't be changed through the list, so an edit puts a new node in a
 * slot, and order is restored only when `sortBySize` is called.
 */
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

namespace lumetry {

// The full type can't come first, because SizeNode holds a SizeNodeList by value; nothing written
// inline here needs it.
struct SizeNode;

// The children of a size-tree node: reads like a list of values, but holds
// shared, immutable nodes, so copying a tree or editing one branch shares
// every untouched subtree instead of copying it.
class SizeNodeList {
public:
    using Pointer = std::shared_ptr<const SizeNode>;

    // Wraps the iterator of the pointer vector, so it becomes invalid whenever that one does, for
    // instance after a `push_back` that grows the storage.
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = SizeNode;
        using difference_type = std::ptrdiff_t;
        using pointer = const SizeNode*;
        using reference = const SizeNode&;

        const_iterator() = default;
        explicit const_iterator(std::vector<Pointer>::const_iterator at) : at_(at) {}
        // Two steps: to the stored pointer, then to the node it holds.
        reference operator*() const { return **at_; }
        pointer operator->() const { return at_->get(); }
        reference operator[](difference_type n) const { return *at_[n]; }
        const_iterator& operator++()
        {
            ++at_;
            return *this;
        }
        const_iterator operator++(int)
        {
            auto old = *this;
            ++at_;
            return old;
        }
        const_iterator& operator--()
        {
            --at_;
            return *this;
        }
        const_iterator operator--(int)
        {
            auto old = *this;
            --at_;
            return old;
        }
        const_iterator& operator+=(difference_type n)
        {
            at_ += n;
            return *this;
        }
        const_iterator& operator-=(difference_type n)
        {
            at_ -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.at_ - b.at_; }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.at_ == b.at_; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.at_ <=> b.at_; }

    private:
        std::vector<Pointer>::const_iterator at_;
    };

    SizeNodeList() = default;
    SizeNodeList(std::initializer_list<SizeNode> nodes);
    explicit SizeNodeList(std::vector<SizeNode> nodes);

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const SizeNode& operator[](std::size_t i) const { return *items_[i]; }
    const SizeNode& front() const { return *items_.front(); }
    const SizeNode& back() const { return *items_.back(); }
    const_iterator begin() const { return const_iterator(items_.begin()); }
    const_iterator end() const { return const_iterator(items_.end()); }

    // The shared node itself, for building new trees that reuse it.
    const Pointer& pointer(std::size_t i) const { return items_[i]; }
    void push_back(SizeNode node);
    // Takes a share in an existing node without copying it.
    void push_back(Pointer node) { items_.push_back(std::move(node)); }
    // Other lists that hold the old node keep it. `i` must be below `size()`, and the order isn't
    // restored here.
    void replace(std::size_t i, Pointer node) { items_[i] = std::move(node); }
    void reserve(std::size_t n) { items_.reserve(n); }
    void clear() { items_.clear(); }

    // By bytes descending, then name ascending (stable).
    void sortBySize();

    // Element by element, recursively; shared subtrees compare at once.
    bool operator==(const SizeNodeList& other) const;

private:
    // No element may be null: the accessors, the sort and the comparison dereference without a
    // check.
    std::vector<Pointer> items_;
};

}  // namespace lumetry
