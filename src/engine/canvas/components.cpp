/*
 * Enters the canvas component types into a component catalog, each under a name equal to that of
 * its type.
 */
#include "engine/canvas/button.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/dropdown.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/input_field.h"
#include "engine/canvas/scroll_view.h"
#include "engine/canvas/slider.h"
#include "engine/canvas/toggle.h"
#include "engine/scene/fields.h"

namespace torvane {

void RegisterCanvasComponents(ComponentCatalog& catalog) {
    // The entries are one chained statement in alphabetical order. Image and Text have no include
    // of their own above and come in through the headers of other components, so removing an
    // include can break entries that seem unrelated to it.
    catalog.Add<Button>("Button")
        .Add<Canvas>("Canvas")
        .Add<CanvasGroup>("CanvasGroup")
        .Add<CanvasScaler>("CanvasScaler")
        .Add<Dropdown>("Dropdown")
        .Add<EventSystem>("EventSystem")
        .Add<EventTrigger>("EventTrigger")
        .Add<Image>("Image")
        .Add<InputField>("InputField")
        .Add<Outline>("Outline")
        .Add<RawImage>("RawImage")
        .Add<RectMask>("RectMask")
        .Add<ScrollView>("ScrollView")
        .Add<Slider>("Slider")
        .Add<SpriteText>("SpriteText")
        .Add<Text>("Text")
        .Add<Toggle>("Toggle")
        .Add<ToggleGroup>("ToggleGroup");
}

}  // namespace torvane
