/*
 * Animates the menu and shows the garage's choices. Motion is worked out each frame from the game
 * clock. The garage parts share the saved `TruckID` and one `TruckColor` key per truck: picking a
 * truck or a paint writes the store, and the displays read it back from there.
 */
#include "shell/menu_visuals.h"

#include "platform/core/engine.h"
#include "platform/store/prefs_store.h"
#include "shell/progress.h"
#include "shell/settings_screen.h"

namespace cy {

void Rotator::update() {
    // Scaling by the frame time keeps the turn rate the same at any frame rate: `dir` (0, 1, 0) at
    // speed 100 gives 2 degrees in a 0.02 s frame.
    if (target) target->rotateLocal(dir * (speed * clock().deltaTime));
}

void Parallax::update() {
    offset.x = startOffset + clock().time * speed;
    auto* image = getComponent<UiImage>();
    if (image && image->material) image->material->textureOffset = offset;
}

void MenuCamera::start() {
    if (engine().sceneName().find("Garage") != std::string::npos) object().setActive(false);
}

void ColorLoader::reload() {
    int which = truck >= 0 ? truck : prefs().getInt("TruckID");
    apply(prefs().getInt(indexedKey("TruckColor", which)));
}

void ColorLoader::apply(int colorIndex) {
    if (paint && colorIndex >= 0 && colorIndex < static_cast<int>(colors.size())) paint->color = colors[colorIndex];
}

void ColorPicker::setColor(int id) {
    int truck = prefs().getInt("TruckID");
    prefs().setInt(indexedKey("TruckColor", truck), id);
    SceneObject* player = engine().findWithTag("Player");
    ColorLoader* loader = player ? player->getComponentInChildren<ColorLoader>() : nullptr;
    if (!loader || !loader->paint || id < 0 || id >= static_cast<int>(colors.size())) return;
    // An index must mean the same colour here and in the loader's own list, which the next
    // `reload` paints from.
    loader->paint->color = colors[id];
}

void GarageSelect::show() {
    int id = prefs().getInt("TruckID");
    for (std::size_t i = 0; i < trucks.size(); ++i)
        if (trucks[i]) trucks[i]->setActive(static_cast<int>(i) == id);
    if (auto* paint = getComponent<ColorLoader>()) paint->reload();  // each truck keeps its own colour
}

void GarageSelect::choose(int id) {
    if (id < 0 || id >= static_cast<int>(trucks.size())) return;
    prefs().setInt("TruckID", id);
    show();
}

void GarageSelect::next() {
    if (!trucks.empty()) choose((prefs().getInt("TruckID") + 1) % static_cast<int>(trucks.size()));
}

void GarageSelect::previous() {
    int n = static_cast<int>(trucks.size());
    // `n` is added first because `%` keeps the sign in C++: from truck 0 of 3 this gives 2, while
    // -1 % 3 would give -1, which `choose` refuses.
    if (n) choose((prefs().getInt("TruckID") + n - 1) % n);
}

void GarageChoices::update() {
    int truck = prefs().getInt("TruckID");
    highlightChosen(cabs, truck, chosen, other);
    int paint = prefs().getInt(indexedKey("TruckColor", truck));
    for (std::size_t i = 0; i < swatches.size(); ++i)
        if (swatches[i]) swatches[i]->icon = static_cast<int>(i) == paint ? "check" : "";
}

void registerMenuVisualTypes() {
    auto& r = TypeRegistry::global();
    r.add<Rotator>("Rotator");
    r.add<Parallax>("Parallax");
    r.add<MenuCamera>("MenuCamera");
    r.add<ColorLoader>("ColorLoader");
    r.add<ColorPicker>("ColorPicker");
    r.add<GarageSelect>("GarageSelect");
    r.add<GarageChoices>("GarageChoices");
}

}  // namespace cy
