// Asset map mechanics shared by the four maps: folder loading, lookups, replacement and clearing, plus
// the start-up and shut-down order of the four globals. How a file becomes an asset is each map's own.
#include "assets/asset_map.h"

#include "app/logger.h"
#include "assets/material.h"
#include "assets/mesh.h"
#include "assets/shader.h"
#include "assets/texture.h"
#include "assets/texture_prefetch.h"
#include "platform/clock.h"
#include "platform/fsys.h"

#include <cstdio>
#include <vector>

template <typename T>
AssetMap<T>::AssetMap(std::string dataDirectory) : dataDirectory(std::move(dataDirectory)) {}

template <typename T> AssetMap<T>::~AssetMap() = default;

template <typename T> int AssetMap<T>::loadAssets() {
    std::vector<std::string> files;
    fsys::listFiles(fsys::buildDataPath(dataDirectory), files);
    logger->debug("Loading assets from %s", dataDirectory.c_str());
    // Every file's time read up front with one shared wait: the map's check and the file's read then ask
    // the batch for it by the same full path instead of waiting once or twice per file.
    std::vector<std::string> paths;
    for (const std::string& file : files) paths.push_back(fsys::buildDataPath(dataDirectory + file));
    fsys::FileTimeBatch times(paths);
    int loaded = 0;
    for (const std::string& file : files) {
        if (load(file)) ++loaded;
    }
    return loaded;
}

template <typename T> T* AssetMap<T>::get(const std::string& name) {
    return assetsByName[name].get();
}

template <typename T> T* AssetMap<T>::find(const std::string& name) const {
    auto found = assetsByName.find(name);
    return found == assetsByName.end() ? nullptr : found->second.get();
}

template <typename T> void AssetMap<T>::add(std::unique_ptr<T> asset, const std::string& name) {
    assetsByName[name] = std::move(asset);
}

template <typename T> void AssetMap<T>::clear() {
    assetsByName.clear();
}

template <typename T> bool AssetMap<T>::isNewerThanLastLoad(const std::string& file, uint64_t current) const {
    auto found = fileTimes.find(file);
    uint64_t recorded = found == fileTimes.end() ? 0 : found->second;
    return recorded == 0 || current > recorded;
}

template class AssetMap<Texture>;
template class AssetMap<Shader>;
template class AssetMap<Material>;
template class AssetMap<Mesh>;

TextureMap::TextureMap() : AssetMap("textures/") {}
ShaderMap::ShaderMap() : AssetMap("shaders/") {}
MaterialMap::MaterialMap() : AssetMap("materials/") {}
MeshMap::MeshMap() : AssetMap("meshes/") {}

namespace assets {

TextureMap textures;
ShaderMap shaders;
MaterialMap materials;
MeshMap meshes;

void loadAll() {
    textures.loadAssets();
    assets::finishTexturePrefetch(); // whatever the map did not ask for is dropped
    uint32_t shaderStart = platform::tickCountMs();
    shaders.loadAssets();
    printf("%s took %d ms\n", "assets::shaders.loadAssets();", int(platform::tickCountMs() - shaderStart));
    fflush(stdout);
    materials.loadAssets();
    meshes.loadAssets();
}

void clearAll() {
    materials.clear();
    textures.clear();
    shaders.clear();
    meshes.clear();
}

} // namespace assets
