#pragma once

#include <cmath>

// A point or direction in an Earth-centred frame, in metres.
struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(double f) const { return {x * f, y * f, z * f}; }
    double Dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    double Norm() const { return std::sqrt(Dot(*this)); }
};
