// Named asset collections: one map per asset type and data folder, filled by loading the whole folder
// and looked up by file base name. Each map type only says how one file becomes an asset; the maps
// know nothing of GL and never reload on their own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

class Texture;
class Shader;
class Material;
class Mesh;

template <typename T> class AssetMap {
public:
    explicit AssetMap(std::string dataDirectory);
    // Destroys every asset still held.
    virtual ~AssetMap();
    AssetMap(const AssetMap&) = delete;
    AssetMap& operator=(const AssetMap&) = delete;

    // Loads one file of the folder, given by its bare file name; true when an asset was stored.
    virtual bool load(const std::string& file) = 0;

    // Loads every regular file of the folder in listing order; returns how many `load` calls stored one.
    int loadAssets();
    // The asset stored under `name`, or null; an absent name is entered without an asset.
    T* get(const std::string& name);
    // The same lookup without entering anything, for callers to whom absence is an expected case.
    T* find(const std::string& name) const;
    // Stores `asset` under `name`, destroying what was stored there before.
    void add(std::unique_ptr<T> asset, const std::string& name);
    // Destroys every asset and empties the map; the recorded file times stay.
    void clear();

    const std::string dataDirectory; // relative to the data root, ending with '/'
    std::unordered_map<std::string, std::unique_ptr<T>> assetsByName;
    // Last-modified time of each file at its last successful load (textures and materials only).
    std::unordered_map<std::string, uint64_t> fileTimes;

protected:
    // True when `file` was never loaded or its time `current` is later than the recorded one.
    bool isNewerThanLastLoad(const std::string& file, uint64_t current) const;
};

// The member definitions live in asset_map.cpp, instantiated there for the four asset types, so users
// of a map never need the asset's full type.
extern template class AssetMap<Texture>;
extern template class AssetMap<Shader>;
extern template class AssetMap<Material>;
extern template class AssetMap<Mesh>;

class TextureMap : public AssetMap<Texture> {
public:
    TextureMap();
    bool load(const std::string& file) override; // texture.cpp
};

class ShaderMap : public AssetMap<Shader> {
public:
    ShaderMap();
    bool load(const std::string& file) override; // shader.cpp
};

class MaterialMap : public AssetMap<Material> {
public:
    MaterialMap();
    bool load(const std::string& file) override; // material.cpp
};

class MeshMap : public AssetMap<Mesh> {
public:
    MeshMap();
    bool load(const std::string& file) override; // mesh_map.cpp
};

namespace assets {
extern TextureMap textures;   // "textures/"
extern ShaderMap shaders;     // "shaders/"
extern MaterialMap materials; // "materials/"
extern MeshMap meshes;        // "meshes/"
} // namespace assets

namespace assets {
// Start-up loading in dependency order: textures, shaders (timed on standard output), materials
// (which name shaders and textures), meshes.
void loadAll();
// Shut-down: materials, textures, shaders, meshes, while the GL context still exists.
void clearAll();
} // namespace assets
