// Counts the heap allocations made while a scope runs, through replaced global operator new.
#pragma once

namespace ov {
namespace test {

class AllocationCounter {
public:
    AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // Allocations by any thread since this counter was made.
    long long count() const;

    // Allocations since the program started.
    static long long total();

private:
    long long _start;
};

}  // namespace test
}  // namespace ov
