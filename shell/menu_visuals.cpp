#include "shell/menu_visuals.h"

#include "platform/core/engine.h"
#include "platform/store/prefs_store.h"
#include "shell/progress.h"

namespace cy {

void Rotator::update() {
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
    if (mat && colorIndex >= 0 && colorIndex < static_cast<int>(Colors.size())) mat->color = Colors[colorIndex];
}

void ColorPicker::SetColor(int id) {
    int truck = prefs().getInt("TruckID");
    prefs().setInt(indexedKey("TruckColor", truck), id);
    SceneObject* player = engine().findWithTag("Player");
    ColorLoader* loader = player ? player->getComponentInChildren<ColorLoader>() : nullptr;
    if (!loader || !loader->mat || id < 0 || id >= static_cast<int>(Colors.size())) return;
    loader->mat->color = Colors[id];
}

void GarageSelect::show() {
    int id = prefs().getInt("TruckID");
    for (std::size_t i = 0; i < Trucks.size(); ++i)
        if (Trucks[i]) Trucks[i]->setActive(static_cast<int>(i) == id);
    if (auto* paint = getComponent<ColorLoader>()) paint->reload();  // each truck keeps its own colour
}

void GarageSelect::Choose(int id) {
    if (id < 0 || id >= static_cast<int>(Trucks.size())) return;
    prefs().setInt("TruckID", id);
    show();
}

void GarageSelect::Next() {
    if (!Trucks.empty()) Choose((prefs().getInt("TruckID") + 1) % static_cast<int>(Trucks.size()));
}

void GarageSelect::Previous() {
    int n = static_cast<int>(Trucks.size());
    if (n) Choose((prefs().getInt("TruckID") + n - 1) % n);
}

void registerMenuVisualTypes() {
    auto& r = TypeRegistry::global();
    r.add<Rotator>("Rotator");
    r.add<Parallax>("Parallax");
    r.add<MenuCamera>("MenuCamera");
    r.add<ColorLoader>("ColorLoader");
    r.add<ColorPicker>("ColorPicker");
    r.add<GarageSelect>("GarageSelect");
}

}  // namespace cy
