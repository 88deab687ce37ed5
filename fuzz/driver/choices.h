// Where the random session and the fuzzers take their decisions from: the bytes of a fuzz
// input, or a seeded generator for the long plain runs. Both answer the same questions, so one
// driver serves libFuzzer, the ctest run and the soak.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <span>

namespace reliability {

class Choices
{
public:
    virtual ~Choices() = default;

    // A number in 0..bound-1; 0 when bound is 0 or 1.
    virtual std::uint32_t below(std::uint32_t bound) = 0;
    // 64 arbitrary bits.
    virtual std::uint64_t bits() = 0;
    // A byte source that has run dry answers 0 from then on; a seeded one never runs dry.
    virtual bool exhausted() const = 0;

    bool percent(std::uint32_t chance) { return below(100) < chance; }
    // A number in low..high (both included).
    int between(int low, int high)
    {
        return low + static_cast<int>(below(static_cast<std::uint32_t>(high - low) + 1));
    }
};

class ByteChoices final : public Choices
{
public:
    explicit ByteChoices(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::uint32_t below(std::uint32_t bound) override;
    std::uint64_t bits() override;
    bool exhausted() const override { return m_next >= m_bytes.size(); }

private:
    std::uint64_t take(int count);

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_next = 0;
};

class SeededChoices final : public Choices
{
public:
    explicit SeededChoices(std::uint64_t seed) : m_engine(seed) {}

    std::uint32_t below(std::uint32_t bound) override;
    std::uint64_t bits() override { return m_engine(); }
    bool exhausted() const override { return false; }

private:
    std::mt19937_64 m_engine;
};

} // namespace reliability
