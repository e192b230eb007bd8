#include "ui/FontSetUp.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

cpu_set_t processors(std::initializer_list<int> numbers)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int n : numbers)
        CPU_SET(n, &set);
    return set;
}

std::vector<int> numbers(const cpu_set_t& set)
{
    std::vector<int> list;
    for (int n = 0; n < CPU_SETSIZE; ++n) {
        if (CPU_ISSET(n, &set))
            list.push_back(n);
    }
    return list;
}

struct Leaving
{
    std::initializer_list<int> allowed;
    int busy;
    bool left;
    std::vector<int> remaining;
};

// The starting processor goes when another stays; never the last one, nor
// one the thread may not run on anyway, nor an unknown one.
const Leaving kLeavings[] = {
    {{0, 1, 2, 3}, 2, true, {0, 1, 3}},
    {{0, 1}, 0, true, {1}},
    {{5, 9}, 9, true, {5}},
    {{1023, 7}, 1023, true, {7}},
    {{3}, 3, false, {3}},
    {{0, 1}, 4, false, {0, 1}},
    {{0, 1}, -1, false, {0, 1}},
    {{0, 1}, CPU_SETSIZE, false, {0, 1}},
};

TEST(FontSetUpTest, TheFontThreadLeavesTheStartingProcessorWhenAnotherStays)
{
    for (const Leaving& c : kLeavings) {
        cpu_set_t set = processors(c.allowed);
        EXPECT_EQ(ui::leaveProcessor(set, c.busy), c.left) << "busy " << c.busy;
        EXPECT_EQ(numbers(set), c.remaining) << "busy " << c.busy;
    }
}

} // namespace
