// Parts of a mesh, made once from a loaded mesh for draws that need only some of its faces: a program
// that shades one part of a mesh would otherwise pay the vertex stage and triangle set-up for every
// face of it. Also shapes that hold a mesh (its bounding box, a hull of boxes) for cheap tests of
// whether it could show. Nothing here changes the mesh it reads.
#pragma once

#include "assets/mesh.h"

#include <functional>
#include <memory>

// A mesh of the triangles of `mesh` whose first vertex passes `keep`, in their order, with the vertices
// they use in order of first use and the same layout, drawn indexed. A mesh whose faces each have one
// colour (or one of whatever `keep` looks at) splits into parts that together draw what it draws.
std::unique_ptr<Mesh> makeMeshOfFaces(const Mesh& mesh, const std::function<bool(const Vertex&)>& keep);

// The smallest box, aligned with the model axes, that holds every vertex of `mesh` (both corners at
// the origin for a mesh without vertices).
struct MeshBounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
};
MeshBounds meshBounds(const Mesh& mesh);

// A mesh of boxes that together hold every face of `mesh`, for testing cheaply whether the mesh could
// show (draw it two-sided): the faces are grouped by the cell of a `cells`^3 grid over the bounds that
// their centre falls in, and each group gets the box around its faces, grown on every side by
// `margin` model units. Far tighter than one box round a mesh that is not itself a box.
std::unique_ptr<Mesh> makeBoxHull(const Mesh& mesh, int cells, float margin);
