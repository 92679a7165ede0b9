// Minimum, median and maximum of a set of figures.
#pragma once

#include <algorithm>
#include <vector>

namespace bench {

struct Summary {
    double min = 0, median = 0, max = 0;
};

inline Summary summarize(std::vector<double> v) {
    Summary s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.min = v.front();
    s.max = v.back();
    const size_t n = v.size();
    s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return s;
}

}  // namespace bench
