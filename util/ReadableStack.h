#pragma once
// A growable list read from the back: every list operation of std::vector is
// available (adding appends at the end), plus Depile. The screen history keeps
// its pages in one.
#include <utility>
#include <vector>

template <class T>
class ReadableStack : public std::vector<T> {
public:
    using std::vector<T>::vector;

    // Removes and returns the last element; T's default value when empty.
    // Never throws on an empty list.
    T Depile() {
        if (this->empty()) return T{};
        T last = std::move(this->back());
        this->pop_back();
        return last;
    }
};
