#pragma once

/** Counts the times this process asks the X server where the pointer is, through the framework's
    connection, for as long as it lives. Each such question is a round trip to the server: a window
    that asks while nothing moves keeps the process awake. */
class PointerQueries
{
public:
    PointerQueries();
    ~PointerQueries();

    PointerQueries (const PointerQueries&) = delete;
    PointerQueries& operator= (const PointerQueries&) = delete;

    /** The questions asked since it began counting or was last reset. */
    int count() const noexcept;
    void reset() noexcept;
};
