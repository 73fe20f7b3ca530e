// TDecayProjection: exponential columns, their orthogonal factorisation and the projected
// residual with its derivatives over log tau.
#include "core/measure/fit/TDecayProjection.h"

#include <algorithm>
#include <cmath>

namespace {

// A column's powers q^i are made as exp(-i dt / tau) at every kBlock-th sample times a table of
// q^0 .. q^(kBlock - 1): rounding stays within a few units in the last place, and the products
// need no chain of multiplications along the whole window.
constexpr int kBlock = 64;
// A column whose part outside the columns before it is less than this share of its length counts
// as dependent on them.
constexpr double kDependent = 1e-10;

// Four partial sums side by side: the compiler keeps them in one vector register.
double Dot(const double* a, const double* b, int n) {
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        s0 += a[i] * b[i];
        s1 += a[i + 1] * b[i + 1];
        s2 += a[i + 2] * b[i + 2];
        s3 += a[i + 3] * b[i + 3];
    }
    for (; i < n; ++i) s0 += a[i] * b[i];
    return (s0 + s1) + (s2 + s3);
}

double Sum(const double* a, int n) {
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        s0 += a[i];
        s1 += a[i + 1];
        s2 += a[i + 2];
        s3 += a[i + 3];
    }
    for (; i < n; ++i) s0 += a[i];
    return (s0 + s1) + (s2 + s3);
}

} // namespace

TDecayProjection::TDecayProjection(std::span<const double> samples, double fixedOffset, double dtMs,
                                   int decays, bool withOffset)
    : m_Count(static_cast<int>(samples.size())), m_Dt(dtMs), m_Decays(decays),
      m_FirstDecay(withOffset ? 1 : 0), m_Columns(decays + (withOffset ? 1 : 0)),
      m_Room(static_cast<std::size_t>(3 + 2 * decays + m_Columns) * samples.size()) {
    double* next = m_Room.data();
    const auto take = [&](int columns) {
        double* first = next;
        next += static_cast<std::size_t>(columns) * samples.size();
        return first;
    };
    m_Target = take(1);
    m_Time = take(1);
    m_Exp = take(decays);
    m_Q = take(m_Columns);
    m_Residual = take(1);
    m_Slope = take(decays);
    for (int i = 0; i < m_Count; ++i) {
        m_Target[i] = samples[i] - fixedOffset;
        m_Time[i] = i * dtMs;
    }
}

void TDecayProjection::Orthogonalise(double* v, int columns, double* removed) {
    // Modified Gram-Schmidt, twice. The constant column (when there is one) is column 0, and its
    // unit vector is 1/sqrt(n) in every sample: its part is the mean.
    const double n = static_cast<double>(m_Count);
    for (int pass = 0; pass < 2; ++pass) {
        for (int l = 0; l < columns; ++l) {
            if (l == 0 && m_FirstDecay == 1) {
                const double mean = Sum(v, m_Count) / n;
                for (int i = 0; i < m_Count; ++i) v[i] -= mean;
                removed[0] += mean * std::sqrt(n);
                continue;
            }
            const double* q = Column(m_Q, l);
            const double c = Dot(q, v, m_Count);
            for (int i = 0; i < m_Count; ++i) v[i] -= c * q[i];
            removed[l] += c;
        }
    }
}

bool TDecayProjection::Solve(std::span<const double> logTaus) {
    m_R = {};
    if (m_FirstDecay == 1) m_R[0][0] = std::sqrt(static_cast<double>(m_Count));
    for (int k = 0; k < m_Decays; ++k) {
        m_Tau[k] = std::exp(logTaus[k]);
        const double step = m_Dt / m_Tau[k];
        double powers[kBlock];
        powers[0] = 1.0;
        const double factor = std::exp(-step);
        for (int j = 1; j < kBlock; ++j) powers[j] = powers[j - 1] * factor;
        double* e = Column(m_Exp, k);
        for (int first = 0; first < m_Count; first += kBlock) {
            const double anchor = std::exp(-step * first);
            const int count = std::min(kBlock, m_Count - first);
            for (int j = 0; j < count; ++j) e[first + j] = anchor * powers[j];
        }

        // The new column less its parts along the columns before it.
        const int column = m_FirstDecay + k;
        double* q = Column(m_Q, column);
        for (int i = 0; i < m_Count; ++i) q[i] = e[i];
        std::array<double, 3> removed{};
        Orthogonalise(q, column, removed.data());
        const double length = std::sqrt(Dot(e, e, m_Count));
        const double rest = std::sqrt(Dot(q, q, m_Count));
        if (!(rest > kDependent * length)) return false;
        const double scale = 1.0 / rest;
        for (int i = 0; i < m_Count; ++i) q[i] *= scale;
        for (int l = 0; l < column; ++l) m_R[l][column] = removed[l];
        m_R[column][column] = rest;
    }

    // The target's projection, Q^T y, and what is left of it.
    std::array<double, 3> projected{};
    for (int i = 0; i < m_Count; ++i) m_Residual[i] = m_Target[i];
    Orthogonalise(m_Residual, m_Columns, projected.data());
    m_Sse = Dot(m_Residual, m_Residual, m_Count);
    // R c = Q^T y, upwards.
    for (int j = m_Columns - 1; j >= 0; --j) {
        double sum = projected[j];
        for (int l = j + 1; l < m_Columns; ++l) sum -= m_R[j][l] * m_Coefficients[l];
        m_Coefficients[j] = sum / m_R[j][j];
    }
    return true;
}

void TDecayProjection::Linearise(TVector& gradient, TMatrix& normal) {
    // With Phi = Q R, c = Phi^+ y and r = y - Phi c, the residual's derivative along log tau_k,
    // whose only column is k with the derivative d_k = (t / tau_k) exp(-t / tau_k), is
    //     J_k = -(c_k P d_k + (d_k . r) Q R^-T e_k),  P = I - Q Q^T;
    // the two parts are orthogonal to each other, and J_k . r = -c_k (d_k . r).
    std::array<double, kMaxDecays> slopeDotResidual{};
    std::array<std::array<double, 3>, kMaxDecays> inverseRow{};
    for (int k = 0; k < m_Decays; ++k) {
        const double rate = 1.0 / m_Tau[k];
        const double* e = Column(m_Exp, k);
        double* d = Column(m_Slope, k);
        for (int i = 0; i < m_Count; ++i) d[i] = (m_Time[i] * rate) * e[i];
        slopeDotResidual[k] = Dot(d, m_Residual, m_Count);
        std::array<double, 3> removed{};
        Orthogonalise(d, m_Columns, removed.data());
        // z = R^-T e_k, downwards.
        const int column = m_FirstDecay + k;
        std::array<double, 3>& z = inverseRow[k];
        for (int j = 0; j < m_Columns; ++j) {
            double sum = j == column ? 1.0 : 0.0;
            for (int l = 0; l < j; ++l) sum -= m_R[l][j] * z[l];
            z[j] = sum / m_R[j][j];
        }
    }
    for (int k = 0; k < m_Decays; ++k) {
        const double ck = m_Coefficients[m_FirstDecay + k];
        gradient[k] = -ck * slopeDotResidual[k];
        for (int l = 0; l <= k; ++l) {
            const double cl = m_Coefficients[m_FirstDecay + l];
            double zz = 0.0;
            for (int j = 0; j < m_Columns; ++j) zz += inverseRow[k][j] * inverseRow[l][j];
            const double value = ck * cl * Dot(Column(m_Slope, k), Column(m_Slope, l), m_Count) +
                                 slopeDotResidual[k] * slopeDotResidual[l] * zz;
            normal[k][l] = value;
            normal[l][k] = value;
        }
    }
}
