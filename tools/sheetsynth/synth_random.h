#pragma once
// The synthesiser's own random numbers: xoshiro256** seeded through SplitMix64, with uniform and
// normal draws written out here. std::*_distribution is avoided on purpose: its output differs
// between standard libraries, and a seed must give the same corpus everywhere.

#include <cmath>
#include <cstdint>
#include <vector>

namespace sheetsynth {

inline std::uint64_t splitMix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A seed for one sheet: the run's seed mixed with the sheet's kind and index.
inline std::uint64_t sheetSeed(std::uint64_t runSeed, int kind, int index) {
    std::uint64_t s = runSeed ^ (std::uint64_t(kind) << 56) ^ (std::uint64_t(index) * 0xD1B54A32D192ED03ull);
    splitMix64(s);
    return splitMix64(s);
}

class Random {
public:
    explicit Random(std::uint64_t seed) {
        for (auto& word : s_)
            word = splitMix64(seed);
    }

    std::uint64_t next() {
        const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
        const std::uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = rotl(s_[3], 45);
        return result;
    }

    // [0, 1) with 53 random bits.
    double unit() { return double(next() >> 11) * 0x1.0p-53; }
    double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }
    // [lo, hi] inclusive.
    int integer(int lo, int hi) { return lo + int(next() % std::uint64_t(hi - lo + 1)); }
    bool chance(double p) { return unit() < p; }
    double normal(double mean = 0.0, double sigma = 1.0) {
        // Box-Muller; the second value is thrown away to keep the stream simple to reason about.
        const double u1 = 1.0 - unit(), u2 = unit();
        return mean + sigma * std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }
    template <class T>
    const T& pick(const std::vector<T>& items) {
        return items[next() % items.size()];
    }
    // A child stream, so that adding draws in one stage does not shift every later stage.
    Random fork() { return Random(next()); }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t s_[4];
};

} // namespace sheetsynth
