// The two matrices the scene builds from numbers alone: the projection and the world matrix.
#pragma once

#include "platform/d3d8.h"

#include <cstdint>

// Degrees to radians, as the whole scene converts its angles.
constexpr float kDegreesToRadians = 0.017453292f;

// Left-handed perspective for a width x height viewport: vertical field of view pi/4, near plane
// 0.1, far plane 100. A zero height gives an infinite or undefined aspect without trapping.
D3DMATRIX BuildProjectionMatrix(std::int32_t width, std::int32_t height);

// RY(spin) x T(-position) x RY(yaw) x RX(pitch) x S, angles in degrees, S negating z: the whole
// camera folded into one matrix, since the view transform stays the identity.
D3DMATRIX BuildWorldMatrix(float pitch, float yaw, const float position[3], float spin);

// a x b in the row-vector convention: a is applied first.
D3DMATRIX MultiplyMatrices(const D3DMATRIX &a, const D3DMATRIX &b);
