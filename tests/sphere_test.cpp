// SPDX-License-Identifier: MIT
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kBands = 20;
constexpr int kSegments = 40;
constexpr int kVertexCount = 2 * kBands * (kSegments + 1);

std::vector<SphereVertex> BuildDefaultSphere()
{
    std::vector<SphereVertex> vertices(kVertexCount);
    BuildSphereVertices(kBands, kSegments, vertices.data());
    return vertices;
}

double Length(const float v[3])
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

struct KnownVertex {
    int index;
    float position[3];
    float normal[3];
    float u, v;
};

} // namespace

TEST(SphereVertices, KnownVerticesSitWhereTheLayoutPutsThem)
{
    const KnownVertex known[] = {
        {0, {0, -5, 0}, {0, -1, 0}, 0, 1},                                         // south pole
        {1, {0, -4.9384418f, 0.7821724f}, {0, -0.9876884f, 0.1564345f}, 0, 0.95f}, // band 0 upper
        {840, {5, 0, 0}, {1, 0, 0}, 0.25f, 0.5f},                                  // equator, +x
        {1639, {0, 5, 0}, {0, 1, 0}, 1, 0},                                        // north pole
    };
    std::vector<SphereVertex> vertices = BuildDefaultSphere();
    for (const KnownVertex &k : known) {
        SCOPED_TRACE(k.index);
        const SphereVertex &got = vertices[k.index];
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(got.position[c], k.position[c], 1e-6);
            EXPECT_NEAR(got.normal[c], k.normal[c], 1e-6);
        }
        EXPECT_FLOAT_EQ(got.u, k.u);
        EXPECT_FLOAT_EQ(got.v, k.v);
    }
}

TEST(SphereVertices, EachBandStartsAtItsLowerEdgeWhereThePreviousBandEnds)
{
    std::vector<SphereVertex> vertices = BuildDefaultSphere();
    const struct {
        int band;
        int start;
    } starts[] = {{1, 82}, {19, 1558}};
    for (const auto &s : starts) {
        SCOPED_TRACE(s.band);
        const SphereVertex &first = vertices[s.start];
        // The first pair of the band below, its upper vertex.
        const SphereVertex &below = vertices[s.start - 2 * (kSegments + 1) + 1];
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(first.position[c], below.position[c], 1e-5);
        EXPECT_FLOAT_EQ(first.u, 0.0f);
        EXPECT_NEAR(first.v, 1.0 - double(s.band) / kBands, 1e-6);
        double latitude = (180.0 * s.band / kBands - 90.0) * 3.14159265358979 / 180.0;
        EXPECT_NEAR(first.position[1], 5.0 * std::sin(latitude), 1e-5);
        // Lower vertex first, upper second: v falls towards the north.
        EXPECT_GT(first.v, vertices[s.start + 1].v);
        EXPECT_GT(vertices[s.start + 1].position[1], first.position[1]);
    }
}

TEST(SphereVertices, NormalsAreUnitAndPositionsOnTheRadius)
{
    std::vector<SphereVertex> vertices = BuildDefaultSphere();
    for (int i = 0; i < kVertexCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(Length(vertices[i].normal), 1.0, 1e-6);
        EXPECT_NEAR(Length(vertices[i].position), 5.0, 5e-6);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(vertices[i].position[c], 5.0f * vertices[i].normal[c], 1e-6);
    }
}

TEST(SphereVertices, SeamPairsMeetOnPlusZWithUZeroAndOne)
{
    std::vector<SphereVertex> vertices = BuildDefaultSphere();
    for (int band = 0; band < kBands; ++band) {
        for (int edge = 0; edge < 2; ++edge) {
            SCOPED_TRACE(testing::Message() << "band " << band << " edge " << edge);
            const SphereVertex &first = vertices[2 * (band * (kSegments + 1)) + edge];
            const SphereVertex &last = vertices[2 * (band * (kSegments + 1) + kSegments) + edge];
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(first.position[c], last.position[c], 1e-5);
                EXPECT_NEAR(first.normal[c], last.normal[c], 1e-6);
            }
            EXPECT_NEAR(first.position[0], 0.0, 1e-5); // on the x = 0 meridian ...
            EXPECT_GE(first.position[2], 0.0f);        // ... of the +z side
            EXPECT_FLOAT_EQ(first.u, 0.0f);
            EXPECT_FLOAT_EQ(last.u, 1.0f);
            EXPECT_FLOAT_EQ(first.v, last.v);
        }
    }
}

TEST(SphereVertices, LongitudeRunsFromPlusZThroughPlusX)
{
    // On the equator (band 10, lower edge), a quarter turn apart: +z, +x, -z, -x.
    std::vector<SphereVertex> vertices = BuildDefaultSphere();
    const struct {
        int pair;
        float x, z;
    } quarters[] = {{0, 0, 5}, {10, 5, 0}, {20, 0, -5}, {30, -5, 0}};
    for (const auto &q : quarters) {
        SCOPED_TRACE(q.pair);
        const SphereVertex &vertex = vertices[2 * (10 * (kSegments + 1) + q.pair)];
        EXPECT_NEAR(vertex.position[0], q.x, 1e-5);
        EXPECT_NEAR(vertex.position[1], 0.0, 1e-5);
        EXPECT_NEAR(vertex.position[2], q.z, 1e-5);
        EXPECT_FLOAT_EQ(vertex.u, q.pair / 40.0f);
    }
}
