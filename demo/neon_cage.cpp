// Each face of the cube is the quad (-1..1 in x and y, facing +z) turned onto it. A grid plane
// crossing a face along one of its own axes makes a line there; the strip around it is made wide
// enough, in the face's units, for the pixel footprint at the strip's farthest and most slanted point.
#include "demo/neon_cage.h"

#include "render/canvaso.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

struct CageFace {
    glm::vec3 normal, u, v; // outward normal; the quad's x and y on the face
    glm::vec3 axis;         // the turn that puts the quad there
    float angle;
};

const float kHalfTurn = 3.14159265f;
const CageFace kFaces[6] = {
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, 0.0f},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0, 1, 0}, 0.5f * kHalfTurn},
    {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {0, 1, 0}, kHalfTurn},
    {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}, -0.5f * kHalfTurn},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}, {1, 0, 0}, -0.5f * kHalfTurn},
    {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}, 0.5f * kHalfTurn},
};

// Where the glow program's cells are offset from world units, per axis (see glow.glsl).
const glm::vec3 kCellOffset(0.371f, 0.173f, 0.629f);
// Strip half-width in pixels: a line shows up to 0.5 * lineWidth + 1 pixels from its plane, measured
// with fwidth, which reads up to sqrt(2) times the gradient; 3 leaves room for lineWidth 0.8 and more.
const float kReachPixels = 3.0f;
const int kSamplesAlong = 9;

// Draws the part s0..s1 x t0..t1 of a face.
void drawFacePart(const CageFace& face, float s0, float s1, float t0, float t1) {
    const glm::vec3 centre = face.normal + face.u * (0.5f * (s0 + s1)) + face.v * (0.5f * (t0 + t1));
    Canvaso::pushMatrix();
    Canvaso::translate(centre.x, centre.y, centre.z);
    if (face.angle != 0.0f) Canvaso::rotate(face.angle, face.axis.x, face.axis.y, face.axis.z);
    Canvaso::scale(glm::vec3(0.5f * (s1 - s0), 0.5f * (t1 - t0), 1.0f));
    Canvaso::drawModel("quad");
    Canvaso::popMatrix();
}

struct FacePart {
    float s0, s1, t0, t1;
};

// Adds the strips of one face around the lines that the planes of world axis `axis` make on it, or
// returns false when a strip cannot be bounded (the face seen nearly edge-on).
bool addStrips(const CageFace& face, const glm::mat4& cubeToWorld, const glm::vec3& eye, float pixelAngle,
               float spacing, int axis, std::vector<FacePart>& parts) {
    const glm::mat3 linear(cubeToWorld);
    // The lines run along u when the axis changes only along v, and the other way round.
    const bool alongV = std::fabs((linear * face.u)[axis]) > std::fabs((linear * face.v)[axis]);
    const glm::vec3 along = alongV ? face.v : face.u;
    const glm::vec3 across = alongV ? face.u : face.v;
    const glm::vec3 worldAcross = linear * across;
    const glm::vec3 worldNormal = glm::normalize(glm::transpose(glm::inverse(linear)) * face.normal);
    const glm::vec3 origin = glm::vec3(cubeToWorld * glm::vec4(face.normal, 1.0f));
    const float rate = worldAcross[axis]; // world units of the axis per unit across the face
    const float acrossLength = glm::length(worldAcross);
    const float low = std::min(origin[axis] - rate, origin[axis] + rate) / spacing + kCellOffset[axis];
    const float high = std::max(origin[axis] - rate, origin[axis] + rate) / spacing + kCellOffset[axis];
    for (float cell = std::ceil(low - 1.0f); cell <= std::floor(high + 1.0f); cell += 1.0f) {
        const float t = ((cell - kCellOffset[axis]) * spacing - origin[axis]) / rate;
        float halfWidth = 0.0f;
        for (int i = 0; i < kSamplesAlong; ++i) {
            const float s = -1.0f + 2.0f * float(i) / float(kSamplesAlong - 1);
            const glm::vec3 point =
                glm::vec3(cubeToWorld * glm::vec4(face.normal + along * s + across * t, 1.0f));
            const float distance = glm::length(point - eye);
            const float facing = std::fabs(glm::dot(worldNormal, point - eye)) / std::max(distance, 1e-6f);
            if (facing < 0.02f) return false;
            halfWidth = std::max(halfWidth, kReachPixels * distance * pixelAngle / (facing * acrossLength));
        }
        const float t0 = std::max(t - halfWidth, -1.0f), t1 = std::min(t + halfWidth, 1.0f);
        if (t0 >= t1) continue;
        parts.push_back(alongV ? FacePart{t0, t1, -1.0f, 1.0f} : FacePart{-1.0f, 1.0f, t0, t1});
    }
    return true;
}

// The parts of a face to draw: strips around its lines, or the whole face when a world axis crosses
// it obliquely (its lines would be slanted), lies in a grid plane, or a strip cannot be bounded.
std::vector<FacePart> partsOfFace(const CageFace& face, const glm::mat4& cubeToWorld, const glm::vec3& eye,
                                  float pixelAngle, float spacing) {
    const std::vector<FacePart> whole{{-1.0f, 1.0f, -1.0f, 1.0f}};
    const glm::mat3 linear(cubeToWorld);
    const glm::vec3 worldU = linear * face.u, worldV = linear * face.v;
    const float tiny = 1e-5f * (glm::length(worldU) + glm::length(worldV));
    std::vector<FacePart> parts;
    for (int axis = 0; axis < 3; ++axis) {
        const bool crossesU = std::fabs(worldU[axis]) > tiny, crossesV = std::fabs(worldV[axis]) > tiny;
        if (crossesU && crossesV) return whole;
        if (!crossesU && !crossesV) {
            const float origin = (cubeToWorld * glm::vec4(face.normal, 1.0f))[axis];
            const float cells = origin / spacing + kCellOffset[axis];
            if (std::fabs(cells - std::round(cells)) < 1e-3f) return whole;
            continue;
        }
        if (!addStrips(face, cubeToWorld, eye, pixelAngle, spacing, axis, parts)) return whole;
    }
    return parts;
}

} // namespace

void drawNeonCage(const glm::mat4& cubeToWorld, const glm::vec3& eye, float pixelAngle, float spacing) {
    const glm::mat3 linear(cubeToWorld);
    std::vector<std::pair<const CageFace*, FacePart>> parts;
    for (const CageFace& face : kFaces) {
        const glm::vec3 origin = glm::vec3(cubeToWorld * glm::vec4(face.normal, 1.0f));
        const glm::vec3 worldNormal = glm::transpose(glm::inverse(linear)) * face.normal;
        if (glm::dot(worldNormal, eye - origin) <= 0.0f) continue; // seen from behind: culled anyway
        for (const FacePart& part : partsOfFace(face, cubeToWorld, eye, pixelAngle, spacing))
            parts.emplace_back(&face, part);
    }
    // The material is chosen only when something draws: a chosen material waits to be bound by the
    // next draw, whatever its program.
    if (parts.empty()) return;
    Canvaso::useMaterial("glow");
    for (const auto& [face, part] : parts) drawFacePart(*face, part.s0, part.s1, part.t0, part.t1);
}
