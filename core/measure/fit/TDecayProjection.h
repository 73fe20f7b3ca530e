// TDecayProjection: the linear part of a decay fit, solved exactly for given time constants.
#pragma once

#include <array>
#include <span>
#include <vector>

// The samples of a window against the columns exp(-t/tau_k) (and a constant column when the offset
// is free), t = i x dt from the window's first sample. For given time constants it solves the
// amplitudes and the offset by linear least squares (an orthogonal factorisation of the columns,
// so that close time constants keep their accuracy) and gives what a search over the time
// constants alone needs: the residual sum of squares and, in log tau, its gradient and its
// Gauss-Newton matrix (the variable projection of the linear parameters). All the room is taken
// when it is made: solving allocates nothing.
class TDecayProjection {
public:
    static constexpr int kMaxDecays = 2;
    using TVector = std::array<double, kMaxDecays>;
    using TMatrix = std::array<TVector, kMaxDecays>;

    // Fits samples less fixedOffset (0 with a free offset); dtMs > 0; decays is 1 or 2; samples
    // holds more samples than columns.
    TDecayProjection(std::span<const double> samples, double fixedOffset, double dtMs, int decays,
                     bool withOffset);
    // The columns point into the object's own room.
    TDecayProjection(const TDecayProjection&) = delete;
    TDecayProjection& operator=(const TDecayProjection&) = delete;

    // The samples less the fixed offset.
    std::span<const double> Target() const { return {m_Target, m_Target + m_Count}; }

    // Solves at tau_k = exp(logTaus[k]) ms. False when the columns are numerically dependent
    // (two equal time constants, or one so long that its column is the constant one): then no
    // value of this point may be read.
    bool Solve(std::span<const double> logTaus);

    // Of the point last solved:
    double Sse() const { return m_Sse; }
    double Amplitude(int k) const { return m_Coefficients[m_FirstDecay + k]; }
    double Offset() const { return m_FirstDecay == 1 ? m_Coefficients[0] : 0.0; }
    // The gradient of Sse/2 and the Gauss-Newton matrix J^T J of the residuals, both over
    // log tau_k (only the first decays entries are set).
    void Linearise(TVector& gradient, TMatrix& normal);

private:
    double* Column(double* first, int k) { return first + k * m_Count; }
    // Removes from v its parts along the first columns orthonormal columns (twice, for accuracy)
    // and adds the coefficients taken out to removed.
    void Orthogonalise(double* v, int columns, double* removed);

    int m_Count = 0;      // samples
    double m_Dt = 0.0;    // ms
    int m_Decays = 0;     // 1 or 2
    int m_FirstDecay = 0; // column of the first decay: 1 after the constant column, else 0
    int m_Columns = 0;
    // One allocation holds the columns of samples, each m_Count long:
    std::vector<double> m_Room;
    double* m_Target = nullptr;   // the samples less the fixed offset
    double* m_Time = nullptr;     // i x dt, ms
    double* m_Exp = nullptr;      // exp(-i dt / tau_k), a column per decay
    double* m_Q = nullptr;        // the orthonormal columns (column 0 unused with the constant one)
    double* m_Residual = nullptr; // the target less its projection
    double* m_Slope = nullptr;    // a scratch column per decay for Linearise
    std::array<std::array<double, 3>, 3> m_R{}; // columns = Q R, upper triangular
    std::array<double, 3> m_Coefficients{};     // the offset (when free) and the amplitudes
    TVector m_Tau{};
    double m_Sse = 0.0;
};
