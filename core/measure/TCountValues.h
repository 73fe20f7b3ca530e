// TCountValues: a block's raw counts read as physical values, without copying them.
#pragma once

#include <cstddef>
#include <cstdint>

// The physical values of raw counts: count / 4096 x scale + offset, as TBlock::PhysicalValue.
class TCountValues {
public:
    TCountValues(const std::int16_t* counts, std::size_t count, double scale, double offset)
        : m_Counts(counts), m_Count(count), m_Scale(scale), m_Offset(offset) {}
    double operator[](std::size_t i) const { return m_Counts[i] / 4096.0 * m_Scale + m_Offset; }
    std::size_t size() const { return m_Count; }
    const std::int16_t* Counts() const { return m_Counts; }
    // The physical units of one count, and the physical value of a count of 0.
    double PerCount() const { return m_Scale / 4096.0; }
    double Offset() const { return m_Offset; }

private:
    const std::int16_t* m_Counts;
    std::size_t m_Count;
    double m_Scale;
    double m_Offset;
};
