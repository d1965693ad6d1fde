// The built-in shapes with fixed data: the unit cube, the full-screen quad, the coloured tetrahedron
// and the multi-quad mesh behind the 10000-quad swarm. Registering them in the mesh map is the job
// of their users.
#pragma once

#include "assets/mesh.h"

#include <memory>
#include <vector>

// Cube from (-1, -1, -1) to (1, 1, 1): 4 vertices per face with the face normal, 36 indices.
class CubeMesh : public Mesh {
public:
    CubeMesh();
};

// Square from (-1, -1) to (1, 1) in the z = 0 plane facing +z: covers the viewport when drawn with
// an identity transform by a shader that passes positions through.
class QuadMesh : public Mesh {
public:
    QuadMesh();
};

// Tetrahedron of 12 unindexed vertices in red, yellow and magenta, no normals or texture coordinates.
class TetraMesh : public Mesh {
public:
    TetraMesh();
};

// Any vertex and index data drawn with the multi-quad layout (position, colour, texture coordinates).
class MultiQuadMesh : public Mesh {
public:
    MultiQuadMesh(std::vector<Vertex> vertices, std::vector<uint32_t> indices);
};

// 10000 copies of the quad in one mesh; every vertex of quad k carries k in its colour's alpha, so a
// shader can tell the quads apart.
std::unique_ptr<MultiQuadMesh> createQuadBunch();
