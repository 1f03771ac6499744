// SPDX-License-Identifier: MIT
// The matrices the scene builds from numbers alone: the projection and the world matrix, and the
// identity and product they are made of.
#pragma once

#include "platform/d3d8.h"

#include <cstdint>

// Degrees to radians, as the whole scene converts its angles: in 32-bit floats for the camera and
// the world matrix, in double for the sphere's intermediate values.
template <typename T> constexpr T kDegreesToRadians = T(0.017453292);

// Left-handed perspective for a width x height viewport: vertical field of view pi/4, near plane
// 0.1, far plane 100. A zero height gives an infinite or undefined aspect without trapping.
D3DMATRIX BuildProjectionMatrix(std::int32_t width, std::int32_t height);

// RY(spin) x T(-position) x RY(yaw) x RX(pitch) x S, angles in degrees, S negating z: the whole
// camera folded into one matrix, since the view transform stays the identity.
D3DMATRIX BuildWorldMatrix(float pitch, float yaw, const float position[3], float spin);

D3DMATRIX IdentityMatrix();

// a x b in the row-vector convention: a is applied first.
D3DMATRIX MultiplyMatrices(const D3DMATRIX &a, const D3DMATRIX &b);
