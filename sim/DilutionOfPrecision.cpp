/*
 * Computes how satellite geometry magnifies position error. Each used satellite adds its line of
 * sight to a normal matrix, Invert turns that into a covariance, and the diagonal gives the
 * dilutions. There is no result with fewer used satellites than unknowns or when their directions
 * are not independent.
 */
#include "DilutionOfPrecision.h"

#include "Geodesy.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kMaxUnknowns = 4;
using Matrix = std::array<std::array<double, kMaxUnknowns>, kMaxUnknowns>;

// Inverts the leading n x n block of m in place by Gauss-Jordan elimination with
// partial pivoting; false when the matrix is (nearly) singular.
bool Invert(Matrix& m, int n) {
    Matrix inv{};
    for (int i = 0; i < n; ++i) {
        inv[i][i] = 1.0;
    }
    for (int col = 0; col < n; ++col) {
        // The largest entry left in the column becomes the pivot, which limits rounding errors.
        // Two of four satellites in the same direction leave a pivot near zero, and the inversion
        // fails.
        int pivot = col;
        for (int r = col + 1; r < n; ++r) {
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) {
                pivot = r;
            }
        }
        if (std::fabs(m[pivot][col]) < 1e-12) {
            return false;
        }
        std::swap(m[pivot], m[col]);
        std::swap(inv[pivot], inv[col]);
        const double d = m[col][col];
        for (int c = 0; c < n; ++c) {
            m[col][c] /= d;
            inv[col][c] /= d;
        }
        for (int r = 0; r < n; ++r) {
            if (r == col) {
                continue;
            }
            // Copied first, because the loop overwrites m[r][col] with zero.
            const double f = m[r][col];
            for (int c = 0; c < n; ++c) {
                m[r][c] -= f * m[col][c];
                inv[r][c] -= f * inv[col][c];
            }
        }
    }
    m = inv;
    return true;
}

} // namespace

std::optional<DilutionOfPrecision>
DilutionOfPrecision::Compute(const std::vector<Satellite>& satellites, bool threeD) {
    // Unknowns: east, north, (up,) clock. Each row is the line of sight and the clock.
    const int n = threeD ? 4 : 3;
    Matrix normal{};
    int rows = 0;
    for (const Satellite& sat : satellites) {
        if (!sat.used) {
            continue;
        }
        const double el = Geodesy::ToRadians(sat.elevationDeg);
        const double az = Geodesy::ToRadians(sat.azimuthDeg);
        std::array<double, kMaxUnknowns> row{};
        // A satellite due east on the horizon (azimuth 90, elevation 0) gives 1, 0, 0, 1 in 3D.
        row[0] = std::cos(el) * std::sin(az);
        row[1] = std::cos(el) * std::cos(az);
        if (threeD) {
            row[2] = std::sin(el);
            row[3] = 1.0;
        } else {
            // In 2D the clock takes column 2, so normal[2][2] is no height term and vdop keeps its
            // default.
            row[2] = 1.0;
        }
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                normal[i][j] += row[i] * row[j];
            }
        }
        ++rows;
    }
    if (rows < n || !Invert(normal, n)) {
        return std::nullopt;
    }
    DilutionOfPrecision dop;
    const double horizontal = normal[0][0] + normal[1][1];
    // Rounding could leave a slightly negative sum, whose root would be NaN. With 1.44 horizontal
    // and 2.56 vertical the results are 1.2, 1.6 and, for pdop, 2.0, unless kMax caps them.
    dop.hdop = std::min(std::sqrt(std::max(horizontal, 0.0)), kMax);
    if (threeD) {
        dop.vdop = std::min(std::sqrt(std::max(normal[2][2], 0.0)), kMax);
        dop.pdop = std::min(std::sqrt(std::max(horizontal + normal[2][2], 0.0)), kMax);
    } else {
        dop.pdop = dop.hdop;
    }
    return dop;
}
