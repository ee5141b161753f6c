#pragma once
// A growable list read from the front: every list operation of std::vector is
// available (adding appends at the end), plus Dequeue. For anything that needs
// a queue that can also be browsed.
#include <utility>
#include <vector>

template <class T>
class ReadableQueue : public std::vector<T> {
public:
    using std::vector<T>::vector;

    // Removes and returns the first element; T's default value when empty.
    // Never throws on an empty list.
    T Dequeue() {
        if (this->empty()) return T{};
        T first = std::move(this->front());
        this->erase(this->begin());
        return first;
    }
};
