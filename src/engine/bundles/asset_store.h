// Named assets that are decoded on first use and then shared. docs/bundles.md has the formats. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "base/bytes.h"
#include "engine/scene/object.h"

namespace torvane {

class SceneObject;
class Sprite;

// A file's bytes as they are.
class TextAsset final : public Asset {
public:
    explicit TextAsset(Bytes bytes) : bytes(std::move(bytes)) {}

    const Bytes& GetBytes() const { return bytes; }
    // Without a byte-order mark, invalid sequences replaced.
    std::string Text() const;

private:
    void OnDestroy() override { bytes = {}; }

    Bytes bytes;
};

// What a bundle and the packaged resources have in common. Assets of different kinds may share a name.
class AssetStore {
public:
    virtual ~AssetStore();

    // Null when there is no asset of that name and kind. InvalidDataException, naming the file, when it is damaged.
    std::shared_ptr<Asset> LoadAsset(std::string_view name, const std::type_info& type);
    template <class T>
    std::shared_ptr<T> LoadAsset(std::string_view name) {
        return std::static_pointer_cast<T>(LoadAsset(name, typeid(T)));
    }
    // The root of a template, for `Instantiate`. It lasts as long as the store.
    SceneObject* LoadTemplate(std::string_view name);
    // Every picture as a sprite, and every sprite of every sheet. A damaged one is left out, with a line in the log
    // that names it, and is not tried again.
    std::vector<std::shared_ptr<Sprite>> LoadAllSprites();

    // The asset that a document of this store refers to as "name", "bundle:name" or "packaged:name".
    // InvalidDataException when there is none.
    std::shared_ptr<Asset> Resolve(std::string_view reference, const std::type_info& type);
    SceneObject& ResolveTemplate(std::string_view reference);

    // Lets go of the assets that nothing else uses; true when there was one.
    bool ReleaseUnused();

protected:
    void AddFile(std::string name, std::string path);
    // Forgets everything, and destroys the assets too if asked.
    void Clear(bool destroyAssets);

private:
    struct SheetEntry;

    virtual Bytes ReadFile(const std::string& path) = 0;
    // What error messages call the store.
    virtual std::string Label() const = 0;

    const std::string* FindFile(std::string_view name, std::string_view extension) const;
    template <class F>
    auto Decode(const std::string& path, F decode);
    std::shared_ptr<Asset> Make(std::string_view name, const std::type_info& type);
    std::shared_ptr<Sprite> MakeSprite(std::string_view name);
    void ReadSheets();
    std::pair<AssetStore*, std::string_view> Locate(std::string_view reference);

    std::multimap<std::string, std::string, std::less<>> files;  // paths by asset name
    std::map<std::string, std::shared_ptr<const SheetEntry>, std::less<>> sheetEntries;
    bool sheetsRead = false;
    std::map<std::pair<std::string, std::type_index>, std::shared_ptr<Asset>> assets;
    std::map<std::string, Ref<SceneObject>, std::less<>> templates;
    std::set<std::string> decoding;
    std::set<std::string, std::less<>> damagedSprites;
};

}  // namespace torvane
