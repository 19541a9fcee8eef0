#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/component.h"

namespace torvane {

class Image;
class Sprite;
class Text;

// The tips of the loading screen: a picture, "ImgTips", with a text, "ImgTips/TxtTips". They are the scene's, unless
// the resource root holds "loadConfig.txt": a header line, then lines of a picture's name, "|" and a tip.
//
// It shows nothing by itself; its three members are meant for an animation's events.
class LoadDataBehaviour final : public Component {
public:
    // Shows the next tip, and after the last the first.
    void Change();
    // Shrinks the picture to nothing and changes it; gives it its size back.
    void StartChange();
    void EndChange();

    void Describe(Fields& fields) override;

private:
    void Start() override;
    void ReadTipList(const std::string& path);
    std::shared_ptr<Sprite> CurrentSprite() const;

    std::vector<std::string> Tips;
    std::vector<std::shared_ptr<Sprite>> Sprites;
    float Speed = 8;
    float Wait = 0.3f;

    std::vector<std::string> pictureNames;  // from the file, in place of `Sprites`
    Ref<Image> imgTips;
    Ref<Text> txtTips;
    size_t index = 0;
};

}  // namespace torvane
