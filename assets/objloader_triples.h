// The table of (v, vt, vn) triples already turned into vertices while an OBJ file is converted: open
// addressing with linear probing over a flat array of vertex indices, no allocation per lookup. Only
// the OBJ loader uses it.
#pragma once

#include <cstdint>
#include <vector>

namespace mok::util {

struct ObjCorner {
    uint32_t v, vt, vn;
};

class ObjTripleTable {
public:
    explicit ObjTripleTable(size_t expectedTriples) {
        cornersByVertex.reserve(expectedTriples);
        resize(capacityFor(expectedTriples));
    }

    // The vertex index of `corner`; a triple seen for the first time gets the next index in order.
    uint32_t findOrAdd(const ObjCorner& corner, bool& added) {
        size_t slot = slotOf(corner);
        for (size_t probes = 0;; ++probes) {
            uint32_t index = slots[slot];
            if (index == kEmpty) break;
            const ObjCorner& known = cornersByVertex[index];
            if (known.v == corner.v && known.vt == corner.vt && known.vn == corner.vn) {
                added = false;
                return index;
            }
            if (probes == kMaxProbes && !scattered) {
                scattered = true;
                resize(slots.size());
                return findOrAdd(corner, added);
            }
            slot = (slot + 1) & mask;
        }
        added = true;
        uint32_t index = uint32_t(cornersByVertex.size());
        slots[slot] = index;
        cornersByVertex.push_back(corner);
        if (cornersByVertex.size() * 2 > slots.size()) resize(slots.size() * 2);
        return index;
    }

    // True once clustering forced the table from position order to scattered slots.
    bool isScattered() const { return scattered; }

private:
    static constexpr uint32_t kEmpty = UINT32_MAX;
    static constexpr size_t kMinimumSlots = 1024;
    static constexpr size_t kMaxProbes = 64;

    static size_t capacityFor(size_t triples) {
        size_t capacity = kMinimumSlots;
        while (capacity < triples * 2) capacity *= 2;
        return capacity;
    }

    static uint64_t mix(uint64_t h) {
        h ^= h >> 32;
        h *= 0xD6E8FEB86659FD93ull;
        return h ^ (h >> 32);
    }

    // Files list their faces roughly in position order, so slots start out in position order too:
    // neighbouring faces then probe neighbouring memory. Input that piles many triples onto one
    // position (or wraps onto one slot run) switches the table to fully scattered slots for good.
    size_t slotOf(const ObjCorner& c) const {
        uint64_t others =
            mix(uint64_t(c.vt) * 0xC2B2AE3D27D4EB4Full + uint64_t(c.vn) * 0x165667B19E3779F9ull);
        if (scattered) return mix(uint64_t(c.v) * 0x9E3779B97F4A7C15ull + others) & mask;
        return (uint64_t(c.v) * 2 + (others & 1)) & mask;
    }

    // Slots hold vertex indices only; the triples themselves sit in vertex order beside them.
    void resize(size_t capacity) {
        slots.assign(capacity, kEmpty);
        mask = capacity - 1;
        for (uint32_t index = 0; index < cornersByVertex.size(); ++index) {
            size_t slot = slotOf(cornersByVertex[index]);
            while (slots[slot] != kEmpty) slot = (slot + 1) & mask;
            slots[slot] = index;
        }
    }

    std::vector<uint32_t> slots;
    std::vector<ObjCorner> cornersByVertex;
    size_t mask = 0;
    bool scattered = false;
};

} // namespace mok::util
