// SPDX-License-Identifier: MIT
#include "scene/scene.h"

#include "display/display.h"
#include "scene/scene_math.h"

#include <cmath>

bool Scene::CreateSphere()
{
    UINT size = static_cast<UINT>((m_segments + 1) * m_bands * 64);
    if (FAILED(g_device->CreateVertexBuffer(size, 0, kSphereFvf, D3DPOOL_DEFAULT, &m_vertexBuffer)))
        return false;
    BYTE *data = nullptr;
    if (FAILED(m_vertexBuffer->Lock(0, size, &data, 0)))
        return false;
    BuildSphereVertices(m_bands, m_segments, reinterpret_cast<SphereVertex *>(data));
    m_vertexBuffer->Unlock();
    return true;
}

namespace {

void StoreVertex(SphereVertex *vertex, double latitude, double longitude, double u, double v)
{
    double normal[3] = {std::cos(latitude) * std::sin(longitude), std::sin(latitude),
                        std::cos(latitude) * std::cos(longitude)};
    for (int k = 0; k < 3; ++k) {
        vertex->normal[k] = static_cast<float>(normal[k]);
        vertex->position[k] = static_cast<float>(5.0 * normal[k]);
    }
    vertex->u = static_cast<float>(u);
    vertex->v = static_cast<float>(v);
}

} // namespace

void BuildSphereVertices(std::int32_t bands, std::int32_t segments, SphereVertex *out)
{
    const double radiansPerDegree = kDegreesToRadians<double>;
    const double pi = 3.1415927f;
    for (std::int32_t i = 0; i < bands; ++i) {
        double t = static_cast<double>(i) / bands;
        double lower = (180.0 * t - 90.0) * radiansPerDegree;
        double upper = lower + pi / bands;
        double vLower = 1.0 - t;
        double vUpper = 1.0 - (t + 1.0 / bands);
        for (std::int32_t j = 0; j <= segments; ++j) {
            double s = static_cast<double>(j) / segments;
            double longitude = 360.0 * s * radiansPerDegree;
            StoreVertex(out++, lower, longitude, s, vLower);
            StoreVertex(out++, upper, longitude, s, vUpper);
        }
    }
}
