/*
 * Turns pointer drags into shader values that bend a card, and plays the reveal once a drag has
 * gone far enough. Update measures the drag from where the press began and hands it to Bend; when
 * Bend reports the limit, Reveal flips the card, Rest waits and Finish calls Lua. The later steps
 * carry the revealGeneration they were started with, and Cancel raises that number, so a late
 * completion of a cancelled reveal does nothing. After a reveal, cuo_End keeps Update idle until
 * Begin.
 */
#include "table/creat_card.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/log.h"
#include "binding/marshal.h"
#include "engine/bundles/resources.h"
#include "engine/render/renderer.h"
#include "engine/scene/application.h"
#include "engine/scene/fields.h"
#include "engine/scene/input.h"
#include "engine/scene/scene_object.h"

namespace torvane {
namespace {

constexpr float CardLength = 10;
constexpr int MaxGridSide = 512;
constexpr float FlipSeconds = 0.5f;
constexpr float RestSeconds = 0.5f;
constexpr float FaceUp = 0.5f;

// One direction of dragging.
struct Axis {
    const char* forward;  // the property that a drag to the right, or up, sets
    const char* backward;
    float ease;   // how many times as far as across the screen the pointer must go
    float limit;  // where the lifted edge has crossed the card
};
constexpr Axis Horizontal{"_PosX", "_Pos_X", 1, 5.7f};
constexpr Axis Vertical{"_PosZ", "_Pos_Z", 1.5f, 4.3f};

std::shared_ptr<Texture2D> LoadPicture(const std::string& path) {
    auto texture = Resources::Load<Texture2D>(path);
    if (!texture) Log::Warning("There is no card picture " + path);
    return texture;
}

}  // namespace

void CreatCard::Awake() {
    // Pictures that are already set are kept.
    if (!t) t = LoadPicture("pk/bigBack1");
    if (!t2) t2 = LoadPicture("pk/qsz0");
    if (!t3) t3 = LoadPicture("pk/0");
}

void CreatCard::Start() {
    BuildMesh();
    m_Material = Material::Create("Plane/RubCard");
    m_Material->SetMainTexture(t);
    m_Material->SetFloat("_Radius", radius);
    m_Material->SetFloat("_PosHeight", height);
    m_Material->SetFloat("_PosXMax", m_MaxX);
    m_Material->SetFloat("_PosZMax", m_MaxZ);
    ResetMaterial();
    GetSceneObject().GetOrAddComponent<MeshFilter>().mesh = m_Mesh;
    GetSceneObject().GetOrAddComponent<MeshRenderer>().SetMaterial(m_Material);
}

void CreatCard::BuildMesh() {
    // At least 2 a side keeps columns - 1 and rows - 1 from being zero in the uv division.
    const uint32_t columns = std::clamp(sizeX, 2, MaxGridSide);
    const uint32_t rows = std::clamp(sizeY, 2, MaxGridSide);
    m_MaxX = CardLength;
    // The float comes first, so nothing is cut off: 10 * 47 / 68 is about 6.91.
    m_MaxZ = CardLength * rows / columns;

    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    for (uint32_t i = 0; i < rows; ++i) {
        for (uint32_t j = 0; j < columns; ++j) {
            const Vector2 uv = Vector2(j, i) / Vector2(columns - 1, rows - 1);
            vertices.push_back({.position = {uv.x * m_MaxX, 0, uv.y * m_MaxZ}, .uv0 = uv});
            // The last row and column start no square; 68 by 47 vertices make 67 * 46 = 3082
            // squares of two triangles.
            if (i + 1 == rows || j + 1 == columns) continue;
            const uint32_t here = j + i * columns;
            const uint32_t beyond = here + columns;
            indices.insert(indices.end(), {here, beyond, here + 1, beyond, beyond + 1, here + 1});
        }
    }
    m_Mesh = std::make_shared<Mesh>();
    m_Mesh->Set(vertices, indices);
}

void CreatCard::OnDisable() {
    Begin();
    onLuaFinishHandler = nullptr;
}

void CreatCard::OnDestroy() {
    OnDisable();
    Destroy(m_Mesh.get());
    Destroy(m_Material.get());
}

void CreatCard::Begin() {
    Cancel();
    cuo_End = m_MouseStartMove = false;
    ResetMaterial();
}

void CreatCard::SetPuke(const std::string& p1, const std::string& p2, const std::string& p3) {
    Log::Info("SetPuke" + p1 + p2 + p3);
    t2 = LoadPicture(p2);
    t3 = LoadPicture(p3);
    // Comes last, because its ResetMaterial puts the new t2 on the material.
    Begin();
}

void CreatCard::ResetMaterial() const {
    // Begin can run before Start has made the material.
    if (!m_Material) return;
    m_Material->SetTexture("_SecTex", t2);
    for (const char* property :
         {Horizontal.forward, Horizontal.backward, Vertical.forward, Vertical.backward, "_Lerp"}) {
        m_Material->SetFloat(property, 0);
    }
}

void CreatCard::Cancel() {
    ++revealGeneration;
    std::exchange(flipTween, {}).Kill();
    std::exchange(finishTween, {}).Kill();
}

void CreatCard::Update() {
    if (cuo_End || !m_Material) return;
    if (Input::GetMouseButton(0)) {
        const Vector2 pointer = Input::MousePosition() / Screen::Size();
        // The first frame of a press only records the starting point.
        if (!std::exchange(m_MouseStartMove, true)) {
            m_InitMousePos = pointer;
        } else if (Bend(pointer - m_InitMousePos)) {
            return Reveal();
        }
    }
    // Letting go before the limit lays the card flat again.
    if (Input::GetMouseButtonUp(0)) Begin();
}

// True when the card is bent as far as it goes.
bool CreatCard::Bend(Vector2 drag) const {
    const bool sideways = std::abs(drag.x) > std::abs(drag.y);
    const Axis& axis = sideways ? Horizontal : Vertical;
    const float way = sideways ? drag.x : drag.y;
    if (way == 0) return false;
    // A drag over 0.3 of the width bends by 3; the limits come at 0.57 of the width and, with ease
    // 1.5, at 0.645 of the height.
    const float bend = std::min(std::abs(way) * CardLength / axis.ease, axis.limit);
    // Clears the other edges first, as the drag may have changed direction since the last frame.
    ResetMaterial();
    m_Material->SetFloat(way > 0 ? axis.forward : axis.backward, bend);
    // Exact comparison works here because std::min returns the limit itself.
    return bend == axis.limit;
}

void CreatCard::Reveal() {
    Cancel();
    cuo_End = true;
    ResetMaterial();
    // Must follow ResetMaterial, which puts t2 back.
    m_Material->SetTexture("_SecTex", t3);
    flipTween = Tween::To(*this, 0, FaceUp, FlipSeconds, [this](float turn) { m_Material->SetFloat("_Lerp", turn); });
    flipTween.OnComplete([this, generation = revealGeneration] { Rest(generation); });
}

void CreatCard::Rest(int64_t generation) {
    if (!IsStillOn(generation)) return;
    flipTween = {};
    // A move to where the card already is serves as a timer; with the flip, Finish comes about a
    // second after Reveal.
    finishTween = Tween::LocalMove(GetTransform(), GetTransform().LocalPosition(), RestSeconds);
    finishTween.OnComplete([this, generation] { Finish(generation); });
}

void CreatCard::Finish(int64_t generation) {
    if (!IsStillOn(generation)) return;
    finishTween = {};
    // Ends this generation before the script runs, so the same reveal cannot finish twice.
    ++revealGeneration;
    onLuaFinishHandler();
}

void CreatCard::Describe(Fields& fields) {
    fields("t", t);
    fields("t2", t2);
    fields("t3", t3);
    fields("sizeX", sizeX);
    fields("sizeY", sizeY);
    fields("m_to", m_to);
    fields("radius", radius);
    fields("height", height);
}

}  // namespace torvane
