#pragma once

#include <cstddef>
#include <vector>

namespace brannoval
{

/** The smallest of the last N values pushed, in constant time per value on average: a queue of the
    values that can still become the smallest, rising from front to back, in a ring sized once. */
class SlidingMinimum
{
public:
    /** Sizes the ring for a window of windowLength values (allocates) and empties it. */
    void prepare (int windowLength)
    {
        length = windowLength;
        values.assign (static_cast<size_t> (windowLength), 0.0f);
        pushedAt.assign (static_cast<size_t> (windowLength), 0);
        clear();
    }

    /** Forgets every value pushed so far. */
    void clear() noexcept
    {
        front = 0;
        count = 0;
        position = 0;
    }

    /** Adds a value and returns the smallest of it and the values pushed within the window before it. */
    float push (float value) noexcept
    {
        // The front is the oldest survivor; it leaves once it was pushed a whole window ago.
        if (count > 0 && pushedAt[static_cast<size_t> (front)] == position)
        {
            front = wrap (front + 1);
            --count;
        }

        // A value at least as large as a newer one can never be the smallest again.
        while (count > 0 && values[static_cast<size_t> (wrap (front + count - 1))] >= value)
            --count;

        const auto back = static_cast<size_t> (wrap (front + count));
        values[back] = value;
        pushedAt[back] = position;
        ++count;
        position = wrap (position + 1);
        return values[static_cast<size_t> (front)];
    }

private:
    int wrap (int index) const noexcept { return index >= length ? index - length : index; }

    int length = 1;
    std::vector<float> values;
    std::vector<int> pushedAt;
    int front = 0, count = 0, position = 0;
};

} // namespace brannoval
