/*
 * Finds files by asset name, decodes them on first use and caches the results by name and type.
 * `LoadAsset` goes through `Make`, which picks a decoder or builds a sprite, and files are read
 * inside `Decode`, which guards against loops and names the file in errors. References inside
 * documents come back through `Resolve` or `ResolveTemplate`, possibly into another store. The
 * load methods return null for a missing name, while the resolving ones throw.
 */
#include "engine/bundles/asset_store.h"

#include "base/errors.h"
#include "base/files.h"
#include "base/json.h"
#include "base/log.h"
#include "base/scope_exit.h"
#include "base/text.h"
#include "engine/bundles/asset_bundle.h"
#include "engine/bundles/asset_kinds.h"
#include "engine/bundles/json_fields.h"
#include "engine/bundles/resources.h"
#include "engine/bundles/scene_document.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene_object.h"

namespace torvane {
namespace {

constexpr std::string_view SheetExtension = ".sprites";
constexpr size_t MaxNesting = 16;

}  // namespace

std::string TextAsset::Text() const { return std::string(WithoutByteOrderMark(DecodeUtf8(bytes))); }

// One sprite of a sheet. `Describe` covers what the document holds; `sheet` is filled in
// afterwards by `ReadSheets` from the sheet's own asset name.
struct AssetStore::SheetEntry {
    void Describe(Fields& fields) {
        fields("name", name);
        fields("rect", rect);
        fields("pivot", pivot);
        fields("border", border);
    }

    std::string sheet;  // the name of its picture
    std::string name;
    Rect rect;
    // The centre, for a sprite whose document gives no pivot.
    Vector2 pivot{0.5f};
    Vector4 border;
};

AssetStore::~AssetStore() { Clear(false); }

void AssetStore::AddFile(std::string name, std::string path) { files.emplace(std::move(name), std::move(path)); }

const std::string* AssetStore::FindFile(std::string_view name, std::string_view extension) const {
    // Several files may share a name, such as "icon.png" and "icon.json", so the extension decides
    // among them. If that matches too, the one added first is taken.
    for (auto [file, end] = files.equal_range(name); file != end; ++file) {
        if (EqualsIgnoreCase(Files::ExtensionOf(file->second), extension)) return &file->second;
    }
    return nullptr;
}

// Whatever goes wrong in a file, the error names it.
template <class F>
auto AssetStore::Decode(const std::string& path, F decode) {
    try {
        // `decoding` holds the files of this store that are being decoded right now, so its size
        // is the current depth of nesting.
        if (decoding.size() >= MaxNesting) throw InvalidDataException("its references go too deep");
        if (!decoding.insert(path).second) throw InvalidDataException("it refers to itself");
        // Set up only after the insertion succeeded: a refused self-reference must not erase the
        // mark of the outer decode that is still running. It also clears the mark when decoding
        // throws.
        const ScopeExit done([&] { decoding.erase(path); });
        return decode(ReadFile(path));
    } catch (const Exception& error) {
        // Nested failures wrap one another, so the text leads from the outermost file to the one
        // that is at fault.
        throw InvalidDataException(Label() + ":" + path + ": " + error.what());
    }
}

std::shared_ptr<Asset> AssetStore::LoadAsset(std::string_view name, const std::type_info& wanted) {
    // A request for the base type shares the cache entry of `Texture2D`, so a picture is not
    // decoded twice.
    const std::type_info& type = wanted == typeid(Texture) ? typeid(Texture2D) : wanted;
    const std::pair<std::string, std::type_index> key(name, type);
    if (const auto cached = assets.find(key); cached != assets.end() && IsAlive(cached->second)) return cached->second;

    const auto asset = Make(name, type);
    // A missing asset is not remembered, so the next request searches again.
    if (!asset) return nullptr;
    asset->SetName(Files::NameOf(name));
    // Replaces a cached asset that has been destroyed since.
    return assets[key] = asset;
}

std::shared_ptr<Asset> AssetStore::Make(std::string_view name, const std::type_info& type) {
    if (type == typeid(Sprite)) return MakeSprite(name);
    for (const AssetKind& kind : AssetKinds()) {
        // Kinds are tried in table order, and the first one of this type that has a file is used.
        const std::string* path = *kind.type == type ? FindFile(name, kind.extension) : nullptr;
        if (path) return Decode(*path, [&](Bytes file) { return kind.decode(std::move(file), *this); });
    }
    return nullptr;
}

std::shared_ptr<Sprite> AssetStore::MakeSprite(std::string_view name) {
    ReadSheets();
    const auto found = sheetEntries.find(name);
    // Without a sheet entry, the name may be that of a picture, which then becomes one whole
    // sprite.
    if (found == sheetEntries.end()) {
        const auto texture = LoadAsset<Texture2D>(name);
        return texture ? std::make_shared<Sprite>(texture) : nullptr;
    }
    const SheetEntry& entry = *found->second;
    try {
        // `Resolve` is used because it throws when the picture is missing, where `LoadAsset` would
        // return null and the next line would dereference it.
        const auto texture = std::static_pointer_cast<Texture2D>(Resolve(entry.sheet, typeid(Texture2D)));
        const Rect whole{0, 0, texture->Size().x, texture->Size().y};
        // An empty rectangle stands for the whole picture.
        return std::make_shared<Sprite>(texture, entry.rect == Rect() ? whole : entry.rect, entry.pivot, entry.border);
    } catch (const Exception& error) {
        // The sprite is named too when its picture is missing or damaged.
        throw InvalidDataException(Label() + ":" + entry.sheet + ".sprites: " + entry.name + ": " + error.what());
    }
}

// A damaged sheet is left out, so that it takes no other sprite of the store with it.
void AssetStore::ReadSheets() {
    if (sheetsRead) return;
    for (const auto& [sheet, path] : files) {
        if (!EqualsIgnoreCase(Files::ExtensionOf(path), SheetExtension)) continue;
        // Filled apart from `sheetEntries`, so a sheet that fails halfway leaves none of its
        // sprites behind.
        std::vector<SheetEntry> entries;
        try {
            Decode(path, [&](const Bytes& file) {
                ReadFields(ParseJson(AsText(file)), "", {*this}, [&](Fields& fields) { fields("sprites", entries); });
            });
        } catch (const InvalidDataException& error) {
            Log::Error(std::string("A sprite sheet is left out: ") + error.what());
            continue;
        }
        // A sprite lies in the folder of its sheet, where names have folders.
        const std::string folder = sheet.substr(0, sheet.rfind('/') + 1);
        for (SheetEntry& entry : entries) {
            entry.sheet = sheet;
            // The sprite "ok" of the sheet "ui/icons" is stored as "ui/ok"; a sheet without a
            // folder adds no prefix. A later entry with the same full name replaces the earlier
            // one.
            sheetEntries[folder + entry.name] = std::make_shared<SheetEntry>(entry);
        }
    }
    sheetsRead = true;
}

std::vector<std::shared_ptr<Sprite>> AssetStore::LoadAllSprites() {
    // Needed before the names are gathered, both to have the sheet entries and because `names`
    // only views the keys of the two maps, which must not change during the loop.
    ReadSheets();
    std::set<std::string_view> names;
    for (const auto& [name, path] : files) names.insert(name);
    for (const auto& [name, entry] : sheetEntries) names.insert(name);

    // One damaged picture or sheet entry costs its own sprite alone, and is decoded and logged once.
    std::vector<std::shared_ptr<Sprite>> sprites;
    for (const std::string_view name : names) {
        if (damagedSprites.contains(name)) continue;
        try {
            // Names of other files, such as texts, give null here and are passed over.
            if (auto sprite = LoadAsset<Sprite>(name)) sprites.push_back(std::move(sprite));
        } catch (const InvalidDataException& error) {
            damagedSprites.emplace(name);
            Log::Error(std::string("A sprite is left out: ") + error.what());
        }
    }
    return sprites;
}

SceneObject* AssetStore::LoadTemplate(std::string_view name) {
    // A template whose object is gone no longer counts as cached; it is built again and its entry
    // overwritten below.
    if (const auto cached = templates.find(name); cached != templates.end() && cached->second)
        return cached->second.Get();
    const std::string* path = FindFile(name, ".json");
    if (!path) return nullptr;
    SceneObject* root = Decode(
        *path, [&](const Bytes& file) { return &BuildTemplate(ParseJson(AsText(file)), Files::NameOf(name), *this); });
    templates[std::string(name)] = root;
    return root;
}

std::pair<AssetStore*, std::string_view> AssetStore::Locate(std::string_view reference) {
    // In "ui/a:Icon" the first colon separates the bundle "ui/a" from the asset "Icon". The
    // returned name is a view into `reference`, which must outlive it.
    const size_t colon = reference.find(':');
    if (colon == reference.npos) return {this, reference};
    const std::string_view place = reference.substr(0, colon);
    AssetStore* store = place == "packaged" ? &Resources::Store() : AssetBundle::FindLoaded(place);
    if (!store) throw InvalidDataException("the bundle '" + std::string(place) + "' is not loaded");
    return {store, reference.substr(colon + 1)};
}

std::shared_ptr<Asset> AssetStore::Resolve(std::string_view reference, const std::type_info& type) {
    // Tried first because "builtin:Quad" has a colon too, and `Locate` would look for a bundle
    // called "builtin".
    if (auto builtin = BuiltinAsset(reference, type)) return builtin;
    const auto [store, name] = Locate(reference);
    if (auto asset = store->LoadAsset(name, type)) return asset;
    throw InvalidDataException("there is no asset '" + std::string(reference) + "' of this kind");
}

SceneObject& AssetStore::ResolveTemplate(std::string_view reference) {
    const auto [store, name] = Locate(reference);
    if (SceneObject* root = store->LoadTemplate(name)) return *root;
    throw InvalidDataException("there is no template '" + std::string(reference) + "'");
}

bool AssetStore::ReleaseUnused() {
    // A count of 1 means that the cache is the only holder. Dropping one asset can release its
    // hold on another that was already passed over, so after true a further call may find more.
    return std::erase_if(assets, [](const auto& entry) { return entry.second.use_count() == 1; }) > 0;
}

void AssetStore::Clear(bool destroyAssets) {
    // The maps are emptied before anything is destroyed, so code that runs during the destruction
    // meets an empty cache and not one that is being walked. Templates are destroyed in either
    // case.
    for (const auto& [name, root] : std::exchange(templates, {})) DestroyImmediate(root.Get());
    for (const auto& [key, asset] : std::exchange(assets, {})) {
        // Otherwise only the cache's reference goes, and an asset lives on while others hold it.
        if (destroyAssets) DestroyImmediate(asset.get());
    }
    // With the files forgotten as well, later loads from this store find nothing.
    files.clear();
    sheetEntries.clear();
    damagedSprites.clear();
}

}  // namespace torvane
