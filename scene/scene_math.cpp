// SPDX-License-Identifier: MIT
#include "scene/scene_math.h"

#include <cmath>

D3DMATRIX IdentityMatrix()
{
    D3DMATRIX m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

namespace {

D3DMATRIX RotationX(float degrees)
{
    float a = degrees * kDegreesToRadians<float>;
    D3DMATRIX m = IdentityMatrix();
    m.m[1][1] = std::cos(a);
    m.m[1][2] = std::sin(a);
    m.m[2][1] = -std::sin(a);
    m.m[2][2] = std::cos(a);
    return m;
}

D3DMATRIX RotationY(float degrees)
{
    float a = degrees * kDegreesToRadians<float>;
    D3DMATRIX m = IdentityMatrix();
    m.m[0][0] = std::cos(a);
    m.m[0][2] = -std::sin(a);
    m.m[2][0] = std::sin(a);
    m.m[2][2] = std::cos(a);
    return m;
}

} // namespace

D3DMATRIX MultiplyMatrices(const D3DMATRIX &a, const D3DMATRIX &b)
{
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

D3DMATRIX BuildProjectionMatrix(std::int32_t width, std::int32_t height)
{
    // Floating-point division on purpose: a minimised window reports 0 x 0.
    float aspect = static_cast<float>(width) / static_cast<float>(height);
    const float fieldOfView = 0.7853982f;
    const float nearPlane = 0.1f;
    const float farPlane = 100.0f;
    float ys = 1.0f / std::tan(fieldOfView / 2.0f);
    float xs = ys / aspect;
    float q = farPlane / (farPlane - nearPlane);
    D3DMATRIX m{};
    m.m[0][0] = xs;
    m.m[1][1] = ys;
    m.m[2][2] = q;
    m.m[2][3] = 1.0f;
    m.m[3][2] = -nearPlane * q;
    return m;
}

D3DMATRIX BuildWorldMatrix(float pitch, float yaw, const float position[3], float spin)
{
    D3DMATRIX m = IdentityMatrix();
    m.m[2][2] = -1.0f;
    m = MultiplyMatrices(RotationX(pitch), m);
    m = MultiplyMatrices(RotationY(yaw), m);
    D3DMATRIX translation = IdentityMatrix();
    translation.m[3][0] = -position[0];
    translation.m[3][1] = -position[1];
    translation.m[3][2] = -position[2];
    m = MultiplyMatrices(translation, m);
    return MultiplyMatrices(RotationY(spin), m);
}
